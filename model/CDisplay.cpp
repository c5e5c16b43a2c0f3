#include "CDisplay.h"

#include "Archive.h"

namespace glimra::model {

const ClassInfo CDisplay::kClass{"CDisplay", 1, [] { return std::unique_ptr<CObject>(new CDisplay); }};

CDisplay::CDisplay(DisplayHeader header)
    : name(std::move(header.name)), duration(header.duration), reserved1(header.reserved1),
      columns(header.columns), rows(header.rows), cellWidth(header.cellWidth), cellHeight(header.cellHeight),
      padding(header.padding)
{}

DisplayHeader CDisplay::header() const
{
    return {.name = name,
            .duration = duration,
            .reserved1 = reserved1,
            .columns = columns,
            .rows = rows,
            .cellWidth = cellWidth,
            .cellHeight = cellHeight,
            .padding = padding};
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
