#pragma once

#include "FlickerEngine.h"
#include "SoundControl.h"
#include "TimerService.h"
#include "TransportHost.h"
#include "model/CProgram.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace glimra::model {
class CDisplay;
}

namespace glimra::playback {

//! The view's control of playback: start, pause, resume and stop of the current display,
//! the periodic repaint, the end of patterns and jumps in program time. The view owns it;
//! every operation but the timer callbacks runs on the user interface thread.
class Transport final : public model::PatternOwner
{
public:
    static constexpr std::int32_t kDefaultRefreshInterval = 10; // ms, the setting "MacroMin"
    static constexpr std::uint32_t kResumeRepaintInterval = 40; // ms, after every resume

    //! timers and host are borrowed and must outlive the transport; sound is borrowed too,
    //! null for the silent default.
    Transport(TimerService& timers, TransportHost& host, SoundControl* sound = nullptr);
    //! Kills the repaint timer and stops the current display, if one is set (it must still
    //! exist, or have been unset with setDisplay(nullptr)).
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    //! The current display, borrowed; the transport becomes the owner of its pattern
    //! programs. Stop the old display before replacing or destroying it.
    void setDisplay(model::CDisplay* display);
    model::CDisplay* display() const { return m_display; }
    //! Borrowed; null for the silent default.
    void setSoundControl(SoundControl* sound);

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

    //! Program time in ms of the current display; 0 without one. Any thread.
    std::int32_t elapsedProgramTime() const;
    bool isPlaying() const;
    bool isPaused() const;

    //! The running repaint timer, 0 when none.
    TimerId repaintTimer() const { return m_repaintTimer; }
    //! Patterns that have run out since the last start or stop.
    std::int32_t finishedCount() const { return m_finished.load(); }
    FlickerEngine& engine() { return m_engine; }

    //! A pattern's time has run out: stops it and, once all patterns but one have run out,
    //! asks the host to stop the program. Called on the timer thread by the flicker step.
    void endOfPattern(model::CProgram& program) override;

private:
    static void repaintTick(TimerId id, void* user);
    void startRepaint(std::uint32_t periodMs);
    void killRepaint();
    void adoptPrograms();

    FlickerEngine m_engine;
    TimerService& m_timers;
    TransportHost& m_host;
    SoundControl* m_sound;
    model::CDisplay* m_display = nullptr;
    std::int32_t m_refreshInterval = kDefaultRefreshInterval;
    TimerId m_repaintTimer = 0;
    std::atomic<std::int32_t> m_finished{0};
    std::atomic<std::int32_t> m_patternCount{0}; // read on the timer thread
};

} // namespace glimra::playback
