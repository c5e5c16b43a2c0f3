#pragma once

#include <cstdint>
#include <string>

namespace glimra::sound {

//! Plays a program's MIDI file beside the wave output, on its own device. Sound control
//! calls it on the user interface thread when the program's MIDI option is set; each call
//! returns success or failure, and a failure the user must know of is reported by the
//! player itself.
class MidiPlayer
{
public:
    virtual ~MidiPlayer() = default;

    //! Once per run, before any other call: no file open, MIDI playback possible.
    virtual void initialize() = 0;
    //! Opens the program's MIDI file as stored (a bare name names a file in the
    //! installation folder), positioned at its start. The same name as the open file keeps
    //! it open and succeeds at once.
    virtual bool prepare(const std::string& storedName) = 0;
    //! Plays from the current position; succeeds doing nothing when no file is open.
    virtual bool start() = 0;
    //! Pauses; succeeds doing nothing when no file is open.
    virtual bool pause() = 0;
    //! Plays from `programMs` ms of program time (resume, or a jump while playing).
    virtual bool resumeAt(std::uint32_t programMs) = 0;
    //! Stops and rewinds to the start.
    virtual bool stop() = 0;
    //! Closes the file and the device.
    virtual void close() = 0;

    //! Seconds from a start or resume to the sound leaving the device, as its output reports
    //! it (AudioOutput::outputLatency, the device's drift since included); 0 with no file
    //! open.
    virtual double outputLatency() const { return 0.0; }
};

} // namespace glimra::sound
