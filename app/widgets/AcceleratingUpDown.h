#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

namespace glimra::app {

//! An up-down control: a pair of arrow buttons, side by side or one above the other, that
//! asks its owner for steps instead of holding a value. A click or an arrow key asks for one
//! step; holding the button or the key repeats the request, and the step grows with the time
//! held on a schedule. The owner applies or refuses each step, which is how ranges that the
//! arrows must not leave and steps that are ignored are built. User interface thread.
class AcceleratingUpDown final : public QWidget
{
    Q_OBJECT

public:
    //! From heldMs of holding on, each request moves by step.
    struct Acceleration
    {
        int heldMs;
        int step;
    };
    //! One step at a time, however long the button is held.
    static std::vector<Acceleration> steady();

    //! A clock in ms; only differences between its readings matter.
    using Clock = std::function<qint64()>;

    //! Horizontal: left arrow lowers, right arrow raises. Vertical: the upper arrow raises.
    explicit AcceleratingUpDown(Qt::Orientation orientation, QWidget* parent = nullptr);

    //! The schedule, ordered by heldMs, the first entry at 0 ms. An empty one is steady().
    void setAcceleration(std::vector<Acceleration> schedule);
    //! The step of the schedule after heldMs of holding on.
    int stepAfter(qint64 heldMs) const;
    //! Replaces the steady clock that measures how long a button is held (tests).
    void setClock(Clock clock) { m_clock = std::move(clock); }

    //! What the repeat timer does while a button is held: asks for the next step. Public so
    //! that tests can hold a button for a given time without waiting for it.
    void repeatNow();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    //! The user asks to move by step: positive to raise, negative to lower.
    void stepRequested(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    //! +1 for the raising half of the widget at pos, -1 for the lowering half.
    int directionAt(const QPoint& pos) const;
    //! +1, -1 or 0 for a key.
    int directionOf(int key) const;
    void press(int direction, bool byMouse);
    void release();
    void request();

    Qt::Orientation m_orientation;
    std::vector<Acceleration> m_schedule;
    Clock m_clock;
    QTimer m_repeat;
    qint64 m_pressedAt = 0;
    int m_direction = 0; // the held button: +1, -1, or 0 for none
    bool m_byMouse = false;
};

} // namespace glimra::app
