#include "OggVorbisSource.h"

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

OggVorbisSource::OggVorbisSource(const VolumeService* volume) : m_volume(volume) {}

OggVorbisSource::~OggVorbisSource()
{
    close();
}

OggVorbisSource::OpenResult OggVorbisSource::open(const std::filesystem::path& path)
{
    close();
    std::FILE* file = std::fopen(path.c_str(), "rb");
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
    m_staging.assign(static_cast<std::size_t>(m_channels) * kFramesPerBuffer + kReadBytes / 2, 0);
    m_fill = 0;
    m_pastEnd = false;
    setUpMix();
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
    if (m_decoder)
        ov_clear(&m_decoder->file); // closes the file too
    m_decoder.reset();
    m_channels = 0;
    m_rate = 0;
    m_fill = 0;
    m_staging.clear();
    m_mix.clear();
}

bool OggVorbisSource::isOpen() const
{
    return m_decoder != nullptr;
}

void OggVorbisSource::seek(double seconds)
{
    m_fill = 0;
    m_pastEnd = false;
    if (!m_decoder)
        return;
    // The decoder refuses a time past the end and stays where it was; the music must then
    // be over, not go on from wherever it had got to.
    if (ov_time_seek(&m_decoder->file, seconds) != 0 && seconds >= ov_time_total(&m_decoder->file, -1))
        m_pastEnd = true;
}

bool OggVorbisSource::decodeUntil(std::size_t needBytes)
{
    constexpr int kBigEndian = std::endian::native == std::endian::big ? 1 : 0;
    char* staging = reinterpret_cast<char*>(m_staging.data());
    if (m_pastEnd)
        return false;
    int failedReads = 0;
    while (m_fill < needBytes) {
        const long got =
            ov_read(&m_decoder->file, staging + m_fill, kReadBytes, kBigEndian, 2, 1, &m_section);
        if (got == 0)
            return false;
        if (got < 0) {
            // A gap or a damaged page: nothing to count as data; the next read goes on
            // after it, unless the damage does not end.
            if (++failedReads >= kMaxFailedReads)
                return false;
            continue;
        }
        failedReads = 0;
        m_fill += static_cast<std::size_t>(got);
    }
    return true;
}

void OggVorbisSource::emitFrames(std::int16_t* out, std::size_t frames, std::int32_t gain) const
{
    const auto channels = static_cast<std::size_t>(m_channels);
    const std::int16_t* in = m_staging.data();
    if (m_mix.empty()) {
        const std::size_t samples = frames * channels;
        if (gain == VolumeService::kUnityGain) {
            std::memcpy(out, in, samples * sizeof(std::int16_t));
        } else {
            for (std::size_t i = 0; i < samples; ++i)
                out[i] = VolumeService::scale(in[i], gain);
        }
        return;
    }
    for (std::size_t f = 0; f < frames; ++f) {
        const std::int16_t* frame = in + f * channels;
        std::int32_t left = 0;
        std::int32_t right = 0;
        for (std::size_t c = 0; c < channels; ++c) {
            left += frame[c] * m_mix[c][0];
            right += frame[c] * m_mix[c][1];
        }
        out[2 * f] = VolumeService::scale(clampToSample(left >> kMixShift), gain);
        out[2 * f + 1] = VolumeService::scale(clampToSample(right >> kMixShift), gain);
    }
}

RenderResult OggVorbisSource::renderOnAudioThread(std::int16_t* out, std::size_t frames)
{
    const auto outChannels = static_cast<std::size_t>(outputChannels());
    if (!m_decoder) {
        std::fill(out, out + frames * std::max<std::size_t>(outChannels, 1), std::int16_t{0});
        return RenderResult::Complete;
    }
    const std::int32_t gain = m_volume ? m_volume->waveGain() : VolumeService::kUnityGain;
    const std::size_t frameBytes = static_cast<std::size_t>(m_channels) * sizeof(std::int16_t);
    // The stream asks for kFramesPerBuffer at a time; offline callers may ask for more.
    for (std::size_t done = 0; done < frames;) {
        const std::size_t chunk = std::min(frames - done, kFramesPerBuffer);
        const std::size_t need = chunk * frameBytes;
        std::int16_t* to = out + done * outChannels;
        if (!decodeUntil(need)) {
            // The end: what is left, then silence to the end of the buffer.
            const std::size_t left = m_fill / frameBytes;
            emitFrames(to, left, gain);
            std::fill(to + left * outChannels, out + frames * outChannels, std::int16_t{0});
            m_fill = 0;
            return RenderResult::Complete;
        }
        emitFrames(to, chunk, gain);
        m_fill -= need;
        std::memmove(m_staging.data(), reinterpret_cast<const char*>(m_staging.data()) + need, m_fill);
        done += chunk;
    }
    return RenderResult::Continue;
}

} // namespace glimra::sound
