/*
 * Stands in for an audio device by logging operations and rendering only when a test calls pull().
 * open() stores the source and stream parameters, start() lets pull() render, and stopping,
 * closing or a completed source ends that. Failure texts set by the test decide whether
 * initialize(), open() and start() succeed.
 */
#include "sound/FakeAudioOutput.h"

#include "sound/AudioSource.h"

namespace glimra::sound {

// An empty text gives true and leaves an earlier error text in place; any other is stored and
// gives false.
bool FakeAudioOutput::fail(const std::string& text)
{
    if (text.empty())
        return true;
    m_error = text;
    return false;
}

bool FakeAudioOutput::initialize()
{
    m_calls.push_back("initialize");
    return fail(failInitialize);
}

void FakeAudioOutput::terminate()
{
    m_calls.push_back("terminate");
    m_source = nullptr;
    m_running = false;
}

bool FakeAudioOutput::open(const StreamParameters& params, AudioSource& source)
{
    m_calls.push_back("open " + std::to_string(static_cast<long>(params.sampleRate)) + " " +
                      std::to_string(params.channels) + " " + std::to_string(params.framesPerBuffer));
    // Checked before the stream state changes, so a refused open keeps an earlier stream's source,
    // running flag and samples.
    if (!fail(failOpen))
        return false;
    m_params = params;
    m_source = &source;
    m_running = false;
    m_rendered.clear();
    return true;
}

bool FakeAudioOutput::start()
{
    m_calls.push_back("start");
    if (!m_source)
        return fail("Invalid stream pointer");
    if (!fail(failStart))
        return false;
    m_running = true;
    return true;
}

bool FakeAudioOutput::stop()
{
    m_calls.push_back("stop");
    m_running = false;
    return m_source ? true : fail("Invalid stream pointer");
}

bool FakeAudioOutput::abort()
{
    m_calls.push_back("abort");
    m_running = false;
    return m_source ? true : fail("Invalid stream pointer");
}

bool FakeAudioOutput::close()
{
    m_calls.push_back("close");
    m_source = nullptr;
    m_running = false;
    return true;
}

int FakeAudioOutput::pull(int buffers)
{
    int done = 0;
    const std::size_t samples = m_params.framesPerBuffer * static_cast<std::size_t>(m_params.channels);
    while (done < buffers && m_running && m_source) {
        if (waitForSource)
            waitForSource(m_params.framesPerBuffer);
        const std::size_t at = m_rendered.size();
        m_rendered.resize(at + samples);
        const RenderResult r =
            m_source->renderOnAudioThread(m_rendered.data() + at, m_params.framesPerBuffer);
        ++done;
        // The completing buffer still counts: with 3 requested and the second completing, pull()
        // returns 2.
        if (r == RenderResult::Complete)
            m_running = false;
    }
    return done;
}

} // namespace glimra::sound
