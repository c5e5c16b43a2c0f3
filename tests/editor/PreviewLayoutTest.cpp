/*
 * Checks how the preview's geometry follows from the grid, the client size and the scroll
 * positions, without a window. layOutPreview gives both scroll bars and the rectangles in drawing
 * order; previewCellRect, previewHit and scrolledPosition are tested alone for a cell, a mouse
 * release and a scroll request. Scroll positions count cells, not pixels, so scrolling moves the
 * picture by whole cells.
 */
#include "editor/PreviewLayout.h"

#include <gtest/gtest.h>
#include <memory>
#include <utility>

using namespace glimra::editor;

namespace {

CEdDisplay grid(int columns, int rows, int cellWidth, int cellHeight, int padding)
{
    CEdDisplay d;
    d.columns = columns;
    d.rows = rows;
    d.cellWidth = cellWidth;
    d.cellHeight = cellHeight;
    d.padding = padding;
    return d;
}

// The display takes over the pattern and p is empty after the move, so the result is fetched from
// the display. The border ends up in the last flag of the pattern's rectangles.
CEdProgram& addPattern(CEdDisplay& d, int border, std::initializer_list<std::pair<int, int>> cells)
{
    auto p = std::make_unique<CEdProgram>("P", 60000);
    p->pattern.border = border;
    for (auto [c, r] : cells)
        p->pattern.addCell(c, r);
    d.appendPattern(std::move(p));
    return d.pattern(d.patternCount() - 1);
}

} // namespace

TEST(PreviewLayout, scrollBarsRangeOverTheHiddenCellsAndHoldTheirPositionWithinIt)
{
    struct Case
    {
        int cells, cellPixels, clientPixels, position;
        PreviewScrollBar bar;
    };
    // A bar holds its maximum, its position and whether it is enabled. Rounding the maximum up
    // lets the last cell be scrolled fully into view. When nothing is hidden, the position falls
    // back to 0.
    const Case cases[] = {
        {20, 12, 180, 0, {5, 0, true}},                                  // ceil(60 / 12)
        {21, 12, 180, 0, {6, 0, true}},                                  // ceil(72 / 12)
        {21, 12, 180, 4, {6, 4, true}},  {21, 12, 180, 9, {6, 6, true}}, // lowered to the new maximum
        {15, 12, 180, 3, {0, 0, false}},                                 // fits exactly
        {4, 12, 180, 2, {0, 0, false}},  {16, 12, 180, 0, {1, 0, true}}, // one partly hidden cell
    };
    for (const Case& c : cases) {
        // The same numbers are tried on both axes; the other axis, 4 cells of 10 pixels in 100,
        // fits.
        const CEdDisplay across = grid(c.cells, 4, c.cellPixels, 10, 1);
        EXPECT_EQ(layOutPreview(across, 0, c.clientPixels, 100, c.position, 0).horizontal, c.bar) << c.cells;
        const CEdDisplay down = grid(4, c.cells, 10, c.cellPixels, 1);
        EXPECT_EQ(layOutPreview(down, 0, 100, c.clientPixels, 0, c.position).vertical, c.bar) << c.cells;
    }
}

TEST(PreviewLayout, aGridThatFitsDisablesBothBarsAtZero)
{
    const CEdDisplay d = grid(8, 8, 12, 14, 1);
    // The grid takes 96 x 112 pixels of 190 x 190, so the positions 3 and 5 are dropped. The
    // visible counts come from the client size alone and may exceed the grid's 8 columns.
    const PreviewLayout layout = layOutPreview(d, 0, 190, 190, 3, 5);
    EXPECT_EQ(layout.horizontal, (PreviewScrollBar{0, 0, false}));
    EXPECT_EQ(layout.vertical, (PreviewScrollBar{0, 0, false}));
    EXPECT_EQ(layout.visibleColumns, 16); // ceil(190 / 12)
    EXPECT_EQ(layout.visibleRows, 14);    // ceil(190 / 14)
}

TEST(PreviewLayout, cellsAreInsetByThePaddingAndCutWhereThePreviewEnds)
{
    struct Case
    {
        int width, height, padding;
        int c, r;
        bool drawn;
        PreviewRect rect;
    };
    // Across, a cell runs from c * 12 + padding to (c + 1) * 12 - padding: with padding 3, column
    // 1 goes from 15 to 21. Where the preview cuts the cell, its edge is the limit instead: column
    // 2 ends at 30 in a preview 30 pixels wide, not at 35.
    const Case cases[] = {
        {180, 180, 1, 0, 0, true, {1, 1, 11, 13}},
        {180, 180, 1, 2, 3, true, {25, 43, 35, 55}},
        {180, 180, 0, 2, 3, true, {24, 42, 36, 56}},
        {180, 180, 3, 1, 1, true, {15, 17, 21, 25}},
        {30, 180, 1, 2, 0, true, {25, 1, 30, 13}}, // cut at the right edge, no inset there
        {180, 20, 1, 0, 1, true, {1, 15, 11, 20}}, // cut at the bottom edge
        {36, 28, 1, 2, 1, true, {25, 15, 35, 27}}, // ends exactly at the edges: inset kept
        {36, 180, 1, 3, 0, false, {}},             // starts at the edge
        {180, 28, 1, 0, 2, false, {}},             // starts at the bottom edge
    };
    for (const Case& c : cases) {
        const CEdDisplay d = grid(64, 64, 12, 14, c.padding);
        PreviewRect rect;
        ASSERT_EQ(previewCellRect(d, c.width, c.height, c.c, c.r, rect), c.drawn) << c.c << "," << c.r;
        if (c.drawn) {
            EXPECT_EQ(rect, c.rect) << c.width << "x" << c.height << " " << c.c << "," << c.r;
        }
    }
}

