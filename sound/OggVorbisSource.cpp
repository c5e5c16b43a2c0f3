#include "OggVorbisSource.h"

#include "model/FileAccess.h"
#include "sound/VolumeService.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vorbis/vorbisfile.h>

namespace glimra::sound {

struct OggVorbisSource::Decoder
{
    OggVorbis_File file{};
};

namespace {

constexpr int kMixShift = 14;
constexpr float kSide = 1.0f;
constexpr float kHalfPower = 0.70710678f; // -3 dB

// Share of one file channel in the left and right outputs, by the Vorbis channel order.
struct Share
{
    float left;
    float right;
};

constexpr Share kFrontLeft{kSide, 0.0f};
constexpr Share kFrontRight{0.0f, kSide};
constexpr Share kCentre{kHalfPower, kHalfPower};
constexpr Share kSurroundLeft{kHalfPower, 0.0f};
constexpr Share kSurroundRight{0.0f, kHalfPower};
constexpr Share kRearCentre{kHalfPower * kHalfPower, kHalfPower* kHalfPower};
constexpr Share kLowFrequency{0.0f, 0.0f};
constexpr Share kUnused{0.0f, 0.0f};

std::vector<Share> sharesFor(int channels)
{
    switch (channels) {
    case 3:
        return {kFrontLeft, kCentre, kFrontRight};
    case 4:
        return {kFrontLeft, kFrontRight, kSurroundLeft, kSurroundRight};
    case 5:
        return {kFrontLeft, kCentre, kFrontRight, kSurroundLeft, kSurroundRight};
    case 6:
        return {kFrontLeft, kCentre, kFrontRight, kSurroundLeft, kSurroundRight, kLowFrequency};
    case 7:
        return {kFrontLeft, kCentre, kFrontRight, kSurroundLeft, kSurroundRight, kRearCentre, kLowFrequency};
    case 8:
        return {kFrontLeft,     kCentre,       kFrontRight,    kSurroundLeft,
                kSurroundRight, kSurroundLeft, kSurroundRight, kLowFrequency};
    default: {
        std::vector<Share> shares(static_cast<std::size_t>(channels), kUnused);
        shares[0] = kFrontLeft;
        shares[1] = kFrontRight;
        return shares;
    }
    }
}

std::int16_t clampToSample(std::int32_t v)
{
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767));
}

} // namespace

OggVorbisSource::OggVorbisSource(const VolumeService* volume, Decoding decoding)
    : m_volume(volume), m_decoding(decoding)
{}

OggVorbisSource::~OggVorbisSource()
{
    close();
}

OggVorbisSource::OpenResult OggVorbisSource::open(const std::filesystem::path& path)
{
    close();
    // Only a regular file: a FIFO or a device would block the decoder or never end.
    int error = 0;
    std::FILE* file = model::openRegularFile(path, error);
    if (!file)
        return OpenResult::CannotOpenFile;
    auto decoder = std::make_unique<Decoder>();
    if (ov_open(file, &decoder->file, nullptr, 0) < 0) {
        // A failed open leaves the file to its caller.
        std::fclose(file);
        return OpenResult::FormatError;
    }
    const vorbis_info* info = ov_info(&decoder->file, -1);
    if (!info || info->channels < 1) {
        ov_clear(&decoder->file);
        return OpenResult::FormatError;
    }
    m_decoder = std::move(decoder);
    m_channels = info->channels;
    m_rate = info->rate;
    // About a second of music; never less than a few buffers, so that a caller decoding for
    // itself always finds room for one more read while a buffer's worth waits.
    const std::size_t frames = std::max<std::size_t>(static_cast<std::size_t>(m_rate), 4 * kFramesPerBuffer);
    m_ahead.reset(frames * static_cast<std::size_t>(outputChannels()));
    m_endQueued.store(false, std::memory_order_relaxed);
    m_underruns.store(0, std::memory_order_relaxed);
    m_section = 0;
    m_failedReads = 0;
    m_pastEnd = false;
    setUpMix();
    startDecoding();
    return OpenResult::Opened;
}

