#include "CDisplay.h"

#include "Archive.h"

namespace glimra::model {

const ClassInfo CDisplay::kClass{"CDisplay", 1, [] { return std::unique_ptr<CObject>(new CDisplay); }};

CDisplay::CDisplay(std::string displayName, std::int32_t displayDuration, std::int32_t reserved,
                   std::int32_t gridColumns, std::int32_t gridRows, std::int32_t width, std::int32_t height,
                   std::int32_t cellPadding)
    : name(std::move(displayName)), duration(displayDuration), reserved1(reserved), columns(gridColumns),
      rows(gridRows), cellWidth(width), cellHeight(height), padding(cellPadding)
{
}

void CDisplay::serialize(Archive& ar)
{
    ar.io(name);
    ar.io(duration);
    ar.io(reserved1);
    ar.io(columns);
    ar.io(rows);
    ar.io(cellWidth);
    ar.io(cellHeight);
    ar.io(padding);
    // Written as 1 or 0; only a stored 1 turns it on.
    std::int32_t constrainValue = constrain ? 1 : 0;
    ar.io(constrainValue);
    constrain = constrainValue == 1;
    ar.io(soundOptions);
    ar.io(soundPattern);
    ar.io(rootOctave);
    ar.io(rootNote);
    ar.io(reserved2);
    ar.io(midiFile);
    ar.io(waveVolume);
    ar.io(midiVolume);
    ar.io(waveFile);
    ar.io(oggFile);
    ar.ioArray(programs);
}

} // namespace glimra::model
