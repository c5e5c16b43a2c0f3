#include "Renderer.h"

#include "model/CDisplay.h"

#include <limits>

namespace glimra::playback {

namespace {

// Colour arithmetic is done on signed 32-bit values that wrap, as a file's out-of-range
// envelope values would on the 32-bit integers the colours are defined with; computing in
// 64 bits and wrapping keeps that result without signed overflow.
std::int32_t wrap32(std::int64_t v)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

std::uint8_t low8(std::int32_t v)
{
    return static_cast<std::uint8_t>(v);
}

Rgb grey(std::int32_t level)
{
    const std::uint8_t g = low8(level);
    return {g, g, g};
}

std::uint8_t darkened(std::int32_t keep, std::int32_t component)
{
    return low8(wrap32(static_cast<std::int64_t>(keep) * component) / 255);
}

bool fits32(std::int64_t v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

PatternColours patternColours(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t contrast,
                              std::int32_t border)
{
    PatternColours c;
    c.onFill = {low8(red), low8(green), low8(blue)};
    const std::int32_t keep = wrap32(std::int64_t{255} - contrast);
    c.offFill = {darkened(keep, red), darkened(keep, green), darkened(keep, blue)};
    if (border != 0) {
        const std::int32_t level = wrap32(std::int64_t{red} + green + blue) / 3;
        c.onOutline = grey(level);
        c.offOutline = grey(level / 2);
    } else {
        c.onOutline = c.onFill;
        c.offOutline = c.offFill;
    }
    return c;
}

Point displayOrigin(const model::CDisplay& display, const RenderPlacement& placement)
{
    if (!placement.maximized)
        return {1, 1};
    const std::int64_t width = std::int64_t{display.cellWidth} * display.columns;
    const std::int64_t height = std::int64_t{display.cellHeight} * display.rows;
    return {wrap32((placement.screenWidth - width) / 2), wrap32((placement.screenHeight - height) / 2)};
}

void renderDisplay(const model::CDisplay* display, const PlaybackState& state,
                   const RenderPlacement& placement, Painter& painter)
{
    if (display == nullptr)
        return;
    const Point origin = displayOrigin(*display, placement);
    const std::int64_t cellWidth = display->cellWidth;
    const std::int64_t cellHeight = display->cellHeight;
    const std::int64_t padding = display->padding;
    // A display that failed part-way through its start is not marked playing and is drawn
    // stopped, although some of its patterns run.
    const DisplayState run = state.displayState(*display);
    const bool coloured = run.playing || run.paused;

    for (const auto& program : display->programs) {
        const model::CPattern* pattern = program->pattern.get();
        if (pattern == nullptr)
            continue;
        if (coloured) {
            const PatternState values = state.patternState(*program);
            const PatternColours c =
                patternColours(values.red, values.green, values.blue, values.contrast, pattern->border);
            if (values.on)
                painter.setColours(c.onOutline, c.onFill);
            else
                painter.setColours(c.offOutline, c.offFill);
        } else {
            painter.setColours(kStoppedGrey, kStoppedGrey);
        }

        for (const model::CCell& cell : pattern->cells) {
            const std::int64_t x0 = cell.column * cellWidth + origin.x;
            const std::int64_t y0 = cell.row * cellHeight + origin.y;
            const std::int64_t left = x0 + padding;
            const std::int64_t top = y0 + padding;
            const std::int64_t right = x0 + cellWidth - padding;
            const std::int64_t bottom = y0 + cellHeight - padding;
            // A padding of half the cell or more leaves no box; a cell far outside any
            // screen (a damaged file's coordinates) is not drawn either.
            if (right <= left || bottom <= top)
                continue;
            if (!fits32(left) || !fits32(top) || !fits32(right) || !fits32(bottom))
                continue;
            painter.rectangle({static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                               static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)});
        }
    }
}

} // namespace glimra::playback
