#pragma once

#include "EditProgramState.h"
#include "EnvelopeOps.h"
#include "ScriptPrompts.h"

#include <string>
#include <string_view>

namespace glimra::editor {

//! How the dialog a script drives was left.
enum class ScriptEnd
{
    Ok,     //!< with OK (also a script that ends without ok or cancel)
    Cancel, //!< with Cancel
    Error,  //!< a line could not be carried out; nothing may be written
};

struct ScriptResult
{
    ScriptEnd end = ScriptEnd::Ok;
    //! With Error: "glimra-cli: line N: ..." saying what is wrong with line N.
    std::string error{};
};

//! Carries out the lines of an edit script (UTF-8 text) on the Edit Program dialog's state,
//! one user action a line, the way `glimra-cli edit` runs them. The messages the dialogs
//! would show go to prompts, each naming its line. OK is taken with state.accept(); the
//! caller then rebuilds the program if state.changed(). After Error the state holds what the
//! lines before the failing one did. The transforms draw from random, the program's one
//! generator unless a test gives its own.
ScriptResult runEditScript(std::string_view script, EditProgramState& state, ScriptPrompts& prompts,
                           EditorRandom& random = EditorRandom::shared());

} // namespace glimra::editor
