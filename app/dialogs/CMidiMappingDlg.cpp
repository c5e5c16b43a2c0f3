/*
 * Lays out two exclusive columns of radio buttons and keeps one target number per column in step
 * with them. A click runs from the button groups through takeChoices into the two numbers, and
 * from there through keepTargetsApart into the enabled state of the other column. setMapping goes
 * the opposite way, from the numbers to the checked buttons. The numbers, not the buttons, are
 * what mapping() hands out.
 */
#include "dialogs/CMidiMappingDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace glimra::app {

using midiimport::kTargetColour;
using midiimport::kTargetContrast;
using midiimport::kTargetFlicker;

namespace {

constexpr const char* kRowHeads[3] = {"Glimra flicker", "Glimra colour", "Glimra contrast"};

} // namespace

CMidiMappingDlg::CMidiMappingDlg(QWidget* parent)
    : QDialog(parent), m_pitchGroup(new QButtonGroup(this)), m_velocityGroup(new QButtonGroup(this))
{
    setWindowTitle(QStringLiteral("MIDI mapping"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* box = new QGroupBox(QStringLiteral("Map MIDI values to Glimra envelopes"), this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("MIDI\nPitch"), box), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("MIDI\nVelocity"), box), 0, 2, Qt::AlignHCenter);
    for (int target = 0; target < 3; ++target) {
        const auto i = static_cast<std::size_t>(target);
        grid->addWidget(new QLabel(QString::fromLatin1(kRowHeads[i]), box), target + 1, 0);
        m_pitch[i] = new QRadioButton(box);
        m_pitch[i]->setObjectName(QString::number(kIdPitchButtons[i]));
        // The target serves as the button's id, so checkedId() gives back the target itself. The
        // grid row is one more, because row 0 holds the column heads.
        m_pitchGroup->addButton(m_pitch[i], target);
        grid->addWidget(m_pitch[i], target + 1, 1, Qt::AlignHCenter);
        m_velocity[i] = new QRadioButton(box);
        m_velocity[i]->setObjectName(QString::number(kIdVelocityButtons[i]));
        m_velocityGroup->addButton(m_velocity[i], target);
        grid->addWidget(m_velocity[i], target + 1, 2, Qt::AlignHCenter);
    }

    // OK is the only button: there is nothing to cancel, the choices count as they are made.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(buttons);

    // The order matters: keepTargetsApart works from the stored numbers, which takeChoices has to
    // refresh first.
    const auto clicked = [this] {
        takeChoices();
        keepTargetsApart();
    };
    // buttonClicked reports clicks, not setChecked(), so setMapping can check buttons without
    // running this handler.
    connect(m_pitchGroup, &QButtonGroup::buttonClicked, this, clicked);
    connect(m_velocityGroup, &QButtonGroup::buttonClicked, this, clicked);
}

void CMidiMappingDlg::setMapping(const midiimport::MidiMapping& mapping)
{
    // The numbers are stored as given. One outside 0 to 2 checks no button and stays in mapping()
    // until the next click replaces it.
    m_pitchTarget = mapping.pitchTarget;
    m_velocityTarget = mapping.velocityTarget;
    // An exclusive group cannot show "no choice" once a button is checked; clear it first.
    for (QButtonGroup* group : {m_pitchGroup, m_velocityGroup}) {
        group->setExclusive(false);
        for (QAbstractButton* button : group->buttons())
            button->setChecked(false);
        // Exclusive again before a button is checked below, so that the user's next click unchecks
        // that button.
        group->setExclusive(true);
    }
    if (m_pitchTarget >= 0 && m_pitchTarget < 3)
        m_pitch[static_cast<std::size_t>(m_pitchTarget)]->setChecked(true);
    if (m_velocityTarget >= 0 && m_velocityTarget < 3)
        m_velocity[static_cast<std::size_t>(m_velocityTarget)]->setChecked(true);
    // Checking buttons from code runs no click handler, so the enabled states are brought up to
    // date here.
    keepTargetsApart();
}

void CMidiMappingDlg::showEvent(QShowEvent* event)
{
    keepTargetsApart();
    QDialog::showEvent(event);
}

void CMidiMappingDlg::takeChoices()
{
    // checkedId() is -1 when the group has no checked button, the same value that stands for no
    // choice.
    m_pitchTarget = m_pitchGroup->checkedId();
    m_velocityTarget = m_velocityGroup->checkedId();
}

// Sets all three buttons of both columns each time, so a button turned off by an earlier choice
// comes back on. With pitch on colour and velocity unset, velocity loses colour and pitch loses
// contrast.
void CMidiMappingDlg::keepTargetsApart()
{
    // The other column's button for this column's choice is off; with no choice, contrast's.
    const auto apart = [](const std::array<QRadioButton*, 3>& column, int otherChoice) {
        const int off =
            otherChoice == kTargetFlicker || otherChoice == kTargetColour ? otherChoice : kTargetContrast;
        for (int target = 0; target < 3; ++target)
            column[static_cast<std::size_t>(target)]->setEnabled(target != off);
    };
    apart(m_velocity, m_pitchTarget);
    apart(m_pitch, m_velocityTarget);
}

} // namespace glimra::app
