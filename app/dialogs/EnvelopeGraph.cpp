/*
 * Paints the envelope graph from what the editor reports and passes mouse positions back to it;
 * the widget itself stores no time, curve or selection. resizeEvent gives the editor the size that
 * its pixel positions depend on. A left press, drags and the release go to pressAt, dragTo and
 * releaseAt, and released then lets the owner refresh its other controls. Paint order matters, as
 * later layers cover earlier ones.
 */
#include "dialogs/EnvelopeGraph.h"

#include "editor/EnvelopeEditor.h"
#include "editor/TimeText.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace glimra::app {

namespace {

const QColor kGrey(128, 128, 128);
const QColor kLightGrey(192, 192, 192);

// The box from (left, top) to (right, bottom), right and bottom excluded: a one-pixel
// outline along its inside and a fill within.
void box(QPainter& p, int left, int top, int right, int bottom, const QColor& outline, const QColor& fill)
{
    if (right <= left || bottom <= top)
        return;
    p.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), outline);
    // A box up to two pixels wide or high is all outline. From 0 to 10, the outline takes columns
    // 0 to 9 and the fill 1 to 8.
    if (right - left > 2 && bottom - top > 2)
        p.fillRect(QRect(QPoint(left + 1, top + 1), QPoint(right - 2, bottom - 2)), fill);
}

QColor curveColour(int envelopeIndex)
{
    switch (envelopeIndex) {
    case editor::kEdFlicker:
        return {255, 0, 255};
    case editor::kEdContrast:
        return {255, 255, 0};
    case editor::kEdRed:
        return {255, 0, 0};
    case editor::kEdGreen:
        return {0, 255, 0};
    default:
        return {0, 0, 255};
    }
}

} // namespace

EnvelopeGraph::EnvelopeGraph(editor::EnvelopeEditor& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor)
{
    // Without tracking, Qt sends moves only while a button is held, and the read-out would not
    // follow the mouse.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void EnvelopeGraph::resizeEvent(QResizeEvent* event)
{
    m_editor.setGraphSize(width(), height());
    QWidget::resizeEvent(event);
}

void EnvelopeGraph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    // A grey frame around the margin the plot area leaves.
    box(p, 0, 0, w, h, kGrey, palette().window().color());
    box(p, 8, 8, w - 8, h - 8, kGrey, Qt::black);

    // min and max accept the selection's ends in either order. At a width of 300 they are held to
    // 8 and 291; box leaves out its right end, so 290 is the last column filled.
    const int left = std::max(std::min(m_editor.selectionStartX(), m_editor.selectionEndX()), 8);
    const int right = std::min(std::max(m_editor.selectionStartX(), m_editor.selectionEndX()), w - 9);
    if (right - left > 0)
        box(p, left, 8, right, h - 9, kGrey, kGrey);

    const int shown = m_editor.shownEnvelope();
    std::vector<int> curves;
    if (shown >= editor::kEdRed && shown <= editor::kEdBlue)
        for (int k = editor::kEdRed; k <= editor::kEdBlue; ++k)
            if (k != shown)
                curves.push_back(k);
    // The shown curve goes last, so it lies over the grey ones.
    curves.push_back(shown);

    p.setRenderHint(QPainter::Antialiasing, false);
    // Stays at w, which draws no grey, unless a curve ends inside the plot; the earliest end wins.
    int greyFrom = w;
    for (int k : curves) {
        const editor::EnvelopeEditor::Curve c = m_editor.curve(k);
        p.setPen(QPen(k == shown ? curveColour(k) : kGrey, 0));
        for (std::size_t i = 1; i < c.ys.size(); ++i)
            p.drawLine(QPoint(8 + static_cast<int>(i) - 1, c.ys[i - 1]),
                       QPoint(8 + static_cast<int>(i), c.ys[i]));
        if (c.endX < w - 8)
            greyFrom = std::min(greyFrom, c.endX);
    }
    if (greyFrom < w - 8)
        box(p, greyFrom, 8, w - 8, h - 8, kLightGrey, kLightGrey);

    // The outer max keeps clamp's bounds in order on a graph narrower than 17 pixels.
    const int x = std::clamp(m_editor.mapping().timeToX(m_editor.cursorTime()), 8, std::max(8, w - 9));
    p.fillRect(QRect(x, 8, 1, h - 16), Qt::white);
}

void EnvelopeGraph::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_editor.pressAt(event->position().toPoint().x());
}

void EnvelopeGraph::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (!rect().contains(at)) {
        // Outside the graph the selection stays where the mouse left it.
        emit readout(QStringLiteral("Time"));
        return;
    }
    if (event->buttons() & Qt::LeftButton) {
        m_editor.dragTo(at.x());
        update();
    }
    emit readout(
        QString::fromStdString(editor::formatMinutesSecondsMillis(m_editor.mapping().xToTime(at.x()))));
}

void EnvelopeGraph::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    m_editor.releaseAt(at.x(), rect().contains(at));
    update();
    emit released();
}

void EnvelopeGraph::leaveEvent(QEvent* event)
{
    // The mouse can leave without a last move outside the graph, so the read-out is reset here
    // too.
    emit readout(QStringLiteral("Time"));
    QWidget::leaveEvent(event);
}

} // namespace glimra::app
