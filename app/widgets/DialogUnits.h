#pragma once

#include <QFontMetrics>
#include <QSize>
#include <QWidget>

namespace glimra::app {

//! Sizes given in dialog units, the font-relative units the dialogs were designed in: a
//! horizontal unit is a quarter of the font's average character width, a vertical unit an
//! eighth of its height. User interface thread.
class DialogUnits
{
public:
    explicit DialogUnits(const QWidget& widget) : m_metrics(widget.fontMetrics()) {}

    //! Pixels (device-independent) of x horizontal units.
    int x(int units) const { return (units * m_metrics.averageCharWidth() + 2) / 4; }
    //! Pixels (device-independent) of y vertical units.
    int y(int units) const { return (units * m_metrics.height() + 4) / 8; }
    QSize size(int width, int height) const { return {x(width), y(height)}; }

private:
    QFontMetrics m_metrics;
};

} // namespace glimra::app
