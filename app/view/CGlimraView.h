#pragma once

#include "controller/CController.h"
#include "editor/EditCopy.h"
#include "model/CDisplay.h"
#include "model/CPresets.h"
#include "playback/RealTimerService.h"
#include "playback/Renderer.h"
#include "playback/Transport.h"
#include "playback/TransportHost.h"
#include "shell/FileCommands.h"
#include "sound/LightShow.h"
#include "view/ProgramFlows.h"
#include "view/ViewSound.h"

#include <QPoint>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace glimra::editor {
class EditProgramState;
}

namespace glimra::app {

class MessageBoxes;

//! The main view: its whole surface shows the current program's light display. It owns, for
//! the whole run, the presets, the current program (never absent once set up), the timer
//! service and the playback transport, and it is the transport's host. It tells the sound
//! what the transport knows of the light show.
//!
//! Everything runs on the user interface thread except requestRepaint and postStop, which
//! the timer thread calls and which only post work to the user interface thread.
class CGlimraView final : public QWidget, public playback::TransportHost, private sound::LightShow
{
    Q_OBJECT

public:
    //! How often a playing program's light is checked against its sound's drift, in ms.
    static constexpr int kFollowSoundIntervalMs = 500;

    //! boxes is borrowed and must outlive the view. Sets the guard word to alive.
    explicit CGlimraView(MessageBoxes& boxes, QWidget* parent = nullptr);
    //! Stops playback, then sets the guard word to gone, so that a timer callback still on
    //! its way does nothing.
    ~CGlimraView() override;

    //! When the first set-up brings up the sound and opens the controller.
    enum class SoundStart
    {
        WithSetUp,       // at once, as part of the set-up
        AfterFirstPaint, // once the view has first been painted: the window shows sooner
    };

    //! The first set-up: reads presets.dat from the installation folder, reads "MacroMin",
    //! makes the first preset the current program, opens the controller, titles the window and
    //! fits the frame to it, brings up the sound (see startSound; the controller and the sound
    //! when soundStart asks) and finally opens the
    //! application's pending file, if any. When the presets cannot be read it shows the file's
    //! or archive's message (if any), then the presets message, and returns false: the program
    //! cannot continue.
    bool setUp(SoundStart soundStart = SoundStart::WithSetUp);
    //! Brings up the sound once: the audio library and the volume controls, the current
    //! program's stored volumes and its sound sources. Its failures are shown.
    void startSound();
    bool isSoundStarted() const { return m_soundStarted; }
    //! The view's part of the exit, before it is destroyed: stops playback and the sound, asks
    //! to save a modified program, closes the controller without storing its place and writes
    //! "MacroMin". Once only.
    void tearDown();

    //! The current program's file and the file commands.
    FileCommands& files() { return *m_files; }

    //! The current program; null only before setUp has succeeded.
    model::CDisplay* display() const { return m_display.get(); }
    const model::CPresets& presets() const { return m_presets; }
    //! The preset the current program was made from, -1 when none.
    int presetIndex() const { return m_presetIndex; }
    //! Makes display the current program, recording presetIndex (-1 for none): stops playback,
    //! hands the new program to the transport (which forgets the old one), destroys the old
    //! one and repaints with erasing.
    //! The frame is not resized; callers that change the program call FitFrameToDisplay.
    void replaceDisplay(std::unique_ptr<model::CDisplay> display, int presetIndex = -1);

    playback::Transport& transport() { return *m_transport; }

    //! The current program's sound, its volumes and the sound control the transport drives.
    ViewSound& sound() { return *m_sound; }
    //! Plays the sound through devices instead of the default output device (tests); only
    //! before setUp.
    void setSoundDevices(ViewSound::Devices devices);
    //! The current wave and MIDI volumes, which a program stores when it is saved.
    SoundVolumes currentVolumes() const { return m_sound->currentVolumes(); }

    //! Creates a program from a MIDI file the user chooses and makes it current; playback
    //! stops first.
    void onCreateFromMidiFile();

    //! The size the view takes for display in a frame that is not maximized: the grid's pixels
    //! with a margin of one pixel on every side.
    static QSize fittedSize(const model::CDisplay& display);
    //! The largest view the screen's work area holds beside the frame's decorations and menu.
    QSize roomOnScreen() const;
    //! Sizes the main window to the current program: restores it if maximized, fixes the view
    //! at fittedSize (no larger than roomOnScreen) and fits the frame around the view and its menu bar,
    //! keeping the frame's position. A full-screen frame stays so; it fits itself when it leaves full screen.
    void FitFrameToDisplay();

