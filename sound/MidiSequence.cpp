/*
 * Turns a MIDI file into one playable event list. The reader hands its items to a collector, track
 * after track; finish() then sorts the events by tick and moves them, the system-exclusive bytes,
 * the tempo map and the end tick into the sequence. The sequence changes only there, and a failed
 * read empties it even if it held a piece before.
 */
#include "MidiSequence.h"

#include "midifile/MidiFileReader.h"

#include <algorithm>
#include <limits>

namespace glimra::sound {

class MidiSequence::Collector : public midifile::MidiFileReader::Handler
{
public:
    void header(int /*format*/, int /*trackCount*/, std::uint16_t division) override
    {
        m_division = division;
    }

    void channelEvent(std::uint32_t tick, std::uint8_t status, std::uint8_t data1,
                      std::uint8_t data2) override
    {
        events.push_back({tick, status, data1, data2, 0, 0});
        reach(tick);
    }

    void tempo(std::uint32_t tick, std::uint32_t microsecondsPerQuarter) override
    {
        tempos.push_back({tick, microsecondsPerQuarter});
        reach(tick);
    }

    void endOfTrack(std::uint32_t tick) override { reach(tick); }

    void other(std::uint32_t tick, std::uint8_t status, std::uint8_t /*type*/,
               std::span<const std::uint8_t> data) override
    {
        // Counted before the filter below, so a meta event that sends nothing can still set the
        // end of the piece.
        reach(tick);
        // Only complete system-exclusive messages go to the synthesizer (resets, master
        // volume and the like); continuation packets (0xF7) and meta events do not sound.
        if (status != 0xF0)
            return;
        std::size_t length = data.size();
        if (length > 0 && data[length - 1] == 0xF7)
            --length;
        // Offsets are 32 bits wide, so a message that would push the pool past that range is left
        // out, as is an empty one.
        if (length == 0 || sysex.size() + length > std::numeric_limits<std::uint32_t>::max())
            return;
        const auto at = static_cast<std::uint32_t>(sysex.size());
        sysex.insert(sysex.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
        // Keeps an offset, not a pointer, because the vector may move as it grows: with 10 bytes
        // stored, a 4-byte message gets offset 10 and length 4.
        events.push_back({tick, 0xF0, 0, 0, at, static_cast<std::uint32_t>(length)});
    }

    std::uint16_t division() const { return m_division; }
    std::uint32_t endTick() const { return m_endTick; }

    std::vector<Event> events;
    std::vector<MidiTempoMap::TempoChange> tempos;
    std::vector<std::uint8_t> sysex;

private:
    // Tracks ending at ticks 960 and 1920 give 1920, in either order.
    void reach(std::uint32_t tick) { m_endTick = std::max(m_endTick, tick); }

    std::uint16_t m_division = 96;
    std::uint32_t m_endTick = 0;
};

bool MidiSequence::readFile(const std::filesystem::path& path)
{
    Collector collector;
    midifile::MidiFileReader reader;
    const bool ok = reader.readFile(path, collector);
    return finish(ok, reader.error(), collector);
}

bool MidiSequence::read(std::string_view bytes)
{
    Collector collector;
    midifile::MidiFileReader reader;
    const bool ok = reader.read(bytes, collector);
    return finish(ok, reader.error(), collector);
}

bool MidiSequence::finish(bool ok, const std::string& error, Collector& collector)
{
    if (!ok) {
        m_events.clear();
        m_sysex.clear();
        m_tempoMap = MidiTempoMap();
        m_endTick = 0;
        m_error = error;
        return false;
    }
    // Stability matters at equal ticks: a program change written before a note must still reach
    // the synthesizer before it.
    m_events = std::move(collector.events);
    // Tracks come one after another; playing them together needs one list in time order.
    std::stable_sort(m_events.begin(), m_events.end(),
                     [](const Event& a, const Event& b) { return a.tick < b.tick; });
    m_sysex = std::move(collector.sysex);
    m_tempoMap = MidiTempoMap(collector.division(), std::move(collector.tempos));
    m_endTick = collector.endTick();
    m_error.clear();
    return true;
}

std::span<const std::uint8_t> MidiSequence::sysexBytes(const Event& event) const
{
    // The sum is taken in std::size_t so that it does not wrap at 32 bits where that type is
    // wider. The returned span borrows m_sysex, so the next read invalidates it.
    if (event.status != 0xF0 || std::size_t{event.sysexAt} + event.sysexLength > m_sysex.size())
        return {};
    return {m_sysex.data() + event.sysexAt, event.sysexLength};
}

} // namespace glimra::sound
