#pragma once

#include "sound/AudioSource.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace glimra::sound {

class VolumeService;

//! Ogg Vorbis music decoded for the wave output stream. The audio callback decodes on
//! demand into a staging buffer, reading from the file as it goes (no read-ahead thread);
//! the user interface thread opens, seeks and closes only while the stream is stopped,
//! aborted or closed.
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

    enum class OpenResult
    {
        Opened,
        CannotOpenFile, // missing or unreadable
        FormatError,    // not Ogg Vorbis, or damaged headers
    };

    //! `volume` (borrowed, may be null for full scale) supplies the wave gain.
    explicit OggVorbisSource(const VolumeService* volume = nullptr);
    ~OggVorbisSource() override;
    OggVorbisSource(const OggVorbisSource&) = delete;
    OggVorbisSource& operator=(const OggVorbisSource&) = delete;

    //! Opens a file for decoding from its start, closing any open one first. UI thread,
    //! while no stream reads this source.
    OpenResult open(const std::filesystem::path& path);
    //! Closes the decoder and its file. UI thread, while no stream reads this source.
    void close();
    bool isOpen() const;

    //! The open file's channel count and sample rate (Hz); 0 when none is open.
    int channels() const { return m_channels; }
    long rate() const { return m_rate; }
    //! Channels of the stream to open for this file: the file's own, at most two.
    int outputChannels() const { return m_channels > 2 ? 2 : m_channels; }

    //! Drops the decoded samples waiting to play and moves the decoder to `seconds` from the
    //! start of the file; a time at or past the end leaves nothing more to play. UI thread,
    //! while the stream is stopped, aborted or closed.
    void seek(double seconds);

    //! Fills `frames` frames of outputChannels() channels. At the end of the file, or when
    //! the file cannot be decoded any further, it writes what is left followed by silence
    //! and returns Complete. Audio thread, or one thread offline.
    RenderResult renderOnAudioThread(std::int16_t* out, std::size_t frames) override;

private:
    struct Decoder;

    bool decodeUntil(std::size_t needBytes);
    void emitFrames(std::int16_t* out, std::size_t frames, std::int32_t gain) const;
    void setUpMix();

    std::unique_ptr<Decoder> m_decoder;
    const VolumeService* m_volume;
    int m_channels = 0;
    long m_rate = 0;
    // Decoded interleaved samples of the file's channels waiting to play; sized on open to
    // one buffer of the file's channels plus one read, so the callback never allocates.
    std::vector<std::int16_t> m_staging;
    std::size_t m_fill = 0; // valid bytes at the start of m_staging
    int m_section = 0;      // logical stream the decoder last read from (not used)
    bool m_pastEnd = false; // sought beyond the last sample: the music is over
    // Weights of each file channel in the left and right outputs, 1/16384 units, for files
    // of more than two channels.
    std::vector<std::array<std::int32_t, 2>> m_mix;
};

} // namespace glimra::sound
