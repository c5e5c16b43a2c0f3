#pragma once

#include "PlaybackState.h"
#include "TimerService.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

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
//! must not block and must not call back into the engine, except for the engine's
//! PlaybackState queries.
class FlickerObserver
{
public:
    //! The program now shows its on (true) or off phase: at start, at resume and at each step.
    virtual void phaseShown(const model::CProgram& program, bool on) = 0;
    //! The program's time has run out; the engine's PatternEndListener is told next.
    virtual void patternEnded(const model::CProgram& program) = 0;

protected:
    ~FlickerObserver() = default;
};

//! Receives the notice that a pattern program's time has run out (the transport).
class PatternEndListener
{
public:
    //! Called on the timer thread that ran the pattern's last step, with the program unlocked
    //! and its timer still pending: a stop of the program on another thread waits until this
    //! returns. The listener normally stops the program (FlickerEngine::programStop).
    virtual void endOfPattern(const model::CProgram& program) = 0;

protected:
    ~PatternEndListener() = default;
};

//! Runs every pattern program's chain of one-shot timers and keeps the display's clock. The
//! programs and displays are the model's plain data; their run-time state (timers, phases,
//! current values, start and pause times) lives here, in one run record per pattern program
//! and one per display, made when the engine first runs them.
//!
//! Start, pause, resume, stop and forget run on the user interface thread; the flicker step
//! runs on the timer service's thread. A step in flight and a stop (or pause, or forget) on
//! another thread are kept apart by the program's lock together with the timer service's
//! kill rule:
//! - the step holds the program's lock for all it reads and writes, and first checks that
//!   the timer it runs for is still the program's pending timer; a stop takes that id out
//!   (setting it to 0) under the same lock, so a step that comes later does nothing and a
//!   step that came first has already stored its new timer, which the stop then kills;
//! - the only thing a step does with the lock released is the end-of-pattern notice, and
//!   then the program's pending timer is still the one whose callback is running, so a stop
//!   from another thread waits in kill until the notice has returned.
//! After a stop returns no callback of the program runs or can start.
//!
//! Lifetime: a run record names its program, and a step reads the program's envelopes. So a
//! program the engine has run must be forgotten (forgetProgram, or forgetDisplay for a whole
//! display) before it is destroyed or taken out of its display; forgetting stops it and
//! releases its record. Records stay at one address from their making to their release,
//! so that a timer may carry one as its user value. The timer service must outlive the
//! engine; the engine may go before the programs it ran.
class FlickerEngine final : public PlaybackState
{
public:
    //! timers is borrowed and must outlive the engine.
    explicit FlickerEngine(TimerService& timers);
    //! Stops every timer it still has armed and gives back the timer period of displays that
    //! still hold it; touches no program or display. User interface thread.
    ~FlickerEngine();
    FlickerEngine(const FlickerEngine&) = delete;
    FlickerEngine& operator=(const FlickerEngine&) = delete;

    TimerService& timers() const { return m_timers; }

    //! observer is borrowed; null (the default) for none. Any thread.
    void setObserver(FlickerObserver* observer) { m_observer.store(observer); }
    //! listener is borrowed and must outlive the engine's running programs; null (the
    //! default): a pattern whose time runs out ends its chain and stays marked running.
    //! Any thread.
    void setListener(PatternEndListener* listener) { m_listener.store(listener); }

    //! Program operations; user interface thread. Each returns success or failure.
    //! Start samples the envelopes at program time 0 and arms the first phase; a paused
    //! program is resumed instead. Fails, leaving it not running, when no timer is given.
    //! holdMs (ms) holds the program back: its program time 0 comes that much after now,
    //! and its first phase lasts that much longer, so that the light meets a sound still on
    //! its way through the audio device.
    bool programStart(const model::CProgram& program, std::uint32_t holdMs = 0);
    //! Stops a running program and notes the pause time; no change if not running or paused.
    //! A pattern whose time runs out while it is paused is stopped by its end notice and
    //! stays idle (resume leaves it alone).
    bool programPause(const model::CProgram& program);
    //! Continues a paused program at the program time of its pause, from its first phase,
    //! reached holdMs ms from now. Fails, leaving it paused, when no timer is given.
    bool programResume(const model::CProgram& program, std::uint32_t holdMs = 0);
    //! Kills the pending timer; after this no step of the program runs. Values, phase flag
    //! and start time stay. Also called on the timer thread by the end-of-pattern notice.
    bool programStop(const model::CProgram& program);

