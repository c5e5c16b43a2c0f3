#pragma once

#include <QDialog>

class QProgressBar;

namespace glimra::app {

//! The "Please wait..." window: a modeless window over its parent with a progress bar,
//! shown while a MIDI file is read and converted on the user interface thread. Each new
//! position lets the user interface thread paint, so that the window and the ones under it
//! stay drawn although the conversion holds the thread. User interface thread.
class CMidiProgressDlg final : public QDialog
{
    Q_OBJECT

public:
    //! Control id of the progress bar.
    static constexpr int kIdProgress = 1122;

    //! parent is borrowed and may be null; the window is centred over it.
    explicit CMidiProgressDlg(QWidget* parent = nullptr);

    //! Shows the window, modeless, on top of the others.
    void showOnTop();
    void setRange(int minimum, int maximum);
    //! Moves the bar to position and, when it moved, lets pending paints happen. Input
    //! waits until the conversion is over.
    void setPosition(int position);
    int position() const;
    QProgressBar* progressBar() const { return m_bar; }

private:
    QProgressBar* m_bar;
};

} // namespace glimra::app
