#pragma once

#include "sound/MidiPlayer.h"

namespace glimra::sound {

//! A MIDI player that plays nothing and never fails, so that programs with the MIDI option
//! still play their light and wave sound where no MIDI playback exists.
class NullMidiPlayer : public MidiPlayer
{
public:
    void initialize() override {}
    bool prepare(const std::string& /*storedName*/) override { return true; }
    bool start() override { return true; }
    bool pause() override { return true; }
    bool resumeAt(std::uint32_t /*programMs*/) override { return true; }
    bool stop() override { return true; }
    void close() override {}
};

} // namespace glimra::sound
