#include "MidiReadRecord.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace glimra::midiimport {

std::int32_t ticksToMs(double ticks, std::int32_t division, std::int32_t quarterLength)
{
    const double ms = ticks / static_cast<double>(division) * static_cast<double>(quarterLength);
    if (std::isnan(ms))
        return 0;
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(std::clamp(ms, lowest, highest)));
}

std::int32_t addMs(std::int32_t a, std::int32_t b)
{
    const std::int64_t sum = std::int64_t{a} + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

void MidiReadRecord::clear()
{
    tempos.clear();
    notes.clear();
    division = kDefaultDivision;
    m_lastTempoTick = 0;
    m_lastTempoTime = 0;
    m_lastQuarterLength = kDefaultQuarterLength;
}

void MidiReadRecord::begin()
{
    m_readOk = true;
    m_error.clear();
    clear();
}

bool MidiReadRecord::readFile(const std::filesystem::path& path)
{
    begin();
    midifile::MidiFileReader reader;
    const bool ok = reader.readFile(path, *this);
    finish(ok, reader.error());
    return m_readOk;
}

bool MidiReadRecord::readBytes(std::string_view bytes)
{
    begin();
    midifile::MidiFileReader reader;
    const bool ok = reader.read(bytes, *this);
    finish(ok, reader.error());
    return m_readOk;
}

void MidiReadRecord::finish(bool ok, const std::string& error)
{
    m_readOk = ok;
    m_error = ok ? std::string() : error;
    // Tempo changes are chained in the order read, which is time order for a format 0 file
    // and for a format 1 file whose changes all lie in one track. Changes spread over several
    // tracks arrive out of order; chained so, a change earlier than the one before it would
    // count the whole wrapped 32-bit tick difference and throw every later time far out.
    // Put them in time order (the order read among changes at one tick) and chain again.
    const auto byTick = [](const MidiTempoChange& a, const MidiTempoChange& b) { return a.tick < b.tick; };
    if (!std::is_sorted(tempos.begin(), tempos.end(), byTick)) {
        std::stable_sort(tempos.begin(), tempos.end(), byTick);
        chainTempoChanges();
    }
}

void MidiReadRecord::chainTempoChanges()
{
    std::int32_t lastTick = 0;
    std::int32_t lastTime = 0;
    std::int32_t lastQuarter = kDefaultQuarterLength;
    for (auto& change : tempos) {
        const std::uint32_t ticks =
            static_cast<std::uint32_t>(change.tick) - static_cast<std::uint32_t>(lastTick);
        change.time = addMs(ticksToMs(ticks, division, lastQuarter), lastTime);
        lastTick = change.tick;
        lastTime = change.time;
        lastQuarter = change.quarterLength;
    }
    m_lastTempoTick = lastTick;
    m_lastTempoTime = lastTime;
    m_lastQuarterLength = lastQuarter;
}

void MidiReadRecord::header(int, int, std::uint16_t fileDivision)
{
    division = fileDivision;
}

void MidiReadRecord::channelEvent(std::uint32_t tick, std::uint8_t status, std::uint8_t data1,
                                  std::uint8_t data2)
{
    const unsigned kind = status >> 4;
    if (kind != 0x9 && kind != 0x8)
        return;
    MidiNoteEvent& note = notes.emplace_back();
    note.tick = static_cast<std::int32_t>(tick);
    note.channel = status & 0x0F;
    note.note = data1;
    note.velocity = kind == 0x9 ? data2 : 0;
}

void MidiReadRecord::tempo(std::uint32_t tick, std::uint32_t microsecondsPerQuarter)
{
    MidiTempoChange& change = tempos.emplace_back();
    change.tick = static_cast<std::int32_t>(tick);
    change.quarterLength = static_cast<std::int32_t>(microsecondsPerQuarter / 1000u);
    // The tick difference is unsigned: it is never negative for changes in time order.
    const std::uint32_t ticks = tick - static_cast<std::uint32_t>(m_lastTempoTick);
    change.time = addMs(ticksToMs(ticks, division, m_lastQuarterLength), m_lastTempoTime);
    m_lastTempoTick = change.tick;
    m_lastTempoTime = change.time;
    m_lastQuarterLength = change.quarterLength;
}

} // namespace glimra::midiimport
