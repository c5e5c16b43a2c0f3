#pragma once

#include "editor/EnvelopeEditor.h"
#include "widgets/FieldCommit.h"

#include <QDialog>
#include <QRect>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace glimra::editor {
class EditorPrompts;
}

namespace glimra::app {

class DialogUnits;

//! The "Edit selection" dialog, opened by "More..." over the selected range of the shown
//! envelope: each button reshapes the range at once in the graph behind it; "Reset" brings
//! the range back as it was when the dialog opened, "Cancel" does so and closes, "Done"
//! keeps the changes. editor and prompts are borrowed. User interface thread.
class EditSelectionDialog final : public QDialog
{
    Q_OBJECT

public:
    //! Snapshots the selection: call it with the selection the dialog is to edit.
    EditSelectionDialog(editor::EnvelopeEditor& editor, editor::EditorPrompts& prompts,
                        QWidget* parent = nullptr);

    editor::SelectionEditFields& fields() { return m_fields; }
    //! The ramp's start (0) or end (1) value.
    QLineEdit& rampEdit(int which) const { return *m_ramp[which]; }

    //! "Done": kept open while the grain is not a whole number from 1 to 60.
    void accept() override;
    //! "Cancel" and the close box: the range as it was.
    void reject() override;

signals:
    //! The envelope changed: the graph behind the dialog shows it again.
    void envelopeChanged();

private:
    //! The sunken frames that group the controls, and the range's title.
    void buildFrames(const DialogUnits& du);
    //! "Minimize" and "Maximize": the range flat at an end of the values.
    void buildExtremes(const DialogUnits& du);
    //! The up-downs that nudge the range's values and inner times, with their totals.
    void buildNudges(const DialogUnits& du);
    //! "Randomize", "Fractalize" and "Rand.walk", and the grain they work at.
    void buildGenerators(const DialogUnits& du);
    //! The ramp's start and end values and "Ramp".
    void buildRamp(const DialogUnits& du);
    //! "Invert", "Reverse", "Reset", "Done" and "Cancel".
    void buildClosing(const DialogUnits& du);
    QPushButton* addButton(const DialogUnits& du, const char* text, QRect units,
                           const std::function<void()>& action);
    //! Runs an operation on the range, then shows the fields and the graph behind the dialog.
    void reshape(const std::function<void()>& operation);
    //! The grain typed, or the prompt and nothing.
    std::optional<int> grain();
    void generate(void (editor::EnvelopeEditor::*transform)(int));
    void showFields();

    editor::EnvelopeEditor& m_editor;
    editor::EditorPrompts& m_prompts;
    editor::SelectionEditFields m_fields;
    QLineEdit* m_ramp[2] = {};
    QLineEdit* m_grain = nullptr;
    QLabel* m_valueNudge = nullptr;
    QLabel* m_timeNudge = nullptr;
    FieldCommit m_typed;
};

} // namespace glimra::app
