/*
 * Builds a dialog's Cancel and OK row and wires both buttons to the dialog, which owns them as
 * their parent.
 */
#include "widgets/DialogButtons.h"

#include "widgets/DialogUnits.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace glimra::app {

DialogButtons makeOkCancelButtons(QDialog& dialog)
{
    const DialogUnits du(dialog);
    DialogButtons buttons;
    // Cancel is constructed before OK because Qt's default tab order follows the order of
    // construction.
    buttons.cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    buttons.cancel->setAutoDefault(false);
    buttons.ok = new QPushButton(QStringLiteral("OK"), &dialog);
    buttons.ok->setDefault(true);
    for (QPushButton* button : {buttons.cancel, buttons.ok})
        button->setMinimumSize(du.x(50), du.y(14));
    // The row has no parent until the caller adds it to a layout.
    buttons.row = new QHBoxLayout;
    buttons.row->addWidget(buttons.cancel);
    buttons.row->addStretch(1);
    buttons.row->addWidget(buttons.ok);

    QObject::connect(buttons.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(buttons.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return buttons;
}

} // namespace glimra::app
