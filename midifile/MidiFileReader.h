#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace glimra::midifile {

//! Reads a Standard MIDI File (formats 0, 1 and 2) and hands its events to a handler: the
//! header first, then every event of every track, track after track in file order, each
//! with its absolute time in ticks from the start of its track.
//!
//! The reader trusts no length in the file: every chunk, event and number is checked
//! against the bytes that are really there, nothing is allocated from a length read from
//! the file, and every event consumes at least one byte, so a read always ends.
//!
//! Decisions for files at the edge of the format:
//! - a division in SMPTE form (top bit set: frames per second and ticks per frame) has no
//!   quarter note to time notes by; such a file is refused, as is a division of 0;
//! - a chunk (track or other) whose length runs past the end of the data is refused; so is
//!   a file that ends before the header's number of tracks has been read. Chunks of other
//!   kinds are skipped, and bytes after the last track are not looked at;
//! - running status carries across meta and system-exclusive events, as many writers
//!   assume, but a data byte with no channel status before it in the track is refused;
//! - a track without an End of Track event ends with its chunk; bytes after End of Track
//!   inside the chunk are ignored;
//! - absolute times past 2^31 - 1 ticks are refused, so that every tick fits a signed
//!   32-bit number.
class MidiFileReader
{
public:
    //! Far beyond any real MIDI file; keeps a wrong path (a disk image, a device) from
    //! being read whole into memory.
    static constexpr std::uintmax_t kMaxFileSize = 256u * 1024u * 1024u;

    //! What the reader delivers. Each call happens during read(), on the caller's thread.
    class Handler
    {
    public:
        virtual ~Handler() = default;
        //! Called once, before any event. division is in ticks per quarter note (1 to 32 767).
        virtual void header(int format, int trackCount, std::uint16_t division) = 0;
        //! A channel event: status 0x80 to 0xEF, data bytes 0 to 127; data2 is 0 for the
        //! one-data-byte kinds (program change, channel pressure).
        virtual void channelEvent(std::uint32_t tick, std::uint8_t status, std::uint8_t data1,
                                  std::uint8_t data2) = 0;
        //! A Set Tempo meta event, in microseconds per quarter note.
        virtual void tempo(std::uint32_t tick, std::uint32_t microsecondsPerQuarter) = 0;
        //! The End of Track meta event of a track; a track that has none ends without it.
        virtual void endOfTrack(std::uint32_t tick) { (void)tick; }
        //! Any other meta event (status 0xFF with its type) or a system-exclusive event
        //! (status 0xF0 or 0xF7, type 0), with its data, which is valid only during the call.
        virtual void other(std::uint32_t tick, std::uint8_t status, std::uint8_t type,
                           std::span<const std::uint8_t> data)
        {
            (void)tick;
            (void)status;
            (void)type;
            (void)data;
        }
    };

    //! Reads a whole file from memory. Returns false for data it cannot read; what the
    //! handler was given before the fault stays given. error() then says why.
    bool read(std::span<const std::uint8_t> data, Handler& handler);
    bool read(std::string_view data, Handler& handler);
    //! Reads the file at path; a file that cannot be opened or read, or one larger than
    //! kMaxFileSize, fails like damaged data.
    bool readFile(const std::filesystem::path& path, Handler& handler);

    //! Why the last read failed, in English; empty after a successful read.
    const std::string& error() const { return m_error; }

private:
    bool fail(std::string reason);
    bool readTrack(std::span<const std::uint8_t> track, int index, Handler& handler);

    std::string m_error;
};

} // namespace glimra::midifile
