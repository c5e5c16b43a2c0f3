/*
 * Shows the display grid from one stored layout, which redraw() computes from the edit state, the
 * widget's size and the two scroll positions. Painting and the scroll bars both read that layout.
 * A scroll action changes a position and redraws; a left release finds the cell under the mouse,
 * lets the state change it, redraws and then signals. Code that changes the state elsewhere has to
 * call redraw() for the change to show.
 */
#include "dialogs/DisplayPreview.h"

#include "editor/EditProgramState.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

namespace glimra::app {

namespace {

// Swallows the wheel over a scroll bar: the preview moves only by the arrows and the thumb.
class WheelStop final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true ends the event here, before the bar sees it.
        if (event->type() == QEvent::Wheel)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

editor::ScrollRequest requestOf(int action, bool thumbHeld)
{
    using editor::ScrollRequest;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return ScrollRequest::LineBack;
    case QAbstractSlider::SliderSingleStepAdd:
        return ScrollRequest::LineForward;
    case QAbstractSlider::SliderPageStepSub:
        return ScrollRequest::PageBack;
    case QAbstractSlider::SliderPageStepAdd:
        return ScrollRequest::PageForward;
    case QAbstractSlider::SliderMove:
        // Without tracking, a moving thumb only acts when it is let go.
        return thumbHeld ? ScrollRequest::Drag : ScrollRequest::ThumbRelease;
    // Jumps to either end of the bar arrive here too.
    default:
        return ScrollRequest::Other;
    }
}

} // namespace

PreviewColours PreviewColours::from(const QPalette& palette)
{
    PreviewColours colours;
    // The Active group is named outright, so the colours stay the same when the window loses the
    // focus.
    colours.windowBackground = palette.color(QPalette::Active, QPalette::Base);
    colours.buttonFace = palette.color(QPalette::Active, QPalette::Button);
    return colours;
}

void paintPreview(QPainter& painter, const editor::PreviewLayout& layout, const PreviewColours& colours)
{
    using editor::PreviewKind;
    for (const editor::PreviewRect& r : layout.rects) {
        // right and bottom lie just past the rectangle, while QRect's second corner belongs to it,
        // hence the -1. Left 0 and right 10 give columns 0 to 9, and equal edges give an empty
        // rectangle that is skipped.
        const QRect whole(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
        if (whole.isEmpty())
            continue;
        QColor outline = colours.grey;
        QColor fill;
        switch (r.kind) {
        case PreviewKind::Background:
            fill = colours.white;
            break;
        case PreviewKind::Free:
            fill = colours.windowBackground;
            break;
        case PreviewKind::Other:
            fill = colours.buttonFace;
            // Without a border the outline takes the fill's colour, so the cell is one solid
            // block.
            if (!r.border)
                outline = colours.buttonFace;
            break;
        case PreviewKind::Current:
            fill = colours.navy;
            if (!r.border)
                outline = colours.navy;
            break;
        }
        // The outline is the rectangle's outermost ring of pixels, the fill what lies inside it.
        painter.fillRect(whole, outline);
        // A 3 by 3 rectangle keeps one inner pixel; a 2 by 2 one has none and is all outline.
        const QRect inside = whole.adjusted(1, 1, -1, -1);
        if (!inside.isEmpty())
            painter.fillRect(inside, fill);
    }
}

DisplayPreview::DisplayPreview(editor::EditProgramState& state, QScrollBar& rows, QScrollBar& columns,
                               QWidget* parent)
    : QWidget(parent), m_state(state), m_rows(rows), m_columns(columns)
{
    // Qt erases nothing before paintEvent, so the layout's rectangles have to cover the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    connectBar(m_columns, true);
    connectBar(m_rows, false);
    showBar(m_columns, m_layout.horizontal);
    showBar(m_rows, m_layout.vertical);
}

void DisplayPreview::connectBar(QScrollBar& bar, bool horizontal)
{
    bar.setTracking(false);
    bar.setContextMenuPolicy(Qt::PreventContextMenu);
    // The bar is the filter's parent and deletes it.
    bar.installEventFilter(new WheelStop(&bar));
    connect(&bar, &QAbstractSlider::actionTriggered, this, [this, &bar, horizontal](int action) {
        const editor::PreviewScrollBar& shown = horizontal ? m_layout.horizontal : m_layout.vertical;
        const int position =
            editor::scrolledPosition(shown, requestOf(action, bar.isSliderDown()), bar.sliderPosition());
        // actionTriggered comes after the bar has moved its slider position but before it takes
        // that as its value. Setting the slider position here therefore replaces the bar's own
        // step with the computed one.
        bar.setSliderPosition(position);
        int& mine = horizontal ? m_horizontalPosition : m_verticalPosition;
        // An action that leaves the position unchanged, such as a step back at the start, costs no
        // new layout.
        if (position != mine) {
            mine = position;
            redraw();
        }
    });
}

void DisplayPreview::showBar(QScrollBar& bar, const editor::PreviewScrollBar& state)
{
    // Keeps listeners of the bar from taking these updates for the user's scrolling. The range
    // goes first, because setValue() clamps to it: with an old maximum of 3, a new position of 5
    // would end up as 3.
    const QSignalBlocker quiet(&bar);
    bar.setRange(0, state.maximum);
    bar.setValue(state.position);
    bar.setEnabled(state.enabled);
}

void DisplayPreview::redraw()
{
    m_layout = editor::layOutPreview(m_state.model(), m_state.currentPattern(), width(), height(),
                                     m_horizontalPosition, m_verticalPosition);
    // The layout may settle on other positions than those asked for. Taking them back keeps hit
    // testing in line with what is painted.
    m_horizontalPosition = m_layout.horizontal.position;
    m_verticalPosition = m_layout.vertical.position;
    // At least 1, even when the layout reports no visible columns or rows.
    m_columns.setPageStep(std::max(1, m_layout.visibleColumns));
    m_rows.setPageStep(std::max(1, m_layout.visibleRows));
    showBar(m_columns, m_layout.horizontal);
    showBar(m_rows, m_layout.vertical);
    update();
}

void DisplayPreview::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    paintPreview(painter, m_layout, PreviewColours::from(palette()));
}

void DisplayPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw();
}

void DisplayPreview::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Colours are read from the palette at each paint, so a repaint is enough and the layout
    // stays.
    if (event->type() == QEvent::PaletteChange)
        update();
}

void DisplayPreview::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // The widget holds the mouse from press to release, so a release can arrive from outside it.
    // At width 200, x = 199.5 is inside and 200 is not.
    const bool over = at.x() >= 0 && at.y() >= 0 && at.x() < width() && at.y() < height();
    if (event->button() != Qt::LeftButton || !over) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const editor::GridPosition cell =
        editor::previewHit(m_state.model(), static_cast<int>(std::floor(at.x())),
                           static_cast<int>(std::floor(at.y())), m_horizontalPosition, m_verticalPosition);
    const editor::CellClick done = m_state.releaseOverCell(cell.column, cell.row);
    redraw();
    // Sent after the redraw, so a listener that reads layout() gets the new one.
    if (done != editor::CellClick::Nothing)
        emit cellsChanged();
}

} // namespace glimra::app
