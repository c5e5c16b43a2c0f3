#include "Transport.h"

#include "model/CDisplay.h"

#include <algorithm>

namespace glimra::playback {

using model::CDisplay;
using model::CProgram;

namespace {

//! The transport's sound when the view has none: every operation does nothing and succeeds,
//! and nothing is ever prepared.
class Silence final : public TransportSound
{
public:
    bool StartSound() override { return true; }
    bool PauseSound() override { return true; }
    bool ResumeSound() override { return true; }
    bool StopSound() override { return true; }
    bool isPrepared() const override { return false; }
    bool restartOggAt(std::int32_t) override { return true; }
    bool restartMidiAt(std::int32_t) override { return true; }
};

TransportSound& silence()
{
    static Silence none;
    return none;
}

} // namespace

Transport::Transport(TimerService& timers, TransportHost& host, TransportSound* sound)
    : m_engine(timers), m_timers(timers), m_host(host), m_sound(sound ? sound : &silence())
{
    m_engine.setListener(this);
}

Transport::~Transport()
{
    killRepaint();
    if (m_display != nullptr)
        m_engine.forgetDisplay(*m_display);
}

void Transport::setDisplay(CDisplay* display)
{
    if (m_display != nullptr && m_display != display)
        m_engine.forgetDisplay(*m_display);
    m_display = display;
    countPatterns();
}

void Transport::setSound(TransportSound* sound)
{
    m_sound = sound ? sound : &silence();
}

void Transport::countPatterns()
{
    m_patternCount.store(m_display ? static_cast<std::int32_t>(m_display->programCount()) : 0);
}

bool Transport::start()
{
    if (m_display == nullptr)
        return false;
    if (isPaused())
        return resume();
    stop();
    // The pattern list may have been rebuilt since the display was set; no step runs now.
    countPatterns();
    const std::int32_t interval = m_refreshInterval > 0 ? m_refreshInterval : kDefaultRefreshInterval;
    m_sound->StartSound();
    m_finished.store(0);
    m_engine.displayStart(*m_display, holdFor(static_cast<std::uint32_t>(interval)));
    startRepaint(static_cast<std::uint32_t>(interval));
    if (m_repaintTimer == 0) {
        m_host.showMessage({report::Cause::NoTimer, {}});
        stop();
    }
    return true;
}

bool Transport::pause()
{
    if (m_display == nullptr)
        return false;
    killRepaint();
    const bool paused = m_engine.displayPause(*m_display);
    m_sound->PauseSound();
    return paused;
}

bool Transport::resume()
{
    if (m_display == nullptr)
        return false;
    m_sound->ResumeSound();
    m_engine.displayResume(*m_display, holdFor(kResumeRepaintInterval));
    startRepaint(kResumeRepaintInterval);
    return true;
}

bool Transport::stop()
{
    if (m_display == nullptr)
        return false;
    killRepaint();
    m_finished.store(0);
    m_sound->StopSound();
    m_engine.displayStop(*m_display);
    return true;
}

void Transport::jumpTo(std::int32_t seconds)
{
    if (m_display == nullptr)
        return;
    const DisplayState run = m_engine.displayState(*m_display);
    if (!run.playing)
        return;
    const std::uint32_t offset = static_cast<std::uint32_t>(seconds) * 1000u;
    const auto programTime = static_cast<std::int32_t>(offset);
    // Playing, the light stays behind the clock by the sound's latency, its drift since the
    // sound started included: the new program time is reached that much from now.
    if (!run.paused)
        m_heldMs = m_sound->outputLatencyMs() - m_leadMs;
    const std::uint32_t now = m_timers.now() + static_cast<std::uint32_t>(m_heldMs);
    const std::uint32_t start = (run.paused ? run.pauseTime : now) - offset;
    m_engine.setStartTime(*m_display, start);

    if (run.paused) {
        // No pattern has a timer while paused: the values are sampled at once. The phase
        // flags stay; resume sets them.
        m_engine.sampleAt(*m_display, programTime);
        m_host.requestRepaint(false);
        return;
    }
    if (m_sound->isPrepared()) {
        if (m_display->soundOptions & model::kSoundOgg)
            m_sound->restartOggAt(programTime);
        if (m_display->soundOptions & model::kSoundMidi)
            m_sound->restartMidiAt(programTime);
    }
}

bool Transport::trackSoundDrift()
{
    if (!isPlaying() || isPaused())
        return false;
    const std::int32_t target = m_sound->outputLatencyMs() - m_leadMs;
    const std::int32_t drift = target - m_heldMs;
    if (drift >= kDriftStepMs || drift <= -kDriftStepMs) {
        m_engine.displayShift(*m_display, drift);
        m_heldMs = target;
    }
    return true;
}

std::int32_t Transport::elapsedProgramTime() const
{
    return m_display ? m_engine.elapsedProgramTime(*m_display) : 0;
}

std::int32_t Transport::pausedProgramTime() const
{
    if (m_display == nullptr)
        return 0;
    const DisplayState run = m_engine.displayState(*m_display);
    const auto t = static_cast<std::int32_t>(run.pauseTime - run.startTime);
    // Paused before a held-back start was reached: nothing has been shown yet.
    return t < 0 ? 0 : t;
}

std::uint32_t Transport::holdFor(std::uint32_t repaintPeriodMs)
{
    const std::int32_t latency = m_sound->outputLatencyMs();
    // A flip is drawn at the first repaint tick after it, on average half a period later, so
    // the light meets the sound best that much sooner. Without a sound to meet, at once.
    m_leadMs = latency > 0 ? static_cast<std::int32_t>(repaintPeriodMs / 2) : 0;
    m_heldMs = std::max(0, latency - m_leadMs);
    return static_cast<std::uint32_t>(m_heldMs);
}

bool Transport::isPlaying() const
{
    return m_display != nullptr && m_engine.displayState(*m_display).playing;
}

bool Transport::isPaused() const
{
    return m_display != nullptr && m_engine.displayState(*m_display).paused;
}

PatternState Transport::patternState(std::size_t index) const
{
    if (m_display == nullptr || index >= m_display->programCount())
        return {};
    return m_engine.patternState(m_display->program(index));
}

void Transport::carryState(std::size_t index, const PatternState& state)
{
    if (m_display != nullptr && index < m_display->programCount())
        m_engine.carryState(m_display->program(index), state);
}

void Transport::forgetProgram(const CProgram& program)
{
    m_engine.forgetProgram(program);
}

void Transport::endOfPattern(const CProgram& program)
{
    m_engine.programStop(program);
    // Several timer threads may count at once: the increment, the test and the reset are
    // one atomic step, so that exactly one of them posts the stop.
    const std::int32_t target = m_patternCount.load() - 1;
    std::int32_t count = m_finished.load();
    bool reached = false;
    do {
        reached = count + 1 >= target;
    } while (!m_finished.compare_exchange_weak(count, reached ? 0 : count + 1));
    if (reached)
        m_host.postStop();
}

void Transport::repaintTick(TimerId id, void* user)
{
    if (guardWord() != kGuardAlive || id == 0)
        return;
    static_cast<Transport*>(user)->m_host.requestRepaint(false);
}

void Transport::startRepaint(std::uint32_t periodMs)
{
    // A repaint timer that still ran would be lost with its id and tick for ever.
    killRepaint();
    m_repaintTimer = m_timers.periodic(periodMs, &repaintTick, this);
}

void Transport::killRepaint()
{
    if (m_repaintTimer != 0) {
        m_timers.kill(m_repaintTimer);
        m_repaintTimer = 0;
    }
}

} // namespace glimra::playback
