#include "dialogs/CreateNewDisplayDialog.h"

#include "widgets/DialogUnits.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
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
    m_fromTemplate->setChecked(true);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(du.x(12), du.y(6), du.x(12), du.y(6));
    groupLayout->setSpacing(du.y(6));
    groupLayout->addWidget(m_fromMidi);
    groupLayout->addWidget(m_fromTemplate);

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    for (QPushButton* button : {m_cancel, m_ok})
        button->setMinimumSize(du.x(50), du.y(14));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);

    auto* whole = new QVBoxLayout(this);
    whole->addWidget(group);
    whole->addLayout(buttons);
    whole->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_fromTemplate->setFocus();
}

CreateNewDisplayDialog::Choice CreateNewDisplayDialog::choice() const
{
    return m_fromMidi->isChecked() ? Choice::FromMidiFile : Choice::FromTemplate;
}

} // namespace glimra::app
