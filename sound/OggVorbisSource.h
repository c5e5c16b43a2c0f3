#pragma once

#include "sound/AudioSource.h"
#include "sound/SpscRingBuffer.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace glimra::sound {

class VolumeService;

//! Ogg Vorbis music decoded for the wave output stream.
//!
//! For a stream, a decoder thread of this object reads and decodes the file about a second
//! ahead into a fixed-size lock-free queue, and the audio callback only copies from that queue:
//! it never reads the file, allocates, locks or waits. When the decoder has fallen behind, the
//! callback plays what there is, then silence, and counts an underrun. Offline rendering
//! decodes on the caller's thread instead (Decoding::OnCallerThread), so that every sample is
//! there when it is asked for. Both give the same samples at the same frames.
//!
//! open(), close() and seek() come from the user interface thread while no stream reads this
//! source (it is stopped, aborted or closed); they stop the decoder thread before they touch the
//! decoder and the queue, and start it again after.
//!
//! Files of one or two channels play as they are. Files of more channels are mixed down to
//! stereo following the Vorbis channel order (front left and right to their side, centre
//! and surrounds at -3 dB, low-frequency channel left out), each side's weights summing to
//! one so that the mix never clips; beyond eight channels, whose order Vorbis leaves open,
//! the first two channels play.
class OggVorbisSource : public AudioSource
{
public:
    //! Frames asked for by every callback of the Ogg stream.
    static constexpr std::size_t kFramesPerBuffer = 2048;
    //! Bytes asked of the decoder by one read.
    static constexpr int kReadBytes = 4096;
    //! Failed decoder reads in a row (damaged pages, gaps) after which the rest of the file
    //! is given up as if it had ended.
    static constexpr int kMaxFailedReads = 32;
    //! How long the decoder thread sleeps while the queue has no room for another read: the
    //! callback frees room without waking anyone, so the decoder looks again after this.
    static constexpr std::chrono::milliseconds kRefillPoll{10};
    //! The longest such sleep, reached by doubling while nothing drains the queue.
    static constexpr std::chrono::milliseconds kIdlePoll{80};

    enum class OpenResult
    {
        Opened,
        CannotOpenFile, // missing or unreadable
        FormatError,    // not Ogg Vorbis, or damaged headers
    };

    //! Where the file is decoded.
    enum class Decoding
    {
        AheadOnWorker,  // a thread of this object decodes ahead; for a real-time stream
        OnCallerThread, // renderOnAudioThread() decodes what it needs; for offline rendering
    };

    //! `volume` (borrowed, may be null for full scale) supplies the wave gain.
    explicit OggVorbisSource(const VolumeService* volume = nullptr,
                             Decoding decoding = Decoding::AheadOnWorker);
    //! Stops the decoder thread and closes the file. No stream may read this source any more.
    ~OggVorbisSource() override;
    OggVorbisSource(const OggVorbisSource&) = delete;
    OggVorbisSource& operator=(const OggVorbisSource&) = delete;

    //! Opens a file for decoding from its start, closing any open one first, and allocates the
    //! queue (about a second of the file's audio). UI thread, while no stream reads this source.
    OpenResult open(const std::filesystem::path& path);
    //! Stops decoding, closes the decoder and its file and releases the queue. UI thread, while
    //! no stream reads this source.
    void close();
    //! UI thread.
    bool isOpen() const;

    //! The open file's channel count and sample rate (Hz); 0 when none is open. UI thread.
    int channels() const { return m_channels; }
    long rate() const { return m_rate; }
    //! Channels of the stream to open for this file: the file's own, at most two. Any thread.
    int outputChannels() const { return m_channels > 2 ? 2 : m_channels; }

    //! Drops the decoded samples waiting to play and moves the decoder to `seconds` from the
    //! start of the file; a time at or past the end leaves nothing more to play. UI thread,
    //! while the stream is stopped, aborted or closed; waits for the decoder thread to stop.
    void seek(double seconds);

    //! Fills `frames` frames of outputChannels() channels. At the end of the file, or when
    //! the file cannot be decoded any further, it writes what is left followed by silence
    //! and returns Complete. When decoding ahead has not kept up (an underrun), it writes what
    //! there is followed by silence, counts the underrun and returns Continue; the music goes
    //! on from the next sample at the next call. Audio thread (AheadOnWorker), or the one
    //! thread that renders offline (OnCallerThread).
    RenderResult renderOnAudioThread(std::int16_t* out, std::size_t frames) override;

    //! Frames the queue holds at most: about one second. UI thread.
    std::size_t aheadCapacityFrames() const;
    //! Frames decoded ahead and waiting to play. Any thread; off the audio thread a value
    //! that was true a moment ago.
    std::size_t framesDecodedAhead() const;
    //! Blocks the calling thread, never the audio thread, until `frames` frames are decoded
    //! ahead, or the queue is as full as the decoder fills it, or the end of the music is queued.
    //! Returns at once when no file is open or when decoding on the caller's thread.
    void waitUntilDecodedAhead(std::size_t frames);
    //! Callbacks since open() that found fewer frames decoded than they were asked for, before
    //! the end of the music. Any thread.
    std::uint64_t underruns() const { return m_underruns.load(std::memory_order_relaxed); }

private:
    struct Decoder;

    void startDecoding();
    void stopDecoding();
    void decodeLoop();
    bool decodeOneRead();
    void queueEnd();
    RenderResult play(std::int16_t* out, std::size_t frames, std::int32_t gain);
    void setUpMix();

    // Samples one read can add to the queue: a read of mono gives kReadBytes / 2 samples,
    // wider files give fewer frames, mixed down to at most two channels.
    static constexpr std::size_t kMaxReadSamples = kReadBytes / 2;

    const VolumeService* m_volume;
    const Decoding m_decoding;
    std::unique_ptr<Decoder> m_decoder;
    int m_channels = 0;
    long m_rate = 0;
    // Weights of each file channel in the left and right outputs, 1/16384 units, for files
    // of more than two channels.
    std::vector<std::array<std::int32_t, 2>> m_mix;

    // The decoder's side, touched by the decoder thread while it runs, else by the UI thread.
    std::array<std::int16_t, kMaxReadSamples> m_read{};  // one read, the file's channels
    std::array<std::int16_t, kMaxReadSamples> m_mixed{}; // the same read mixed down to stereo
    int m_section = 0;      // logical stream the decoder last read from (not used)
    int m_failedReads = 0;  // failed reads since the last one that gave samples
    bool m_pastEnd = false; // sought beyond the last sample: the music is over

    // Decoded samples of outputChannels() channels, interleaved, before the wave gain.
    SpscRingBuffer<std::int16_t> m_ahead;
    // Set once the last samples of the music are in m_ahead: a callback that finds fewer
    // than it needs then completes instead of counting an underrun.
    std::atomic<bool> m_endQueued{false};
    std::atomic<std::uint64_t> m_underruns{0};

    std::thread m_worker;
    std::mutex m_mutex;                 // never taken on the audio thread
    std::condition_variable m_wake;     // to the decoder thread: stop, or room wanted at once
    std::condition_variable m_progress; // from the decoder thread: more samples queued
    bool m_stopWorker = false;
};

} // namespace glimra::sound
