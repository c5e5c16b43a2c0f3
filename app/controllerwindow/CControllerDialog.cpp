#include "controllerwindow/CControllerDialog.h"

#include "controllerwindow/ControllerButton.h"
#include "widgets/AcceleratingUpDown.h"
#include "widgets/DialogUnits.h"
#include "widgets/HelpWindow.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace glimra::app {

CControllerDialog::CControllerDialog(ControllerState& state, QWidget* parent)
    : QDialog(parent), m_state(state), m_seenTickStarts(state.tickStarts())
{
    setWindowTitle(QStringLiteral("Glimra controller"));
    // A floating tool window with a title bar and nothing else: no close box (Hide closes it),
    // and nothing to minimize or maximize.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // F1 opens the manual where it describes the controller.
    setProperty(HelpWindow::kTopicProperty, QString::fromLatin1(kHelpTopic));
    setModal(false);
    setSizeGripEnabled(false);
    buildControls();
    connectControls();
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, [this] { m_state.tick(); });
    // A window that opens on a running clock starts its own timer.
    if (m_state.tickActive())
        m_tick.start();
    m_state.setOnChanged([this] { refresh(); });
    refresh();
    // The keyboard starts on the play button, the first of the controls that take it.
    m_play->setFocus(Qt::OtherFocusReason);
}

CControllerDialog::~CControllerDialog()
{
    detach();
}

void CControllerDialog::detach()
{
    m_tick.stop();
    // A window its controller has closed waits for its deferred deletion, which may come
    // only with its parent's, after the controller and its state are gone.
    if (m_detached)
        return;
    m_detached = true;
    m_state.setOnChanged({});
}

void CControllerDialog::buildControls()
{
    const DialogUnits du(*this);
    QFrame* frame = buildProgramFrame(du);
    QVBoxLayout* buttons = buildButtonColumn(du);

    auto* whole = new QHBoxLayout(this);
    whole->setContentsMargins(du.x(2), du.y(2), du.x(6), du.y(2));
    whole->setSpacing(du.x(8));
    whole->addWidget(frame);
    whole->addLayout(buttons);
    whole->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrders();
    setWhatsThisTexts();
}

void CControllerDialog::setWhatsThisTexts()
{
    const auto explain = [](QWidget* widget, const char* text) {
        widget->setWhatsThis(QString::fromLatin1(text));
    };
    explain(m_name, "The name of the current program.");
    explain(m_duration, "How long the current program plays, in minutes and seconds.");
    explain(m_play, "Plays the program from its start, or resumes it when it is paused.");
    explain(m_pause, "Pauses the program. Play resumes it where it stopped.");
    explain(m_stop, "Stops the program.");
    explain(m_spin, "Moves the playing program back or forward, a second a step.");
    explain(m_position, "How far the program has played, in minutes and seconds.");
    explain(m_wave, "The volume of the program's binaural beat and sound file.");
    explain(m_midi, "The volume of the program's MIDI music.");
    explain(m_open, "Opens a ready-made display or a program file.");
    explain(m_new, "Makes a new program.");
    explain(m_edit, "Pauses the program and edits it.");
    explain(m_save, "Stops the program and saves it in a file you name.");
    explain(m_hide, "Hides the controller. View > Controller or a click on the display shows it again.");
}

QFrame* CControllerDialog::buildProgramFrame(const DialogUnits& du)
{
    // The left part, in an etched frame: name and duration, the transport with the position,
    // and the sound group.
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto* left = new QVBoxLayout(frame);
    left->setContentsMargins(du.x(4), du.y(3), du.x(4), du.y(4));
    left->setSpacing(du.y(3));
    left->addLayout(buildNameAndDuration(frame, du));
    left->addLayout(buildTransport(frame, du));
    left->addWidget(buildSoundGroup(frame, du));
    return frame;
}

QHBoxLayout* CControllerDialog::buildNameAndDuration(QWidget* frame, const DialogUnits& du)
{
    auto* texts = new QHBoxLayout;
    m_name = new QLabel(frame);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFixedWidth(du.x(60));
    m_duration = new QLabel(frame);
    m_duration->setTextFormat(Qt::PlainText);
    m_duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_duration->setFixedWidth(du.x(36));
    texts->addWidget(m_name);
    texts->addWidget(m_duration);
    texts->addStretch(1);
    return texts;
}

QHBoxLayout* CControllerDialog::buildTransport(QWidget* frame, const DialogUnits& du)
{
    auto* transport = new QHBoxLayout;
    transport->setSpacing(du.x(4));
    m_play = new ControllerButton(ControllerButton::Kind::Play,
                                  QString::fromLatin1(ControllerState::kStartCaption), frame);
    m_pause = new ControllerButton(ControllerButton::Kind::Pause, QStringLiteral("Pause"), frame);
    m_stop = new ControllerButton(ControllerButton::Kind::Stop, QStringLiteral("Stop"), frame);
    m_play->setToolTip(QStringLiteral("Play"));
    m_pause->setToolTip(QStringLiteral("Pause"));
    m_stop->setToolTip(QStringLiteral("Stop"));
    m_spin = new AcceleratingUpDown(Qt::Horizontal, frame);
    // Held down, the spin moves faster, as the system's spin controls do.
    m_spin->setAcceleration({{0, 1}, {2000, 5}, {5000, 20}});
    m_spin->setToolTip(QStringLiteral("Move within the program"));
    m_position = new QLineEdit(frame);
    m_position->setReadOnly(true);
    m_position->setFocusPolicy(Qt::NoFocus);
    m_position->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_position->setFixedWidth(du.x(24));
    transport->addWidget(m_play);
    transport->addWidget(m_pause);
    transport->addWidget(m_stop);
    transport->addSpacing(du.x(6));
    transport->addWidget(m_spin);
    transport->addWidget(m_position);
    transport->addStretch(1);
    return transport;
}

