/*
 * Offers two exclusive radio buttons and, from the one that is checked, tells the caller which way
 * to create the display. The caller runs the dialog and then reads choice(), which does not itself
 * tell OK from Cancel.
 */
#include "dialogs/CreateNewDisplayDialog.h"

#include "widgets/DialogButtons.h"
#include "widgets/DialogUnits.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace glimra::app {

CreateNewDisplayDialog::CreateNewDisplayDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Create new display"));
    const DialogUnits du(*this);

    auto* group = new QGroupBox(this);
    m_fromMidi = new QRadioButton(QStringLiteral("Create display from MIDI file"), group);
    m_fromTemplate = new QRadioButton(QStringLiteral("Create display from template"), group);
    auto* choices = new QButtonGroup(this);
    choices->addButton(m_fromMidi, static_cast<int>(Choice::FromMidiFile));
    choices->addButton(m_fromTemplate, static_cast<int>(Choice::FromTemplate));
    // One button is checked from the start and the group is exclusive, so one stays checked and
    // choice() needs to test just one of the two.
    m_fromTemplate->setChecked(true);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(du.x(12), du.y(6), du.x(12), du.y(6));
    groupLayout->setSpacing(du.y(6));
    groupLayout->addWidget(m_fromMidi);
    groupLayout->addWidget(m_fromTemplate);

    const DialogButtons buttons = makeOkCancelButtons(*this);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;

    auto* whole = new QVBoxLayout(this);
    whole->addWidget(group);
    whole->addLayout(buttons.row);
    // Ties the dialog's size to the layout's size hint, so the user cannot resize it.
    whole->setSizeConstraint(QLayout::SetFixedSize);

    m_fromTemplate->setFocus();
}

CreateNewDisplayDialog::Choice CreateNewDisplayDialog::choice() const
{
    return m_fromMidi->isChecked() ? Choice::FromMidiFile : Choice::FromTemplate;
}

} // namespace glimra::app
