#pragma once

#include "dialogs/Dialogs.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace glimra::app {

//! The photosensitivity and hearing warning shown at start-up (dialog 174, "Welcome").
//! "Continue" accepts, "Don't continue" ends with kDontContinue, Esc and the close box reject.
//! User interface thread.
class WelcomeDialog final : public QDialog
{
    Q_OBJECT

public:
    //! The dialog's result for "Don't continue" (the button's own number).
    static constexpr int kDontContinue = 3;

    explicit WelcomeDialog(QWidget* parent = nullptr);

    //! What the user chose, once the dialog has closed.
    WelcomeAnswer answer() const;

    QCheckBox* dontShowAgain() const { return m_dontShowAgain; }
    QPushButton* continueButton() const { return m_continue; }
    QPushButton* dontContinueButton() const { return m_dontContinue; }

private:
    QCheckBox* m_dontShowAgain;
    QPushButton* m_dontContinue;
    QPushButton* m_continue;
};

} // namespace glimra::app
