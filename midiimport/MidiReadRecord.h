#pragma once

#include "midifile/MidiFileReader.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace glimra::midiimport {

//! One tempo change of a MIDI file.
struct MidiTempoChange
{
    std::int32_t tick = 0;          // ticks from the start
    std::int32_t time = 0;          // ms from the start of the file
    std::int32_t quarterLength = 0; // ms per quarter note from this change on
};

//! One note-on or note-off of a MIDI file.
struct MidiNoteEvent
{
    std::int32_t tick = 0;     // ticks from the start
    std::int32_t time = 0;     // ms; 0 until the conversion computes it
    std::int32_t channel = 0;  // 0 to 15 (channel 1 of the MIDI standard is 0)
    std::int32_t note = 0;     // 0 to 127
    std::int32_t velocity = 0; // 1 to 127 for a note that starts, 0 for one that ends
};

//! What a MIDI file read leaves for the conversion to a program: the division, the tempo
//! changes and the note events, times in ticks. One record lives as long as the view and is
//! reused for every file; it is used on the user interface thread only.
class MidiReadRecord : public midifile::MidiFileReader::Handler
{
public:
    static constexpr std::int32_t kDefaultDivision = 96;
    static constexpr std::int32_t kDefaultQuarterLength = 500; // ms: 120 beats per minute

    //! Empties both lists and reads the file at path. Returns read ok.
    bool readFile(const std::filesystem::path& path);
    //! The same for a file's bytes in memory.
    bool readBytes(std::string_view bytes);

    //! Empties both lists and sets the running values back to their defaults.
    void clear();

    bool readOk() const { return m_readOk; }
    //! Why the last read failed, empty when it did not.
    const std::string& error() const { return m_error; }

    std::int32_t division = kDefaultDivision; // ticks per quarter note, from the header
    std::vector<MidiTempoChange> tempos;      // in the order read, then ordered by tick
    std::vector<MidiNoteEvent> notes;         // in the order read

    // midifile::MidiFileReader::Handler
    void header(int format, int trackCount, std::uint16_t division) override;
    void channelEvent(std::uint32_t tick, std::uint8_t status, std::uint8_t data1,
                      std::uint8_t data2) override;
    void tempo(std::uint32_t tick, std::uint32_t microsecondsPerQuarter) override;

private:
    void begin();
    void finish(bool ok, const std::string& error);
    void chainTempoChanges();

    std::int32_t m_lastTempoTick = 0;
    std::int32_t m_lastTempoTime = 0;
    std::int32_t m_lastQuarterLength = kDefaultQuarterLength;
    bool m_readOk = true;
    std::string m_error;
};

//! Milliseconds from a tick difference at a quarter length: trunc(ticks / division x
//! quarter), in floating point. Saturates at the ends of the signed 32-bit range, which only
//! damaged or absurd files reach, instead of overflowing.
std::int32_t ticksToMs(double ticks, std::int32_t division, std::int32_t quarterLength);

//! Adds a time in ms to another, saturating like ticksToMs.
std::int32_t addMs(std::int32_t a, std::int32_t b);

} // namespace glimra::midiimport
