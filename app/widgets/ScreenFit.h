#pragma once

#include <QRect>

class QWidget;

namespace glimra::app {

//! Sizes a window of word-wrapped texts so that all of it shows on its screen, whatever the
//! screen's scale: it takes its preferred width where that is enough, and is widened (up to
//! the screen's width) as far as its texts need to fit the screen's height. Without this, the
//! platform would cap a window's first size at two thirds of the screen and cut off the rest.
//! User interface thread.
class ScreenFit
{
public:
    //! Room left for the window manager's frame and title bar around the window, pixels
    //! (device-independent).
    static constexpr int kFrameAllowance = 48;

    //! Sizes window on the work area of its screen.
    static void fit(QWidget& window, int preferredWidth);
    //! Sizes window to fit room (device-independent pixels).
    static void fitInto(QWidget& window, int preferredWidth, const QRect& room);
};

} // namespace glimra::app
