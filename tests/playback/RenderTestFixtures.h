#pragma once

#include "model/CDisplay.h"
#include "playback/Renderer.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace glimra::test {

//! A display of the given geometry without patterns.
inline std::unique_ptr<model::CDisplay> gridDisplay(std::int32_t columns, std::int32_t rows,
                                                    std::int32_t cellWidth, std::int32_t cellHeight,
                                                    std::int32_t padding)
{
    return std::make_unique<model::CDisplay>(model::DisplayHeader{.name = "Grid",
                                                                  .duration = 60000,
                                                                  .reserved1 = 1,
                                                                  .columns = columns,
                                                                  .rows = rows,
                                                                  .cellWidth = cellWidth,
                                                                  .cellHeight = cellHeight,
                                                                  .padding = padding});
}

//! Appends a pattern program over cells (column, row) with the current values a flicker step
//! would have left, and returns it.
inline model::CProgram& addPattern(model::CDisplay& display,
                                   std::initializer_list<std::pair<std::int32_t, std::int32_t>> cells,
                                   std::int32_t red, std::int32_t green, std::int32_t blue,
                                   std::int32_t contrast, bool on, std::int32_t border = 0)
{
    auto program = std::make_unique<model::CProgram>("Pattern", display.duration);
    program->pattern = std::make_unique<model::CPattern>("Cells");
    program->pattern->border = border;
    for (const auto& [column, row] : cells)
        program->pattern->addCell(column, row);
    program->run.red = red;
    program->run.green = green;
    program->run.blue = blue;
    program->run.contrast = contrast;
    program->run.on = on;
    model::CProgram& ref = *program;
    display.appendProgram(std::move(program));
    return ref;
}

inline void markPlaying(model::CDisplay& display, bool paused = false)
{
    display.run.playing = true;
    display.run.paused = paused;
}

} // namespace glimra::test
