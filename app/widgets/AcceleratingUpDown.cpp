/*
 * Draws two arrow halves and turns mouse and key holds into signed step requests. A press records
 * direction, source and start time and requests a step at once; the m_repeat timer then continues
 * a mouse hold, while the keyboard's own auto-repeat continues a key hold. Each request takes its
 * step from the schedule by the time held. A hold ends in release(), reached from a button or key
 * release, loss of focus, hiding, or another window turning modal.
 */
#include "widgets/AcceleratingUpDown.h"

#include "widgets/DialogUnits.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>

namespace glimra::app {

namespace {

// A held button first waits as a key does before it repeats, then repeats ten times a second.
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 100;

} // namespace

std::vector<AcceleratingUpDown::Acceleration> AcceleratingUpDown::steady()
{
    return {{0, 1}};
}

AcceleratingUpDown::AcceleratingUpDown(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_orientation(orientation), m_schedule(steady())
{
    // Reachable by Tab for the arrow keys; a click leaves the focus where it is, as the field
    // being stepped keeps it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The timer starts at the first reading. Holding it by shared pointer lets the const lambda
    // start it, and copies of the clock keep the same time base.
    m_clock = [timer = std::make_shared<QElapsedTimer>()]() {
        if (!timer->isValid())
            timer->start();
        return timer->elapsed();
    };
    connect(&m_repeat, &QTimer::timeout, this, &AcceleratingUpDown::repeatNow);
}

void AcceleratingUpDown::setAcceleration(std::vector<Acceleration> schedule)
{
    // The list is never left empty, since stepAfter reads its front without checking.
    m_schedule = schedule.empty() ? steady() : std::move(schedule);
}

// The last entry already reached wins, as the loop runs to the end; this is why the schedule must
// be ordered by heldMs. With {0, 1}, {2000, 5}, 1999 ms gives 1 and 2000 ms gives 5.
int AcceleratingUpDown::stepAfter(qint64 heldMs) const
{
    int step = m_schedule.front().step;
    for (const Acceleration& a : m_schedule)
        if (heldMs >= a.heldMs)
            step = a.step;
    return step;
}

QSize AcceleratingUpDown::sizeHint() const
{
    const DialogUnits du(*this);
    return m_orientation == Qt::Horizontal ? du.size(22, 12) : du.size(11, 12);
}

// The split must match the boxes drawn in paintEvent. At a width of 21 the half is 10, so x = 9
// lowers and x = 10 raises; y grows downwards, so the smaller y raises.
int AcceleratingUpDown::directionAt(const QPoint& pos) const
{
    if (m_orientation == Qt::Horizontal)
        return pos.x() < width() / 2 ? -1 : 1;
    return pos.y() < height() / 2 ? 1 : -1;
}

// Up and Down work in both orientations. Left and Right give 0 on a vertical control, so that
// keyPressEvent passes them on to QWidget.
int AcceleratingUpDown::directionOf(int key) const
{
    switch (key) {
    case Qt::Key_Up:
        return 1;
    case Qt::Key_Down:
        return -1;
    case Qt::Key_Right:
        return m_orientation == Qt::Horizontal ? 1 : 0;
    case Qt::Key_Left:
        return m_orientation == Qt::Horizontal ? -1 : 0;
    default:
        return 0;
    }
}

// The state is complete before request() emits, since the owner's slot may open a message box. A
// mouse hold requests at about 0, 400, 500 and 600 ms, and so on.
void AcceleratingUpDown::press(int direction, bool byMouse)
{
    m_direction = direction;
    m_byMouse = byMouse;
    m_pressedAt = m_clock();
    update();
    if (byMouse)
        m_repeat.start(kFirstRepeatMs);
    request();
}

void AcceleratingUpDown::release()
{
    m_repeat.stop();
    if (m_direction != 0) {
        m_direction = 0;
        update();
    }
}

void AcceleratingUpDown::request()
{
    const int step = stepAfter(m_clock() - m_pressedAt);
    emit stepRequested(m_direction * step);
}

void AcceleratingUpDown::repeatNow()
{
    if (m_direction == 0)
        return;
    // A message box opened by the owner takes the mouse: its release never reaches us.
    if (const QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != window()) {
        release();
        return;
    }
    // The first tick comes after the longer wait and shortens the interval; later ticks leave the
    // timer alone.
    if (m_byMouse && m_repeat.interval() != kRepeatMs)
        m_repeat.start(kRepeatMs);
    request();
}

void AcceleratingUpDown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    press(directionAt(event->position().toPoint()), true);
}

void AcceleratingUpDown::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        release();
    QWidget::mouseReleaseEvent(event);
}

void AcceleratingUpDown::keyPressEvent(QKeyEvent* event)
{
    const int direction = directionOf(event->key());
    if (direction == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The keyboard repeats by itself; the time held counts from the first press.
    if (event->isAutoRepeat() && m_direction == direction && !m_byMouse)
        request();
    else
        press(direction, false);
}

void AcceleratingUpDown::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat can deliver release events while the key is still down; ending the hold on them
    // would restart the time held, and the step would not grow.
    if (!event->isAutoRepeat() && directionOf(event->key()) != 0 && !m_byMouse)
        release();
    QWidget::keyReleaseEvent(event);
}

void AcceleratingUpDown::focusOutEvent(QFocusEvent* event)
{
    // The key's release will go to the widget that takes the focus, so a key hold must end here. A
    // mouse hold does not depend on focus and goes on.
    if (!m_byMouse)
        release();
    QWidget::focusOutEvent(event);
}

void AcceleratingUpDown::hideEvent(QHideEvent* event)
{
    release();
    QWidget::hideEvent(event);
}

void AcceleratingUpDown::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const bool horizontal = m_orientation == Qt::Horizontal;
    const QRect whole = rect();
    // The lowering half first: left, or bottom.
    const QRect lower =
        horizontal ? QRect(0, 0, whole.width() / 2, whole.height())
                   : QRect(0, whole.height() / 2, whole.width(), whole.height() - whole.height() / 2);
    const QRect raise = horizontal
                            ? QRect(whole.width() / 2, 0, whole.width() - whole.width() / 2, whole.height())
                            : QRect(0, 0, whole.width(), whole.height() / 2);
    const struct
    {
        QRect box;
        int direction;
        QStyle::PrimitiveElement arrow;
    } halves[] = {
        {lower, -1, horizontal ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowDown},
        {raise, 1, horizontal ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowUp},
    };
    for (const auto& half : halves) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = half.box;
        option.state |= m_direction == half.direction ? QStyle::State_Sunken : QStyle::State_Raised;
        if (!hasFocus())
            option.state &= ~QStyle::State_HasFocus;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
        QStyleOption arrow;
        arrow.initFrom(this);
        // A quarter of the shorter side, but at least 2: a 22 by 24 half gets 5.
        const int inset = std::max(2, std::min(half.box.width(), half.box.height()) / 4);
        arrow.rect = half.box.adjusted(inset, inset, -inset, -inset);
        if (m_direction == half.direction)
            arrow.rect.translate(1, 1);
        style()->drawPrimitive(half.arrow, &arrow, &painter, this);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = whole.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

} // namespace glimra::app
