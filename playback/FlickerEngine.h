#pragma once

#include "TimerService.h"

#include <atomic>
#include <cstdint>

namespace glimra::model {
class CDisplay;
class CProgram;
} // namespace glimra::model

namespace glimra::playback {

//! The guard word: 123 while the view lives, 321 once its window is gone. Every flicker step
//! and repaint tick does nothing unless it holds 123.
constexpr std::int32_t kGuardAlive = 123;
constexpr std::int32_t kGuardGone = 321;

//! Process-wide; any thread. Starts at kGuardAlive.
void setGuardWord(std::int32_t value);
std::int32_t guardWord();

//! Length in ms of the phase that follows a phase flag of on, for the flicker period P (ms):
//! P / 3 after an on phase, 2P / 3 after an off phase, with P and 2P taken as unsigned
//! 32-bit values and the division truncating. A period of 0 or less therefore gives 0
//! (P = 0) or a length of weeks (P < 0 wraps to a huge unsigned value).
std::uint32_t phaseLength(std::int32_t period, bool on);

//! The delay actually given to the timer for a phase length: at least 1 ms. A 0 ms one-shot
//! would be due at once, again and again, and keep the timer thread from every other
//! pattern; 1 ms is the timer's resolution and bounds a chain to 1 000 steps a second, the
//! same rate a file's flicker period of 2 ms already gives.
constexpr std::uint32_t armedDelay(std::uint32_t length)
{
    return length == 0 ? 1 : length;
}

//! Told of every phase change of every pattern; used by tracing and timing tools, null in
//! normal play. Called on the thread that made the change (the timer thread for steps,
//! the caller of start and resume otherwise) while the program is locked: it must be quick,
//! must not block and must not call back into the engine.
class FlickerObserver
{
public:
    //! The program now shows its on (true) or off phase: at start, at resume and at each step.
    virtual void phaseShown(const model::CProgram& program, bool on) = 0;
    //! The program's time has run out; its owner is told next.
    virtual void patternEnded(const model::CProgram& program) = 0;

protected:
    ~FlickerObserver() = default;
};

//! Runs every pattern program's chain of one-shot timers and keeps the display's clock.
//!
//! Start, pause, resume and stop run on the user interface thread; the flicker step runs on
//! the timer service's thread. A step in flight and a stop (or pause, or the destruction of
//! the program) on another thread are kept apart by the program's lock together with the
//! timer service's kill rule:
//! - the step holds the program's lock for all it reads and writes, and first checks that
//!   the timer it runs for is still the program's pending timer; a stop takes that id out
//!   (setting it to 0) under the same lock, so a step that comes later does nothing and a
//!   step that came first has already stored its new timer, which the stop then kills;
//! - the only thing a step does with the lock released is the end-of-pattern notice, and
//!   then the program's pending timer is still the one whose callback is running, so a stop
//!   from another thread waits in kill until the notice has returned.
//! After a stop returns no callback of the program runs or can start, so the program may be
//! destroyed. Destroying a program stops it first (installed as the program destroy hook).
//!
//! The engine and its timer service must outlive every program they have started, or those
//! programs must be stopped first.
class FlickerEngine
{
public:
    //! timers is borrowed. Installs the program destroy hook.
    explicit FlickerEngine(TimerService& timers);
    FlickerEngine(const FlickerEngine&) = delete;
    FlickerEngine& operator=(const FlickerEngine&) = delete;

    TimerService& timers() const { return m_timers; }

    //! observer is borrowed; null (the default) for none. Any thread.
    void setObserver(FlickerObserver* observer) { m_observer.store(observer); }

    //! Program operations; user interface thread. Each returns success or failure.
    //! Start samples the envelopes at program time 0 and arms the first phase; a paused
    //! program is resumed instead. Fails, leaving it not running, when no timer is given.
    bool programStart(model::CProgram& program);
    //! Stops a running program and notes the pause time; no change if not running or paused.
    bool programPause(model::CProgram& program);
    //! Continues a paused program at the program time of its pause, from its first phase.
    //! Fails, leaving it paused, when no timer is given.
    bool programResume(model::CProgram& program);
    //! Kills the pending timer; after this no step of the program runs. Values, phase flag
    //! and start time stay. Also called on the timer thread by the end-of-pattern notice.
    static bool programStop(model::CProgram& program);

    //! Display operations; user interface thread. Start requests the 1 ms timer period and
    //! starts every unmuted program in order, stopping at the first failure (then the
    //! display is not marked playing).
    bool displayStart(model::CDisplay& display);
    bool displayPause(model::CDisplay& display);
    bool displayResume(model::CDisplay& display);
    bool displayStop(model::CDisplay& display);

    //! Program time in ms: now minus start time while playing, pause time minus start time
    //! while paused, else 0. Any thread.
    std::int32_t elapsedProgramTime(const model::CDisplay& display) const;

private:
    static void flickerStep(TimerId id, void* user);
    void sampleColours(model::CProgram& program, std::int32_t t);
    void announce(const model::CProgram& program, bool on) const;

    TimerService& m_timers;
    std::atomic<FlickerObserver*> m_observer{nullptr};
};

} // namespace glimra::playback
