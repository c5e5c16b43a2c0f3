#include "midifile/MidiFileReader.h"

#include "model/FileAccess.h"

#include <cerrno>
#include <cstdio>
#include <limits>
#include <system_error>
#include <vector>

namespace glimra::midifile {

namespace {

constexpr std::uint64_t kMaxTick = std::numeric_limits<std::int32_t>::max();

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint16_t bigEndian16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::string hexByte(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

//! A forward cursor over one chunk's bytes; every read is checked against the chunk's end.
class Cursor
{
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_pos >= m_bytes.size(); }
    std::size_t remaining() const { return m_bytes.size() - m_pos; }
    std::size_t position() const { return m_pos; }

    bool byte(std::uint8_t& out)
    {
        if (atEnd())
            return false;
        out = m_bytes[m_pos++];
        return true;
    }

    //! A variable-length number: at most four bytes, seven bits each, high bit set on all
    //! but the last.
    enum class VarResult
    {
        Ok,
        RunsPastEnd,
        TooLong,
    };
    VarResult varLength(std::uint32_t& out)
    {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!byte(b))
                return VarResult::RunsPastEnd;
            out = (out << 7) | (b & 0x7Fu);
            if ((b & 0x80u) == 0)
                return VarResult::Ok;
        }
        return VarResult::TooLong;
    }

