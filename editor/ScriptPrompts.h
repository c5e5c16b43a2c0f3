#pragma once

#include "EditorPrompts.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace glimra::editor {

//! The editor's prompts for a script run without a window: every message box becomes one
//! line "glimra-cli: line N: TEXT" naming the script line that caused it, its line breaks
//! turned into spaces, and every question is answered OK without a word.
class ScriptPrompts final : public EditorPrompts
{
public:
    //! textOf gives the words of a report (the program's message table).
    explicit ScriptPrompts(std::function<std::string(const report::Report&)> textOf);

    //! The script line (counted from 1) that the next messages come from.
    void setLine(int line) { m_line = line; }

    void inform(const report::Report& message, Icon icon = Icon::Information) override;
    bool confirm(const report::Report&) override { return true; }

    //! The lines recorded so far, in order.
    const std::vector<std::string>& printed() const { return m_printed; }

    //! "glimra-cli: line N: TEXT" with each line break of text replaced by one space.
    static std::string lineMessage(int line, std::string_view text);

private:
    std::function<std::string(const report::Report&)> m_textOf;
    int m_line = 0;
    std::vector<std::string> m_printed;
};

} // namespace glimra::editor
