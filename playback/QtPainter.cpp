#include "QtPainter.h"

#include <QPainter>

namespace glimra::playback {

QtPainter::~QtPainter()
{
    flush();
}

void QtPainter::setColours(Rgb outline, Rgb fill)
{
    flush();
    m_outline = QColor(outline.r, outline.g, outline.b);
    m_fill = QColor(fill.r, fill.g, fill.b);
    m_plain = outline == fill;
}

void QtPainter::rectangle(const Rect& box)
{
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    if (width <= 0 || height <= 0)
        return;
    if (m_plain) {
        // Boxes of one colour may be drawn in any order, so they go out together.
        if (m_batched == static_cast<int>(m_batch.size()))
            flush();
        m_batch[static_cast<std::size_t>(m_batched++)] = QRect(box.left, box.top, width, height);
        return;
    }
    // fillRect covers exactly the pixels of its QRect, with no pen and no antialiasing: the
    // outline is the whole box, the fill the box one pixel in on every side. Each box is
    // finished before the next, so where boxes overlap the later one lies on top.
    m_painter.fillRect(box.left, box.top, width, height, m_outline);
    if (width > 2 && height > 2)
        m_painter.fillRect(box.left + 1, box.top + 1, width - 2, height - 2, m_fill);
}

void QtPainter::rectangles(std::span<const Rect> boxes)
{
    flush();
    m_rects.clear();
    for (const Rect& box : boxes)
        m_rects.emplace_back(box.left, box.top, box.right - box.left, box.bottom - box.top);
    if (m_rects.empty())
        return;
    m_painter.save();
    m_painter.setPen(Qt::NoPen);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setBrush(m_outline);
    m_painter.drawRects(m_rects.data(), static_cast<int>(m_rects.size()));
    if (!m_plain) {
        // No box partly covers another, so every outline may go before every fill: the
        // insides are what rectangle() leaves of each box after its outline.
        std::size_t inside = 0;
        for (const QRect& r : m_rects)
            if (r.width() > 2 && r.height() > 2)
                m_rects[inside++] = r.adjusted(1, 1, -1, -1);
        if (inside != 0) {
            m_painter.setBrush(m_fill);
            m_painter.drawRects(m_rects.data(), static_cast<int>(inside));
        }
    }
    m_painter.restore();
}

void QtPainter::flush()
{
    if (m_batched == 0)
        return;
    // A brush and no pen fills exactly the pixels of each integer QRect.
    m_painter.save();
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(m_fill);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.drawRects(m_batch.data(), m_batched);
    m_painter.restore();
    m_batched = 0;
}

} // namespace glimra::playback
