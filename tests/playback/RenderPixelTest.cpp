#include "RenderTestFixtures.h"
#include "playback/QtPainter.h"
#include "playback/Renderer.h"

#include <QImage>
#include <QPaintEngine>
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

namespace {

//! A display drawn over and over as its patterns change: the frame kept in one image and
//! drawn again from a DisplayLayout, whole or only where patterns changed, must always hold
//! the pixels of the plain whole-frame pass on a fresh image.
struct KeptFrame
{
    QImage kept = blankImage(48, 40);
    playback::DisplayLayout layout;

    void expectSameAsPlainPass(const model::CDisplay& display, const test::StillPlayback& values,
                               playback::FrameDraw draw)
    {
        {
            QPainter qp(&kept);
            playback::QtPainter painter(qp);
            playback::renderDisplay(&display, values, {}, layout, painter, draw);
        }
        QImage plain = blankImage(kept.width(), kept.height());
        {
            QPainter qp(&plain);
            playback::QtPainter painter(qp);
            playback::renderDisplay(&display, values, {}, painter);
        }
        int wrong = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (kept.pixelColor(x, y) != plain.pixelColor(x, y) && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is "
                                  << kept.pixelColor(x, y).name().toStdString() << ", not "
                                  << plain.pixelColor(x, y).name().toStdString();
        EXPECT_EQ(wrong, 0);
    }
};

} // namespace

TEST(RenderPixels, aKeptFrameDrawnAgainWholeOrByChangesMatchesThePlainPass)
{
    struct Case
    {
        const char* name;
        std::int32_t cell;
        std::int32_t padding;
        std::int32_t border;
    };
    // Cells of 1 to 3 pixels leave boxes with no inside; a negative padding makes neighbours'
    // boxes overlap.
    const Case cases[] = {
        {"padded", 9, 1, 0},
        {"padded with borders", 9, 1, 1},
        {"no padding", 9, 0, 1},
        {"3 pixel cells", 3, 0, 1},
        {"2 pixel cells", 2, 0, 1},
        {"1 pixel cells", 1, 0, 1},
        {"overlapping boxes", 9, -2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::StillPlayback values;
        auto display = test::gridDisplay(4, 3, c.cell, c.cell, c.padding);
        // The second pattern covers a cell of the first; the first lists a cell twice.
        auto& first = test::addPattern(*display, values, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, 200, 100, 50, 128,
                                       true, c.border);
        auto& second =
            test::addPattern(*display, values, {{1, 0}, {2, 1}}, 10, 220, 30, 200, false, c.border);
        auto& third = test::addPattern(*display, values, {{3, 2}, {2, 2}}, 90, 90, 250, 60, true, 0);
        KeptFrame frame;
        // Stopped, then playing, then phases and colours changing one pattern at a time.
        frame.expectSameAsPlainPass(*display, values, playback::FrameDraw::Changes);
        test::markPlaying(values);
        frame.expectSameAsPlainPass(*display, values, playback::FrameDraw::Changes);
        values.patterns[&first].on = false;
        frame.expectSameAsPlainPass(*display, values, playback::FrameDraw::Changes);
        values.patterns[&second].red = 255;
        frame.expectSameAsPlainPass(*display, values, playback::FrameDraw::Changes);
        values.patterns[&third].on = false;
        values.patterns[&first].on = true;
        frame.expectSameAsPlainPass(*display, values, playback::FrameDraw::Changes);
        frame.expectSameAsPlainPass(*display, values, playback::FrameDraw::Whole);
        // Cells changed in place are noticed: the layout is made again and all is drawn.
        second.pattern->cells[1].column = 3;
        frame.kept.fill(kBackground);
        frame.expectSameAsPlainPass(*display, values, playback::FrameDraw::Changes);
        values.display = {};
        frame.expectSameAsPlainPass(*display, values, playback::FrameDraw::Changes);
    }
}

TEST(RenderPixels, boxesWrittenStraightIntoASurfaceMatchThePaintersPixels)
{
    // A 32-bit surface takes the boxes directly; a 24-bit one goes through the painter. Both
    // must end up with the same pixels, whatever the shift, the surface's own clip (as a
    // window's paint has), the colours and the boxes' sizes, including boxes cut by the
    // surface's edges and by the clip.
    const Rect boxes[] = {{-3, -3, 4, 5}, {6, 2, 12, 9},    {13, 1, 14, 2}, {15, 3, 17, 5}, {18, 3, 21, 6},
                          {1, 10, 9, 18}, {10, 11, 26, 22}, {22, 0, 30, 7}, {-5, 18, 2, 30}};
    struct Case
    {
        const char* what;
        QPoint shift;
        QRegion clip; // empty: none
        Rgb outline;
        Rgb fill;
    };
    const QRegion twoParts = QRegion(2, 1, 9, 12) + QRegion(12, 8, 20, 40);
    const Case cases[] = {
        {"plain", {0, 0}, {}, {40, 90, 200}, {40, 90, 200}},
        {"outlined", {0, 0}, {}, {128, 128, 128}, {250, 10, 10}},
        {"shifted", {3, -2}, {}, {128, 128, 128}, {250, 10, 10}},
        {"clipped", {0, 0}, twoParts, {128, 128, 128}, {250, 10, 10}},
        {"shifted and clipped, plain", {-1, 2}, twoParts, {0, 200, 0}, {0, 200, 0}},
    };
    for (const Case& c : cases) {
        QImage images[] = {QImage(24, 26, QImage::Format_RGB32), QImage(24, 26, QImage::Format_RGB888)};
        for (QImage& image : images) {
            image.fill(kBackground);
            if (!c.clip.isEmpty())
                image.paintEngine()->setSystemClip(c.clip);
            QPainter qp(&image);
            qp.translate(c.shift);
            {
                playback::QtPainter painter(qp);
                painter.setColours(c.outline, c.fill);
                painter.rectangles(boxes);
                // One at a time too, in another colour, over the first ones.
                painter.setColours(c.fill, c.outline);
                painter.rectangle({4, 20, 9, 25});
                painter.rectangle({-2, 6, 3, 9});
            }
            qp.end();
            image.paintEngine()->setSystemClip({});
        }
        const QImage direct = images[0];
        const QImage painted = images[1].convertToFormat(QImage::Format_RGB32);
        int wrong = 0;
        for (int y = 0; y < direct.height(); ++y)
            for (int x = 0; x < direct.width(); ++x)
                if (direct.pixel(x, y) != painted.pixel(x, y) && ++wrong <= 5)
                    ADD_FAILURE() << c.what << ": pixel (" << x << ", " << y << ") is " << std::hex
                                  << direct.pixel(x, y) << ", the painter gives " << painted.pixel(x, y);
        EXPECT_EQ(wrong, 0) << c.what;
    }
}
