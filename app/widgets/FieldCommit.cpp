/*
 * Watches edit fields for loss of focus and hands their modified text to the callback given for
 * each. Leaving a field and takeAll() both go through take(), where the line edit's modified flag
 * tells whether text is pending. m_taking mutes the focus changes made while a callback runs, and
 * m_pressRefused carries a refusal from the focus change to the press on OK that follows it.
 */
#include "widgets/FieldCommit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

namespace glimra::app {

void FieldCommit::add(QLineEdit& edit, Take take, bool holdsFocus)
{
    m_fields.push_back({&edit, std::move(take), holdsFocus});
    edit.installEventFilter(this);
}

void FieldCommit::setOkButton(QAbstractButton& ok)
{
    m_ok = &ok;
    ok.installEventFilter(this);
}

void FieldCommit::setCancelButton(QAbstractButton& cancel)
{
    m_cancel = &cancel;
}

FieldCommit::Field* FieldCommit::find(const QObject* edit)
{
    for (Field& field : m_fields)
        if (field.edit == edit)
            return &field;
    return nullptr;
}

bool FieldCommit::take(QLineEdit& edit)
{
    Field* field = find(&edit);
    if (field == nullptr || !edit.isModified())
        return true;
    // Cleared before the callback, so a refused text is not offered again until the user edits the
    // field.
    edit.setModified(false);
    bool taken = true;
    withoutLeaving([&] {
        taken = field->take(edit.text());
        if (!taken && field->holdsFocus) {
            edit.setFocus(Qt::OtherFocusReason);
            edit.selectAll();
        }
    });
    return taken;
}

bool FieldCommit::takeAll()
{
    for (const Field& field : m_fields)
        if (!take(*field.edit)) {
            // take() gives the focus back only to fields with holdsFocus; here any refusing field
            // gets it.
            field.edit->setFocus(Qt::OtherFocusReason);
            field.edit->selectAll();
            return false;
        }
    return true;
}

void FieldCommit::withoutLeaving(const std::function<void()>& operation)
{
    // The previous value is restored, not false, so a nested call does not end the muting of the
    // outer one.
    const bool outer = m_taking;
    m_taking = true;
    operation();
    m_taking = outer;
}

void FieldCommit::leave(Field& field, const QEvent& event)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
    // The focus has already moved on: the widget that has it now is where the user went.
    QWidget* to = QApplication::focusWidget();
    // Returning here keeps the modified flag set, so the text stays pending for a later leave or
    // takeAll().
    if (m_taking || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
        (m_cancel != nullptr && to == m_cancel))
        return;
    const bool pressOnOk = m_ok != nullptr && reason == Qt::MouseFocusReason && to == m_ok;
    // take() stands first so that it runs on every leave, not just on a press on OK.
    if (!take(*field.edit) && pressOnOk)
        m_pressRefused = true;
}

bool FieldCommit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (Field* field = find(watched))
            leave(*field, *event);
    }
    // The press reaches OK after the focus change it caused: one that brought a refusal is
    // the user's answer to it, not a click on OK.
    if (watched == m_ok && event->type() == QEvent::MouseButtonPress && m_pressRefused) {
        m_pressRefused = false;
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace glimra::app
