/*
 * Builds one small program in memory, so that a test gets a template whose cells and node values
 * it knows in advance. The caller picks the start values and owns the display that comes back.
 */
#pragma once

#include "model/CDisplay.h"

#include <cstdint>
#include <memory>

namespace glimra::test {

//! A "New program" template of two minutes: 8 by 8 cells of 32 pixels, two patterns of two
//! corner cells each, every envelope e with the nodes (0, firstValue + e) and
//! (120 000, 200 + e).
inline std::unique_ptr<model::CDisplay> twoMinuteTemplate(std::int32_t firstValue)
{
    auto d = std::make_unique<model::CDisplay>(model::DisplayHeader{.name = "New program",
                                                                    .duration = 120000,
                                                                    .reserved1 = 1,
                                                                    .columns = 8,
                                                                    .rows = 8,
                                                                    .cellWidth = 32,
                                                                    .cellHeight = 32,
                                                                    .padding = 1});
    // The first index is the pattern, then come its two cells as column and row. Both patterns
    // take opposite corners and share no cell.
    const std::int32_t cells[2][2][2] = {{{0, 0}, {7, 7}}, {{7, 0}, {0, 7}}};
    for (const auto& corners : cells) {
        auto program = std::make_unique<model::CProgram>("Pattern", 120000);
        program->pattern = std::make_unique<model::CPattern>("Pattern");
        for (const auto& cell : corners)
            program->pattern->addCell(cell[0], cell[1]);
        // The offset e keeps the envelopes of one pattern apart, so a mix-up between them shows:
        // with firstValue 100, envelope 3 runs from 103 to 203.
        for (int e = 0; e < model::kEnvelopeCount; ++e) {
            program->envelope(e).setDuration(120000);
            program->envelope(e).addNode(0, firstValue + e);
            program->envelope(e).addNode(120000, 200 + e);
        }
        d->appendProgram(std::move(program));
    }
    return d;
}

} // namespace glimra::test
