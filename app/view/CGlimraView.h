#pragma once

#include "editor/EditCopy.h"
#include "model/CDisplay.h"
#include "model/CPresets.h"
#include "playback/RealTimerService.h"
#include "playback/Renderer.h"
#include "playback/Transport.h"
#include "playback/TransportHost.h"
#include "sound/LightShow.h"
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

class Dialogs;
class MessageBoxes;

//! The main view: its whole surface shows the current program's light display. It owns, for
//! the whole run, the presets, the current program (never absent once set up), the timer
//! service and the playback transport, and it is the transport's host. It tells the sound
//! what the transport knows of the light show.
//!
//! It knows nothing of the windows around it, the main window with the program's file and
//! the controller: what they must follow it tells through its signals.
//!
//! Everything runs on the user interface thread except requestRepaint and postStop, which
//! the timer thread calls and which only post work to the user interface thread.
class CGlimraView final : public QWidget, public playback::TransportHost, private sound::LightShow
{
    Q_OBJECT

public:
    //! How often a playing program's light is checked against its sound's drift, in ms.
    static constexpr int kDriftCheckIntervalMs = 500;

    //! boxes and dialogs are borrowed and must outlive the view. Sets the guard word to alive.
    CGlimraView(MessageBoxes& boxes, Dialogs& dialogs, QWidget* parent = nullptr);
    //! Stops playback, then sets the guard word to gone, so that a timer callback still on
    //! its way does nothing.
    ~CGlimraView() override;

    //! The view's part of the first set-up: reads presets.dat from the installation folder
    //! and makes the first preset the current program. When the presets cannot be read it
    //! shows the file's or archive's message (if any), then the presets message, and returns
    //! false: the program cannot continue.
    bool setUp();
    //! Brings up the sound once: the audio library and the volume controls, the current
    //! program's stored volumes (volumesApplied) and its sound sources. Its failures are
    //! shown.
    void startSound();
    bool isSoundStarted() const { return m_soundStarted; }
    //! The view's part of the exit, before it is destroyed: stops playback and the sound.
    //! Once only.
    void tearDown();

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

    //! The size the view takes for display in a frame that is not maximized: the grid's pixels
    //! with a margin of one pixel on every side.
    static QSize fittedSize(const model::CDisplay& display);
    //! The largest view the screen's work area holds beside the frame's decorations and menu.
    QSize roomOnScreen() const;
    //! Sizes the main window to the current program: restores it if maximized, fixes the view
    //! at fittedSize (no larger than roomOnScreen), then asks the frame (fittedToDisplay) to
    //! fit itself around the view and its menu bar, keeping its position. A full-screen frame
    //! stays so; it fits itself when it leaves full screen.
    void FitFrameToDisplay();

    //! The editor on the current program: File > Edit and the controller's Edit, each of
    //! which has paused first where the controller asks it. The program is copied into an
    //! editor model with the play position (ms of program time) as the first time cursor, and
    //! the Edit Program dialog runs on the copy while playback goes on. Only OK after a change
    //! builds the program back: its sound is then prepared afresh at the next start and it is
    //! stopped; a new geometry refits the frame. programEdited follows in every case.
    void editProgram();
    //! File > Options: the Options dialog sets the refresh interval of the next start.
    void onFileOptions();

    //! Control > Play: start, or resume when paused (playStarted).
    void onControlPlay();
    //! Starts the program, or resumes it when paused, and keeps its light with the sound's
    //! drift while it plays: Play from the menu or from the controller.
    void play();
    //! Control > Pause (playPaused).
    void onControlPause();
    //! Control > Stop, then a repaint with erasing (playStopped). Also the stop of a program
    //! that has run out, or that is about to be replaced.
    void onControlStop();

    // TransportHost
    void requestRepaint(bool erase) override;
    void postStop() override;
    void showMessage(const report::Report& report) override;

Q_SIGNALS:
    //! Playback was started or resumed by onControlPlay, paused by onControlPause, or stopped
    //! by onControlStop: the controller follows.
    void playStarted();
    void playPaused();
    void playStopped();
    //! The Edit Program dialog has closed. built: the program was built back from an accepted
    //! change, and is modified; durationChanged: its duration changed too.
    void programEdited(bool built, bool durationChanged);
    //! startSound has applied the program's stored volumes to the volume controls.
    void volumesApplied();
    //! FitFrameToDisplay has fixed the view's size: the frame fits itself around it.
    void fittedToDisplay();
    //! A left click in the view: View > Controller's twin.
    void clicked();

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
    Dialogs& m_dialogs;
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
    // While the program plays, keeps its light with the sound as the audio device drifts
    // against the clock (Transport::trackSoundDrift); it stops itself when play stops or
    // pauses.
    QTimer m_driftCheck;
    bool m_tornDown = false;
    bool m_soundStarted = false;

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
    bool m_frameKept = false; // the window holds a frame of the whole view drawn last
    FrameSurface m_frameSurface;
};

} // namespace glimra::app
