#pragma once

namespace glimra::midiimport {

//! The envelopes a MIDI value can drive, numbered as the mapping dialog's rows.
enum MidiTarget : int
{
    kTargetFlicker = 0,
    kTargetColour = 1,
    kTargetContrast = 2,
};

//! Which envelope the notes' pitch drives and which their velocity drives. The mapping
//! dialog keeps the two apart; the conversion also accepts them equal (pitch then wins).
struct MidiMapping
{
    int pitchTarget = kTargetFlicker;
    int velocityTarget = kTargetColour;

    bool targets(int target) const { return pitchTarget == target || velocityTarget == target; }
};

} // namespace glimra::midiimport
