/*
 * Sizes a window by starting from its preferred width and widening it in steps until the layout's
 * height fits the room.
 */
#include "widgets/ScreenFit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace glimra::app {

namespace {

constexpr int kWidthStep = 16;

} // namespace

void ScreenFit::fit(QWidget& window, int preferredWidth)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen != nullptr)
        fitInto(window, preferredWidth, screen->availableGeometry());
}

void ScreenFit::fitInto(QWidget& window, int preferredWidth, const QRect& room)
{
    QLayout* layout = window.layout();
    if (layout == nullptr)
        return;
    // Brings the layout's cached size hints up to date before they are measured.
    layout->activate();
    const auto heightAt = [layout](int width) {
        return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                           : layout->totalSizeHint().height();
    };
    const int least = layout->totalMinimumSize().width();
    // Raised to least because std::clamp needs its bounds in order, even when the room is too
    // narrow.
    const int widest = std::max(least, room.width() - kFrameAllowance);
    const int tallest = room.height() - kFrameAllowance;
    int width = std::clamp(std::max(preferredWidth, layout->totalSizeHint().width()), least, widest);
    // From 400 with widest 425 the tries are 416, then 425; at widest the loop ends even if the
    // height still exceeds the room.
    while (heightAt(width) > tallest && width < widest)
        width = std::min(widest, width + kWidthStep);
    window.resize(width, std::max(heightAt(width), layout->totalMinimumSize().height()));
}

} // namespace glimra::app
