#pragma once

#include <cstddef>
#include <string>

namespace glimra::sound {

class AudioSource;

//! Shape of one output stream.
struct StreamParameters
{
    double sampleRate = 44100.0; // Hz
    int channels = 2;            // interleaved signed 16-bit
    std::size_t framesPerBuffer = 512;
};

//! The single wave output stream of sound control: an audio library that calls a source
//! for every buffer. All calls come from the user interface thread.
class AudioOutput
{
public:
    virtual ~AudioOutput() = default;

    //! Brings up the audio library once per run. False on failure; errorText() says why.
    virtual bool initialize() = 0;
    //! Releases the audio library; closes a stream that is still open.
    virtual void terminate() = 0;

    //! Opens the default output device for `params`, fed by `source` (borrowed; it must
    //! outlive the stream). The stream is not started. False on failure.
    virtual bool open(const StreamParameters& params, AudioSource& source) = 0;
    virtual bool isOpen() const = 0;
    //! Starts the callbacks. Also needed after the source completed the stream by itself,
    //! once stop() or abort() has put it back to rest.
    virtual bool start() = 0;
    //! Stops the stream after the buffers already queued have played.
    virtual bool stop() = 0;
    //! Stops the stream at once, dropping the queued buffers.
    virtual bool abort() = 0;
    //! Closes the stream (aborting it first if it runs); the source is no longer called.
    virtual bool close() = 0;

    //! The library's text for the last failure of any call above.
    virtual std::string errorText() const = 0;

    //! Seconds from the return of the last start() to the first frame of the source leaving
    //! the device; while the stream plays, that figure plus whatever the device has since
    //! fallen behind (or run ahead of) this machine's clock, so that it always tells how far
    //! the sound of the clock's now is behind it. 0 while no stream is open, and for outputs
    //! that cannot tell. The light is held back by it so that light and sound meet. User
    //! interface thread.
    virtual double outputLatency() const { return 0.0; }
};

} // namespace glimra::sound
