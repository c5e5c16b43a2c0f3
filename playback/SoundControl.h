#pragma once

#include <cstdint>

namespace glimra::playback {

//! The view's sound operations as the transport drives them. Every operation runs on the
//! user interface thread and returns success or failure (the transport ignores the results).
//! This base class plays nothing: each operation does nothing and succeeds.
class SoundControl
{
public:
    virtual ~SoundControl() = default;

    //! Starts every enabled sound source of the current program from its beginning.
    virtual bool StartSound() { return true; }
    //! Pauses every enabled source.
    virtual bool PauseSound() { return true; }
    //! Resumes every enabled source at the program's paused time (pause time minus start
    //! time of the display, still set when this is called).
    virtual bool ResumeSound() { return true; }
    //! Stops every enabled source and rewinds it.
    virtual bool StopSound() { return true; }

    //! Whether the sources of the current program were prepared successfully.
    virtual bool isPrepared() const { return false; }
    //! A jump while playing: stop the wave output stream and restart Ogg Vorbis playback at
    //! programMs (ms of program time; also pause time minus start time of the display).
    virtual bool restartOggAt(std::int32_t /*programMs*/) { return true; }
    //! A jump while playing: move MIDI playback to programMs and play on.
    virtual bool restartMidiAt(std::int32_t /*programMs*/) { return true; }
};

} // namespace glimra::playback
