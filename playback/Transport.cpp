#include "Transport.h"

#include "model/CDisplay.h"

namespace glimra::playback {

using model::CDisplay;
using model::CProgram;

namespace {

SoundControl& silence()
{
    static SoundControl none;
    return none;
}

} // namespace

Transport::Transport(TimerService& timers, TransportHost& host, SoundControl* sound)
    : m_engine(timers), m_timers(timers), m_host(host), m_sound(sound ? sound : &silence())
{}

Transport::~Transport()
{
    killRepaint();
    if (m_display != nullptr) {
        m_engine.displayStop(*m_display);
        for (auto& program : m_display->programs)
            program->owner = nullptr;
    }
}

void Transport::setDisplay(CDisplay* display)
{
    m_display = display;
    adoptPrograms();
}

void Transport::setSoundControl(SoundControl* sound)
{
    m_sound = sound ? sound : &silence();
}

void Transport::adoptPrograms()
{
    if (m_display == nullptr) {
        m_patternCount.store(0);
        return;
    }
    for (auto& program : m_display->programs)
        program->owner = this;
    m_patternCount.store(static_cast<std::int32_t>(m_display->programCount()));
}

bool Transport::start()
{
    if (m_display == nullptr)
        return false;
    if (m_display->run.paused.load())
        return resume();
    stop();
    // The pattern list may have been rebuilt since the display was set; no step runs now.
    adoptPrograms();
    const std::int32_t interval = m_refreshInterval > 0 ? m_refreshInterval : kDefaultRefreshInterval;
    m_sound->StartSound();
    m_finished.store(0);
    m_engine.displayStart(*m_display);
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
    m_engine.displayResume(*m_display);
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
    if (m_display == nullptr || !m_display->run.playing.load())
        return;
    auto& run = m_display->run;
    const bool paused = run.paused.load();
    const std::uint32_t offset = static_cast<std::uint32_t>(seconds) * 1000u;
    const auto programTime = static_cast<std::int32_t>(offset);
    const std::uint32_t start = (paused ? run.pauseTime.load() : m_timers.now()) - offset;
    run.startTime.store(start);
    for (auto& program : m_display->programs)
        program->run.startTime.store(start);

    if (paused) {
        // No pattern has a timer while paused: the values can be written directly. The phase
        // flags stay; resume sets them.
        for (auto& program : m_display->programs) {
            auto& p = program->run;
            p.red.store(program->envelope(model::kRed).valueAt(programTime));
            p.green.store(program->envelope(model::kGreen).valueAt(programTime));
            p.blue.store(program->envelope(model::kBlue).valueAt(programTime));
            p.contrast.store(program->envelope(model::kContrast).valueAt(programTime));
            p.period.store(program->envelope(model::kFlicker).valueAt(programTime));
        }
        m_host.requestRepaint(false);
        return;
    }
    if (m_sound->isPrepared()) {
        // The sound sources read the new program time as pause time minus start time.
        run.pauseTime.store(m_timers.now());
        if (m_display->soundOptions & model::kSoundOgg)
            m_sound->restartOggAt(programTime);
        if (m_display->soundOptions & model::kSoundMidi)
            m_sound->restartMidiAt(programTime);
        run.pauseTime.store(0);
    }
}

std::int32_t Transport::elapsedProgramTime() const
{
    return m_display ? m_engine.elapsedProgramTime(*m_display) : 0;
}

bool Transport::isPlaying() const
{
    return m_display != nullptr && m_display->run.playing.load();
}

bool Transport::isPaused() const
{
    return m_display != nullptr && m_display->run.paused.load();
}

void Transport::endOfPattern(CProgram& program)
{
    FlickerEngine::programStop(program);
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
