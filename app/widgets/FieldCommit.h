#pragma once

#include <QObject>
#include <functional>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QString;

namespace glimra::app {

//! The dialogs' one rule for text typed into their edit fields. A field's typed text is taken
//! when the user leaves the field: by Tab, by a click elsewhere in the dialog, or by OK, which
//! takes every field as if left (takeAll). The focus going to another window (a message box,
//! another program), to a menu, or to the Cancel button, which drops what was typed, leaves no
//! field. Whoever takes the text refuses it with its own message and shows the previous text
//! again; a field that holds the focus gets it back then, its text selected. A click on OK
//! whose press took the focus from a field whose text it refused is no OK: the user sees the
//! text put back before anything closes.
//!
//! The fields and buttons are borrowed and must outlive the object; it lives as long as the
//! dialog that owns them. User interface thread.
class FieldCommit final : public QObject
{
public:
    //! Takes a field's typed text: false when it was refused.
    using Take = std::function<bool(const QString& text)>;

    //! holdsFocus: after a refusal the focus goes back to the field.
    void add(QLineEdit& edit, Take take, bool holdsFocus = false);
    //! The dialog's OK: a click whose press brought a refusal is none.
    void setOkButton(QAbstractButton& ok);
    //! The dialog's Cancel: going to it leaves no field.
    void setCancelButton(QAbstractButton& cancel);

    //! Takes edit's text if it was typed and not taken yet. False when it was refused.
    bool take(QLineEdit& edit);
    //! OK by Enter leaves no field: every field's typed text is taken as if left, in the order
    //! the fields were added. False at the first refusal, with the focus in that field.
    bool takeAll();
    //! Runs operation, which may put up a message box, as a field's text is taken: the focus
    //! changes it makes leave no field.
    void withoutLeaving(const std::function<void()>& operation);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Field
    {
        QLineEdit* edit;
        Take take;
        bool holdsFocus;
    };

    Field* find(const QObject* edit);
    //! The field lost the focus for the reason of event.
    void leave(Field& field, const QEvent& event);

    std::vector<Field> m_fields;
    QAbstractButton* m_ok = nullptr;
    QAbstractButton* m_cancel = nullptr;
    bool m_taking = false;
    // The press on OK that moved the focus out of a field whose text was then refused: it goes
    // no further, so the click it begins never happens.
    bool m_pressRefused = false;
};

} // namespace glimra::app
