/*
 * Turns dialog units into pixels using font metrics taken once at construction, so a later font
 * change is not followed. rect() converts a control's edges, place() applies them and widens
 * labels, and inside() returns a copy shifted for a child widget.
 */
#include "widgets/DialogUnits.h"

#include <QLabel>
#include <QString>
#include <QWidget>
#include <algorithm>

namespace glimra::app {

DialogUnits::DialogUnits(const QWidget& widget)
    : m_metrics(widget.fontMetrics()), m_charWidth(m_metrics.averageCharWidth())
{}

DialogUnits DialogUnits::ofLetters(const QWidget& widget)
{
    DialogUnits units(widget);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Halves the width of a letter pair, rounding up: an advance of 390 gives 390 / 26 = 15, then
    // (15 + 1) / 2 = 8.
    units.m_charWidth = (units.m_metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    return units;
}

QRect DialogUnits::rect(int left, int top, int width, int height) const
{
    // Rounds edges, not sizes: at 7 pixels a character, units 1, 2 and 3 fall at 2, 4 and 5.
    const QRect whole(QPoint(x(left), y(top)), QPoint(x(left + width) - 1, y(top + height) - 1));
    return whole.translated(-m_origin);
}

void DialogUnits::place(QWidget& widget, int left, int top, int width, int height) const
{
    QRect at = rect(left, top, width, height);
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        int needed = label->sizeHint().width();
        if (label->wordWrap()) {
            needed = 0;
            for (const QString& word : label->text().split(QLatin1Char(' ')))
                needed = std::max(needed, label->fontMetrics().horizontalAdvance(word) + 2);
        }
        if (needed > at.width()) {
            // QRect::right() is left + width - 1, hence the + 1 that keeps the right edge fixed.
            if (label->alignment() & Qt::AlignRight)
                at.setLeft(at.right() + 1 - needed);
            else
                at.setWidth(needed);
        }
    }
    widget.setGeometry(at);
}

DialogUnits DialogUnits::inside(QPoint origin) const
{
    DialogUnits units(*this);
    // Added rather than assigned, so nested calls accumulate.
    units.m_origin += origin;
    return units;
}

} // namespace glimra::app
