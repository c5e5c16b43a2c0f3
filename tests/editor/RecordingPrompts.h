#pragma once

// Test support for the editor's dialog operations: prompts that record what the user would
// read, and small editor models to run the operations on. Everything here has internal
// linkage, so that every test file of the folder may include it.

#include "app/messages/MessageTable.h"
#include "editor/EdModel.h"
#include "editor/EditorPrompts.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace glimra::editor {
namespace {

//! Records every message and question as the text the user reads; questions are answered
//! with answer (OK when true).
class RecordingPrompts final : public EditorPrompts
{
public:
    struct Prompt
    {
        bool question = false; // asked with OK and Cancel
        Icon icon = Icon::Information;
        std::string text;
        friend bool operator==(const Prompt&, const Prompt&) = default;
    };

    void inform(const report::Report& message, Icon icon) override
    {
        prompts.push_back({false, icon, messages::messageText(message)});
    }
    bool confirm(const report::Report& question) override
    {
        prompts.push_back({true, Icon::Question, messages::messageText(question)});
        return answer;
    }

    //! The texts shown, in order.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const Prompt& p : prompts)
            out.push_back(p.text);
        return out;
    }

    bool answer = true;
    std::vector<Prompt> prompts;
};

//! A display of the given grid and cell size, 1 pixel padding, without patterns.
[[maybe_unused]] std::unique_ptr<CEdDisplay> makeDisplay(std::int32_t columns = 8, std::int32_t rows = 8,
                                                         std::int32_t cellWidth = 12,
                                                         std::int32_t cellHeight = 14,
                                                         std::int32_t duration = 60000)
{
    auto d = std::make_unique<CEdDisplay>();
    d->name = "Program";
    d->columns = columns;
    d->rows = rows;
    d->cellWidth = cellWidth;
    d->cellHeight = cellHeight;
    d->padding = 1;
    d->duration = duration;
    return d;
}

//! Appends a pattern named name with the given cells; every envelope runs from (0, value)
//! to (duration, value) with value 100 + its index.
[[maybe_unused]] CEdProgram& addPattern(CEdDisplay& d, std::string name, std::vector<CEdCell> cells = {})
{
    auto p = std::make_unique<CEdProgram>(name, d.duration);
    p->pattern.name = std::move(name);
    for (const CEdCell& c : cells)
        p->pattern.addCell(c.column, c.row);
    for (int k = 0; k < kEdEnvelopeCount; ++k) {
        p->envelope(k).setNode(0, 100 + k);
        p->envelope(k).setNode(d.duration, 100 + k);
    }
    CEdProgram& added = *p;
    d.appendPattern(std::move(p));
    return added;
}

//! The names of the model's patterns, in order.
[[maybe_unused]] std::vector<std::string> patternNames(const CEdDisplay& d)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < d.patternCount(); ++i)
        names.push_back(d.pattern(i).name);
    return names;
}

} // namespace
} // namespace glimra::editor
