#pragma once

#include <cstdint>

namespace glimra::playback {

//! The sound of the current program as the transport drives it: sound control implements it,
//! the transport calls it, and neither links the other's code. Every operation runs on the
//! user interface thread and returns success or failure (the transport ignores the
//! results). Times are ms of program time.
class TransportSound
{
public:
    virtual ~TransportSound() = default;

    //! Starts every enabled sound source of the current program from its beginning.
    virtual bool StartSound() = 0;
    //! Pauses every enabled source.
    virtual bool PauseSound() = 0;
    //! Resumes every enabled source at the program's paused time (pause time minus start
    //! time of the display, still set when this is called).
    virtual bool ResumeSound() = 0;
    //! Stops every enabled source and rewinds it.
    virtual bool StopSound() = 0;

    //! Whether the sources of the current program were prepared successfully.
    virtual bool isPrepared() const = 0;
    //! A jump while playing: stop the wave output stream and restart Ogg Vorbis playback at
    //! programMs (ms of program time).
    virtual bool restartOggAt(std::int32_t programMs) = 0;
    //! A jump while playing: move MIDI playback to programMs (ms of program time) and play on.
    virtual bool restartMidiAt(std::int32_t programMs) = 0;

    //! ms from a source being started (or resumed, or moved by a jump) to its sound leaving
    //! the audio device: the transport holds the light back by as much, so that a flicker
    //! flip and the sound of the same program time reach the user together. While the sound
    //! plays it also counts what the device has drifted since against the machine's clock,
    //! and the transport moves the light with it (Transport::trackSoundDrift). 0 when nothing
    //! plays.
    virtual std::int32_t outputLatencyMs() const { return 0; }
};

} // namespace glimra::playback
