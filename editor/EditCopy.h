#pragma once

#include "EdModel.h"

#include <cstdint>
#include <memory>
#include <string>

namespace glimra::model {
class CDisplay;
}

namespace glimra::editor {

//! The sound settings the Sound dialog edits.
struct SoundSettings
{
    std::int32_t options = 0;  // binaural, Ogg, wave file and MIDI bits of the program
    std::int32_t pattern = -1; // the pattern the binaural beat follows, -1 for none
    std::int32_t octave = 0;   // root octave, -2 to 2
    std::int32_t note = 0;     // root note, 0 (C) to 11 (B)
    std::string midiFile;      // the program's stored bytes
    std::string oggFile;
    std::string waveFile;
    friend bool operator==(const SoundSettings&, const SoundSettings&) = default;
};

//! The program-level values the editor model does not hold, which travel with the Edit
//! Program dialog and go back into the program when the edit is accepted.
struct ProgramSettings
{
    bool constrain = false;
    SoundSettings sound;
    std::int32_t reserved2 = 0; // handed back unchanged
};

//! A program copied for editing: the editor model and the settings beside it.
struct EditCopy
{
    std::unique_ptr<CEdDisplay> model;
    ProgramSettings settings;
};

//! Copies a program into a new editor model: the display's fields, then every pattern with
//! its cells (bounds copied, not recomputed) and envelopes (every node set in order). The
//! patterns' carried run-time values are left at 0: whoever runs the program fills them in.
EditCopy copyForEditing(const model::CDisplay& display);

//! What a build-back changed beyond the patterns.
struct BuildBackChanges
{
    bool duration = false; // the program's duration is new
    bool layout = false;   // the grid or cell geometry is new, or some pattern has a border
};

//! Builds the program back from the editor model and the settings: name, settings, duration
//! and geometry (reserved 1 stays), then a new list of pattern programs made afresh from
//! the editor's patterns, dropping cells outside the grid and nodes after their envelope's
//! duration. Every pattern program of display is destroyed: whoever runs them must forget
//! them first, and may then give the new ones the patterns' carried run-time values.
BuildBackChanges buildBack(model::CDisplay& display, const CEdDisplay& model,
                           const ProgramSettings& settings);

} // namespace glimra::editor
