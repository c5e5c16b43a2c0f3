#pragma once

#include "FlickerEngine.h"
#include "PlaybackState.h"
#include "TimerService.h"
#include "TransportHost.h"
#include "TransportSound.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace glimra::model {
class CDisplay;
class CProgram;
} // namespace glimra::model

namespace glimra::playback {

//! The view's control of playback: start, pause, resume and stop of the current display,
//! the periodic repaint, the end of patterns and jumps in program time. The view owns it;
//! every operation but the timer callbacks runs on the user interface thread. Its flicker
//! engine holds the run-time state of the current display and its patterns.
//!
//! Sound and light start together, but the sound is heard only once it has passed through
//! the audio device's buffers: every start, resume and jump while playing therefore holds
//! the light back by the sound's output latency, and a flicker flip shows when the sound of
//! the same program time is heard. A flip is drawn at the repaint tick after it, on average
//! half a repaint period later, so the light is held back by that much less. As the sound
//! plays, its device may drift against the machine's clock, which the light's timers keep
//! to; trackSoundDrift moves the light with it.
class Transport final : private PatternEndListener
{
public:
    static constexpr std::int32_t kDefaultRefreshInterval = 10; // ms, the setting "MacroMin"
    static constexpr std::uint32_t kResumeRepaintInterval = 40; // ms, after every resume

    //! timers and host are borrowed and must outlive the transport; sound is borrowed too,
    //! null for the silent default.
    Transport(TimerService& timers, TransportHost& host, TransportSound* sound = nullptr);
    //! Kills the repaint timer and stops and forgets the current display, if one is set (it
    //! must still exist).
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    //! The current display, borrowed; null for none. The display set before is stopped and
    //! forgotten first (its timers killed, its run records released), so its owner may
    //! destroy it once this returns, and only then: a display must not be destroyed while
    //! it is current.
    void setDisplay(model::CDisplay* display);
    model::CDisplay* display() const { return m_display; }
    //! Borrowed; null for the silent default.
    void setSound(TransportSound* sound);

    //! Period of the repaint timer at start, in ms; values below 1 play with the default.
    void setRefreshInterval(std::int32_t ms) { m_refreshInterval = ms; }
    std::int32_t refreshInterval() const { return m_refreshInterval; }

    //! Plays the display from the beginning, or resumes it if paused. Fails only without a
    //! display. Without a repaint timer it reports NoTimer and stops.
    bool start();
    //! Pauses the display and its sound; returns the display pause result.
    bool pause();
    //! Resumes sound and display and repaints every kResumeRepaintInterval ms.
    bool resume();
    //! Stops the repaint, the sound and the display.
    bool stop();
    //! Moves the playing or paused display to program time seconds (s); nothing when stopped.
    void jumpTo(std::int32_t seconds);

    //! While the display plays: keeps its light with the sound as the audio device drifts
    //! against the machine's clock (a device's clock that is off by a few hundred parts per
    //! million parts them by a tenth of a second in a few minutes). Once the sound's output
    //! latency, less the drawing's lead, has moved by kDriftStepMs or more from what the
    //! light is held back by, the light is moved by as much. Returns whether the display
    //! plays and is not paused, so that the caller may stop asking until the next start.
    //! User interface thread.
    bool trackSoundDrift();
    static constexpr std::int32_t kDriftStepMs = 1;

    //! Program time in ms of the current display; 0 without one. Any thread.
    std::int32_t elapsedProgramTime() const;
    //! Program time in ms at the current display's last pause: its pause time minus its start
    //! time, the clock's wrap included; 0 without a display, and 0 for a pause that came
    //! before a held-back start was reached. User interface thread.
    std::int32_t pausedProgramTime() const;
    bool isPlaying() const;
    bool isPaused() const;
    //! The run-time values of pattern index of the current display; all 0 or false without
    //! one or past its last pattern. User interface thread.
    PatternState patternState(std::size_t index) const;
    //! Gives pattern index of the current display, built anew, the run-time values another
    //! pattern had (FlickerEngine::carryState); nothing without one or past its last pattern.
    //! User interface thread.
    void carryState(std::size_t index, const PatternState& state);
    //! What plays, for drawing it: the flicker engine's answers for the current display.
    const PlaybackState& playbackState() const { return m_engine; }
    //! FlickerEngine::changeCount: grows after every change of what a frame shows. Any thread.
    std::uint64_t changeCount() const { return m_engine.changeCount(); }

    //! Before a pattern program of the current display is destroyed or taken out of it (the
    //! editor drops or rebuilds one): stops it and releases its run record. User interface
    //! thread.
    void forgetProgram(const model::CProgram& program);

    //! The running repaint timer, 0 when none.
    TimerId repaintTimer() const { return m_repaintTimer; }
    //! The flicker engine itself, for tools that watch its phases (FlickerObserver).
    FlickerEngine& engine() { return m_engine; }
    const FlickerEngine& engine() const { return m_engine; }

private:
    //! A pattern's time has run out: stops it and, once all patterns but one have run out,
    //! asks the host to stop the program. Called on the timer thread by the flicker step.
    void endOfPattern(const model::CProgram& program) override;

    //! For a start or resume that repaints every repaintPeriodMs: the ms to hold the light
    //! back by, the sound's output latency less the drawing's lead, both noted for jumps and
    //! trackSoundDrift.
    std::uint32_t holdFor(std::uint32_t repaintPeriodMs);
    static void repaintTick(TimerId id, void* user);
    void startRepaint(std::uint32_t periodMs);
    void killRepaint();
    void countPatterns();

    FlickerEngine m_engine;
    TimerService& m_timers;
    TransportHost& m_host;
    TransportSound* m_sound;
    model::CDisplay* m_display = nullptr;
    std::int32_t m_refreshInterval = kDefaultRefreshInterval;
    std::int32_t m_heldMs = 0; // ms the light is held back from the clock now
    std::int32_t m_leadMs = 0; // ms the light runs ahead of the sound, for its drawing
    TimerId m_repaintTimer = 0;
    std::atomic<std::int32_t> m_finished{0};     // patterns run out since the last start or stop
    std::atomic<std::int32_t> m_patternCount{0}; // read on the timer thread
};

} // namespace glimra::playback
