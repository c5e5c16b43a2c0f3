#include "RenderTestFixtures.h"
#include "playback/QtPainter.h"
#include "playback/Renderer.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace glimra;
using playback::Rect;
using playback::Rgb;

namespace {

const QColor kBackground(255, 255, 255);

QImage blankImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    return image;
}

QColor qcolor(Rgb c)
{
    return {c.r, c.g, c.b};
}

//! What a filled rectangle with a one-pixel outline inside box must leave at (x, y).
QColor expectedPixel(const Rect& box, Rgb outline, Rgb fill, int x, int y)
{
    if (x < box.left || x >= box.right || y < box.top || y >= box.bottom)
        return kBackground;
    const bool edge = x == box.left || x == box.right - 1 || y == box.top || y == box.bottom - 1;
    return qcolor(edge ? outline : fill);
}

void expectEveryPixel(const QImage& image, const Rect& box, Rgb outline, Rgb fill)
{
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != expectedPixel(box, outline, fill, x, y) && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is "
                              << image.pixelColor(x, y).name().toStdString();
    EXPECT_EQ(wrong, 0);
}

} // namespace

TEST(RenderPixels, aRectangleFillsLeftToRightMinusOneWithItsOutlineOnTheEdgePixels)
{
    const Rgb outline{255, 0, 0};
    const Rgb fill{0, 0, 255};
    const Rect boxes[] = {
        {2, 3, 8, 10},  // an ordinary box
        {4, 4, 7, 7},   // 3 x 3: one fill pixel
        {4, 4, 6, 6},   // 2 x 2: outline only
        {5, 5, 6, 6},   // one pixel
        {0, 0, 12, 12}, // the whole image
        {-3, 9, 4, 15}, // partly outside the image
    };
    for (const Rect& box : boxes) {
        SCOPED_TRACE(testing::Message()
                     << box.left << "," << box.top << "," << box.right << "," << box.bottom);
        QImage image = blankImage(12, 12);
        {
            QPainter qp(&image);
            playback::QtPainter painter(qp);
            painter.setColours(outline, fill);
            painter.rectangle(box);
        }
        expectEveryPixel(image, box, outline, fill);
    }
}

TEST(RenderPixels, eachRectangleUsesTheColoursLastSetAndCoversEarlierOnes)
{
    const Rect first{0, 0, 5, 5};
    const Rect second{3, 3, 8, 8};
    const Rgb plain{10, 20, 30};
    QImage image = blankImage(10, 10);
    {
        QPainter qp(&image);
        playback::QtPainter painter(qp);
        painter.setColours({9, 9, 9}, {200, 100, 50});
        painter.rectangle(first);
        painter.setColours(plain, plain);
        painter.rectangle(second);
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor expected = expectedPixel(second, plain, plain, x, y) != kBackground
                                        ? qcolor(plain)
                                        : expectedPixel(first, {9, 9, 9}, {200, 100, 50}, x, y);
            EXPECT_EQ(image.pixelColor(x, y), expected) << "(" << x << ", " << y << ")";
        }
}

TEST(RenderPixels, aStoppedDisplayLeavesGreyCellsAndUntouchedPaddingMarginAndEmptyCells)
{
    // 3 x 1 cells of 12 x 14 with padding 1, the middle cell in no pattern.
    test::StillPlayback values;
    auto display = test::gridDisplay(3, 1, 12, 14, 1);
    test::addPattern(*display, values, {{0, 0}, {2, 0}}, 200, 100, 50, 128, true, 1);
    QImage image = blankImage(3 * 12 + 2, 14 + 2);
    {
        QPainter qp(&image);
        playback::QtPainter painter(qp);
        playback::renderDisplay(display.get(), values, {}, painter);
    }
    const QColor grey(128, 128, 128);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Cell c covers x 1 + 12c .. 12 + 12c; with padding 1 its box is 2 + 12c .. 12 + 12c
            // (exclusive) and 2 .. 14 (exclusive) down.
            const int c = (x - 1) / 12;
            const bool inBox =
                x >= 1 && (x - 1) % 12 >= 1 && (x - 1) % 12 <= 10 && c != 1 && c < 3 && y >= 2 && y <= 13;
            EXPECT_EQ(image.pixelColor(x, y), inBox ? grey : kBackground) << "(" << x << ", " << y << ")";
        }
    }
}

TEST(RenderPixels, aPlayingDisplayShowsTheOnFillInsideAGreyBorder)
{
    test::StillPlayback values;
    auto display = test::gridDisplay(1, 1, 12, 14, 1);
    test::addPattern(*display, values, {{0, 0}}, 200, 100, 50, 128, true, 1);
    test::markPlaying(values);
    QImage image = blankImage(14, 16);
    {
        QPainter qp(&image);
        playback::QtPainter painter(qp);
        playback::renderDisplay(display.get(), values, {}, painter);
    }
    expectEveryPixel(image, {2, 2, 12, 14}, {116, 116, 116}, {200, 100, 50});
}
