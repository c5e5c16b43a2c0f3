#pragma once

#include "controllerwindow/CControllerDialog.h"
#include "controllerwindow/ControllerState.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <functional>

namespace glimra::app {

class CGlimraView;

//! The controller of the view: the state of the floating "Glimra controller" window, which it
//! creates and destroys as the user shows and hides it, and the requests of that window,
//! which it carries out on the view. It follows what the view's own commands do through the
//! view's signals. The main window creates it after the view and destroys it before. User
//! interface thread.
class CController final : private ControllerRequests
{
public:
    //! Offsets from the screen's centre of the window's default place at start-up, pixels.
    static constexpr int kStartUpOffsetX = 168;
    static constexpr int kStartUpOffsetY = 23;

    //! The window's requests that reach beyond the view, to the program's files: the main
    //! window carries them out.
    struct FileRequests
    {
        std::function<void()> open;       // the Load Display flow
        std::function<void()> newProgram; // the New flow
        std::function<void()> saveAs;     // Save As
    };

    //! view is borrowed and must outlive the controller.
    CController(CGlimraView& view, FileRequests files);
    //! Destroys a window still open without storing its place (the program is closing).
    ~CController();
    CController(const CController&) = delete;
    CController& operator=(const CController&) = delete;

    //! Whether the window exists.
    bool isOpen() const { return !m_window.isNull(); }
    //! The window; null while it is closed.
    CControllerDialog* window() const { return m_window.data(); }
    ControllerState& state() { return m_state; }

    //! View > Controller and a click in the view: closes the window, storing its place in
    //! "ControllerX" and "ControllerY", or opens it there (by default where the main window was
    //! last stored) on the program as it plays now; then fits the main window to the display.
    void ToggleController();
    //! The window's own close (Hide, Enter, Esc): stores its place, closes it and fits the
    //! main window to the display.
    void CloseController();
    //! The program is closing: closes the window without storing its place.
    void closeForExit();
    //! Once, as the view is first set up: opens the window at "ControllerX" and "ControllerY",
    //! by default to the right of the screen's centre, on the stopped current program.
    void OpenAtStartUp();

    // The view's operations; each does nothing while the window is closed.
    void SetDuration(std::int32_t ms);
    //! name: UTF-8.
    void SetName(const std::string& name);
    void SetPosition(std::int32_t ms);
    void SyncRunning();
    void SyncPaused();
    void SyncStopped();
    void PauseForEdit();
    //! Shows the current program's duration and name.
    void ShowProgram();
    //! Moves both sliders to the view's current volumes.
    void ShowVolumes();
    //! A program was made current by a load: the controller stops and shows its duration,
    //! name and volumes.
    void ProgramLoaded();

private:
    // ControllerRequests: what the window asks of the view.
    void requestClose() override;
    void requestPlay() override;
    void requestPause() override;
    void requestStop() override;
    void requestEdit() override;
    void requestOpen() override;
    void requestNew() override;
    void requestJump(int seconds) override;
    void requestPausedRepaint() override;
    void requestSaveAs() override;
    void requestWaveVolume(int percent) override;
    void requestMidiVolume(int percent) override;
    PlaybackSnapshot playback() const override;

    //! activate: the window takes the keyboard focus as it shows.
    void open(QPoint defaultPlace, bool activate);
    void close();
    //! The Edit Program dialog has closed: a program built back from it starts again from 0:00
    //! under its name, with its new duration, if any.
    void programEdited(bool built, bool durationChanged);

    CGlimraView& m_view;
    FileRequests m_files;
    ControllerState m_state;
    QPointer<CControllerDialog> m_window;
    // The receiver of the view's signals: its connections go with the controller.
    QObject m_follower;
};

} // namespace glimra::app
