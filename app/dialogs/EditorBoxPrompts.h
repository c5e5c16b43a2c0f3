#pragma once

#include "editor/EditorPrompts.h"

class QWidget;

namespace glimra::app {

class MessageBoxes;

//! The editor's refusals and questions as the program's message boxes, with the message
//! table's texts. boxes is borrowed; parent (borrowed, may be null) owns the boxes.
class EditorBoxPrompts final : public editor::EditorPrompts
{
public:
    EditorBoxPrompts(MessageBoxes& boxes, QWidget* parent) : m_boxes(boxes), m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void inform(const report::Report& message, Icon icon) override;
    bool confirm(const report::Report& question) override;

private:
    MessageBoxes& m_boxes;
    QWidget* m_parent;
};

} // namespace glimra::app