TEST(PreviewLayout, drawsBackgroundFreeCellsOtherPatternsThenTheCurrentPatternOnTop)
{
    // 25 x 15 pixels of 10-pixel cells: three columns (the third cut) and two rows (the second
    // cut) show.
    CEdDisplay d = grid(4, 4, 10, 10, 1);
    addPattern(d, 0, {{1, 0}, {3, 3}});
    addPattern(d, 1, {{0, 1}, {2, 1}});
    addPattern(d, 1, {{1, 1}, {1, 0}}); // shares (1, 0) with the first pattern, drawn after it
    using K = PreviewKind;
    // Free cells come column by column and include those that a pattern covers afterwards. The
    // other patterns follow in display order, each with its cells in the order they were added, so
    // (1, 0) appears twice. (3, 3) is out of view and gives nothing. The false flag belongs to the
    // pattern with border 0.
    const std::vector<PreviewRect> expected = {
        {0, 0, 25, 15, K::Background, true}, {1, 1, 9, 9, K::Free, true},
        {1, 11, 9, 15, K::Free, true},       {11, 1, 19, 9, K::Free, true},
        {11, 11, 19, 15, K::Free, true},     {21, 1, 25, 9, K::Free, true},
        {21, 11, 25, 15, K::Free, true},     {11, 1, 19, 9, K::Other, false},
        {11, 11, 19, 15, K::Other, true},    {11, 1, 19, 9, K::Other, true},
        {1, 11, 9, 15, K::Current, true},    {21, 11, 25, 15, K::Current, true},
    };
    EXPECT_EQ(layOutPreview(d, 1, 25, 15, 0, 0).rects, expected);
}

TEST(PreviewLayout, scrollingShiftsCellsAndLeavesOutThoseBeforeThePosition)
{
    CEdDisplay d = grid(6, 6, 10, 10, 0);
    addPattern(d, 1, {{0, 0}, {1, 2}, {3, 3}, {5, 5}});
    // Cell (1, 2) becomes the top left one, so (3, 3) is drawn in column 2 and row 1, from x 20 to
    // the cut at 25. (0, 0) lies before the position, and (5, 5) would start at x 40.
    const PreviewLayout layout = layOutPreview(d, 0, 25, 25, 1, 2);
    EXPECT_EQ(layout.horizontal, (PreviewScrollBar{4, 1, true})); // ceil(35 / 10)
    EXPECT_EQ(layout.vertical, (PreviewScrollBar{4, 2, true}));
    std::vector<PreviewRect> current;
    for (const PreviewRect& r : layout.rects)
        if (r.kind == PreviewKind::Current)
            current.push_back(r);
    const std::vector<PreviewRect> expected = {
        {0, 0, 10, 10, PreviewKind::Current, true},   // (1, 2)
        {20, 10, 25, 20, PreviewKind::Current, true}, // (3, 3)
    };
    EXPECT_EQ(current, expected);
}

TEST(PreviewLayout, withoutACurrentPatternOrCellSizeNothingIsDrawnAsCurrent)
{
    CEdDisplay d = grid(4, 4, 10, 10, 1);
    addPattern(d, 1, {{0, 0}});
    // The display has one pattern, index 0, so -1 and 1 both name none.
    for (int current : {-1, 1})
        for (const PreviewRect& r : layOutPreview(d, current, 40, 40, 0, 0).rects)
            EXPECT_NE(r.kind, PreviewKind::Current);
    // A cell width of 0 cannot serve as a divisor. The layout then keeps a single rectangle, and a
    // hit reports column -1.
    d.cellWidth = 0; // only a damaged file holds this
    EXPECT_EQ(layOutPreview(d, 0, 40, 40, 0, 0).rects.size(), 1u);
    EXPECT_EQ(previewHit(d, 5, 5, 0, 0).column, -1);
}

TEST(PreviewLayout, aReleaseHitsTheCellWhoseSlotHoldsItGapIncluded)
{
    struct Case
    {
        int x, y, h, v;
        GridPosition at;
    };
    // The column is x / 12 plus the horizontal position, in whole numbers: x 30 is in slot 2, and
    // with position 2 that gives column 4. Padding plays no part.
    const Case cases[] = {
        {0, 0, 0, 0, {0, 0}},   {11, 13, 0, 0, {0, 0}}, // in the padding at the cell's far side
        {12, 14, 0, 0, {1, 1}}, {30, 5, 2, 3, {4, 3}},  {179, 179, 5, 0, {19, 12}},
    };
    const CEdDisplay d = grid(20, 20, 12, 14, 1);
    for (const Case& c : cases)
        EXPECT_EQ(previewHit(d, c.x, c.y, c.h, c.v), c.at) << c.x << "," << c.y;
}

TEST(PreviewLayout, onlyTheArrowsAndAReleasedThumbMoveAScrollBar)
{
    struct Case
    {
        int position;
        ScrollRequest request;
        int thumb;
        int moved;
    };
    using S = ScrollRequest;
    // Page requests and a thumb still being dragged leave the position alone. The thumb value
    // counts on release only and is held to the maximum, so 9 becomes 5.
    const Case cases[] = {
        {2, S::LineBack, 0, 1},    {0, S::LineBack, 0, 0},     {2, S::LineForward, 0, 3},
        {5, S::LineForward, 0, 5}, {2, S::PageBack, 0, 2},     {2, S::PageForward, 0, 2},
        {2, S::Drag, 4, 2},        {2, S::ThumbRelease, 4, 4}, {2, S::ThumbRelease, 9, 5},
        {2, S::Other, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scrolledPosition({5, c.position, true}, c.request, c.thumb), c.moved)
            << c.position << " request " << static_cast<int>(c.request);
}
