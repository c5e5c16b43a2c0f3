#pragma once

#include "widgets/FieldCommit.h"

#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace glimra::editor {
class EditProgramState;
class EditorPrompts;
class EnvelopeEditor;
} // namespace glimra::editor

namespace glimra::playback {
class TimerService;
}

namespace glimra::app {

class AcceleratingUpDown;
class DialogUnits;
class EnvelopeGraph;

//! The envelope area of the Edit Program dialog: the controls inside its envelope group box
//! that edit the current pattern's envelopes and flags: the kind and colour shown, the graph,
//! the time cursor and value controls, zoom, the on/off swatch, "Reverse", "Test" and the
//! selection buttons. Every control calls the envelope editor and the area then shows what it
//! left. It covers the group box it is placed in and places its controls in the dialog's own
//! units. state, editor, prompts and timers are borrowed and must outlive the area; the
//! flicker test window flashes on timers. User interface thread.
class EnvelopeArea final : public QWidget
{
    Q_OBJECT

public:
    //! du: the dialog's units inside the group box, so that controls given in the dialog's
    //! units land where the dialog puts them.
    EnvelopeArea(editor::EditProgramState& state, editor::EnvelopeEditor& editor,
                 editor::EditorPrompts& prompts, playback::TimerService& timers, const DialogUnits& du,
                 QWidget& group);

    //! Shows the envelope editor's state: kind, colour, ranges, graph, fields, swatch and the
    //! buttons it enables. Fields with typed text not yet taken keep it.
    void refresh();
    //! Takes the text typed into the cursor and value fields as if they had been left; a refused
    //! text is put back and keeps nothing open.
    void leaveFields();
    //! The area's controls in their tab order, for the dialog's chain.
    std::vector<QWidget*> tabOrder() const;

    QComboBox& kindBox() const { return *m_kind; }
    QRadioButton& colourButton(int colour) const { return *m_colours[static_cast<std::size_t>(colour)]; }
    QWidget& colourGroup() const;
    QWidget& flickerScale() const { return *m_scale; }
    EnvelopeGraph& graph() const { return *m_graph; }
    QLabel& viewStartLabel() const { return *m_viewStart; }
    QLabel& viewEndLabel() const { return *m_viewEnd; }
    QPushButton& toViewStartButton() const { return *m_toStart; }
    QPushButton& toViewEndButton() const { return *m_toEnd; }
    AcceleratingUpDown& cursorUpDown() const { return *m_cursorUpDown; }
    QLineEdit& cursorEdit() const { return *m_cursor; }
    QLineEdit& valueEdit() const { return *m_value; }
    AcceleratingUpDown& valueUpDown() const { return *m_valueUpDown; }
    QPushButton& zoomButton() const { return *m_zoom; }
    QLabel& readout() const { return *m_readout; }
    QLabel& nameLabel() const { return *m_name; }
    QWidget& swatch() const { return *m_swatch; }
    QCheckBox& reverseBox() const { return *m_reverse; }
    QPushButton& testButton() const { return *m_test; }
    QPushButton& selectAllButton() const { return *m_selectAll; }
    QPushButton& cutButton() const { return *m_cut; }
    QPushButton& copyButton() const { return *m_copy; }
    QPushButton& pasteButton() const { return *m_paste; }
    QPushButton& moreButton() const { return *m_more; }

signals:
    //! An edit of the area changed the program: the dialog shows it again.
    void changed();

private:
    QPushButton* addButton(const DialogUnits& du, const char* text, QRect units);
    void connectSignals();
    //! Runs one operation of the editor, then shows what it left; edits announce the change.
    void run(const std::function<void()>& operation, bool edits);
    //! Typed text of the cursor and value fields goes to the editor. False when it was refused.
    bool takeCursor(const QString& text);
    bool takeValue(const QString& text);
    void openSelectionEdit();
    void openTest();

    editor::EditProgramState& m_state;
    editor::EnvelopeEditor& m_editor;
    editor::EditorPrompts& m_prompts;
    playback::TimerService& m_timers;
    //! The cursor and value fields. Their refusals keep no click on the dialog's OK from closing
    //! it: the text is put back, nothing more.
    FieldCommit m_typed;

    QComboBox* m_kind = nullptr;
    QGroupBox* m_colourGroup = nullptr;
    std::array<QRadioButton*, 3> m_colours{};
    QLabel* m_top = nullptr;
    QLabel* m_bottom = nullptr;
    QWidget* m_scale = nullptr;
    EnvelopeGraph* m_graph = nullptr;
    QLabel* m_viewStart = nullptr;
    QPushButton* m_toStart = nullptr;
    AcceleratingUpDown* m_cursorUpDown = nullptr;
    QPushButton* m_toEnd = nullptr;
    QLineEdit* m_cursor = nullptr;
    QLineEdit* m_value = nullptr;
    AcceleratingUpDown* m_valueUpDown = nullptr;
    QPushButton* m_zoom = nullptr;
    QLabel* m_viewEnd = nullptr;
    QLabel* m_readout = nullptr;
    QLabel* m_name = nullptr;
    QWidget* m_swatch = nullptr;
    QCheckBox* m_reverse = nullptr;
    QPushButton* m_test = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_cut = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_paste = nullptr;
    QPushButton* m_more = nullptr;
};

} // namespace glimra::app
