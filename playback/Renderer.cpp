#include "Renderer.h"

#include "model/CDisplay.h"

#include <limits>
#include <unordered_map>
#include <utility>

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

//! The box of cell (column, row), or false when it has none: a padding of half the cell or
//! more leaves no box, and a cell far outside any screen (a damaged file's coordinates) is
//! not drawn either.
bool cellBox(std::int32_t column, std::int32_t row, const model::CDisplay& display, const Point& origin,
             Rect& box)
{
    const std::int64_t cellWidth = display.cellWidth;
    const std::int64_t cellHeight = display.cellHeight;
    const std::int64_t padding = display.padding;
    const std::int64_t x0 = column * cellWidth + origin.x;
    const std::int64_t y0 = row * cellHeight + origin.y;
    const std::int64_t left = x0 + padding;
    const std::int64_t top = y0 + padding;
    const std::int64_t right = x0 + cellWidth - padding;
    const std::int64_t bottom = y0 + cellHeight - padding;
    if (right <= left || bottom <= top)
        return false;
    if (!fits32(left) || !fits32(top) || !fits32(right) || !fits32(bottom))
        return false;
    box = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right),
           static_cast<std::int32_t>(bottom)};
    return true;
}

//! A pattern's outline and fill now: its phase's colours while the display plays or is
//! paused, grey otherwise.
std::pair<Rgb, Rgb> colourPair(const model::CProgram& program, const model::CPattern& pattern, bool coloured,
                               const PlaybackState& state)
{
    if (!coloured)
        return {kStoppedGrey, kStoppedGrey};
    const PatternState values = state.patternState(program);
    const PatternColours c =
        patternColours(values.red, values.green, values.blue, values.contrast, pattern.border);
    return values.on ? std::pair{c.onOutline, c.onFill} : std::pair{c.offOutline, c.offFill};
}

std::uint64_t cellKey(std::int32_t column, std::int32_t row)
{
    return (std::uint64_t{static_cast<std::uint32_t>(column)} << 32) | static_cast<std::uint32_t>(row);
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
    // A display that failed part-way through its start is not marked playing and is drawn
    // stopped, although some of its patterns run; one held back at its start until its sound
    // is heard is drawn stopped until then.
    const DisplayState run = state.displayState(*display);
    const bool coloured = run.coloured();

    for (const auto& program : display->programs) {
        const model::CPattern* pattern = program->pattern.get();
        if (pattern == nullptr)
            continue;
        const auto [outline, fill] = colourPair(*program, *pattern, coloured, state);
        painter.setColours(outline, fill);
        Rect box;
        for (const model::CCell& cell : pattern->cells)
            if (cellBox(cell.column, cell.row, *display, origin, box))
                painter.rectangle(box);
    }
}

bool DisplayLayout::matches(const model::CDisplay& display, const Point& origin, const Rect& visible) const
{
    if (&display != m_display || origin != m_origin || visible != m_visible ||
        display.cellWidth != m_cellWidth || display.cellHeight != m_cellHeight ||
        display.padding != m_padding || display.programs.size() != m_patterns.size())
        return false;
    for (std::size_t i = 0; i < m_patterns.size(); ++i) {
        const model::CPattern* pattern = display.programs[i]->pattern.get();
        if (pattern != m_patterns[i])
            return false;
        if (pattern == nullptr)
            continue;
        const std::size_t first = m_cellStart[i];
        if (pattern->cells.size() != m_cellStart[i + 1] - first)
            return false;
        for (std::size_t c = 0; c < pattern->cells.size(); ++c) {
            const model::CCell& cell = pattern->cells[c];
            if (cell.column != m_cells[first + c].x || cell.row != m_cells[first + c].y)
                return false;
        }
    }
    return true;
}

