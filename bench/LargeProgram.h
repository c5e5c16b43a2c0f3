/*
 * Builds a display in memory whose patterns divide the grid's cells among them and whose envelopes
 * are filled with evenly spaced nodes. Nothing in it is random, so each call gives the same
 * content.
 */
#pragma once

#include "model/CDisplay.h"

#include <cstdint>
#include <memory>
#include <string>

namespace glimra::bench {

//! The large program the file and editor benchmarks work on: 14 patterns over a 64 x 64 grid
//! with every cell assigned, every envelope holding 20 000 nodes, an hour long.
inline std::unique_ptr<model::CDisplay> largeProgram()
{
    constexpr int kPatterns = 14, kGrid = 64, kNodes = 20000, kDuration = 3600000;
    auto display = std::make_unique<model::CDisplay>(model::DisplayHeader{.name = "Large",
                                                                          .duration = kDuration,
                                                                          .reserved1 = 1,
                                                                          .columns = kGrid,
                                                                          .rows = kGrid,
                                                                          .cellWidth = 16,
                                                                          .cellHeight = 16,
                                                                          .padding = 1});
    for (int p = 0; p < kPatterns; ++p) {
        auto program = std::make_unique<model::CProgram>("Pattern " + std::to_string(p), kDuration);
        program->pattern = std::make_unique<model::CPattern>("Cells");
        program->pattern->bounds = {0, 0, kGrid - 1, kGrid - 1};
        // Deals the cells out in turn: pattern p takes p, p + 14, p + 28 and so on, so no cell is
        // in two patterns. As 4096 = 14 * 292 + 8, patterns 0 to 7 get 293 cells and the rest 292.
        for (int cell = p; cell < kGrid * kGrid; cell += kPatterns)
            program->pattern->addCell(cell % kGrid, cell / kGrid);
        // Times run from 0 to exactly kDuration at the last node, about 180 ms apart; the product
        // needs 64 bits, since 19999 * 3600000 overflows 32. Values wrap within 50 to 949: node 25
        // gives 50 + 925 % 900 = 75.
        for (model::CEnvelope& e : program->envelopes)
            for (int n = 0; n < kNodes; ++n)
                e.addNode(static_cast<std::int32_t>(static_cast<std::int64_t>(n) * kDuration / (kNodes - 1)),
                          50 + (n * 37) % 900);
        display->appendProgram(std::move(program));
    }
    return display;
}

} // namespace glimra::bench
