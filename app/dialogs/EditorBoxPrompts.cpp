/*
 * Turns a report into text, then hands it to the message box method picked by its icon; confirm
 * passes the box's answer back as it came.
 */
#include "dialogs/EditorBoxPrompts.h"

#include "messages/MessageTable.h"
#include "widgets/MessageBoxes.h"

#include <QString>

namespace glimra::app {

namespace {

QString textOf(const report::Report& report)
{
    return QString::fromStdString(messages::messageText(report));
}

} // namespace

void EditorBoxPrompts::inform(const report::Report& message, Icon icon)
{
    // Question is singled out here; other icons share the information box.
    if (icon == Icon::Question)
        m_boxes.request(m_parent, textOf(message));
    else
        m_boxes.information(m_parent, textOf(message));
}

bool EditorBoxPrompts::confirm(const report::Report& question)
{
    return m_boxes.confirm(m_parent, textOf(question));
}

} // namespace glimra::app
