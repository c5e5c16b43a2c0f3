#pragma once

#include "editor/EnvelopeEditor.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace glimra::editor {
class EditorPrompts;
}

namespace glimra::app {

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

    //! "Done": kept open while the grain is not a whole number from 1 to 60.
    void accept() override;
    //! "Cancel" and the close box: the range as it was.
    void reject() override;

signals:
    //! The envelope changed: the graph behind the dialog shows it again.
    void envelopeChanged();

private:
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
};

} // namespace glimra::app
