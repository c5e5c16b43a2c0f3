#pragma once

#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace glimra::app {

//! Sizes given in dialog units, the font-relative units the dialogs were designed in: a
//! horizontal unit is a quarter of the font's average character width, a vertical unit an
//! eighth of its height. User interface thread.
class DialogUnits
{
public:
    explicit DialogUnits(const QWidget& widget);

    //! Units whose average character width is that of the 52 letters of the alphabet in the
    //! widget's font. Dialogs placed control by control from a fixed table use these, so that the
    //! texts the table's widths were made for fit in any font.
    static DialogUnits ofLetters(const QWidget& widget);

    //! Pixels (device-independent) of x horizontal units.
    int x(int units) const { return (units * m_charWidth + 2) / 4; }
    //! Pixels (device-independent) of y vertical units.
    int y(int units) const { return (units * m_metrics.height() + 4) / 8; }
    QSize size(int width, int height) const { return {x(width), y(height)}; }

    //! The rectangle of a control placed at (left, top) with size width x height, all in units,
    //! in the pixels of the widget it is placed in (see inside()). Its edges are those of the
    //! units, so that neighbouring controls meet where they should.
    QRect rect(int left, int top, int width, int height) const;
    //! Places widget at rect(left, top, width, height). A label in a font wider than the layout's
    //! grows to keep its text whole rather than lose its end: to its whole text on one line, to
    //! its longest word when it wraps; towards the left when it is aligned right, else towards the
    //! right, so that it never runs under the control it labels.
    void place(QWidget& widget, int left, int top, int width, int height) const;

    //! The same units for the controls of a child widget whose top left corner lies at origin
    //! (pixels) in the widget these units lay out: rectangles are still given in the units of
    //! the whole, and come out in the child's own pixels, where the whole's layout puts them.
    DialogUnits inside(QPoint origin) const;

private:
    QFontMetrics m_metrics;
    int m_charWidth;
    QPoint m_origin; // of the widget placed in, in the pixels of the whole
};

} // namespace glimra::app
