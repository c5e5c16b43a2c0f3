#pragma once

#include <QString>

class QWidget;

namespace glimra::app {

//! The message boxes of the program, all with the caption "Glimra": notices and failures with
//! an OK button, questions with Yes and No. This base class shows them; tests replace it to see
//! what would have been shown and to answer. User interface thread.
class MessageBoxes
{
public:
    static const char* const kCaption;

    virtual ~MessageBoxes() = default;

    //! A failure the user must know about: warning icon. Waits until the box is closed.
    //! parent is borrowed and may be null.
    virtual void warning(QWidget* parent, const QString& text);
    //! A notice or refusal: information icon. Waits until the box is closed.
    virtual void information(QWidget* parent, const QString& text);
    //! A question: question icon, buttons Yes and No. True when the user answered Yes. Waits
    //! until the user presses one of the buttons: Esc and the close box do not answer it.
    virtual bool question(QWidget* parent, const QString& text);
    //! A question that may be called off: question icon, buttons OK and Cancel. True for OK;
    //! Esc and the close box answer Cancel. Waits until the box is closed.
    virtual bool confirm(QWidget* parent, const QString& text);
    //! A request to the user, such as a field to fill in: question icon, an OK button. Waits
    //! until the box is closed.
    virtual void request(QWidget* parent, const QString& text);
};

} // namespace glimra::app