void OggVorbisSource::setUpMix()
{
    m_mix.clear();
    if (m_channels <= 2)
        return;
    const std::vector<Share> shares = sharesFor(m_channels);
    float leftSum = 0.0f;
    float rightSum = 0.0f;
    for (const Share& s : shares) {
        leftSum += s.left;
        rightSum += s.right;
    }
    for (const Share& s : shares) {
        m_mix.push_back({static_cast<std::int32_t>(s.left / leftSum * (1 << kMixShift)),
                         static_cast<std::int32_t>(s.right / rightSum * (1 << kMixShift))});
    }
}

void OggVorbisSource::close()
{
    stopDecoding();
    if (m_decoder)
        ov_clear(&m_decoder->file); // closes the file too
    m_decoder.reset();
    m_channels = 0;
    m_rate = 0;
    m_ahead.reset(0);
    m_endQueued.store(false, std::memory_order_relaxed);
    m_mix.clear();
}

bool OggVorbisSource::isOpen() const
{
    return m_decoder != nullptr;
}

void OggVorbisSource::seek(double seconds)
{
    stopDecoding();
    // Neither the decoder thread nor a callback runs now: both ends of the queue are ours.
    m_ahead.clear();
    m_endQueued.store(false, std::memory_order_relaxed);
    m_failedReads = 0;
    m_pastEnd = false;
    if (!m_decoder)
        return;
    // The decoder refuses a time past the end and stays where it was; the music must then
    // be over, not go on from wherever it had got to.
    if (ov_time_seek(&m_decoder->file, seconds) != 0 && seconds >= ov_time_total(&m_decoder->file, -1))
        m_pastEnd = true;
    startDecoding();
}

void OggVorbisSource::startDecoding()
{
    if (m_decoding != Decoding::AheadOnWorker || !m_decoder)
        return;
    m_stopWorker = false;
    m_worker = std::thread([this] { decodeLoop(); });
}

