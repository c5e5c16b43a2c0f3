/*
 * Moves values between a display and the plain struct the dialog edits: of() reads them out and
 * applyNewProgramValues() writes them back. Writing only touches what differs, and a change of
 * duration or geometry is carried on to the patterns, envelopes and corner cells that depend on
 * it.
 */
#include "dialogs/NewProgramValues.h"

#include "model/CDisplay.h"
#include "model/Cp1252.h"

#include <algorithm>
#include <vector>

namespace glimra::app {

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    // Folds only A to Z; other bytes must match exactly, so the bytes of non-ASCII UTF-8
    // characters are left alone.
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
           });
}

} // namespace

NewProgramValues NewProgramValues::of(const model::CDisplay& display)
{
    NewProgramValues values;
    values.name = model::cp1252ToUtf8(display.name);
    values.duration = display.duration;
    values.cellWidth = display.cellWidth;
    values.cellHeight = display.cellHeight;
    values.columns = display.columns;
    values.rows = display.rows;
    return values;
}

void fitEnvelope(model::CEnvelope& envelope, std::int32_t duration)
{
    // Example for a duration of 60000: nodes at 0, 50000 and 90000 with values 100, 80 and 20 keep
    // the first two and end in a new node at 60000 with value 20. A node exactly at the duration
    // is kept.
    if (envelope.duration() > duration) {
        std::vector<model::CEnvNode> kept;
        std::int32_t lastRemoved = 100;
        for (const model::CEnvNode& node : envelope.nodes()) {
            if (node.time > duration)
                lastRemoved = node.value;
            else
                kept.push_back(node);
        }
        envelope.setNodes(std::move(kept));
        envelope.setDuration(duration);
        envelope.addNode(duration, lastRemoved);
        return;
    }
    // Envelopes that are shorter or already fit come here. Going from 60000 to 90000, only the
    // last node moves; the earlier ones keep their times, and an empty list stays empty.
    std::vector<model::CEnvNode> nodes = envelope.nodes();
    if (!nodes.empty())
        nodes.back().time = duration;
    envelope.setNodes(std::move(nodes));
    envelope.setDuration(duration);
}

void moveCornerCells(model::CDisplay& display)
{
    // Cells count from 0, so a grid of 40 by 30 has its last column at 39 and its last row at 29.
    const std::int32_t right = display.columns - 1;
    const std::int32_t bottom = display.rows - 1;
    const struct
    {
        std::size_t pattern;
        std::size_t cell;
        std::int32_t column;
        std::int32_t row;
    } corners[] = {
        {0, 0, 0, 0},
        {0, 1, right, bottom},
        {1, 0, right, 0},
        {1, 1, 0, bottom},
    };
    for (const auto& corner : corners) {
        if (corner.pattern >= display.programCount())
            continue;
        model::CPattern* pattern = display.program(corner.pattern).pattern.get();
        if (pattern == nullptr || corner.cell >= pattern->cells.size())
            continue;
        pattern->cells[corner.cell].column = corner.column;
        pattern->cells[corner.cell].row = corner.row;
    }
}

bool applyNewProgramValues(model::CDisplay& display, const NewProgramValues& values)
{
    bool modified = false;

    // Neither an empty name nor the default one sets modified, so accepting the dialog unchanged
    // leaves the program without changes.
    if (values.name.empty()) {
        display.name = kNewProgramName;
    } else if (!equalsIgnoringCase(values.name, "new program")) {
        display.name = model::utf8ToCp1252(values.name);
        modified = true;
    }

    const std::int32_t d = values.duration;
    if (d >= kShortestProgram && d <= kLongestProgram && d != display.duration) {
        modified = true;
        display.duration = d;
        for (auto& program : display.programs) {
            // A pattern runs for the program's duration: shorter, it would stop the program
            // early; longer, it would run on past its envelopes.
            program->duration = d;
            for (model::CEnvelope& envelope : program->envelopes)
                fitEnvelope(envelope, d);
        }
    }

    if (values.cellWidth != display.cellWidth || values.cellHeight != display.cellHeight ||
        values.columns != display.columns || values.rows != display.rows) {
        modified = true;
        display.cellWidth = values.cellWidth;
        display.cellHeight = values.cellHeight;
        display.columns = values.columns;
        display.rows = values.rows;
        // Must follow the assignments above, because the corners are worked out from the display's
        // own columns and rows.
        moveCornerCells(display);
    }
    return modified;
}

} // namespace glimra::app