    //! Takes n bytes as a view; false when fewer are left.
    bool take(std::uint32_t n, std::span<const std::uint8_t>& out)
    {
        if (n > remaining())
            return false;
        out = m_bytes.subspan(m_pos, n);
        m_pos += n;
        return true;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

int dataBytesOf(std::uint8_t status)
{
    const unsigned kind = status >> 4;
    return kind == 0xC || kind == 0xD ? 1 : 2;
}

} // namespace

bool MidiFileReader::fail(std::string reason)
{
    m_error = std::move(reason);
    return false;
}

bool MidiFileReader::read(std::string_view data, Handler& handler)
{
    return read(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
        handler);
}

bool MidiFileReader::read(std::span<const std::uint8_t> data, Handler& handler)
{
    m_error.clear();
    // The header chunk: "MThd", its length (at least 6), format, track count, division.
    if (data.size() < 8 || data[0] != 'M' || data[1] != 'T' || data[2] != 'h' || data[3] != 'd')
        return fail("no MIDI file header (MThd) at the start");
    const std::uint32_t headerLength = bigEndian32(data.data() + 4);
    if (headerLength < 6)
        return fail("the header chunk is shorter than 6 bytes");
    if (headerLength > data.size() - 8)
        return fail("the header chunk runs past the end of the file");
    const std::uint8_t* header = data.data() + 8;
    const int format = bigEndian16(header);
    const int trackCount = bigEndian16(header + 2);
    const std::uint16_t division = bigEndian16(header + 4);
    if (format > 2)
        return fail("unknown MIDI file format " + std::to_string(format));
    if ((division & 0x8000u) != 0)
        return fail("SMPTE time division is not supported; only ticks per quarter note can time notes");
    if (division == 0)
        return fail("the division is 0 ticks per quarter note");
    handler.header(format, trackCount, division);

    std::size_t pos = 8 + std::size_t{headerLength};
    int tracksRead = 0;
    while (tracksRead < trackCount) {
        if (data.size() - pos < 8)
            return fail("the file ends after " + std::to_string(tracksRead) + " of " +
                        std::to_string(trackCount) + " tracks");
        const std::uint8_t* chunk = data.data() + pos;
        const std::uint32_t length = bigEndian32(chunk + 4);
        const bool isTrack = chunk[0] == 'M' && chunk[1] == 'T' && chunk[2] == 'r' && chunk[3] == 'k';
        if (length > data.size() - pos - 8)
            return fail(std::string(isTrack ? "track " + std::to_string(tracksRead + 1) : "a chunk") +
                        " runs past the end of the file");
        if (isTrack) {
            if (!readTrack(data.subspan(pos + 8, length), tracksRead + 1, handler))
                return false;
            ++tracksRead;
        }
        pos += 8 + std::size_t{length};
    }
    return true;
}

bool MidiFileReader::readTrack(std::span<const std::uint8_t> track, int index, Handler& handler)
{
    const std::string where = "track " + std::to_string(index) + ": ";
    Cursor in(track);
    std::uint64_t tick = 0;
    std::uint8_t runningStatus = 0;
    while (!in.atEnd()) {
        const std::size_t eventStart = in.position();
        std::uint32_t delta = 0;
        switch (in.varLength(delta)) {
        case Cursor::VarResult::Ok:
            break;
        case Cursor::VarResult::RunsPastEnd:
            return fail(where + "a delta time runs past the end of the track");
        case Cursor::VarResult::TooLong:
            return fail(where + "a delta time is longer than 4 bytes");
        }
        tick += delta;
        if (tick > kMaxTick)
            return fail(where + "an event lies beyond 2^31 - 1 ticks");
        const auto at = static_cast<std::uint32_t>(tick);

        std::uint8_t first = 0;
        if (!in.byte(first))
            return fail(where + "the track ends after a delta time");

        if (first == 0xFF) {
            std::uint8_t type = 0;
            if (!in.byte(type))
                return fail(where + "a meta event has no type");
            std::uint32_t length = 0;
            if (in.varLength(length) != Cursor::VarResult::Ok)
                return fail(where + "a meta event's length is damaged");
            std::span<const std::uint8_t> body;
            if (!in.take(length, body))
                return fail(where + "a meta event runs past the end of the track");
            if (type == 0x2F) { // End of Track
                handler.endOfTrack(at);
                return true;
            }
            if (type == 0x51) {
                if (body.size() < 3)
                    return fail(where + "a Set Tempo event is shorter than 3 bytes");
                handler.tempo(at, (std::uint32_t{body[0]} << 16) | (std::uint32_t{body[1]} << 8) | body[2]);
            } else {
                handler.other(at, first, type, body);
            }
            continue;
        }
        if (first == 0xF0 || first == 0xF7) {
            std::uint32_t length = 0;
            if (in.varLength(length) != Cursor::VarResult::Ok)
                return fail(where + "a system-exclusive event's length is damaged");
            std::span<const std::uint8_t> body;
            if (!in.take(length, body))
                return fail(where + "a system-exclusive event runs past the end of the track");
            handler.other(at, first, 0, body);
            continue;
        }
        if (first >= 0xF0)
            return fail(where + "status " + hexByte(first) + " does not belong in a MIDI file");

        std::uint8_t status = first;
        std::uint8_t data[2] = {0, 0};
        int have = 0;
        if (first < 0x80) {
            if (runningStatus == 0)
                return fail(where + "a data byte at offset " + std::to_string(eventStart) +
                            " has no status before it");
            status = runningStatus;
            data[have++] = first;
        }
        runningStatus = status;
        const int needed = dataBytesOf(status);
        for (; have < needed; ++have) {
            if (!in.byte(data[have]))
                return fail(where + "a channel event runs past the end of the track");
            if (data[have] >= 0x80)
                return fail(where + "byte " + hexByte(data[have]) + " stands where a data byte belongs");
        }
        handler.channelEvent(at, status, data[0], data[1]);
    }
    return true;
}

bool MidiFileReader::readFile(const std::filesystem::path& path, Handler& handler)
{
    m_error.clear();
    int error = 0;
    std::FILE* file = model::openRegularFile(path, error);
    if (file == nullptr)
        return fail(error == EISDIR ? path.string() + " is a folder" : "cannot open " + path.string());
    // Read in steps rather than by a size asked in advance: a file may change while it is read.
    std::vector<std::uint8_t> bytes;
    constexpr std::size_t kStep = 1 << 16;
    bool failed = false;
    for (;;) {
        const std::size_t old = bytes.size();
        if (old >= kMaxFileSize) {
            std::fclose(file);
            return fail(path.string() + " is too large to be a MIDI file");
        }
        bytes.resize(old + kStep);
        const std::size_t got = std::fread(bytes.data() + old, 1, kStep, file);
        bytes.resize(old + got);
        if (got < kStep) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    std::fclose(file);
    if (failed)
        return fail("cannot read " + path.string());
    return read(std::span<const std::uint8_t>(bytes), handler);
}

} // namespace glimra::midifile
