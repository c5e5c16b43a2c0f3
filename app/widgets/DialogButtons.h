#pragma once

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace glimra::app {

//! A dialog's OK and Cancel buttons and the row that holds them.
struct DialogButtons
{
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QHBoxLayout* row = nullptr;
};

//! Makes the row of dialog's Cancel and OK buttons, Cancel at the left and OK at the right,
//! each at least 50 by 14 dialog units. OK is the default button and accepts the dialog
//! (through its own accept() when it overrides it); Cancel rejects it and never takes Enter
//! for itself. Cancel comes first in the tab order. The row is the caller's to place in a
//! layout. User interface thread.
DialogButtons makeOkCancelButtons(QDialog& dialog);

} // namespace glimra::app