    //! Display operations; user interface thread. Start requests the 1 ms timer period and
    //! starts every unmuted program in order, stopping at the first failure (then the
    //! display is not marked playing). Start and resume hold the display back by holdMs ms
    //! as programStart does; a held-back start reads as starting (drawn as stopped) until
    //! then.
    bool displayStart(const model::CDisplay& display, std::uint32_t holdMs = 0);
    bool displayPause(const model::CDisplay& display);
    bool displayResume(const model::CDisplay& display, std::uint32_t holdMs = 0);
    bool displayStop(const model::CDisplay& display);

    //! Program time in ms: now minus start time while playing, pause time minus start time
    //! while paused, else 0; 0 too while a held-back start has not reached program time 0
    //! (after a held-back resume it reads the pause's time less the hold still to come).
    //! Any thread.
    std::int32_t elapsedProgramTime(const model::CDisplay& display) const;

    //! A jump in program time; user interface thread. Sets the start time (clock ms) of the
    //! display and of each of its pattern programs.
    void setStartTime(const model::CDisplay& display, std::uint32_t clockMs);
    //! Moves the light of a playing display by deltaMs ms of the clock, later for a positive
    //! value and sooner for a negative one, so that it keeps with a sound whose device drifts
    //! against the clock. The start times of the display and of its running programs move at
    //! once; each running program's flicker moves from its next phase on (the phase under way
    //! keeps its end, and a shift sooner than the next phase can take is carried on to the
    //! ones after it, each kept to at least 1 ms). A display that does not play, or is paused,
    //! is left alone. User interface thread.
    void displayShift(const model::CDisplay& display, std::int32_t deltaMs);
    //! Samples every pattern program's colours, contrast and flicker period at programMs (ms
    //! of program time), leaving the phase flags alone: the values a paused display shows
    //! after a jump. User interface thread.
    void sampleAt(const model::CDisplay& display, std::int32_t programMs);

    //! PlaybackState: snapshots of the run records; a display or program the engine has not
    //! run (or has forgotten) reads as all 0 or false. Any thread.
    DisplayState displayState(const model::CDisplay& display) const override;
    PatternState patternState(const model::CProgram& program) const override;

    //! Stops the program and releases its run record: call before the program is destroyed
    //! or taken out of its display. User interface thread.
    void forgetProgram(const model::CProgram& program);
    //! Gives a pattern program that replaces another (the editor's rebuild) the run-time
    //! values the other had: phase length, colours, contrast, start and pause times and
    //! phase flag from state. It is left with no timer and no flicker period, not running and
    //! paused; a display stop then makes it idle. User interface thread.
    void carryState(const model::CProgram& program, const PatternState& state);
    //! Stops the display (as displayStop, giving back the timer period) and releases its run
    //! record and those of its programs: call before the display is destroyed or replaced.
    //! User interface thread.
    void forgetDisplay(const model::CDisplay& display);

    //! A count that grows after every change of what a frame shows: a pattern's phase,
    //! colours or contrast, and a display starting, pausing, resuming or stopping. A frame
    //! drawn after reading n is up to date as long as the count still reads n. Any thread.
    std::uint64_t changeCount() const { return m_changes.load(std::memory_order_acquire); }

private:
    struct ProgramRecord;
    struct DisplayRecord;

    ProgramRecord& recordOf(const model::CProgram& program);
    ProgramRecord* findRecord(const model::CProgram& program) const;
    DisplayRecord& recordOf(const model::CDisplay& display);
    DisplayRecord* findRecord(const model::CDisplay& display) const;

    static void flickerStep(TimerId id, void* user);
    //! A held-back start has reached program time 0: the display shows its colours. Timer
    //! thread.
    static void startReached(TimerId id, void* user);
    //! Ends a held-back start early (pause, stop, restart). User interface thread.
    void endHold(DisplayRecord& run);
    void stopRecord(ProgramRecord& run);
    void announce(const model::CProgram& program, bool on) const;
    //! Counts a change, after the values it changed have been stored. Any thread.
    void changed() { m_changes.fetch_add(1, std::memory_order_release); }

    TimerService& m_timers;
    std::atomic<FlickerObserver*> m_observer{nullptr};
    std::atomic<PatternEndListener*> m_listener{nullptr};
    std::atomic<std::uint64_t> m_changes{0};
    // Guards the two maps: records are made and released on the user interface thread and
    // looked up from any thread. Held only around a look-up, an insertion, an erasure or a
    // snapshot's copy; whoever holds it never waits for a program's lock or in a kill.
    mutable std::mutex m_registryLock;
    std::unordered_map<const model::CProgram*, std::unique_ptr<ProgramRecord>> m_programs;
    std::unordered_map<const model::CDisplay*, std::unique_ptr<DisplayRecord>> m_displays;
};

} // namespace glimra::playback
