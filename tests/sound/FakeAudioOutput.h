#pragma once

#include "sound/AudioOutput.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace glimra::sound {

//! An output stream without a device, for tests: buffers are pulled
//! on demand with pull(), on the caller's thread, and every call is recorded. Each
//! operation can be made to fail with a given error text.
class FakeAudioOutput : public AudioOutput
{
public:
    bool initialize() override;
    void terminate() override;
    bool open(const StreamParameters& params, AudioSource& source) override;
    bool isOpen() const override { return m_source != nullptr; }
    bool start() override;
    bool stop() override;
    bool abort() override;
    bool close() override;
    std::string errorText() const override { return m_error; }
    //! `latency` while a stream is open, as a device reports its own.
    double outputLatency() const override { return isOpen() ? latency : 0.0; }

    //! Whether the stream runs, i.e. pull() renders. A source that completed the stream
    //! stops it, as the library does after that buffer.
    bool isRunning() const { return m_running; }
    const StreamParameters& parameters() const { return m_params; }

    //! Renders up to `buffers` buffers while the stream runs and appends them to
    //! rendered(). Returns the number of buffers rendered.
    int pull(int buffers = 1);
    //! Every sample rendered since open(), interleaved.
    const std::vector<std::int16_t>& rendered() const { return m_rendered; }
    void clearRendered() { m_rendered.clear(); }

    //! The calls made so far, in order: "initialize", "open 44100 2 512", "start", "stop",
    //! "abort", "close", "terminate".
    const std::vector<std::string>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    //! Called before each buffer is pulled with its frame count, to wait until the source can
    //! fill it: a device's buffers come far enough apart for a decoder running ahead to keep
    //! up, pull() does not. None by default.
    std::function<void(std::size_t frames)> waitForSource;

    //! Failures to report; an empty text makes that call succeed.
    std::string failInitialize;
    std::string failOpen;
    std::string failStart;
    //! Seconds the open stream reports as its output latency.
    double latency = 0.0;

private:
    bool fail(const std::string& text);

    StreamParameters m_params;
    AudioSource* m_source = nullptr;
    bool m_running = false;
    std::vector<std::int16_t> m_rendered;
    std::vector<std::string> m_calls;
    std::string m_error;
};

} // namespace glimra::sound
