#include "FlickerEngine.h"

#include "model/CDisplay.h"
#include "model/CProgram.h"

namespace glimra::playback {

using model::CDisplay;
using model::CProgram;

namespace {

std::atomic<std::int32_t> g_guardWord{kGuardAlive};

// The period the display asks of the timer service while it plays.
constexpr std::uint32_t kTimerPeriod = 1;

// Program time in ms from a clock difference (now or the pause time, minus the start time).
// The clock wraps, so the difference is taken modulo 2^32; a start time still ahead, while
// the light is held back for the sound's output latency, reads as program time 0.
std::int32_t programTimeOf(std::uint32_t clockDifference)
{
    const auto t = static_cast<std::int32_t>(clockDifference);
    return t < 0 ? 0 : t;
}

// The clock ms of program time 0 for a resume now: the program time reached at the pause is
// taken up again once the hold is over.
std::uint32_t resumedStart(std::uint32_t now, std::uint32_t holdMs, std::uint32_t pauseTime,
                           std::uint32_t startTime)
{
    return now + holdMs - static_cast<std::uint32_t>(programTimeOf(pauseTime - startTime));
}

} // namespace

//! The run-time state of one pattern program's flicker timer. The timer thread writes it and
//! the user interface thread reads it (and the reverse), each value whole.
struct FlickerEngine::ProgramRecord
{
    ProgramRecord(FlickerEngine& e, const CProgram& p) : engine(e), program(p) {}

    FlickerEngine& engine;
    const CProgram& program;

    std::atomic<std::uint32_t> timerId{0};     // pending one-shot timer; 0 for none
    std::atomic<std::uint32_t> phaseLength{0}; // ms, last delay given to the timer
    std::atomic<std::int32_t> period{0};       // ms, flicker envelope last sampled
    std::atomic<std::int32_t> red{0};
    std::atomic<std::int32_t> green{0};
    std::atomic<std::int32_t> blue{0};
    std::atomic<std::int32_t> contrast{0};
    std::atomic<std::uint32_t> startTime{0}; // clock ms of program time 0
    std::atomic<std::uint32_t> pauseTime{0}; // clock ms of the last pause
    std::atomic<bool> running{false};
    std::atomic<bool> paused{false};
    std::atomic<bool> on{false}; // phase now shown: true for the on colour
    std::int32_t shift = 0;      // ms still to add to the coming phases (displayShift); lock

    // Held by the flicker step and by start, resume and stop, so that a step in flight and
    // a stop on another thread never overlap.
    std::mutex lock;

    void sampleColours(std::int32_t t)
    {
        red.store(program.envelope(model::kRed).valueAt(t), std::memory_order_relaxed);
        green.store(program.envelope(model::kGreen).valueAt(t), std::memory_order_relaxed);
        blue.store(program.envelope(model::kBlue).valueAt(t), std::memory_order_relaxed);
        contrast.store(program.envelope(model::kContrast).valueAt(t), std::memory_order_relaxed);
    }

    PatternState snapshot() const
    {
        return {.timerId = timerId.load(),
                .phaseLength = phaseLength.load(),
                .period = period.load(),
                .red = red.load(),
                .green = green.load(),
                .blue = blue.load(),
                .contrast = contrast.load(),
                .startTime = startTime.load(),
                .pauseTime = pauseTime.load(),
                .running = running.load(),
                .paused = paused.load(),
                .on = on.load()};
    }
};

//! The run-time state of a playing display, read from any thread.
struct FlickerEngine::DisplayRecord
{
    std::atomic<std::uint32_t> startTime{0}; // clock ms of program time 0
    std::atomic<std::uint32_t> pauseTime{0}; // clock ms of the last pause
    std::atomic<bool> playing{false};
    std::atomic<bool> paused{false};
    std::atomic<bool> timerPeriodHeld{false};
    // Ends a held-back start; 0 for none, so that the display is starting while it is set.
    std::atomic<TimerId> holdTimer{0};
    // Held while the hold timer is armed and its id stored, and by the timer's callback: a
    // hold shorter than the time the arming thread takes to store the id still ends.
    std::mutex holdLock;
    FlickerEngine* engine = nullptr;

