#pragma once

#include "EdModel.h"

#include <cstdint>
#include <vector>

namespace glimra::editor {

//! What a rectangle of the display preview shows.
enum class PreviewKind
{
    Background, //!< the whole preview
    Free,       //!< a cell of no pattern
    Other,      //!< a cell of another pattern than the current one
    Current,    //!< a cell of the current pattern
};

//! One rectangle of the preview in its client pixels; right and bottom are excluded. border is
//! the pattern's border flag (the background always has its outline).
struct PreviewRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    PreviewKind kind = PreviewKind::Free;
    bool border = true;
    friend bool operator==(const PreviewRect&, const PreviewRect&) = default;
};

//! One of the preview's scroll bars: its range runs from 0 to maximum.
struct PreviewScrollBar
{
    int maximum = 0;
    int position = 0; // the first visible column or row
    bool enabled = false;
    friend bool operator==(const PreviewScrollBar&, const PreviewScrollBar&) = default;
};

//! A redraw of the preview as data: the scroll bars as the redraw leaves them, the number of
//! visible columns and rows, and the rectangles to draw in order, each covering the earlier.
struct PreviewLayout
{
    PreviewScrollBar horizontal;
    PreviewScrollBar vertical;
    int visibleColumns = 0;
    int visibleRows = 0;
    std::vector<PreviewRect> rects;
};

//! Redraws a preview of width x height client pixels over model with pattern current (an
//! index; none is drawn as current when it lies outside the list) and the scroll positions the
//! bars held: background, free cells, the other patterns' cells in order, then the current
//! pattern's cells.
PreviewLayout layOutPreview(const CEdDisplay& model, int current, int width, int height,
                            int horizontalPosition, int verticalPosition);

//! The rectangle of the cell at visible column c and row r of a width x height preview: the
//! cell inset by the padding, running to the preview's edge where that cuts it. False when the
//! cell starts at or beyond the edge, so that nothing is drawn.
bool previewCellRect(const CEdDisplay& model, int width, int height, std::int64_t c, std::int64_t r,
                     PreviewRect& rect);

//! The grid position under client point (x, y) of the preview: the cell whose slot holds the
//! point, gaps of the padding included.
struct GridPosition
{
    std::int32_t column = 0;
    std::int32_t row = 0;
    friend bool operator==(const GridPosition&, const GridPosition&) = default;
};
GridPosition previewHit(const CEdDisplay& model, int x, int y, int horizontalPosition, int verticalPosition);

//! What the user did to a scroll bar.
enum class ScrollRequest
{
    LineBack,     //!< the up or left arrow
    LineForward,  //!< the down or right arrow
    PageBack,     //!< a click in the trough before the thumb
    PageForward,  //!< a click in the trough after the thumb
    Drag,         //!< the thumb moved while held
    ThumbRelease, //!< the thumb let go at a position
    Other,        //!< anything else (wheel, keys to the ends)
};

//! The position a scroll bar takes for request; thumb is where a released thumb lies. Only the
//! arrows and the release move the bar.
int scrolledPosition(const PreviewScrollBar& bar, ScrollRequest request, int thumb = 0);

} // namespace glimra::editor
