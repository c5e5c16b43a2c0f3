#include "QtPainter.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cstdint>
#include <utility>

namespace glimra::playback {

namespace {

//! The 32-bit pixel of an opaque colour in the formats writeBoxes accepts.
std::uint32_t pixelOf(const QColor& colour)
{
    return 0xff000000u | (static_cast<std::uint32_t>(colour.red()) << 16) |
           (static_cast<std::uint32_t>(colour.green()) << 8) | static_cast<std::uint32_t>(colour.blue());
}

void fillRun(std::uint32_t* pixel, int count, std::uint32_t value)
{
    for (int i = 0; i < count; ++i)
        pixel[i] = value;
}

} // namespace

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
    const QRect one(box.left, box.top, width, height);
    if (directPixels()) {
        writeBoxes({&one, 1});
        return;
    }
    // fillRect covers exactly the pixels of its QRect, with no pen and no antialiasing: the
    // outline is the whole box, the fill the box one pixel in on every side. Each box is
    // finished before the next, so where boxes overlap the later one lies on top.
    m_painter.fillRect(one, m_outline);
    if (width > 2 && height > 2)
        m_painter.fillRect(one.adjusted(1, 1, -1, -1), m_fill);
}

void QtPainter::rectangles(std::span<const Rect> boxes)
{
    flush();
    m_rects.clear();
    for (const Rect& box : boxes)
        m_rects.emplace_back(box.left, box.top, box.right - box.left, box.bottom - box.top);
    if (m_rects.empty())
        return;
    if (directPixels()) {
        writeBoxes(m_rects);
        return;
    }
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
    const int count = std::exchange(m_batched, 0);
    if (directPixels()) {
        writeBoxes({m_batch.data(), static_cast<std::size_t>(count)});
        return;
    }
    // A brush and no pen fills exactly the pixels of each integer QRect.
    m_painter.save();
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(m_fill);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.drawRects(m_batch.data(), count);
    m_painter.restore();
}

bool QtPainter::directPixels()
{
    QPaintEngine* engine = m_painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster)
        return false;
    QPaintDevice* device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image)
        return false;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return false;
    // The painter writes into this very buffer: taking the bits must not make it a copy.
    if (!image->isDetached())
        return false;
    // Opaque colours laid over whatever is there replace it, as long as nothing but the
    // surface's own clip limits them and the painter neither blends nor scales.
    const QPainter::CompositionMode mode = m_painter.compositionMode();
    if (m_painter.hasClipping() || m_painter.opacity() != 1.0 ||
        (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source))
        return false;
    const QTransform transform = m_painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate)
        return false;
    const auto dx = static_cast<int>(transform.dx());
    const auto dy = static_cast<int>(transform.dy());
    if (dx != transform.dx() || dy != transform.dy())
        return false;

    m_pixels.dx = dx;
    m_pixels.dy = dy;
    m_pixels.clip.clear();
    const QRect surface = image->rect();
    // A window's paint is held to the region being painted, given in the surface's pixels.
    const QRegion system = engine->systemClip();
    if (system.isEmpty()) {
        m_pixels.clip.push_back(surface);
    } else {
        for (const QRect& part : system) {
            const QRect kept = part & surface;
            if (!kept.isEmpty())
                m_pixels.clip.push_back(kept);
        }
    }
    m_pixels.bits = image->bits();
    m_pixels.bytesPerLine = image->bytesPerLine();
    return true;
}

void QtPainter::writeBoxes(std::span<const QRect> boxes) const
{
    const std::uint32_t outline = pixelOf(m_outline);
    const std::uint32_t fill = pixelOf(m_fill);
    for (const QRect& clip : m_pixels.clip) {
        const int clipLeft = clip.left();
        const int clipTop = clip.top();
        const int clipRight = clip.right() + 1; // exclusive
        const int clipBottom = clip.bottom() + 1;
        for (const QRect& logical : boxes) {
            // The box in pixels, right and bottom exclusive; its inside is one pixel in on
            // every side when it is more than two pixels each way.
            const int left = logical.left() + m_pixels.dx;
            const int top = logical.top() + m_pixels.dy;
            const int right = left + logical.width();
            const int bottom = top + logical.height();
            const int x0 = std::max(left, clipLeft);
            const int x1 = std::min(right, clipRight);
            const int y0 = std::max(top, clipTop);
            const int y1 = std::min(bottom, clipBottom);
            if (x0 >= x1 || y0 >= y1)
                continue;
            const bool inside = !m_plain && logical.width() > 2 && logical.height() > 2;
            // The columns of the inside that lie within the clip.
            const int in0 = std::max(x0, left + 1);
            const int in1 = std::min(x1, right - 1);
            unsigned char* line = m_pixels.bits + static_cast<qsizetype>(y0) * m_pixels.bytesPerLine;
            for (int y = y0; y < y1; ++y, line += m_pixels.bytesPerLine) {
                auto* row = reinterpret_cast<std::uint32_t*>(line);
                if (!inside) {
                    fillRun(row + x0, x1 - x0, m_plain ? fill : outline);
                } else if (y == top || y == bottom - 1) {
                    fillRun(row + x0, x1 - x0, outline);
                } else {
                    // The outline's column at each side, where the clip keeps it.
                    if (x0 == left)
                        row[x0] = outline;
                    if (in0 < in1)
                        fillRun(row + in0, in1 - in0, fill);
                    if (x1 == right)
                        row[x1 - 1] = outline;
                }
            }
        }
    }
}

} // namespace glimra::playback
