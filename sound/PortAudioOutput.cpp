#include "PortAudioOutput.h"

#include "sound/AudioLibraryChatter.h"
#include "sound/AudioSource.h"

#include <portaudio.h>

namespace glimra::sound {

namespace {

int streamCallback(const void* /*input*/, void* output, unsigned long frames,
                   const PaStreamCallbackTimeInfo* /*time*/, PaStreamCallbackFlags /*flags*/, void* user)
{
    auto* source = static_cast<AudioSource*>(user);
    const RenderResult r = source->renderOnAudioThread(static_cast<std::int16_t*>(output), frames);
    return r == RenderResult::Complete ? paComplete : paContinue;
}

} // namespace

PortAudioOutput::~PortAudioOutput()
{
    terminate();
}

bool PortAudioOutput::check(int paError)
{
    if (paError == paNoError)
        return true;
    m_error = Pa_GetErrorText(paError);
    return false;
}

bool PortAudioOutput::initialize()
{
    if (m_initialized)
        return true;
    AudioLibraryChatter::quieten();
    m_initialized = check(Pa_Initialize());
    return m_initialized;
}

void PortAudioOutput::terminate()
{
    if (!m_initialized)
        return;
    close();
    Pa_Terminate();
    m_initialized = false;
}

bool PortAudioOutput::open(const StreamParameters& params, AudioSource& source)
{
    close();
    if (!m_initialized)
        return check(paNotInitialized);
    PaStream* stream = nullptr;
    m_source = &source;
    if (!check(Pa_OpenDefaultStream(&stream, 0, params.channels, paInt16, params.sampleRate,
                                    static_cast<unsigned long>(params.framesPerBuffer), &streamCallback,
                                    m_source))) {
        m_source = nullptr;
        return false;
    }
    m_stream = stream;
    return true;
}

bool PortAudioOutput::start()
{
    if (!m_stream)
        return check(paBadStreamPtr);
    return check(Pa_StartStream(m_stream));
}

bool PortAudioOutput::stop()
{
    if (!m_stream)
        return check(paBadStreamPtr);
    // A stream that its source completed has stopped calling back but must still be put
    // to rest before it can start again; a stream at rest needs nothing.
    if (Pa_IsStreamStopped(m_stream) == 1)
        return true;
    return check(Pa_StopStream(m_stream));
}

bool PortAudioOutput::abort()
{
    if (!m_stream)
        return check(paBadStreamPtr);
    if (Pa_IsStreamStopped(m_stream) == 1)
        return true;
    return check(Pa_AbortStream(m_stream));
}

bool PortAudioOutput::close()
{
    if (!m_stream)
        return true;
    const bool ok = check(Pa_CloseStream(m_stream));
    m_stream = nullptr;
    m_source = nullptr;
    return ok;
}

} // namespace glimra::sound
