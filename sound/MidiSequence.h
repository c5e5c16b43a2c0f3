#pragma once

#include "sound/MidiTempoMap.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace glimra::sound {

//! A MIDI file made ready to play: the events of all its tracks merged into one list in time
//! order (events at the same tick in file order, track after track), its tempo map and its
//! length. Read once on the user interface thread with our own MIDI reader; read only
//! afterwards, so the audio thread may play it while nothing changes it.
class MidiSequence
{
public:
    //! One event to send to the synthesizer.
    struct Event
    {
        std::uint32_t tick = 0;
        std::uint8_t status = 0; // 0x80 to 0xEF, or 0xF0 for a system-exclusive message
        std::uint8_t data1 = 0;
        std::uint8_t data2 = 0;
        std::uint32_t sysexAt = 0;     // system-exclusive: offset of its bytes in sysexBytes()
        std::uint32_t sysexLength = 0; // without the leading 0xF0 and the closing 0xF7
    };

    //! Reads a Standard MIDI File; false for a file that cannot be read or is damaged, with
    //! error() saying why. The sequence is left empty then.
    bool readFile(const std::filesystem::path& path);
    //! The same from bytes in memory.
    bool read(std::string_view bytes);

    const std::string& error() const { return m_error; }
    const std::vector<Event>& events() const { return m_events; }
    std::span<const std::uint8_t> sysexBytes(const Event& event) const;
    const MidiTempoMap& tempoMap() const { return m_tempoMap; }
    //! The tick at which the piece ends: its last End of Track, or its last event.
    std::uint32_t endTick() const { return m_endTick; }
    //! Length of the piece in milliseconds, truncated.
    std::uint64_t lengthMs() const { return m_tempoMap.millisecondsAt(m_endTick); }

private:
    class Collector;
    bool finish(bool ok, const std::string& error, Collector& collector);

    std::vector<Event> m_events;
    std::vector<std::uint8_t> m_sysex;
    MidiTempoMap m_tempoMap;
    std::uint32_t m_endTick = 0;
    std::string m_error;
};

} // namespace glimra::sound
