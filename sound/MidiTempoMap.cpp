/*
 * Converts between ticks and time through a list of segments, one for each stretch of constant
 * tempo, each with the exact time at which it begins. The constructor builds the list; lookups
 * then find their segment by binary search, on ticks or on times, and add the part beyond its
 * start. Division comes last in each conversion to time, so no rounding error builds up.
 */
#include "MidiTempoMap.h"

#include <algorithm>
#include <limits>

namespace glimra::sound {

MidiTempoMap::MidiTempoMap() : MidiTempoMap(96, {}) {}

MidiTempoMap::MidiTempoMap(std::uint16_t division, std::vector<TempoChange> changes)
    : m_division(division == 0 ? 1 : division)
{
    // Stable, so that changes at one tick keep their given order and the last one overwrites the
    // others below.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    m_segments.push_back({0, kDefaultTempo, 0});
    for (const TempoChange& change : changes) {
        // At least 1, because tickAtMs() divides by the tempo.
        const std::uint32_t tempo = std::max<std::uint32_t>(change.microsecondsPerQuarter, 1);
        Segment& last = m_segments.back();
        if (change.tick == last.tick) {
            last.tempo = tempo;
            continue;
        }
        // At division 96, a first change at tick 96 starts at 96 * 500000 = 48000000 units, which
        // is 500000 microseconds.
        const unsigned __int128 start =
            last.start + static_cast<unsigned __int128>(change.tick - last.tick) * last.tempo;
        m_segments.push_back({change.tick, tempo, start});
    }
}

const MidiTempoMap::Segment& MidiTempoMap::segmentForTick(std::uint32_t tick) const
{
    // The last segment that begins at or before the tick; the first begins at tick 0.
    const auto after = std::upper_bound(m_segments.begin(), m_segments.end(), tick,
                                        [](std::uint32_t t, const Segment& s) { return t < s.tick; });
    return *(after - 1);
}

unsigned __int128 MidiTempoMap::scaledTimeAt(std::uint32_t tick) const
{
    const Segment& s = segmentForTick(tick);
    return s.start + static_cast<unsigned __int128>(tick - s.tick) * s.tempo;
}

std::uint64_t MidiTempoMap::microsecondsAt(std::uint32_t tick) const
{
    return static_cast<std::uint64_t>(scaledTimeAt(tick) / m_division);
}

std::uint64_t MidiTempoMap::millisecondsAt(std::uint32_t tick) const
{
    return static_cast<std::uint64_t>(scaledTimeAt(tick) /
                                      (static_cast<unsigned __int128>(m_division) * 1000u));
}

std::uint64_t MidiTempoMap::frameAt(std::uint32_t tick, std::uint32_t sampleRate) const
{
    const unsigned __int128 perSecond = static_cast<unsigned __int128>(m_division) * 1000000u;
    const unsigned __int128 scaled = scaledTimeAt(tick) * sampleRate;
    // Rounds up: at division 96 and the default tempo, tick 1 falls at 229.6875 frames for 44100
    // Hz, giving frame 230.
    return static_cast<std::uint64_t>((scaled + perSecond - 1) / perSecond);
}

std::uint32_t MidiTempoMap::tickAtMs(std::uint64_t ms) const
{
    const unsigned __int128 target = static_cast<unsigned __int128>(ms) * 1000u * m_division;
    const auto after = std::upper_bound(m_segments.begin(), m_segments.end(), target,
                                        [](unsigned __int128 t, const Segment& s) { return t < s.start; });
    const Segment& s = *(after - 1);
    // Rounds down: 1000 ms at division 96 is 96000000 units, or tick 192 at the default tempo.
    const unsigned __int128 tick = s.tick + (target - s.start) / s.tempo;
    constexpr std::uint32_t kLast = std::numeric_limits<std::uint32_t>::max();
    return tick > kLast ? kLast : static_cast<std::uint32_t>(tick);
}

} // namespace glimra::sound
