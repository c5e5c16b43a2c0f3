#include "dialogs/EditProgramDialog.h"

#include "editor/EditProgramState.h"
#include "widgets/DialogButtons.h"

namespace glimra::app {

EditProgramDialog::EditProgramDialog(editor::EditProgramState& state, editor::EditorPrompts& prompts,
                                     QWidget* parent)
    : QDialog(parent), m_state(state), m_prompts(prompts)
{
    setWindowTitle(tr("Edit Program"));
}

void EditProgramDialog::accept()
{
    m_state.accept();
    QDialog::accept();
}

} // namespace glimra::app
