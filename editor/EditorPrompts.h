#pragma once

#include "report/Report.h"

namespace glimra::editor {

//! How the editor's operations speak to the user: the dialogs show message boxes, the
//! command-line editor prints the information and answers every question with OK.
class EditorPrompts
{
public:
    enum class Icon
    {
        Information,
        Question,
    };
    //! A message with an OK button.
    virtual void inform(const report::Report& message, Icon icon = Icon::Information) = 0;
    //! A question with OK and Cancel; true for OK.
    virtual bool confirm(const report::Report& question) = 0;

protected:
    ~EditorPrompts() = default;
};

} // namespace glimra::editor
