#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

namespace glimra::app {

//! Sizes given in dialog units, the font-relative units the dialogs were designed in: a
//! horizontal unit is a quarter of the font's average character width, a vertical unit an
//! eighth of its height. User interface thread.
class DialogUnits
{
public:
    explicit DialogUnits(const QWidget& widget)
        : m_metrics(widget.fontMetrics()), m_charWidth(m_metrics.averageCharWidth())
    {}

    //! Units whose average character width is that of the 52 letters of the alphabet in the
    //! widget's font. Dialogs placed control by control from a fixed table use these, so that the
    //! texts the table's widths were made for fit in any font.
    static DialogUnits ofLetters(const QWidget& widget)
    {
        DialogUnits units(widget);
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        units.m_charWidth = (units.m_metrics.horizontalAdvance(letters) / 26 + 1) / 2;
        return units;
    }

    //! Pixels (device-independent) of x horizontal units.
    int x(int units) const { return (units * m_charWidth + 2) / 4; }
    //! Pixels (device-independent) of y vertical units.
    int y(int units) const { return (units * m_metrics.height() + 4) / 8; }
    QSize size(int width, int height) const { return {x(width), y(height)}; }
    //! The rectangle of a control placed at (left, top) with size width x height, all in units;
    //! its edges are those of the units, so that neighbouring controls meet where they should.
    QRect rect(int left, int top, int width, int height) const
    {
        return {QPoint(x(left), y(top)), QPoint(x(left + width) - 1, y(top + height) - 1)};
    }

private:
    QFontMetrics m_metrics;
    int m_charWidth;
};

} // namespace glimra::app