    DisplayState snapshot() const
    {
        return {.startTime = startTime.load(),
                .pauseTime = pauseTime.load(),
                .playing = playing.load(),
                .paused = paused.load(),
                .timerPeriodHeld = timerPeriodHeld.load(),
                .starting = holdTimer.load() != 0};
    }
};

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

FlickerEngine::FlickerEngine(TimerService& timers) : m_timers(timers) {}

FlickerEngine::~FlickerEngine()
{
    for (auto& [program, run] : m_programs)
        stopRecord(*run);
    for (auto& [display, run] : m_displays) {
        endHold(*run);
        if (run->timerPeriodHeld.exchange(false))
            m_timers.endPeriod(kTimerPeriod);
    }
}

FlickerEngine::ProgramRecord& FlickerEngine::recordOf(const CProgram& program)
{
    std::lock_guard registry(m_registryLock);
    auto& slot = m_programs[&program];
    if (!slot)
        slot = std::make_unique<ProgramRecord>(*this, program);
    return *slot;
}

FlickerEngine::ProgramRecord* FlickerEngine::findRecord(const CProgram& program) const
{
    std::lock_guard registry(m_registryLock);
    const auto it = m_programs.find(&program);
    return it != m_programs.end() ? it->second.get() : nullptr;
}

FlickerEngine::DisplayRecord& FlickerEngine::recordOf(const CDisplay& display)
{
    std::lock_guard registry(m_registryLock);
    auto& slot = m_displays[&display];
    if (!slot) {
        slot = std::make_unique<DisplayRecord>();
        slot->engine = this;
    }
    return *slot;
}

FlickerEngine::DisplayRecord* FlickerEngine::findRecord(const CDisplay& display) const
{
    std::lock_guard registry(m_registryLock);
    const auto it = m_displays.find(&display);
    return it != m_displays.end() ? it->second.get() : nullptr;
}

void FlickerEngine::announce(const CProgram& program, bool on) const
{
    if (FlickerObserver* observer = m_observer.load(std::memory_order_relaxed))
        observer->phaseShown(program, on);
}

bool FlickerEngine::programStart(const CProgram& program, std::uint32_t holdMs)
{
    ProgramRecord& run = recordOf(program);
    if (run.paused.load())
        return programResume(program, holdMs);
    stopRecord(run);

    std::lock_guard lock(run.lock);
    const bool on = program.reverse != 0;
    run.on.store(on);
    const std::int32_t period = program.envelope(model::kFlicker).valueAt(0);
    run.period.store(period);
    const std::uint32_t delay = armedDelay(phaseLength(period, on));
    run.sampleColours(0);
    run.startTime.store(m_timers.now() + holdMs);
    run.pauseTime.store(0);
    run.shift = 0;
    run.phaseLength.store(delay);
    const TimerId id = m_timers.oneShot(holdMs + delay, &flickerStep, &run);
    if (id == 0) {
        changed();
        return false;
    }
    run.timerId.store(id);
    run.running.store(true);
    changed();
    announce(program, on);
    return true;
}

bool FlickerEngine::programPause(const CProgram& program)
{
    ProgramRecord* run = findRecord(program);
    if (run == nullptr)
        return true;
    TimerId id = 0;
    {
        // The test and the change are one step under the program's lock: a pattern whose
        // time runs out meanwhile is stopped by its end notice, and a flag read before the
        // lock could mark that finished pattern paused, so that resume would run it (and
        // count its end) again. If the notice is still running, its stop comes after this
        // and takes the pause back: an ended pattern stays idle.
        std::lock_guard lock(run->lock);
        if (!run->running.load() || run->paused.load())
            return true;
        id = run->timerId.exchange(0);
        run->running.store(false);
        run->pauseTime.store(m_timers.now());
        run->paused.store(true);
    }
    // Outside the lock, as in a stop: kill may wait for this program's step in flight.
    if (id != 0)
        m_timers.kill(id);
    return true;
}

bool FlickerEngine::programResume(const CProgram& program, std::uint32_t holdMs)
{
    ProgramRecord* found = findRecord(program);
    if (found == nullptr)
        return true;
    ProgramRecord& run = *found;
    std::lock_guard lock(run.lock);
    if (!run.paused.load())
        return true;
    const std::int32_t t = programTimeOf(run.pauseTime.load() - run.startTime.load());
    run.startTime.store(resumedStart(m_timers.now(), holdMs, run.pauseTime.load(), run.startTime.load()));
    run.pauseTime.store(0);
    run.shift = 0;
    const std::int32_t period = program.envelope(model::kFlicker).valueAt(t);
    run.period.store(period);
    // The first phase's length comes from the flag as it stood at the pause; the flag itself
    // goes back to the program's first phase.
    const std::uint32_t delay = armedDelay(phaseLength(period, run.on.load()));
    run.sampleColours(t);
    const bool on = program.reverse != 0;
    run.on.store(on);
    run.phaseLength.store(delay);
    const TimerId id = m_timers.oneShot(holdMs + delay, &flickerStep, &run);
    if (id == 0) {
        changed();
        return false;
    }
    run.timerId.store(id);
    run.running.store(true);
    run.paused.store(false);
    changed();
    announce(program, on);
    return true;
}

bool FlickerEngine::programStop(const CProgram& program)
{
    // A program without a record has never run: there is nothing to stop.
    if (ProgramRecord* run = findRecord(program))
        stopRecord(*run);
    return true;
}

void FlickerEngine::stopRecord(ProgramRecord& run)
{
    TimerId id = 0;
    {
        std::lock_guard lock(run.lock);
        id = run.timerId.exchange(0);
        run.running.store(false);
        run.paused.store(false);
    }
    // Outside the lock: kill may wait for this program's step in flight, which needs it.
    if (id != 0)
        m_timers.kill(id);
}

void FlickerEngine::flickerStep(TimerId id, void* user)
{
    if (guardWord() != kGuardAlive || id == 0)
        return;
    auto& run = *static_cast<ProgramRecord*>(user);
    const CProgram& program = run.program;
    FlickerEngine& engine = run.engine;
    std::unique_lock lock(run.lock);
    // A stop took the id out before this step got the lock: the chain is over.
    if (run.timerId.load() != id)
        return;
    const std::int32_t t = programTimeOf(engine.m_timers.now() - run.startTime.load());

    if (t > program.duration) {
        if (FlickerObserver* observer = engine.m_observer.load(std::memory_order_relaxed))
            observer->patternEnded(program);
        PatternEndListener* listener = engine.m_listener.load();
        if (listener == nullptr) {
            run.timerId.store(0);
            return;
        }
        // The listener stops the program, which takes the lock. timerId still names this
        // callback, so a stop from another thread waits for the notice to return.
        lock.unlock();
        listener->endOfPattern(program);
        return;
    }

    run.sampleColours(t);
    const std::int32_t period = program.envelope(model::kFlicker).valueAt(t);
    run.period.store(period, std::memory_order_relaxed);
    const bool on = run.on.load(std::memory_order_relaxed);
    const std::uint32_t delay = armedDelay(phaseLength(period, on));
    run.phaseLength.store(delay, std::memory_order_relaxed);
    // A shift of the display moves the chain from here on: each link counts from the one
    // before it.
    std::int64_t armed = std::int64_t{delay} + run.shift;
    run.shift = 0;
    if (armed < 1) {
        run.shift = static_cast<std::int32_t>(armed - 1);
        armed = 1;
    }
    // A refused timer stores 0 and ends the chain silently; the program stays marked running.
    run.timerId.store(engine.m_timers.oneShot(static_cast<std::uint32_t>(armed), &flickerStep, &run));
    run.on.store(!on);
    engine.changed();
    engine.announce(program, !on);
}

bool FlickerEngine::displayStart(const CDisplay& display, std::uint32_t holdMs)
{
    DisplayRecord& run = recordOf(display);
    if (m_timers.beginPeriod(kTimerPeriod))
        run.timerPeriodHeld.store(true);
    for (const auto& program : display.programs) {
        if (program->isMuted())
            continue;
        if (!programStart(*program, holdMs))
            return false;
    }
    run.playing.store(true);
    run.paused.store(false);
    run.startTime.store(m_timers.now() + holdMs);
    endHold(run);
    if (holdMs > 0) {
        // Shown stopped until program time 0; a refused timer shows it at once instead.
        std::lock_guard hold(run.holdLock);
        run.holdTimer.store(m_timers.oneShot(holdMs, &startReached, &run));
    }
    changed();
    return true;
}

void FlickerEngine::startReached(TimerId id, void* user)
{
    if (guardWord() != kGuardAlive || id == 0)
        return;
    auto& run = *static_cast<DisplayRecord*>(user);
    {
        // A pause or stop took the id out first: it has ended the hold itself.
        std::lock_guard hold(run.holdLock);
        TimerId expected = id;
        if (!run.holdTimer.compare_exchange_strong(expected, 0))
            return;
    }
    run.engine->changed();
}

void FlickerEngine::endHold(DisplayRecord& run)
{
    // The kill comes outside the hold lock: it may wait for the callback, which takes it.
    TimerId id = 0;
    {
        std::lock_guard hold(run.holdLock);
        id = run.holdTimer.exchange(0);
    }
    if (id != 0)
        m_timers.kill(id);
}

bool FlickerEngine::displayPause(const CDisplay& display)
{
    DisplayRecord* run = findRecord(display);
    if (run == nullptr || !run->playing.load() || run->paused.load())
        return true;
    endHold(*run);
    for (const auto& program : display.programs)
        if (!programPause(*program))
            return false;
    run->paused.store(true);
    run->pauseTime.store(m_timers.now());
    changed();
    return true;
}

bool FlickerEngine::displayResume(const CDisplay& display, std::uint32_t holdMs)
{
    DisplayRecord* run = findRecord(display);
    if (run == nullptr || !run->paused.load())
        return true;
    for (const auto& program : display.programs)
        if (!programResume(*program, holdMs))
            return false;
    run->playing.store(true);
    run->paused.store(false);
    run->startTime.store(resumedStart(m_timers.now(), holdMs, run->pauseTime.load(), run->startTime.load()));
    run->pauseTime.store(0);
    changed();
    return true;
}

bool FlickerEngine::displayStop(const CDisplay& display)
{
    for (const auto& program : display.programs)
        programStop(*program);
    // A display without a record has never started: it is stopped already.
    if (DisplayRecord* run = findRecord(display)) {
        endHold(*run);
        run->playing.store(false);
        run->paused.store(false);
        if (run->timerPeriodHeld.exchange(false))
            m_timers.endPeriod(kTimerPeriod);
        run->startTime.store(0);
    }
    changed();
    return true;
}

std::int32_t FlickerEngine::elapsedProgramTime(const CDisplay& display) const
{
    const DisplayState run = displayState(display);
    if (!run.playing)
        return 0;
    if (run.paused)
        return programTimeOf(run.pauseTime - run.startTime);
    return programTimeOf(m_timers.now() - run.startTime);
}

void FlickerEngine::setStartTime(const CDisplay& display, std::uint32_t clockMs)
{
    recordOf(display).startTime.store(clockMs);
    for (const auto& program : display.programs)
        recordOf(*program).startTime.store(clockMs);
}

void FlickerEngine::displayShift(const CDisplay& display, std::int32_t deltaMs)
{
    DisplayRecord* record = findRecord(display);
    if (record == nullptr || !record->playing.load() || record->paused.load() || deltaMs == 0)
        return;
    const auto by = static_cast<std::uint32_t>(deltaMs); // the clock wraps: modulo 2^32
    record->startTime.fetch_add(by);
    for (const auto& program : display.programs) {
        ProgramRecord* run = findRecord(*program);
        if (run == nullptr)
            continue;
        std::lock_guard lock(run->lock);
        if (!run->running.load())
            continue;
        run->startTime.fetch_add(by);
        run->shift += deltaMs;
    }
}

void FlickerEngine::sampleAt(const CDisplay& display, std::int32_t programMs)
{
    for (const auto& program : display.programs) {
        ProgramRecord& run = recordOf(*program);
        std::lock_guard lock(run.lock);
        run.sampleColours(programMs);
        run.period.store(program->envelope(model::kFlicker).valueAt(programMs));
    }
    changed();
}

DisplayState FlickerEngine::displayState(const CDisplay& display) const
{
    // The copy is taken under the registry lock, so that the record cannot be released
    // meanwhile.
    std::lock_guard registry(m_registryLock);
    const auto it = m_displays.find(&display);
    return it != m_displays.end() ? it->second->snapshot() : DisplayState{};
}

PatternState FlickerEngine::patternState(const CProgram& program) const
{
    std::lock_guard registry(m_registryLock);
    const auto it = m_programs.find(&program);
    return it != m_programs.end() ? it->second->snapshot() : PatternState{};
}

void FlickerEngine::forgetProgram(const CProgram& program)
{
    ProgramRecord* run = findRecord(program);
    if (run == nullptr)
        return;
    // Stopped first, outside the registry lock: the kill may wait for a step in flight whose
    // end-of-pattern notice looks the program up. Once it returns nothing uses the record.
    stopRecord(*run);
    std::lock_guard registry(m_registryLock);
    m_programs.erase(&program);
}

void FlickerEngine::carryState(const CProgram& program, const PatternState& state)
{
    ProgramRecord& run = recordOf(program);
    stopRecord(run);
    {
        std::lock_guard lock(run.lock);
        run.phaseLength.store(state.phaseLength);
        run.period.store(0);
        run.red.store(state.red);
        run.green.store(state.green);
        run.blue.store(state.blue);
        run.contrast.store(state.contrast);
        run.startTime.store(state.startTime);
        run.pauseTime.store(state.pauseTime);
        run.on.store(state.on);
        run.paused.store(true);
    }
    changed();
}

void FlickerEngine::forgetDisplay(const CDisplay& display)
{
    displayStop(display);
    for (const auto& program : display.programs)
        forgetProgram(*program);
    std::lock_guard registry(m_registryLock);
    m_displays.erase(&display);
}

} // namespace glimra::playback