QGroupBox* CControllerDialog::buildSoundGroup(QWidget* frame, const DialogUnits& du)
{
    auto* sound = new QGroupBox(QStringLiteral("Sound"), frame);
    sound->setAlignment(Qt::AlignHCenter);
    auto* sliders = new QGridLayout(sound);
    sliders->setContentsMargins(du.x(4), du.y(2), du.x(4), du.y(3));
    sliders->setVerticalSpacing(du.y(2));
    const auto makeSlider = [&](const QString& label, int row) {
        auto* slider = new QSlider(Qt::Horizontal, sound);
        slider->setRange(0, 100);
        slider->setTickPosition(QSlider::NoTicks);
        slider->setPageStep(10);
        slider->setMinimumWidth(du.x(72));
        auto* text = new QLabel(label, sound);
        text->setBuddy(slider);
        sliders->addWidget(text, row, 0);
        sliders->addWidget(slider, row, 1);
        return slider;
    };
    m_wave = makeSlider(QStringLiteral("Wave"), 0);
    m_midi = makeSlider(QStringLiteral("MIDI"), 1);
    return sound;
}

QVBoxLayout* CControllerDialog::buildButtonColumn(const DialogUnits& du)
{
    // The right column of push buttons, Hide apart at the bottom and taller.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(du.y(3));
    const auto makeButton = [&](const QString& text, int height) {
        auto* button = new QPushButton(text, this);
        // No button is the default: Enter closes the controller unless a button has the focus.
        button->setAutoDefault(false);
        button->setFixedHeight(std::max(du.y(height), button->sizeHint().height()));
        button->setMinimumWidth(du.x(30));
        buttons->addWidget(button);
        return button;
    };
    m_open = makeButton(QStringLiteral("&Open..."), 12);
    m_new = makeButton(QStringLiteral("&New..."), 12);
    m_edit = makeButton(QStringLiteral("&Edit..."), 12);
    m_save = makeButton(QStringLiteral("&Save..."), 12);
    buttons->addStretch(1);
    m_hide = makeButton(QStringLiteral("&Hide"), 17);
    return buttons;
}

void CControllerDialog::setTabOrders()
{
    // Tab order follows the controls' order.
    setTabOrder(m_play, m_pause);
    setTabOrder(m_pause, m_stop);
    setTabOrder(m_stop, m_spin);
    setTabOrder(m_spin, m_wave);
    setTabOrder(m_wave, m_midi);
    setTabOrder(m_midi, m_open);
    setTabOrder(m_open, m_new);
    setTabOrder(m_new, m_edit);
    setTabOrder(m_edit, m_save);
    setTabOrder(m_save, m_hide);
}

void CControllerDialog::connectControls()
{
    connect(m_play, &QAbstractButton::clicked, this, [this] { m_state.play(); });
    connect(m_pause, &QAbstractButton::clicked, this, [this] { m_state.pause(); });
    connect(m_stop, &QAbstractButton::clicked, this, [this] { m_state.stop(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { m_state.edit(); });
    connect(m_open, &QPushButton::clicked, this, [this] { m_state.open(); });
    connect(m_new, &QPushButton::clicked, this, [this] { m_state.newProgram(); });
    connect(m_save, &QPushButton::clicked, this, [this] { m_state.save(); });
    connect(m_hide, &QPushButton::clicked, this, [this] { m_state.hide(); });
    connect(m_spin, &AcceleratingUpDown::stepRequested, this, [this](int step) { m_state.spinStep(step); });
    // Every move by the user, whether by dragging, a click in the channel or a key, has
    // already set the slider's position when its action is reported; the end of a drag is
    // no action and sends nothing.
    connect(m_wave, &QAbstractSlider::actionTriggered, this,
            [this] { m_state.waveSliderMoved(m_wave->sliderPosition()); });
    connect(m_midi, &QAbstractSlider::actionTriggered, this,
            [this] { m_state.midiSliderMoved(m_midi->sliderPosition()); });
}

void CControllerDialog::refresh()
{
    const QString name = QString::fromStdString(m_state.name());
    m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideRight, m_name->maximumWidth()));
    m_name->setToolTip(name);
    m_duration->setText(QString::fromStdString(m_state.durationText()));
    m_position->setText(QString::fromStdString(m_state.positionText()));
    m_play->setText(QString::fromLatin1(m_state.playCaption()));
    if (!m_wave->isSliderDown())
        m_wave->setValue(m_state.waveSlider());
    if (!m_midi->isSliderDown())
        m_midi->setValue(m_state.midiSlider());

    if (!m_state.tickActive())
        m_tick.stop();
    else if (!m_tick.isActive() || m_state.tickStarts() != m_seenTickStarts)
        m_tick.start();
    m_seenTickStarts = m_state.tickStarts();

    switch (m_state.takeFocus()) {
    case ControllerState::Focus::PlayButton:
        m_play->setFocus(Qt::OtherFocusReason);
        break;
    case ControllerState::Focus::StopButton:
        m_stop->setFocus(Qt::OtherFocusReason);
        break;
    case ControllerState::Focus::Unchanged:
        break;
    }
}

void CControllerDialog::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else
            m_state.hide();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CControllerDialog::reject()
{
    m_state.hide();
}

void CControllerDialog::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous()) {
        event->ignore();
        m_state.hide();
        return;
    }
    // Closed by the program, as the main window closes: the window goes without the user's
    // close, which alone stores where the controller stands.
    event->accept();
}

} // namespace glimra::app
