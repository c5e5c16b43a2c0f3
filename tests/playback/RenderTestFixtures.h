#pragma once

#include "model/CDisplay.h"
#include "playback/PlaybackState.h"
#include "playback/Renderer.h"

#include <cstdint>
#include <initializer_list>
#include <map>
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

//! The run-time values a renderer is shown, fixed by the test as the flicker engine would have
//! left them: stopped, and every pattern at 0, until set otherwise.
class StillPlayback final : public playback::PlaybackState
{
public:
    playback::DisplayState displayState(const model::CDisplay&) const override { return display; }
    playback::PatternState patternState(const model::CProgram& program) const override
    {
        const auto it = patterns.find(&program);
        return it != patterns.end() ? it->second : playback::PatternState{};
    }

    playback::DisplayState display;
    std::map<const model::CProgram*, playback::PatternState> patterns;
};

//! Appends a pattern program over cells (column, row) with the current values a flicker step
//! would have left (kept in values), and returns it.
inline model::CProgram& addPattern(model::CDisplay& display, StillPlayback& values,
                                   std::initializer_list<std::pair<std::int32_t, std::int32_t>> cells,
                                   std::int32_t red, std::int32_t green, std::int32_t blue,
                                   std::int32_t contrast, bool on, std::int32_t border = 0)
{
    auto program = std::make_unique<model::CProgram>("Pattern", display.duration);
    program->pattern = std::make_unique<model::CPattern>("Cells");
    program->pattern->border = border;
    for (const auto& [column, row] : cells)
        program->pattern->addCell(column, row);
    playback::PatternState& run = values.patterns[program.get()];
    run.red = red;
    run.green = green;
    run.blue = blue;
    run.contrast = contrast;
    run.on = on;
    model::CProgram& ref = *program;
    display.appendProgram(std::move(program));
    return ref;
}

inline void markPlaying(StillPlayback& values, bool paused = false)
{
    values.display.playing = true;
    values.display.paused = paused;
}

} // namespace glimra::test
