#pragma once

#include "controllerwindow/ControllerState.h"

#include <QDialog>
#include <QTimer>

class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace glimra::app {

class AcceleratingUpDown;
class ControllerButton;
class DialogUnits;

//! The "Glimra controller" window: play, pause and stop, the program's name and duration, the
//! position with its spin, the wave and MIDI volume sliders, and Open, New, Edit, Save and
//! Hide. It shows a ControllerState and turns the user's actions into that state's actions;
//! its timer is the state's one-second clock. Modeless, owned by the main window, created and
//! destroyed many times while the state lives on. User interface thread.
class CControllerDialog final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTickMs = 1000;
    //! The manual's section on the controller, which F1 opens.
    static constexpr const char* kHelpTopic = "menu-view";

    //! state is borrowed and must outlive the window.
    explicit CControllerDialog(ControllerState& state, QWidget* parent = nullptr);
    ~CControllerDialog() override;

    //! Writes the state to the controls and runs the clock as the state says.
    void refresh();
    //! Before the window goes: stops its clock and stops showing the state, which lives on.
    //! After the first call the window no longer touches the state, which may then go first.
    void detach();

    ControllerButton& playButton() const { return *m_play; }
    ControllerButton& pauseButton() const { return *m_pause; }
    ControllerButton& stopButton() const { return *m_stop; }
    QPushButton& openButton() const { return *m_open; }
    QPushButton& newButton() const { return *m_new; }
    QPushButton& editButton() const { return *m_edit; }
    QPushButton& saveButton() const { return *m_save; }
    QPushButton& hideButton() const { return *m_hide; }
    AcceleratingUpDown& spin() const { return *m_spin; }
    QLineEdit& positionEdit() const { return *m_position; }
    QLabel& nameLabel() const { return *m_name; }
    QLabel& durationLabel() const { return *m_duration; }
    QSlider& waveSlider() const { return *m_wave; }
    QSlider& midiSlider() const { return *m_midi; }
    //! The one-second clock's timer.
    const QTimer& tickTimer() const { return m_tick; }

protected:
    //! Enter on a push button presses it; anywhere else Enter asks to close, as Esc does.
    void keyPressEvent(QKeyEvent* event) override;
    //! Esc: asks the view to close the controller.
    void reject() override;
    //! The window manager's close asks the view to close the controller.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    //! The framed left part: buildNameAndDuration(), buildTransport() and buildSoundGroup()
    //! one under the other.
    QFrame* buildProgramFrame(const DialogUnits& du);
    QHBoxLayout* buildNameAndDuration(QWidget* frame, const DialogUnits& du);
    //! Play, Pause and Stop, the spin and the position.
    QHBoxLayout* buildTransport(QWidget* frame, const DialogUnits& du);
    //! The wave and MIDI volume sliders.
    QGroupBox* buildSoundGroup(QWidget* frame, const DialogUnits& du);
    //! Open, New, Edit and Save, and Hide at the bottom.
    QVBoxLayout* buildButtonColumn(const DialogUnits& du);
    void setTabOrders();
    void setWhatsThisTexts();
    void connectControls();

    ControllerState& m_state;
    bool m_detached = false;
    QTimer m_tick;
    unsigned m_seenTickStarts = 0;

    QLabel* m_name = nullptr;
    QLabel* m_duration = nullptr;
    ControllerButton* m_play = nullptr;
    ControllerButton* m_pause = nullptr;
    ControllerButton* m_stop = nullptr;
    AcceleratingUpDown* m_spin = nullptr;
    QLineEdit* m_position = nullptr;
    QSlider* m_wave = nullptr;
    QSlider* m_midi = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_hide = nullptr;
};

} // namespace glimra::app
