#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace glimra::app {

//! The current program's playback as the view knows it.
struct PlaybackSnapshot
{
    bool playing = false;       // started, also while paused
    bool paused = false;        // started and paused
    std::int32_t elapsedMs = 0; // ms of program time: 0 when stopped
};

//! What the controller asks of the view. Every request is synchronous: it returns once the
//! view has finished, including any modal dialog that it opened. User interface thread.
class ControllerRequests
{
public:
    //! The controller is closing (Hide, Enter, Esc): the view stores its place and closes it.
    virtual void requestClose() = 0;
    //! Start, or resume when paused.
    virtual void requestPlay() = 0;
    //! Pause, if the program plays.
    virtual void requestPause() = 0;
    //! Stop, then repaint with erasing.
    virtual void requestStop() = 0;
    //! Open the editor on the current program.
    virtual void requestEdit() = 0;
    //! The Load Display flow.
    virtual void requestOpen() = 0;
    //! The New flow.
    virtual void requestNew() = 0;
    //! Move playback to seconds of program time.
    virtual void requestJump(int seconds) = 0;
    //! Repaint the display without erasing, once a second while paused.
    virtual void requestPausedRepaint() = 0;
    //! Save As.
    virtual void requestSaveAs() = 0;
    //! The wave slider moved to percent, 0 to 100.
    virtual void requestWaveVolume(int percent) = 0;
    //! The MIDI slider moved to percent, 0 to 100.
    virtual void requestMidiVolume(int percent) = 0;
    //! The program's playback now.
    virtual PlaybackSnapshot playback() const = 0;

protected:
    ~ControllerRequests() = default;
};

//! The controller's own copy of playback (running, paused, the elapsed seconds of its clock)
//! and what its controls show, with the actions of its buttons, clock, spin and sliders and
//! the operations the view calls to keep it in step. It outlives the controller's window,
//! which shows it and calls onChanged after every change. Plain C++; user interface thread.
class ControllerState
{
public:
    static constexpr const char* kStartCaption = "&Start";
    static constexpr const char* kResumeCaption = "&Resume";

    //! Where an action puts the keyboard focus.
    enum class Focus
    {
        Unchanged,
        PlayButton,
        StopButton,
    };

    //! requests is borrowed and must outlive the state.
    explicit ControllerState(ControllerRequests& requests) : m_requests(requests) {}

    // The user's actions.
    void play();
    void pause();
    void stop();
    //! Pauses, asks for the editor, focus to play.
    void edit();
    //! Asks for the Load Display flow.
    void open();
    //! Asks for the New flow.
    void newProgram();
    //! Stops, asks for Save As, focus to play.
    void save();
    //! Hide, Enter or Esc: asks the view to close the controller.
    void hide();
    //! The spin moved by delta seconds.
    void spinStep(int delta);
    //! The user moved a slider to position (0 to 100).
    void waveSliderMoved(int position);
    void midiSliderMoved(int position);

    //! The one-second clock: advances while running and not paused, running out at the
    //! duration; while paused, asks for a repaint instead.
    void tick();

    // The view's operations.
    //! ms of the current program.
    void setDuration(std::int32_t ms);
    //! The program's name, UTF-8.
    void setName(std::string name);
    //! Shows ms as the position; the spin stands at ms / 1000.
    void setPosition(std::int32_t ms);
    //! Slider positions (held to 0 to 100); no request is sent back.
    void setWaveSlider(int position);
    void setMidiSlider(int position);
    //! Playback was started or resumed from the menu.
    void syncRunning();
    //! Playback was paused from the menu.
    void syncPaused();
    //! Playback was stopped from the menu, or a program was loaded.
    void syncStopped();
    //! The menu's Edit: the pause action, focus to play.
    void pauseForEdit();
    //! Running and paused false, with nothing else changed (the start-up window).
    void clearRunning();
    //! Takes the program's playback as it is: the clock shows its elapsed time and runs
    //! exactly when it plays unpaused (the window opening).
    void takePlayback(const PlaybackSnapshot& playback);

    bool running() const { return m_running; }
    bool paused() const { return m_paused; }
    //! The clock, in seconds; also the spin's position.
    int elapsedSeconds() const { return m_elapsedSeconds; }
    std::int32_t duration() const { return m_duration; }
    //! The spin's range is 0 to this, the duration in whole seconds.
    int spinMaximum() const { return m_spinMaximum; }
    const std::string& name() const { return m_name; }
    const std::string& durationText() const { return m_durationText; }
    const std::string& positionText() const { return m_positionText; }
    //! The play button's caption: "&Resume" while paused, else "&Start".
    const char* playCaption() const { return m_paused ? kResumeCaption : kStartCaption; }
    int waveSlider() const { return m_waveSlider; }
    int midiSlider() const { return m_midiSlider; }

    //! Whether the one-second clock runs.
    bool tickActive() const { return m_tickActive; }
    //! Counts the clock's (re)starts: a window restarts its timer when this changes, so that
    //! the next tick comes a whole second after the start.
    unsigned tickStarts() const { return m_tickStarts; }
    //! The focus that the last action asked for, once.
    Focus takeFocus();

    //! Called after every change, to write the state to the controls.
    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }

private:
    //! The stopped look: not running, Play focused, the clock at 0:00; the tick already stopped.
    void showStopped();
    //! Open and New: the clock stops at 0:00, the view runs the flow, and the controller then
    //! shows what plays.
    void runFlow(void (ControllerRequests::*request)());
    //! Play and the menu's play: the clock runs (from 0:00 unless paused), with the request
    //! to the view sent when the controller's own Play asked, before the clock ticks.
    void enterRunning(bool request);
    //! Pause and the menu's pause, likewise.
    void enterPaused(bool request);
    void startTick();
    void stopTick() { m_tickActive = false; }
    void show(std::int64_t ms);
    void changed();

    ControllerRequests& m_requests;
    bool m_running = false;
    bool m_paused = false;
    int m_elapsedSeconds = 0;
    std::int32_t m_duration = 0;
    int m_spinMaximum = 0;
    std::string m_name;
    std::string m_durationText = "0m:00s";
    std::string m_positionText = "0:00";
    int m_waveSlider = 0;
    int m_midiSlider = 0;
    bool m_tickActive = false;
    unsigned m_tickStarts = 0;
    Focus m_focus = Focus::Unchanged;
    std::function<void()> m_onChanged;
};

} // namespace glimra::app
