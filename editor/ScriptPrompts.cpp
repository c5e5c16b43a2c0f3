#include "ScriptPrompts.h"

#include <algorithm>

namespace glimra::editor {

ScriptPrompts::ScriptPrompts(std::function<std::string(const report::Report&)> textOf)
    : m_textOf(std::move(textOf))
{}

void ScriptPrompts::inform(const report::Report& message, Icon)
{
    m_printed.push_back(lineMessage(m_line, m_textOf(message)));
}

std::string ScriptPrompts::lineMessage(int line, std::string_view text)
{
    std::string message = "glimra-cli: line " + std::to_string(line) + ": ";
    message += text;
    std::replace(message.begin(), message.end(), '\n', ' ');
    return message;
}

} // namespace glimra::editor