void OggVorbisSource::stopDecoding()
{
    if (!m_worker.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stopWorker = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void OggVorbisSource::decodeLoop()
{
    std::unique_lock lock(m_mutex);
    // Looks for room often while the music plays, less and less often while nothing drains
    // the queue (a paused or stopped stream), down to a rate that still keeps a full queue's
    // second of music from running out.
    std::chrono::milliseconds poll = kRefillPoll;
    while (!m_stopWorker) {
        if (m_ahead.writeAvailable() < kMaxReadSamples) {
            m_wake.wait_for(lock, poll);
            poll = std::min(2 * poll, kIdlePoll);
            continue;
        }
        poll = kRefillPoll;
        lock.unlock();
        const bool more = decodeOneRead();
        lock.lock();
        m_progress.notify_all();
        // Once the end is queued nothing is left to decode until a seek, which starts a new
        // decoder thread.
        if (!more)
            return;
    }
}

void OggVorbisSource::queueEnd()
{
    m_endQueued.store(true, std::memory_order_release);
}

bool OggVorbisSource::decodeOneRead()
{
    constexpr int kBigEndian = std::endian::native == std::endian::big ? 1 : 0;
    if (m_pastEnd) {
        queueEnd();
        return false;
    }
    const long got = ov_read(&m_decoder->file, reinterpret_cast<char*>(m_read.data()), kReadBytes, kBigEndian,
                             2, 1, &m_section);
    if (got == 0) {
        queueEnd();
        return false;
    }
    if (got < 0) {
        // A gap or a damaged page: nothing to count as data; the next read goes on after it,
        // unless the damage does not end.
        if (++m_failedReads < kMaxFailedReads)
            return true;
        queueEnd();
        return false;
    }
    m_failedReads = 0;
    const auto channels = static_cast<std::size_t>(m_channels);
    const std::size_t frames = static_cast<std::size_t>(got) / (channels * sizeof(std::int16_t));
    if (m_mix.empty()) {
        m_ahead.write(m_read.data(), frames * channels);
        return true;
    }
    for (std::size_t f = 0; f < frames; ++f) {
        const std::int16_t* frame = m_read.data() + f * channels;
        std::int32_t left = 0;
        std::int32_t right = 0;
        for (std::size_t c = 0; c < channels; ++c) {
            left += frame[c] * m_mix[c][0];
            right += frame[c] * m_mix[c][1];
        }
        m_mixed[2 * f] = clampToSample(left >> kMixShift);
        m_mixed[2 * f + 1] = clampToSample(right >> kMixShift);
    }
    m_ahead.write(m_mixed.data(), 2 * frames);
    return true;
}

RenderResult OggVorbisSource::play(std::int16_t* out, std::size_t frames, std::int32_t gain)
{
    // The end flag first: once it is seen, everything the decoder queued before it is in
    // the queue too, so a short read then means the end and not an underrun.
    const bool endQueued = m_endQueued.load(std::memory_order_acquire);
    const std::size_t wanted = frames * static_cast<std::size_t>(outputChannels());
    const std::size_t got = m_ahead.read(out, wanted);
    if (gain != VolumeService::kUnityGain) {
        for (std::size_t i = 0; i < got; ++i)
            out[i] = VolumeService::scale(out[i], gain);
    }
    if (got == wanted)
        return RenderResult::Continue;
    std::fill(out + got, out + wanted, std::int16_t{0});
    if (endQueued)
        return RenderResult::Complete;
    m_underruns.fetch_add(1, std::memory_order_relaxed);
    return RenderResult::Continue;
}

RenderResult OggVorbisSource::renderOnAudioThread(std::int16_t* out, std::size_t frames)
{
    const auto outChannels = static_cast<std::size_t>(outputChannels());
    if (!m_decoder) {
        std::fill(out, out + frames * std::max<std::size_t>(outChannels, 1), std::int16_t{0});
        return RenderResult::Complete;
    }
    const std::int32_t gain = m_volume ? m_volume->waveGain() : VolumeService::kUnityGain;
    if (m_decoding == Decoding::AheadOnWorker)
        return play(out, frames, gain);
    // Decoding here, one buffer at a time: decode until the buffer is covered or the end is
    // queued, then take it as a callback would.
    for (std::size_t done = 0; done < frames;) {
        const std::size_t chunk = std::min(frames - done, kFramesPerBuffer);
        const std::size_t need = chunk * outChannels;
        while (m_ahead.readAvailable() < need && !m_endQueued.load(std::memory_order_relaxed))
            decodeOneRead();
        std::int16_t* to = out + done * outChannels;
        if (play(to, chunk, gain) == RenderResult::Complete) {
            std::fill(to + need, out + frames * outChannels, std::int16_t{0});
            return RenderResult::Complete;
        }
        done += chunk;
    }
    return RenderResult::Continue;
}

std::size_t OggVorbisSource::aheadCapacityFrames() const
{
    return m_channels > 0 ? m_ahead.capacity() / static_cast<std::size_t>(outputChannels()) : 0;
}

std::size_t OggVorbisSource::framesDecodedAhead() const
{
    return m_channels > 0 ? m_ahead.readAvailable() / static_cast<std::size_t>(outputChannels()) : 0;
}

void OggVorbisSource::waitUntilDecodedAhead(std::size_t frames)
{
    if (m_decoding != Decoding::AheadOnWorker || !m_decoder)
        return;
    const std::size_t wanted = frames * static_cast<std::size_t>(outputChannels());
    std::unique_lock lock(m_mutex);
    // The decoder may be sleeping on a full queue that a reader has just drained.
    m_wake.notify_all();
    m_progress.wait(lock, [&] {
        return m_endQueued.load(std::memory_order_acquire) || m_ahead.readAvailable() >= wanted ||
               m_ahead.writeAvailable() < kMaxReadSamples;
    });
}

} // namespace glimra::sound