    //! The controller: its state lives with the view, its window comes and goes.
    CController& controller() { return *m_controller; }
    //! The New and Load Display flows.
    ProgramFlows& flows() { return *m_flows; }

    //! File > New and the controller's New: the New flow.
    void onFileNew();
    //! File > Open and the controller's Open: the Load Display flow.
    void onFileOpen();
    //! File > Edit: the controller, if open, pauses as its Pause button does; then the editor
    //! opens (editProgram).
    void onFileEdit();
    //! The editor on the current program; also the controller's Edit, which has paused
    //! through its own Pause action first. The program is copied into an editor model with
    //! the play position (ms of program time) as the first time cursor, and the Edit Program
    //! dialog runs on the copy while playback goes on. Only OK after a change builds the
    //! program back: the program is then modified, its sound is prepared afresh at the next
    //! start, it is stopped, and the controller shows position 0 (and a new duration, if
    //! any); a new geometry refits the frame. The window title is set in every case.
    void editProgram();
    //! File > Options: the Options dialog sets the refresh interval of the next start.
    void onFileOptions();
    //! View > Controller and a left click in the view: shows or hides the controller, then
    //! fits the frame to the display.
    void onViewController();
    //! Whether the controller window exists (the View menu's check mark).
    bool hasController() const { return m_controller->isOpen(); }

    //! Control > Play: start, or resume when paused; the controller follows.
    void onControlPlay();
    //! Starts the program, or resumes it when paused, and keeps its light with the sound's
    //! drift while it plays: Play from the menu or from the controller.
    void play();
    //! Control > Pause; the controller follows.
    void onControlPause();
    //! Control > Stop, then a repaint with erasing; the controller follows. Also the stop of a
    //! program that has run out.
    void onControlStop();

    // TransportHost
    void requestRepaint(bool erase) override;
    void postStop() override;
    void showMessage(const report::Report& report) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ViewSound::PlayingQuery playingQuery();
    //! The build-back of an accepted edit that changed something, onto the current program.
    editor::BuildBackChanges buildBack(const editor::EditProgramState& state);

    // sound::LightShow
    std::int32_t pausedProgramTime() const override;
    std::int32_t flickerPeriod(std::size_t index) const override;

    MessageBoxes& m_boxes;
    // Declared in the order they must be built: the transport last, so that it is destroyed
    // first, while the timer service, the sound and the program it drives still exist.
    playback::RealTimerService m_timers;
    model::CPresets m_presets;
    std::unique_ptr<model::CDisplay> m_display;
    int m_presetIndex = -1;
    // Counts the programs made current: an edit whose program was replaced while its dialog
    // was open (a file handed over by a second copy of the program) is not built back.
    std::uint64_t m_displayGeneration = 0;
    std::unique_ptr<ViewSound> m_sound;
    std::unique_ptr<playback::Transport> m_transport;
    std::unique_ptr<FileCommands> m_files;
    // Destroyed before everything above: its window may still ask the view for things.
    std::unique_ptr<CController> m_controller;
    std::unique_ptr<ProgramFlows> m_flows;
    // While the program plays, keeps its light with the sound as the audio device drifts
    // against the clock (Transport::followSound); it stops itself when play stops or pauses.
    QTimer m_followSound;
    bool m_tornDown = false;
    bool m_soundStarted = false;
    bool m_soundAfterPaint = false;      // the first paint posts startSound
    bool m_controllerAfterPaint = false; // the first paint posts the controller's opening

    std::atomic<bool> m_eraseNext{true};      // the next paint clears the background first
    std::atomic<bool> m_repaintPosted{false}; // a repaint from the timer thread is on its way
    // The engine's change count read as the last frame began: a repaint tick that finds it
    // unchanged has nothing new to show.
    std::atomic<std::uint64_t> m_paintedChanges{0};
    playback::DisplayLayout m_layout; // the current program's cell boxes, kept between frames
    // Where the last frame was drawn: the window's size, the view's place and size in it and
    // the pixel ratio.
    struct FrameSurface
    {
        QSize window;
        QPoint offset;
        QSize view;
        qreal ratio = 0;
        friend bool operator==(const FrameSurface&, const FrameSurface&) = default;
    };
    bool m_painted = false;   // the view has been painted once
    bool m_frameKept = false; // the window holds a frame of the whole view drawn last
    FrameSurface m_frameSurface;
};

} // namespace glimra::app
