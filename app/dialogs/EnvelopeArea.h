#pragma once

#include <QPoint>
#include <QWidget>

class QCheckBox;

namespace glimra::editor {
class EditProgramState;
}

namespace glimra::app {

class DialogUnits;

//! The envelope area of the Edit Program dialog: the controls inside its envelope group box
//! that edit the current pattern's envelopes and flags. It covers the group box it is placed
//! in and places its controls from the dialog's own units. state is borrowed. User interface
//! thread.
class EnvelopeArea final : public QWidget
{
    Q_OBJECT

public:
    //! groupOrigin: where the group box's top left corner lies in the dialog, in pixels, so that
    //! controls given in the dialog's units land where the dialog puts them.
    EnvelopeArea(editor::EditProgramState& state, const DialogUnits& du, QPoint groupOrigin, QWidget& group);

    //! Shows the current pattern's values.
    void refresh();
    //! The first and last controls in the tab order.
    QWidget* firstInTabOrder() const;
    QWidget* lastInTabOrder() const;

    QCheckBox& reverseBox() const { return *m_reverse; }

signals:
    //! An edit of the area changed the state.
    void changed();

private:
    //! Places widget at a rectangle given in the dialog's units.
    void place(QWidget& widget, const DialogUnits& du, int x, int y, int width, int height) const;

    editor::EditProgramState& m_state;
    QPoint m_groupOrigin;
    QCheckBox* m_reverse = nullptr;
};

} // namespace glimra::app
