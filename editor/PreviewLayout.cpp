/*
 * Works out what the display preview draws, as a list of rectangles in client pixels, and handles
 * its mouse hits and scrolling. layOutPreview first settles the scroll bars, whose positions then
 * turn grid cells into visible ones, and previewCellRect gives each of these its pixels.
 * Rectangles are listed from back to front, so later ones cover earlier ones. Nothing is
 * remembered between calls: the position from scrolledPosition has to be passed to the next layout
 * and to previewHit.
 */
#include "PreviewLayout.h"

#include <algorithm>
#include <limits>

namespace glimra::editor {

namespace {

int toInt(std::int64_t v)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::int64_t ceilDiv(std::int64_t a, std::int64_t b)
{
    // Rounds up for a of 0 or more and b above 0, which the callers make sure of: 180 pixels over
    // cells of 50 need 4.
    return (a + b - 1) / b;
}

// A bar scrolls when the grid is wider (or taller) than the preview, by whole cells, as far as
// the grid's last partly hidden cell needs.
PreviewScrollBar scrollBar(std::int64_t gridPixels, std::int64_t cellPixels, int clientPixels, int position)
{
    // A grid that fits keeps the defaults, so an earlier scroll position falls back to 0 and the
    // bar is disabled.
    PreviewScrollBar bar;
    if (clientPixels < gridPixels) {
        // A grid of 500 pixels with cells of 50 in a 320 pixel client hides 180, so maximum is 4.
        // An old position of 7, perhaps from a smaller window, is pulled back to 4.
        bar.maximum = toInt(ceilDiv(gridPixels - clientPixels, cellPixels));
        bar.position = std::clamp(position, 0, bar.maximum);
        bar.enabled = true;
    }
    return bar;
}

} // namespace

bool previewCellRect(const CEdDisplay& model, int width, int height, std::int64_t c, std::int64_t r,
                     PreviewRect& rect)
{
    const std::int64_t cw = model.cellWidth;
    const std::int64_t ch = model.cellHeight;
    const std::int64_t p = model.padding;
    if (c * cw >= width || r * ch >= height)
        return false;
    // A cell cut by the edge runs right up to it without padding. With cells of 50, padding 2 and
    // width 120, column 1 spans 52 to 98, column 2 spans 102 to 120, and column 3 is refused.
    const std::int64_t right = (c + 1) * cw > width ? width : (c + 1) * cw - p;
    const std::int64_t bottom = (r + 1) * ch > height ? height : (r + 1) * ch - p;
    rect.left = toInt(c * cw + p);
    rect.top = toInt(r * ch + p);
    rect.right = toInt(right);
    rect.bottom = toInt(bottom);
    return true;
}

PreviewLayout layOutPreview(const CEdDisplay& model, int current, int width, int height,
                            int horizontalPosition, int verticalPosition)
{
    PreviewLayout layout;
    width = std::max(width, 0);
    height = std::max(height, 0);
    layout.rects.push_back({0, 0, width, height, PreviewKind::Background, true});
    // A cell size below 1 comes only from a damaged file; such a grid has nothing to show.
    if (model.cellWidth < 1 || model.cellHeight < 1)
        return layout;

    const std::int64_t cw = model.cellWidth;
    const std::int64_t ch = model.cellHeight;
    layout.horizontal = scrollBar(cw * model.columns, cw, width, horizontalPosition);
    layout.vertical = scrollBar(ch * model.rows, ch, height, verticalPosition);
    // Rounded up, so a partly visible last column or row counts too.
    const std::int64_t vc = ceilDiv(width, cw);
    const std::int64_t vr = ceilDiv(height, ch);
    layout.visibleColumns = toInt(vc);
    layout.visibleRows = toInt(vr);

    PreviewRect rect;
    const std::int64_t freeColumns = std::min<std::int64_t>(vc, model.columns);
    const std::int64_t freeRows = std::min<std::int64_t>(vr, model.rows);
    // Cells held by a pattern get a free rectangle as well; the pattern's own rectangle comes
    // later and covers it.
    for (std::int64_t c = 0; c < freeColumns; ++c)
        for (std::int64_t r = 0; r < freeRows; ++r)
            if (previewCellRect(model, width, height, c, r, rect)) {
                rect.kind = PreviewKind::Free;
                rect.border = true;
                layout.rects.push_back(rect);
            }

    const auto drawPattern = [&](const CEdProgram& program, PreviewKind kind) {
        for (const CEdCell& cell : program.pattern.cells) {
            const std::int64_t c = std::int64_t{cell.column} - layout.horizontal.position;
            const std::int64_t r = std::int64_t{cell.row} - layout.vertical.position;
            // A cell at exactly vc or vr passes the range tests, but previewCellRect rejects it
            // because it starts at or past the edge. rect is filled only when that call returns
            // true, so it must stay last in the condition.
            if (c < 0 || c > vc || r < 0 || r > vr || !previewCellRect(model, width, height, c, r, rect))
                continue;
            rect.kind = kind;
            rect.border = program.pattern.border != 0;
            layout.rects.push_back(rect);
        }
    };
    // The current pattern is held back until the end, so that it shows on top where patterns share
    // a cell. With current outside the list, all patterns are drawn here as Other.
    for (std::size_t p = 0; p < model.patternCount(); ++p)
        if (static_cast<int>(p) != current)
            drawPattern(model.pattern(p), PreviewKind::Other);
    if (current >= 0 && static_cast<std::size_t>(current) < model.patternCount())
        drawPattern(model.pattern(static_cast<std::size_t>(current)), PreviewKind::Current);
    return layout;
}

GridPosition previewHit(const CEdDisplay& model, int x, int y, int horizontalPosition, int verticalPosition)
{
    // Guards the divisions below; -1, -1 stands for no cell.
    if (model.cellWidth < 1 || model.cellHeight < 1)
        return {-1, -1};
    const auto clamp32 = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                                  std::numeric_limits<std::int32_t>::max()));
    };
    // With cells of 50 and position 4, x = 130 is visible column 2 and so grid column 6. The
    // result is not held to the grid's size, so a point past the last cell gives a column or row
    // beyond it.
    return {clamp32(std::int64_t{x} / model.cellWidth + horizontalPosition),
            clamp32(std::int64_t{y} / model.cellHeight + verticalPosition)};
}

int scrolledPosition(const PreviewScrollBar& bar, ScrollRequest request, int thumb)
{
    // The bar itself is left unchanged. A disabled bar has maximum 0, so the arrows and the
    // release give 0 for it.
    switch (request) {
    case ScrollRequest::LineBack:
        return std::max(0, bar.position - 1);
    case ScrollRequest::LineForward:
        return std::min(bar.maximum, bar.position + 1);
    case ScrollRequest::ThumbRelease:
        return std::clamp(thumb, 0, bar.maximum);
    case ScrollRequest::PageBack:
    case ScrollRequest::PageForward:
    case ScrollRequest::Drag:
    case ScrollRequest::Other:
        break;
    }
    return bar.position;
}

} // namespace glimra::editor