void DisplayLayout::update(const model::CDisplay& display, const RenderPlacement& placement)
{
    const Point origin = displayOrigin(display, placement);
    const Rect& visible = placement.visible;
    if (matches(display, origin, visible))
        return;
    m_display = &display;
    m_origin = origin;
    m_visible = visible;
    const bool clipped = visible.right > visible.left && visible.bottom > visible.top;
    const auto shows = [&](const Rect& box) {
        return !clipped || (box.right > visible.left && box.left < visible.right &&
                            box.bottom > visible.top && box.top < visible.bottom);
    };
    m_cellWidth = display.cellWidth;
    m_cellHeight = display.cellHeight;
    m_padding = display.padding;
    // With no negative padding every box lies within its own cell: two boxes are the same
    // (one cell, listed twice or by two patterns) or apart.
    m_apart = display.padding >= 0;
    m_patterns.clear();
    m_cells.clear();
    m_cellStart.clear();
    m_boxes.clear();
    m_boxStart.clear();
    m_drawn.assign(display.programs.size(), Drawn{});

    // The pattern each cell is shown by: the last one that lists it.
    std::unordered_map<std::uint64_t, std::size_t> shownBy;
    if (m_apart)
        for (std::size_t i = 0; i < display.programs.size(); ++i)
            if (const model::CPattern* pattern = display.programs[i]->pattern.get())
                for (const model::CCell& cell : pattern->cells)
                    shownBy[cellKey(cell.column, cell.row)] = i;
    constexpr std::size_t kTaken = static_cast<std::size_t>(-1);

    for (std::size_t i = 0; i < display.programs.size(); ++i) {
        const model::CPattern* pattern = display.programs[i]->pattern.get();
        m_patterns.push_back(pattern);
        m_cellStart.push_back(m_cells.size());
        m_boxStart.push_back(m_boxes.size());
        if (pattern == nullptr)
            continue;
        Rect box;
        for (const model::CCell& cell : pattern->cells) {
            m_cells.push_back({cell.column, cell.row});
            if (m_apart) {
                // Kept once, with the pattern that shows it.
                auto& owner = shownBy[cellKey(cell.column, cell.row)];
                if (owner != i)
                    continue;
                owner = kTaken;
            }
            if (cellBox(cell.column, cell.row, display, origin, box) && shows(box))
                m_boxes.push_back(box);
        }
    }
    m_cellStart.push_back(m_cells.size());
    m_boxStart.push_back(m_boxes.size());
}

std::span<const Rect> DisplayLayout::boxesOf(std::size_t index) const
{
    if (index + 1 >= m_boxStart.size())
        return {};
    return std::span<const Rect>(m_boxes).subspan(m_boxStart[index],
                                                  m_boxStart[index + 1] - m_boxStart[index]);
}

bool DisplayLayout::drawnIn(std::size_t index, Rgb outline, Rgb fill) const
{
    if (index >= m_drawn.size())
        return false;
    const Drawn& d = m_drawn[index];
    return d.valid && d.outline == outline && d.fill == fill;
}

void DisplayLayout::setDrawn(std::size_t index, Rgb outline, Rgb fill)
{
    if (index < m_drawn.size())
        m_drawn[index] = {true, outline, fill};
}

void renderDisplay(const model::CDisplay* display, const PlaybackState& state,
                   const RenderPlacement& placement, DisplayLayout& layout, Painter& painter, FrameDraw draw)
{
    if (display == nullptr)
        return;
    layout.update(*display, placement);
    // Overlapping boxes must all be drawn again, in order, for any change.
    const bool changesOnly = draw == FrameDraw::Changes && layout.boxesApart();
    const DisplayState run = state.displayState(*display);
    const bool coloured = run.coloured();

    for (std::size_t i = 0; i < display->programs.size(); ++i) {
        const model::CProgram& program = *display->programs[i];
        const model::CPattern* pattern = program.pattern.get();
        if (pattern == nullptr)
            continue;
        const auto [outline, fill] = colourPair(program, *pattern, coloured, state);
        if (changesOnly && layout.drawnIn(i, outline, fill))
            continue;
        layout.setDrawn(i, outline, fill);
        const std::span<const Rect> boxes = layout.boxesOf(i);
        if (boxes.empty())
            continue;
        painter.setColours(outline, fill);
        if (layout.boxesApart()) {
            painter.rectangles(boxes);
            continue;
        }
        for (const Rect& box : boxes)
            painter.rectangle(box);
    }
}

} // namespace glimra::playback
