#pragma once

#include <cstdint>
#include <vector>

namespace glimra::sound {

//! The times of a MIDI file's ticks: its division (ticks per quarter note) and its Set Tempo
//! changes. Time is kept exactly, in units of 1 / division microseconds (a tick lasts the
//! tempo's microseconds per quarter in these units), so that milliseconds and ticks map to
//! each other without rounding drift however many tempo changes come before. Plain values,
//! no dependencies; safe to read from any thread once built.
class MidiTempoMap
{
public:
    //! 120 beats per minute, the tempo of a file until its first Set Tempo event.
    static constexpr std::uint32_t kDefaultTempo = 500000; // microseconds per quarter note

    struct TempoChange
    {
        std::uint32_t tick = 0;
        std::uint32_t microsecondsPerQuarter = kDefaultTempo;
    };

    //! A map of one tempo, kDefaultTempo, at a division of 96.
    MidiTempoMap();
    //! `division` in ticks per quarter note (0 is taken as 1); `changes` in any order (they
    //! are sorted by tick); of changes at the same tick the last one given holds. A tempo of
    //! 0, which no valid file holds, is taken as 1 microsecond per quarter.
    MidiTempoMap(std::uint16_t division, std::vector<TempoChange> changes);

    std::uint16_t division() const { return m_division; }

    //! Microseconds from tick 0 to `tick`, truncated.
    std::uint64_t microsecondsAt(std::uint32_t tick) const;
    //! Milliseconds from tick 0 to `tick`, truncated.
    std::uint64_t millisecondsAt(std::uint32_t tick) const;
    //! The sample frame at which `tick` falls at `sampleRate` Hz: the first frame whose time
    //! is at or after the tick's time.
    std::uint64_t frameAt(std::uint32_t tick, std::uint32_t sampleRate) const;
    //! The tick playing at `ms` milliseconds: the last tick whose time is at or before it
    //! (saturating at 2^32 - 1 ticks).
    std::uint32_t tickAtMs(std::uint64_t ms) const;

private:
    struct Segment
    {
        std::uint32_t tick;      // where this tempo begins
        std::uint32_t tempo;     // microseconds per quarter, at least 1
        unsigned __int128 start; // time of `tick`, in 1 / division microseconds
    };

    unsigned __int128 scaledTimeAt(std::uint32_t tick) const;
    const Segment& segmentForTick(std::uint32_t tick) const;

    std::uint16_t m_division = 96;
    std::vector<Segment> m_segments; // never empty; first at tick 0, ticks rising strictly
};

} // namespace glimra::sound
