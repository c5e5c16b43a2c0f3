#include "PortAudioOutput.h"

#include "sound/AudioLibraryChatter.h"
#include "sound/AudioSource.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <portaudio.h>
#if __has_include(<pa_linux_alsa.h>)
#include <pa_linux_alsa.h>
#define GLIMRA_PORTAUDIO_ALSA 1
#endif
#include <thread>

namespace glimra::sound {

namespace {

// Read through the vDSO: safe on the audio thread.
std::int64_t monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// How long start() waits for the first callback before it takes the library's figure.
constexpr std::int64_t kFirstCallbackWaitNs = 250'000'000;

// Callbacks after a start whose underflows are the empty buffer's, not a gap.
constexpr std::uint32_t kStartCallbacks = 2;

// Set once as the program starts, before any output is made.
PortAudioOutput::Measuring g_measuring;

} // namespace

void PortAudioOutput::setMeasuring(const Measuring& measuring)
{
    g_measuring = measuring;
}

PortAudioOutput::PortAudioOutput(const char* name) : m_name(name), m_measuring(g_measuring) {}

PortAudioOutput::~PortAudioOutput()
{
    terminate();
}

int PortAudioOutput::streamCallback(const void* /*input*/, void* output, unsigned long frames,
                                    const PaStreamCallbackTimeInfo* time, unsigned long flags, void* user)
{
    auto* self = static_cast<PortAudioOutput*>(user);
    self->m_callbacks.fetch_add(1, std::memory_order_relaxed);
    self->m_frames.fetch_add(frames, std::memory_order_relaxed);
    const std::uint32_t sinceStart = self->m_callbacksSinceStart.fetch_add(1, std::memory_order_relaxed);
    // A stream starting on an empty buffer is told of an underflow before any sound was due.
    if (flags & paOutputUnderflow)
        (sinceStart < kStartCallbacks ? self->m_startUnderflows : self->m_underflows)
            .fetch_add(1, std::memory_order_relaxed);
    const bool timed = time != nullptr && time->outputBufferDacTime > 0.0;
    const double dacDelay = timed ? time->outputBufferDacTime - time->currentTime : 0.0;
    if (timed) {
        const auto us = static_cast<std::int64_t>(dacDelay * 1e6);
        // Only this thread writes them: plain loads and stores keep the callback wait-free.
        const std::int64_t least = self->m_minLatencyUs.load(std::memory_order_relaxed);
        if (least == 0 || us < least)
            self->m_minLatencyUs.store(us, std::memory_order_relaxed);
        if (us > self->m_maxLatencyUs.load(std::memory_order_relaxed))
            self->m_maxLatencyUs.store(us, std::memory_order_relaxed);
    }
    const std::int64_t nowNs = monotonicNs();
    if (timed && self->m_rate > 0.0)
        self->m_lag.callback(nowNs + static_cast<std::int64_t>(dacDelay * 1e9), frames, self->m_rate);
    if (!self->m_firstSeen.load(std::memory_order_relaxed)) {
        self->m_firstCallbackNs.store(nowNs, std::memory_order_relaxed);
        self->m_firstDacDelay.store(timed ? dacDelay : -1.0, std::memory_order_relaxed);
        self->m_firstSeen.store(true, std::memory_order_release);
    }
    const RenderResult r = self->m_source->renderOnAudioThread(static_cast<std::int16_t*>(output), frames);
    return r == RenderResult::Complete ? paComplete : paContinue;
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

double PortAudioOutput::suggestedLatency(double deviceHighLatency, double measuring)
{
    return std::max(measuring > 0.0 ? measuring : kSuggestedLatency, deviceHighLatency);
}

bool PortAudioOutput::open(const StreamParameters& params, AudioSource& source)
{
    close();
    if (!m_initialized)
        return check(paNotInitialized);
    // The library's own default stream fails so when there is no output device.
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    const PaDeviceInfo* info = device != paNoDevice ? Pa_GetDeviceInfo(device) : nullptr;
    if (info == nullptr)
        return check(paDeviceUnavailable);
    PaStreamParameters output{};
    output.device = device;
    output.channelCount = params.channels;
    output.sampleFormat = paInt16;
    output.suggestedLatency = suggestedLatency(info->defaultHighOutputLatency, m_measuring.latency);
    output.hostApiSpecificStreamInfo = nullptr;
    PaStream* stream = nullptr;
    m_source = &source;
    if (!check(Pa_OpenStream(&stream, nullptr, &output, params.sampleRate,
                             static_cast<unsigned long>(params.framesPerBuffer), paNoFlag, &streamCallback,
                             this))) {
        m_source = nullptr;
        return false;
    }
    // On ALSA the callbacks run on a thread of the library's own, at normal priority unless
    // asked: with every core busy it is then late often enough to run the device dry. Where
    // the user may (real-time limits, a real-time kit), it runs before ordinary threads.
#ifdef GLIMRA_PORTAUDIO_ALSA
    const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
    if (api != nullptr && api->type == paALSA)
        PaAlsa_EnableRealtimeScheduling(stream, 1);
#endif
    m_stream = stream;
    m_rate = params.sampleRate;
    return true;
}

double PortAudioOutput::reportedLatency() const
{
    const PaStreamInfo* info = m_stream ? Pa_GetStreamInfo(m_stream) : nullptr;
    return info != nullptr ? info->outputLatency : 0.0;
}

double PortAudioOutput::outputLatency() const
{
    if (!m_stream)
        return 0.0;
    return m_startLatency >= 0.0 ? m_startLatency + m_lag.seconds() : reportedLatency();
}

bool PortAudioOutput::start()
{
    if (!m_stream)
        return check(paBadStreamPtr);
    // What follows resets the callbacks' own figures, which only a stream at rest allows.
    if (Pa_IsStreamActive(m_stream) == 1)
        return check(paStreamIsNotStopped);
    m_firstSeen.store(false, std::memory_order_relaxed);
    m_callbacksSinceStart.store(0, std::memory_order_relaxed);
    m_lag.restart();
    m_startNs = monotonicNs();
    if (!check(Pa_StartStream(m_stream))) {
        m_firstSeen.store(true, std::memory_order_relaxed);
        return false;
    }
    // How soon the sound is heard depends on the device: one that is primed with silence
    // plays its whole buffer first, a sound server's plug-in plays the first buffer at once
    // (there the reported latency is only how far ahead the callbacks run). The first
    // callback tells which: it runs a few ms after the start and knows how far its buffer is
    // from the device.
    while (!m_firstSeen.load(std::memory_order_acquire) && monotonicNs() - m_startNs < kFirstCallbackWaitNs)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    const double dacDelay =
        m_firstSeen.load(std::memory_order_acquire) ? m_firstDacDelay.load(std::memory_order_relaxed) : -1.0;
    if (dacDelay >= 0.0) {
        // From now, as the caller starts the light now: the wait is behind both already.
        const std::int64_t sinceFirst = monotonicNs() - m_firstCallbackNs.load(std::memory_order_relaxed);
        m_startLatency = std::max(0.0, dacDelay - static_cast<double>(sinceFirst) / 1e9);
    } else {
        m_startLatency = reportedLatency();
    }
    m_lastStartLatencyUs.store(static_cast<std::int64_t>(m_startLatency * 1e6), std::memory_order_relaxed);
    return true;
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
    const double latency = reportedLatency();
    const bool ok = check(Pa_CloseStream(m_stream));
    m_stream = nullptr;
    m_source = nullptr;
    m_startLatency = -1.0;
    if (m_measuring.printStatistics) {
        const Statistics s = statistics();
        std::fprintf(stderr,
                     "audio %s: %llu callbacks, %llu underflows (and %llu as streams started), "
                     "latency reported %.1f ms, "
                     "at callbacks %.1f to %.1f ms, from the last start %.1f ms\n",
                     m_name, static_cast<unsigned long long>(s.callbacks),
                     static_cast<unsigned long long>(s.underflows),
                     static_cast<unsigned long long>(s.startUnderflows), latency * 1e3,
                     s.minCallbackLatency * 1e3, s.maxCallbackLatency * 1e3, s.startLatency * 1e3);
    }
    return ok;
}

PortAudioOutput::Statistics PortAudioOutput::statistics() const
{
    return {.callbacks = m_callbacks.load(std::memory_order_relaxed),
            .frames = m_frames.load(std::memory_order_relaxed),
            .underflows = m_underflows.load(std::memory_order_relaxed),
            .startUnderflows = m_startUnderflows.load(std::memory_order_relaxed),
            .minCallbackLatency = static_cast<double>(m_minLatencyUs.load(std::memory_order_relaxed)) / 1e6,
            .maxCallbackLatency = static_cast<double>(m_maxLatencyUs.load(std::memory_order_relaxed)) / 1e6,
            .startLatency = static_cast<double>(m_lastStartLatencyUs.load(std::memory_order_relaxed)) / 1e6,
            .lag = m_lag.seconds()};
}

} // namespace glimra::sound
