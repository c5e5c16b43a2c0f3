#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace glimra::test {

//! Writes the bytes of a Standard MIDI File for tests. Events are given at absolute ticks,
//! in order within their track; the builder writes the delta times.
class SmfTrack
{
public:
    //! Any event: its status and data bytes as they stand (running status, damaged events).
    SmfTrack& event(std::uint32_t tick, std::initializer_list<std::uint8_t> bytes)
    {
        delta(tick);
        m_bytes.insert(m_bytes.end(), bytes);
        return *this;
    }
    SmfTrack& noteOn(std::uint32_t tick, int channel, int note, int velocity)
    {
        return event(tick, {byte(0x90 | channel), byte(note), byte(velocity)});
    }
    SmfTrack& noteOff(std::uint32_t tick, int channel, int note, int velocity = 64)
    {
        return event(tick, {byte(0x80 | channel), byte(note), byte(velocity)});
    }
    SmfTrack& tempo(std::uint32_t tick, std::uint32_t microsecondsPerQuarter)
    {
        return event(tick, {0xFF, 0x51, 0x03, byte(microsecondsPerQuarter >> 16),
                            byte(microsecondsPerQuarter >> 8), byte(microsecondsPerQuarter)});
    }
    SmfTrack& text(std::uint32_t tick, const std::string& text, std::uint8_t type = 0x01)
    {
        delta(tick);
        m_bytes.push_back(0xFF);
        m_bytes.push_back(type);
        varLength(static_cast<std::uint32_t>(text.size()));
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    //! Bytes appended exactly, with no delta time of their own.
    SmfTrack& raw(std::initializer_list<std::uint8_t> bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes);
        return *this;
    }
    //! End of Track at tick; a track without it ends with its chunk.
    SmfTrack& end(std::uint32_t tick) { return event(tick, {0xFF, 0x2F, 0x00}); }

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    static std::uint8_t byte(std::uint32_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

    void delta(std::uint32_t tick)
    {
        varLength(tick - m_last);
        m_last = tick;
    }
    void varLength(std::uint32_t v)
    {
        std::uint8_t groups[5];
        int n = 0;
        do {
            groups[n++] = static_cast<std::uint8_t>(v & 0x7F);
            v >>= 7;
        } while (v != 0);
        while (n > 1)
            m_bytes.push_back(static_cast<std::uint8_t>(groups[--n] | 0x80));
        m_bytes.push_back(groups[0]);
    }

    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_last = 0;
};

class SmfBuilder
{
public:
    explicit SmfBuilder(int format = 1, int division = 96) : m_format(format), m_division(division) {}

    //! A new track chunk, written in the order made; the reference stays valid.
    SmfTrack& track()
    {
        m_chunks.push_back({"MTrk", {}, m_tracks.size(), true});
        m_tracks.emplace_back(new SmfTrack);
        return *m_tracks.back();
    }
    //! A chunk given whole (of another kind, or a damaged track), placed before the tracks
    //! made after it.
    SmfBuilder& chunk(const std::string& id, std::vector<std::uint8_t> body)
    {
        m_chunks.push_back({id, std::move(body), 0, false});
        return *this;
    }
    //! The header's track count; by default the number of track chunks.
    SmfBuilder& trackCount(int count)
    {
        m_trackCount = count;
        return *this;
    }

    std::string bytes() const
    {
        std::string out = "MThd";
        put32(out, 6);
        put16(out, m_format);
        put16(out, m_trackCount >= 0 ? m_trackCount : static_cast<int>(m_tracks.size()));
        put16(out, m_division);
        for (const auto& c : m_chunks) {
            const auto& body = c.made ? m_tracks[c.track]->bytes() : c.body;
            out += c.id;
            put32(out, static_cast<std::uint32_t>(body.size()));
            out.append(body.begin(), body.end());
        }
        return out;
    }

private:
    struct Chunk
    {
        std::string id;
        std::vector<std::uint8_t> body;
        std::size_t track;
        bool made; // a track of the builder's, rather than bytes given whole
    };
    static void put32(std::string& out, std::uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
    static void put16(std::string& out, int v)
    {
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
        out.push_back(static_cast<char>(v & 0xFF));
    }

    int m_format;
    int m_division;
    int m_trackCount = -1;
    std::vector<std::unique_ptr<SmfTrack>> m_tracks;
    std::vector<Chunk> m_chunks;
};

} // namespace glimra::test
