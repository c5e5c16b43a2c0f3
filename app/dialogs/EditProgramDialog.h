#pragma once

#include <QDialog>

namespace glimra::editor {
class EditProgramState;
class EditorPrompts;
} // namespace glimra::editor

namespace glimra::app {

//! The "Edit Program" dialog: the window over an editor::EditProgramState. Its widgets call
//! the state's operations and show what they leave; it holds no program data of its own.
//! state and prompts are borrowed and must outlive the dialog. User interface thread.
class EditProgramDialog final : public QDialog
{
    Q_OBJECT

public:
    EditProgramDialog(editor::EditProgramState& state, editor::EditorPrompts& prompts,
                      QWidget* parent = nullptr);

    //! OK: the state accepts, then the dialog closes with Accepted.
    void accept() override;

private:
    editor::EditProgramState& m_state;
    editor::EditorPrompts& m_prompts;
};

} // namespace glimra::app
