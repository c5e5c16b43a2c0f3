#include "FlickerEngine.h"

#include "model/CDisplay.h"
#include "model/CProgram.h"

#include <mutex>

namespace glimra::playback {

using model::CDisplay;
using model::CProgram;

namespace {

std::atomic<std::int32_t> g_guardWord{kGuardAlive};

// The period the display asks of the timer service while it plays.
constexpr std::uint32_t kTimerPeriod = 1;

void stopOnDestroy(CProgram& program)
{
    FlickerEngine::programStop(program);
}

} // namespace

void setGuardWord(std::int32_t value)
{
    g_guardWord.store(value);
}

std::int32_t guardWord()
{
    return g_guardWord.load();
}

std::uint32_t phaseLength(std::int32_t period, bool on)
{
    const auto p = static_cast<std::uint32_t>(period);
    return on ? p / 3 : (2 * p) / 3;
}

FlickerEngine::FlickerEngine(TimerService& timers) : m_timers(timers)
{
    CProgram::setDestroyHook(&stopOnDestroy);
}

void FlickerEngine::sampleColours(CProgram& program, std::int32_t t)
{
    auto& run = program.run;
    run.red.store(program.envelope(model::kRed).valueAt(t), std::memory_order_relaxed);
    run.green.store(program.envelope(model::kGreen).valueAt(t), std::memory_order_relaxed);
    run.blue.store(program.envelope(model::kBlue).valueAt(t), std::memory_order_relaxed);
    run.contrast.store(program.envelope(model::kContrast).valueAt(t), std::memory_order_relaxed);
}

void FlickerEngine::announce(const CProgram& program, bool on) const
{
    if (FlickerObserver* observer = m_observer.load(std::memory_order_relaxed))
        observer->phaseShown(program, on);
}

bool FlickerEngine::programStart(CProgram& program)
{
    auto& run = program.run;
    if (run.paused.load())
        return programResume(program);
    programStop(program);

    std::lock_guard lock(run.lock);
    const bool on = program.reverse != 0;
    run.on.store(on);
    const std::int32_t period = program.envelope(model::kFlicker).valueAt(0);
    run.period.store(period);
    const std::uint32_t delay = armedDelay(phaseLength(period, on));
    sampleColours(program, 0);
    run.startTime.store(m_timers.now());
    run.pauseTime.store(0);
    run.phaseLength.store(delay);
    const TimerId id = m_timers.oneShot(delay, &flickerStep, &program);
    if (id == 0)
        return false;
    run.driver = this;
    run.timerId.store(id);
    run.running.store(true);
    announce(program, on);
    return true;
}

bool FlickerEngine::programPause(CProgram& program)
{
    auto& run = program.run;
    if (!run.running.load() || run.paused.load())
        return true;
    programStop(program);
    std::lock_guard lock(run.lock);
    run.pauseTime.store(m_timers.now());
    run.paused.store(true);
    return true;
}

bool FlickerEngine::programResume(CProgram& program)
{
    auto& run = program.run;
    std::lock_guard lock(run.lock);
    if (!run.paused.load())
        return true;
    const std::uint32_t now = m_timers.now();
    const std::uint32_t start = run.startTime.load() + (now - run.pauseTime.load());
    run.startTime.store(start);
    run.pauseTime.store(0);
    const auto t = static_cast<std::int32_t>(now - start);
    const std::int32_t period = program.envelope(model::kFlicker).valueAt(t);
    run.period.store(period);
    // The first phase's length comes from the flag as it stood at the pause; the flag itself
    // goes back to the program's first phase.
    const std::uint32_t delay = armedDelay(phaseLength(period, run.on.load()));
    sampleColours(program, t);
    const bool on = program.reverse != 0;
    run.on.store(on);
    run.phaseLength.store(delay);
    const TimerId id = m_timers.oneShot(delay, &flickerStep, &program);
    if (id == 0)
        return false;
    run.driver = this;
    run.timerId.store(id);
    run.running.store(true);
    run.paused.store(false);
    announce(program, on);
    return true;
}

bool FlickerEngine::programStop(CProgram& program)
{
    auto& run = program.run;
    TimerId id = 0;
    FlickerEngine* engine = nullptr;
    {
        std::lock_guard lock(run.lock);
        id = run.timerId.exchange(0);
        engine = static_cast<FlickerEngine*>(run.driver);
        run.running.store(false);
        run.paused.store(false);
    }
    // Outside the lock: kill may wait for this program's step in flight, which needs it.
    if (id != 0 && engine != nullptr)
        engine->m_timers.kill(id);
    return true;
}

void FlickerEngine::flickerStep(TimerId id, void* user)
{
    if (guardWord() != kGuardAlive || id == 0)
        return;
    auto& program = *static_cast<CProgram*>(user);
    auto& run = program.run;
    std::unique_lock lock(run.lock);
    // A stop took the id out before this step got the lock: the chain is over.
    if (run.timerId.load() != id)
        return;
    auto& engine = *static_cast<FlickerEngine*>(run.driver);
    const auto t = static_cast<std::int32_t>(engine.m_timers.now() - run.startTime.load());

    if (t > program.duration) {
        if (FlickerObserver* observer = engine.m_observer.load(std::memory_order_relaxed))
            observer->patternEnded(program);
        model::PatternOwner* owner = program.owner;
        if (owner == nullptr) {
            run.timerId.store(0);
            return;
        }
        // The owner stops the program, which takes the lock. timerId still names this
        // callback, so a stop from another thread waits for the notice to return.
        lock.unlock();
        owner->endOfPattern(program);
        return;
    }

    engine.sampleColours(program, t);
    const std::int32_t period = program.envelope(model::kFlicker).valueAt(t);
    run.period.store(period, std::memory_order_relaxed);
    const bool on = run.on.load(std::memory_order_relaxed);
    const std::uint32_t delay = armedDelay(phaseLength(period, on));
    run.phaseLength.store(delay, std::memory_order_relaxed);
    // A refused timer stores 0 and ends the chain silently; the program stays marked running.
    run.timerId.store(engine.m_timers.oneShot(delay, &flickerStep, &program));
    run.on.store(!on);
    engine.announce(program, !on);
}

bool FlickerEngine::displayStart(CDisplay& display)
{
    if (m_timers.beginPeriod(kTimerPeriod))
        display.run.timerPeriodHeld.store(true);
    for (auto& program : display.programs) {
        if (program->isMuted())
            continue;
        if (!programStart(*program))
            return false;
    }
    display.run.playing.store(true);
    display.run.paused.store(false);
    display.run.startTime.store(m_timers.now());
    return true;
}

bool FlickerEngine::displayPause(CDisplay& display)
{
    if (!display.run.playing.load() || display.run.paused.load())
        return true;
    for (auto& program : display.programs)
        if (!programPause(*program))
            return false;
    display.run.paused.store(true);
    display.run.pauseTime.store(m_timers.now());
    return true;
}

bool FlickerEngine::displayResume(CDisplay& display)
{
    if (!display.run.paused.load())
        return true;
    for (auto& program : display.programs)
        if (!programResume(*program))
            return false;
    display.run.playing.store(true);
    display.run.paused.store(false);
    const std::uint32_t now = m_timers.now();
    display.run.startTime.store(display.run.startTime.load() + (now - display.run.pauseTime.load()));
    display.run.pauseTime.store(0);
    return true;
}

bool FlickerEngine::displayStop(CDisplay& display)
{
    for (auto& program : display.programs)
        programStop(*program);
    display.run.playing.store(false);
    display.run.paused.store(false);
    if (display.run.timerPeriodHeld.exchange(false))
        m_timers.endPeriod(kTimerPeriod);
    display.run.startTime.store(0);
    return true;
}

std::int32_t FlickerEngine::elapsedProgramTime(const CDisplay& display) const
{
    const auto& run = display.run;
    if (!run.playing.load())
        return 0;
    if (run.paused.load())
        return static_cast<std::int32_t>(run.pauseTime.load() - run.startTime.load());
    return static_cast<std::int32_t>(m_timers.now() - run.startTime.load());
}

} // namespace glimra::playback
