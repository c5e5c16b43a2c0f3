/*
 * Loads and saves a whole display through one list of io() calls, whose order is the file layout:
 * values carry no names, so moving one shifts everything after it.
 */
#include "CDisplay.h"

#include "Archive.h"

namespace glimra::model {

const ClassInfo CDisplay::kClass{"CDisplay", 1, [] { return std::unique_ptr<CObject>(new CDisplay); }};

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
    // A stored 2 loads as false; when storing, this puts back the same value.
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
