#pragma once

#include "sound/AudioOutput.h"

namespace glimra::sound {

//! The wave output stream on the default output device of PortAudio v19.
class PortAudioOutput : public AudioOutput
{
public:
    PortAudioOutput() = default;
    //! Closes a stream left open and releases the library if this object brought it up.
    ~PortAudioOutput() override;
    PortAudioOutput(const PortAudioOutput&) = delete;
    PortAudioOutput& operator=(const PortAudioOutput&) = delete;

    //! Brings the library up, with the sound libraries beneath it kept from printing to the
    //! terminal (see AudioLibraryChatter). UI thread.
    bool initialize() override;
    void terminate() override;
    bool open(const StreamParameters& params, AudioSource& source) override;
    bool isOpen() const override { return m_stream != nullptr; }
    bool start() override;
    bool stop() override;
    bool abort() override;
    bool close() override;
    std::string errorText() const override { return m_error; }

private:
    bool check(int paError);

    void* m_stream = nullptr; // PaStream
    AudioSource* m_source = nullptr;
    bool m_initialized = false;
    std::string m_error;
};

} // namespace glimra::sound
