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
//!
//! On a 32-bit image (a window's surface under the usual platforms, or an image) with nothing
//! but a whole-pixel shift between the painter and the pixels, the boxes are written into the
//! pixels directly, within the surface and its clip: the same pixels as the painter would
//! give, at a fraction of its cost per box. Anything else goes through the painter.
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
    //! The pixels of the painter's surface when boxes may be written into them directly.
    struct Pixels
    {
        unsigned char* bits = nullptr;
        qsizetype bytesPerLine = 0;
        int dx = 0; // the shift from the painter's coordinates to the pixels'
        int dy = 0;
        std::vector<QRect> clip; // the parts that may be written, in pixels
    };
    //! Whether boxes may go straight into the surface's pixels now; fills m_pixels if so.
    bool directPixels();
    //! Writes boxes into m_pixels in the colours set, each as rectangle() draws it.
    void writeBoxes(std::span<const QRect> boxes) const;

    QPainter& m_painter;
    QColor m_outline{128, 128, 128};
    QColor m_fill{128, 128, 128};
    bool m_plain = true; // outline and fill are the same colour: one fill covers the box
    std::array<QRect, 256> m_batch;
    int m_batched = 0;
    std::vector<QRect> m_rects; // the boxes of one rectangles() call, kept for the next
    Pixels m_pixels;            // kept, with its clip's storage, from one call to the next
};

} // namespace glimra::playback
