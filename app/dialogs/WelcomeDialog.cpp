/*
 * Builds the start-up health warning and turns the way it was closed into a WelcomeAnswer. The
 * buttons end the dialog with different result codes, and answer() reads the code and the check
 * box afterwards. CGlimraApp::InitInstance() ends the start on DontContinue and goes on after both
 * Continue and Closed.
 */
#include "dialogs/WelcomeDialog.h"

#include "widgets/HelpWindow.h"
#include "widgets/ScreenFit.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimra::app {

namespace {

constexpr int kPreferredWidth = 420;

// The label has no parent yet: it gets one once the layout it is added to belongs to the dialog.
// Without word wrap a paragraph would ask for one long line.
QLabel* text(const char* content, const char* objectName)
{
    auto* label = new QLabel(QString::fromLatin1(content));
    label->setWordWrap(true);
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

} // namespace

WelcomeDialog::WelcomeDialog(QWidget* parent)
    : QDialog(parent), m_dontShowAgain(new QCheckBox(QStringLiteral("Don't show me this warning again"))),
      m_dontContinue(new QPushButton(QStringLiteral("Don't continue"))),
      m_continue(new QPushButton(QStringLiteral("Continue")))
{
    setWindowTitle(QStringLiteral("Welcome"));
    setProperty(HelpWindow::kTopicProperty, QStringLiteral("welcome"));

    auto* icon = new QLabel;
    // Takes the application's icon, so that must be set before the dialog is made; InitInstance()
    // calls meetTheDesktop() first for this. A null icon would leave the label blank.
    icon->setPixmap(QGuiApplication::windowIcon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(icon);
    layout->addWidget(
        text("Welcome to Glimra. We hope you enjoy the visual displays and sounds created by this "
             "program. Before continuing, please take a moment to read the following information "
             "carefully.",
             "text1108"));
    layout->addWidget(
        text("Glimra produces visual and audio effects which may be disturbing to people who are "
             "sensitive to flickering light and sound. You should be cautious in using this "
             "program if you:",
             "text1109"));
    // The four "if you" lines stand indented under the text above them.
    auto* conditions = new QVBoxLayout;
    conditions->setContentsMargins(24, 0, 0, 0);
    conditions->addWidget(
        text("have ever suffered from any form of seizure disorder or epilepsy,", "text1110"));
    conditions->addWidget(text("have suffered serious head injury or concussion,", "text1112"));
    conditions->addWidget(
        text("are taking psychoactive drugs (tranquillisers, stimulants etc.), or", "text1113"));
    conditions->addWidget(text("are sensitive to bright or flickering light.", "text1114"));
    // Hands the indented labels to the dialog, which becomes their parent here.
    layout->addLayout(conditions);
    layout->addWidget(
        text("The binaural beat audio output is intended for headphone listening at low volume. "
             "Playback through speakers, or at a high volumes, may be damaging to your speakers "
             "or your ears.",
             "text1111"));

    // The check box's text stands to the left of its box.
    m_dontShowAgain->setLayoutDirection(Qt::RightToLeft);
    m_dontShowAgain->setChecked(false);
    layout->addWidget(m_dontShowAgain, 0, Qt::AlignLeft);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_dontContinue);
    buttons->addStretch(1);
    buttons->addWidget(m_continue);
    layout->addLayout(buttons);

    m_continue->setDefault(true);
    m_continue->setAutoDefault(true);
    // Continue stays the default button: with auto-default on, focus on this button would make it
    // the one Enter presses.
    m_dontContinue->setAutoDefault(false);
    connect(m_continue, &QPushButton::clicked, this, &QDialog::accept);
    // done(3) differs from Accepted (1) and Rejected (0), so answer() can tell this button from
    // Esc or the close box, and neither accepted nor rejected is emitted.
    connect(m_dontContinue, &QPushButton::clicked, this, [this] { done(kDontContinue); });

    m_dontShowAgain->setWhatsThis(QStringLiteral("Tick this box and press Continue to start Glimra without "
                                                 "this warning from now on."));
    m_continue->setWhatsThis(QStringLiteral("Starts Glimra."));
    m_dontContinue->setWhatsThis(QStringLiteral("Ends Glimra without starting it."));

    setMinimumWidth(kPreferredWidth);
    // All of the warning shows, also on a small or highly scaled screen.
    ScreenFit::fit(*this, kPreferredWidth);
}

// Before the dialog has closed, the result code is still 0 and would read as Closed.
WelcomeAnswer WelcomeDialog::answer() const
{
    WelcomeAnswer answer;
    if (result() == kDontContinue)
        answer.choice = WelcomeAnswer::Choice::DontContinue;
    else if (result() == QDialog::Accepted)
        answer.choice = WelcomeAnswer::Choice::Continue;
    else
        answer.choice = WelcomeAnswer::Choice::Closed;
    // The tick is reported whatever the choice; InitInstance() saves it when the choice is
    // Continue.
    answer.dontShowAgain = m_dontShowAgain->isChecked();
    return answer;
}

} // namespace glimra::app
