#pragma once

#include "model/CDisplay.h"
#include "model/CPresets.h"
#include "playback/RealTimerService.h"
#include "playback/Transport.h"
#include "playback/TransportHost.h"

#include <QSize>
#include <QWidget>
#include <atomic>
#include <memory>
#include <string>

namespace glimra::app {

class MessageBoxes;

//! The main view: its whole surface shows the current program's light display. It owns, for
//! the whole run, the presets, the current program (never absent once set up), the timer
//! service and the playback transport, and it is the transport's host.
//!
//! Everything runs on the user interface thread except requestRepaint and postStop, which
//! the timer thread calls and which only post work to the user interface thread.
class CGlimraView final : public QWidget, public playback::TransportHost
{
    Q_OBJECT

public:
    //! boxes is borrowed and must outlive the view. Sets the guard word to alive.
    explicit CGlimraView(MessageBoxes& boxes, QWidget* parent = nullptr);
    //! Stops playback, then sets the guard word to gone, so that a timer callback still on
    //! its way does nothing.
    ~CGlimraView() override;

    //! The first set-up: reads presets.dat from the installation folder, makes the first
    //! preset the current program and fits the frame to it. When the presets cannot be read it
    //! shows the file's or archive's message (if any), then the presets message, and returns
    //! false: the program cannot continue.
    bool setUp();

    //! The current program; null only before setUp has succeeded.
    model::CDisplay* display() const { return m_display.get(); }
    const model::CPresets& presets() const { return m_presets; }
    //! The preset the current program was made from, -1 when none.
    int presetIndex() const { return m_presetIndex; }
    //! Makes display the current program, recording presetIndex (-1 for none): stops playback,
    //! hands the new program to the transport, destroys the old one and repaints with erasing.
    //! The frame is not resized; callers that change the program call FitFrameToDisplay.
    void replaceDisplay(std::unique_ptr<model::CDisplay> display, int presetIndex = -1);

    playback::Transport& transport() { return *m_transport; }

    //! The size the view takes for display in a frame that is not maximized: the grid's pixels
    //! with a margin of one pixel on every side.
    static QSize fittedSize(const model::CDisplay& display);
    //! Sizes the main window to the current program: restores it if maximized, fixes the view
    //! at fittedSize and fits the frame around the view and its menu bar, keeping the frame's
    //! position.
    void FitFrameToDisplay();

    //! Control > Play: start, or resume when paused.
    void onControlPlay();
    //! Control > Pause.
    void onControlPause();
    //! Control > Stop, then a repaint with erasing.
    void onControlStop();

    // TransportHost
    void requestRepaint(bool erase) override;
    void postStop() override;
    void showMessage(const std::string& text) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MessageBoxes& m_boxes;
    // Declared in the order they must be built: the transport last, so that it is destroyed
    // first, while the timer service and the program it drives still exist.
    playback::RealTimerService m_timers;
    model::CPresets m_presets;
    std::unique_ptr<model::CDisplay> m_display;
    int m_presetIndex = -1;
    std::unique_ptr<playback::Transport> m_transport;

    std::atomic<bool> m_eraseNext{true};      // the next paint clears the background first
    std::atomic<bool> m_repaintPosted{false}; // a repaint from the timer thread is on its way
};

} // namespace glimra::app
