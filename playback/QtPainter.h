#pragma once

#include "Renderer.h"

#include <QColor>
#include <QRect>
#include <array>
#include <span>
#include <vector>

class QPainter;

namespace glimra::playback {

//! Draws the renderer's rectangles with a QPainter, pixel for pixel like a one-pixel solid
//! outline around a solid fill: for a box (left, top, right, bottom) the outline covers columns
//! left and right - 1 and rows top and bottom - 1, the fill the pixels inside; column right
//! and row bottom stay untouched. Assumes the painter has no scaling transform.
//!
//! Rectangles of one colour (outline equal to fill, the usual case) are gathered and drawn
//! together when the colours change, the batch is full or the adapter is destroyed; call
//! flush() to draw them earlier.
class QtPainter final : public Painter
{
public:
    //! painter is borrowed and must stay active until this object is destroyed or flushed.
    //! User interface thread (or any thread that owns painter's paint device).
    explicit QtPainter(QPainter& painter) : m_painter(painter) {}
    //! Draws what is still gathered.
    ~QtPainter();
    QtPainter(const QtPainter&) = delete;
    QtPainter& operator=(const QtPainter&) = delete;

    void setColours(Rgb outline, Rgb fill) override;
    void rectangle(const Rect& box) override;
    //! All of boxes in at most two QPainter calls: one of the outline colour over the whole
    //! boxes and, when the fill differs, one of the fill colour over their insides.
    void rectangles(std::span<const Rect> boxes) override;
    //! Draws the gathered rectangles now.
    void flush();

private:
    QPainter& m_painter;
    QColor m_outline{128, 128, 128};
    QColor m_fill{128, 128, 128};
    bool m_plain = true; // outline and fill are the same colour: one fill covers the box
    std::array<QRect, 256> m_batch;
    int m_batched = 0;
    std::vector<QRect> m_rects; // the boxes of one rectangles() call, kept for the next
};

} // namespace glimra::playback
