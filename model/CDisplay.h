#pragma once

#include "CProgram.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace glimra::model {

//! Bits of a display's sound options.
enum SoundOption : std::int32_t
{
    kSoundBinaural = 1,
    kSoundOgg = 2,
    kSoundWave = 4,
    kSoundMidi = 8,
};

//! The fields that open a display's record in a program file, in file order: what a new
//! display is made from. These are the defaults of every new display, the one the class
//! registry makes and the one a program file is read into; unnamed fields keep them.
struct DisplayHeader
{
    std::string name = kUnnamed;
    std::int32_t duration = kDefaultDuration; // ms
    std::int32_t reserved1 = 1;
    std::int32_t columns = 8;
    std::int32_t rows = 8;
    std::int32_t cellWidth = 12;  // pixels
    std::int32_t cellHeight = 14; // pixels
    std::int32_t padding = 1;     // pixels
};

//! A whole light-and-sound program: the root object of a program file, its header fields
//! first. Plain data: whether and since when it plays is the playback engine's to know.
class CDisplay : public CObject, public DisplayHeader
{
public:
    static const ClassInfo kClass;

    CDisplay() = default;
    explicit CDisplay(DisplayHeader header) : DisplayHeader(std::move(header)) {}
    CDisplay(const CDisplay&) = delete;
    CDisplay& operator=(const CDisplay&) = delete;

    const ClassInfo& runtimeClass() const override { return kClass; }
    void serialize(Archive& ar) override;

    std::size_t programCount() const { return programs.size(); }
    CProgram& program(std::size_t i) { return *programs[i]; }
    const CProgram& program(std::size_t i) const { return *programs[i]; }
    void appendProgram(std::unique_ptr<CProgram> p) { programs.push_back(std::move(p)); }
    DisplayHeader header() const { return *this; }

    bool constrain = false;
    std::int32_t soundOptions = 0;  // SoundOption bits
    std::int32_t soundPattern = -1; // index in programs, -1 for none
    std::int32_t rootOctave = 0;
    std::int32_t rootNote = 0;
    std::int32_t reserved2 = 0;
    std::string midiFile;
    std::int32_t waveVolume = -1; // volume service units; -1 for none
    std::int32_t midiVolume = -1;
    std::string waveFile;
    std::string oggFile;
    std::vector<std::unique_ptr<CProgram>> programs; // display order is drawing order
};

} // namespace glimra::model
