/*
 * Checks how the renderer turns a display and its playback values into painter calls: the colours
 * a pattern gets, where the box of a cell lies and in what order boxes are drawn. The rendering
 * tests build a grid with patterns from the fixtures, set the playback state, run renderDisplay
 * into a RecordingPainter and compare the calls it kept, or the boxes or colours read back from
 * them, with values worked out by hand. The colour arithmetic, the origin and the kept layout are
 * tested by direct calls instead. No pixels are involved.
 */
#include "RenderTestFixtures.h"
#include "playback/Renderer.h"

#include <gtest/gtest.h>
#include <variant>
#include <vector>

using namespace glimra;
using playback::PatternColours;
using playback::Rect;
using playback::RenderPlacement;
using playback::Rgb;

namespace {

struct Colours
{
    Rgb outline;
    Rgb fill;
    // Needed by EXPECT_EQ on vectors of Colours, and on vectors of Command, since a variant
    // compares through its alternatives.
    friend bool operator==(const Colours&, const Colours&) = default;
};

using Command = std::variant<Colours, Rect>;

//! Keeps every call the renderer makes, in order.
class RecordingPainter final : public playback::Painter
{
public:
    void setColours(Rgb outline, Rgb fill) override { commands.emplace_back(Colours{outline, fill}); }
    void rectangle(const Rect& box) override { commands.emplace_back(box); }

    // Drops the colour calls but keeps the drawing order, so tests of geometry don't depend on
    // colours.
    std::vector<Rect> rects() const
    {
        std::vector<Rect> out;
        for (const auto& c : commands)
            if (const auto* r = std::get_if<Rect>(&c))
                out.push_back(*r);
        return out;
    }
    //! The colours each rectangle was drawn with.
    std::vector<Colours> coloursOfRects() const
    {
        std::vector<Colours> out;
        // Replays the calls: a colour call replaces the current pair, a rectangle notes the pair
        // in force. One colour call followed by two boxes gives two equal entries; a colour call
        // with no box after it gives none.
        Colours current{};
        for (const auto& c : commands) {
            if (const auto* col = std::get_if<Colours>(&c))
                current = *col;
            else
                out.push_back(current);
        }
        return out;
    }

    // Both kinds of call share one list, because two lists would lose which colours were in force
    // for which box.
    std::vector<Command> commands;
};

Rgb grey(std::uint8_t g)
{
    return {g, g, g};
}

// Not maximized and with no visible part set: the grid starts at (1, 1) and no box is left out for
// lying beyond what shows.
const RenderPlacement kNormal{};

} // namespace

TEST(RenderColours, followTheOnOffAndBorderRulesWithLowEightBits)
{
    struct Case
    {
        std::int32_t r, g, b, k, border;
        // In the order fill on, fill off, outline on, outline off.
        PatternColours expected;
    };
    // A component's off value is c x (255 - k) / 255, truncated: 200 x 127 / 255 gives 99. Without
    // a border the outlines equal the fills. With one, the on outline is a third of the sum of the
    // components, 350 / 3 = 116, and the off outline a sixth, 350 / 6 = 58, so contrast plays no
    // part in it. The low 8 bits are taken last: 300 becomes 44, but its half is still 150.
    const Case cases[] = {
        // The worked example, without and with a border.
        {200, 100, 50, 128, 0, {{200, 100, 50}, {99, 49, 24}, {200, 100, 50}, {99, 49, 24}}},
        {200, 100, 50, 128, 1, {{200, 100, 50}, {99, 49, 24}, grey(116), grey(58)}},
        // Any nonzero border flag draws grey outlines.
        {200, 100, 50, 128, -3, {{200, 100, 50}, {99, 49, 24}, grey(116), grey(58)}},
        // No contrast: off equals on; full contrast: off is black.
        {10, 20, 30, 0, 0, {{10, 20, 30}, {10, 20, 30}, {10, 20, 30}, {10, 20, 30}}},
        {10, 20, 30, 255, 0, {{10, 20, 30}, {0, 0, 0}, {10, 20, 30}, {0, 0, 0}}},
        // Values a fresh pattern holds: black, outline black too.
        {0, 0, 0, 0, 1, {{0, 0, 0}, {0, 0, 0}, grey(0), grey(0)}},
        // Out of range: every component keeps its low 8 bits, after signed truncation.
        {300, -1, 256, 0, 0, {{44, 255, 0}, {44, 255, 0}, {44, 255, 0}, {44, 255, 0}}},
        {255, 1, 0, -1, 0, {{255, 1, 0}, {0, 1, 0}, {255, 1, 0}, {0, 1, 0}}},
        // Truncation toward zero: -127 / 255 is 0, not -1 (which would give 255).
        {-1, 0, 0, 128, 0, {{255, 0, 0}, {0, 0, 0}, {255, 0, 0}, {0, 0, 0}}},
        {300, 300, 300, 0, 1, {{44, 44, 44}, {44, 44, 44}, grey(44), grey(150)}},
        // 32-bit wrap instead of overflow for absurd file values.
        {INT32_MAX,
         INT32_MAX,
         INT32_MAX,
         INT32_MIN,
         1,
         {{255, 255, 255}, {255, 255, 255}, grey(0xA9), grey(0x54)}},
    };
    // In the last row the sum wraps to 2147483645; its third, 715827881, ends in the byte 0xA9 and
    // its sixth, 357913940, in 0x54. The off product wraps to -255, and -255 / 255 = -1 leaves
    // 255.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.r << "," << c.g << "," << c.b << " K " << c.k << " border " << c.border);
        EXPECT_EQ(playback::patternColours(c.r, c.g, c.b, c.k, c.border), c.expected);
    }
}

TEST(RenderOrigin, isOneOneUnlessMaximizedThenTheGridIsCentredOnTheScreen)
{
    // The grid measures 8 x 12 = 96 by 8 x 14 = 112 pixels, and padding adds nothing to it: (1024
    // - 96) / 2 = 464 and (768 - 112) / 2 = 328. On the 91 pixel wide screen, -5 / 2 gives -2, not
    // -3.
    auto display = test::gridDisplay(8, 8, 12, 14, 1);
    EXPECT_EQ(playback::displayOrigin(*display, {false, 1024, 768}), (playback::Point{1, 1}));
    EXPECT_EQ(playback::displayOrigin(*display, {true, 1024, 768}), (playback::Point{464, 328}));
    // A grid larger than the screen: the half-difference truncates toward zero.
    EXPECT_EQ(playback::displayOrigin(*display, {true, 91, 100}), (playback::Point{-2, -6}));
}

TEST(RenderBoxes, paddingInsetsEachCellBoxOnEverySide)
{
    for (const std::int32_t padding : {0, 1, 3}) {
        SCOPED_TRACE(padding);
        test::StillPlayback values;
        auto display = test::gridDisplay(8, 8, 12, 14, padding);
        test::addPattern(*display, values, {{0, 0}, {2, 3}}, 0, 0, 0, 0, false);
        RecordingPainter painter;
        playback::renderDisplay(display.get(), values, kNormal, painter);
        // Cell (2, 3) starts at (2 x 12 + 1, 3 x 14 + 1) = (25, 43).
        const std::vector<Rect> expected = {
            {1 + padding, 1 + padding, 13 - padding, 15 - padding},
            {25 + padding, 43 + padding, 37 - padding, 57 - padding},
        };
        EXPECT_EQ(painter.rects(), expected);
    }
}

// A grid far larger than the window keeps, and so draws frame after frame, only the boxes that
// reach into the part of the surface that shows.
TEST(RenderBoxes, aLayoutKeepsOnlyTheBoxesThatReachIntoTheVisiblePart)
{
    test::StillPlayback values;
    // The grid is this large so that the listed cells lie within its columns and rows; what is
    // dropped is dropped for its place on the surface.
    auto display = test::gridDisplay(2147483647, 2147483647, 12, 14, 1);
    // Cell (1, 1) lies within the visible 30 x 30 pixels, (2, 2) only touches it with its
    // padding, (3, 0) and the far cells are beyond it.
    test::addPattern(*display, values, {{1, 1}, {2, 2}, {3, 0}, {100000, 100000}, {2000000000, 5}}, 0, 0, 0,
                     0, false);
    struct Case
    {
        Rect visible;
        std::vector<Rect> boxes;
    };
    // Right and bottom are exclusive: the box of (2, 2) starts at y = 30, just past a 30 pixel
    // high surface, but shows in a 40 pixel one. An empty visible part limits nothing, yet the
    // cell in column 2000000000 still goes, as its position doesn't fit 32 bits.
    const Case cases[] = {
        {{0, 0, 30, 30}, {{14, 16, 24, 28}}},
        {{0, 0, 40, 40}, {{14, 16, 24, 28}, {26, 30, 36, 42}, {38, 2, 48, 14}}},
        {{}, {{14, 16, 24, 28}, {26, 30, 36, 42}, {38, 2, 48, 14}, {1200002, 1400002, 1200012, 1400014}}},
    };
    // One layout serves all cases, so update must also notice that only the visible part has
    // changed.
    playback::DisplayLayout layout;
    for (const Case& c : cases) {
        playback::RenderPlacement placement = kNormal;
        placement.visible = c.visible;
        layout.update(*display, placement);
        const auto boxes = layout.boxesOf(0);
        EXPECT_EQ(std::vector<Rect>(boxes.begin(), boxes.end()), c.boxes) << c.visible.right;
    }
}

TEST(RenderBoxes, maximizedFrameShiftsEveryCellByTheCentredOrigin)
{
    test::StillPlayback values;
    auto display = test::gridDisplay(8, 8, 12, 14, 1);
    test::addPattern(*display, values, {{1, 1}}, 0, 0, 0, 0, false);
    RecordingPainter painter;
    playback::renderDisplay(display.get(), values, {true, 1024, 768}, painter);
    // One cell of 12 x 14 past the origin, inset by the padding of 1: {477, 343, 487, 355}.
    EXPECT_EQ(painter.rects(), (std::vector<Rect>{{464 + 12 + 1, 328 + 14 + 1, 464 + 24 - 1, 328 + 28 - 1}}));
}

TEST(RenderBoxes, aPaddingThatLeavesNoBoxDrawsNothingForThatCell)
{
    // Padding 6 uses up the width of 12 exactly while 8 pixels of height remain, 7 makes the width
    // negative, and 40 makes both sides negative. One side without extent is enough to drop the
    // box.
    for (const std::int32_t padding : {6, 7, 40}) {
        SCOPED_TRACE(padding);
        test::StillPlayback values;
        auto display = test::gridDisplay(4, 4, 12, 20, padding);
        test::addPattern(*display, values, {{0, 0}, {1, 2}}, 0, 0, 0, 0, false);
        RecordingPainter painter;
        playback::renderDisplay(display.get(), values, kNormal, painter);
        EXPECT_TRUE(painter.rects().empty());
    }
}

TEST(RenderDisplay, stoppedProgramDrawsEveryCellGreyWhateverTheValues)
{
    // A start held back until its sound is heard shows nothing of the program before then.
    for (const bool heldBackStart : {false, true}) {
        SCOPED_TRACE(heldBackStart ? "started, held back" : "stopped");
        test::StillPlayback values;
        auto display = test::gridDisplay(4, 4, 10, 10, 1);
        test::addPattern(*display, values, {{0, 0}, {1, 0}}, 200, 100, 50, 128, true, 1);
        test::addPattern(*display, values, {{2, 2}}, 0, 0, 0, 0, false);
        if (heldBackStart) {
            test::markPlaying(values);
            // The starting flag must outweigh the playing state just set.
            values.display.starting = true;
        }
        RecordingPainter painter;
        playback::renderDisplay(display.get(), values, kNormal, painter);
        const auto colours = painter.coloursOfRects();
        // Stops here on a wrong count; with no boxes the loop below would check nothing.
        ASSERT_EQ(colours.size(), 3u);
        for (const auto& c : colours)
            EXPECT_EQ(c, (Colours{playback::kStoppedGrey, playback::kStoppedGrey}));
    }
}

TEST(RenderDisplay, playingOrPausedProgramDrawsEachPatternInTheColoursOfItsPhase)
{
    // Pausing must not change the colours, so both rounds share one expected list.
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        test::StillPlayback values;
        auto display = test::gridDisplay(4, 4, 10, 10, 1);
        test::addPattern(*display, values, {{0, 0}}, 200, 100, 50, 128, true);
        test::addPattern(*display, values, {{1, 0}}, 200, 100, 50, 128, false);
        test::addPattern(*display, values, {{2, 0}}, 200, 100, 50, 128, true, 1);
        test::addPattern(*display, values, {{3, 0}}, 200, 100, 50, 128, false, 1);
        test::markPlaying(values, paused);
        RecordingPainter painter;
        playback::renderDisplay(display.get(), values, kNormal, painter);
        // Outline first, then fill; the two differ only for the patterns with a border.
        const std::vector<Colours> expected = {
            {{200, 100, 50}, {200, 100, 50}},
            {{99, 49, 24}, {99, 49, 24}},
            {grey(116), {200, 100, 50}},
            {grey(58), {99, 49, 24}},
        };
        EXPECT_EQ(painter.coloursOfRects(), expected);
    }
}

TEST(RenderDisplay, patternsAreDrawnInListOrderSoALaterOneCoversAnEarlierOne)
{
    test::StillPlayback values;
    auto display = test::gridDisplay(4, 4, 10, 10, 0);
    test::addPattern(*display, values, {{0, 0}, {1, 1}}, 10, 10, 10, 0, true);
    test::addPattern(*display, values, {{1, 1}}, 20, 20, 20, 0, true);
    test::markPlaying(values);
    RecordingPainter painter;
    playback::renderDisplay(display.get(), values, kNormal, painter);
    // Comparing the whole command list also pins down that colours are set once per pattern, ahead
    // of its boxes, and that the covered box of cell (1, 1) is still drawn.
    const std::vector<Command> expected = {
        Colours{grey(10), grey(10)}, Rect{1, 1, 11, 11},   Rect{11, 11, 21, 21},
        Colours{grey(20), grey(20)}, Rect{11, 11, 21, 21},
    };
    EXPECT_EQ(painter.commands, expected);
}

TEST(RenderDisplay, aMutedPatternOfAFreshProgramIsDrawnBlackDuringPlay)
{
    test::StillPlayback values;
    auto display = test::gridDisplay(4, 4, 10, 10, 1);
    auto& muted = test::addPattern(*display, values, {{0, 0}}, 0, 0, 0, 0, false, 1);
    // The flag must not make the renderer skip the pattern: its box is still expected, in the off
    // colours, which are black for zero components.
    muted.mute = 1;
    test::markPlaying(values);
    RecordingPainter painter;
    playback::renderDisplay(display.get(), values, kNormal, painter);
    EXPECT_EQ(painter.coloursOfRects(), (std::vector<Colours>{{grey(0), grey(0)}}));
}

TEST(RenderDisplay, aProgramWithoutCellPatternOrNoDisplayAtAllDrawsNothingAndTheRestStillDraws)
{
    test::StillPlayback values;
    RecordingPainter none;
    playback::renderDisplay(nullptr, values, kNormal, none);
    EXPECT_TRUE(none.commands.empty());

    auto display = test::gridDisplay(4, 4, 10, 10, 0);
    auto& damaged = test::addPattern(*display, values, {{0, 0}}, 50, 50, 50, 0, true);
    // The damaged program stays in the list, and not even a colour call may come from it.
    damaged.pattern.reset();
    test::addPattern(*display, values, {{1, 0}}, 60, 60, 60, 0, true);
    test::markPlaying(values);
    RecordingPainter painter;
    playback::renderDisplay(display.get(), values, kNormal, painter);
    EXPECT_EQ(painter.commands, (std::vector<Command>{Colours{grey(60), grey(60)}, Rect{11, 1, 21, 11}}));
}

TEST(RenderDisplay, cellsFarOutsideTheThirtyTwoBitRangeAreSkippedWithoutOverflow)
{
    test::StillPlayback values;
    auto display = test::gridDisplay(4, 4, 1000000, 1000000, 0);
    // With 32-bit wrapping the first two cells would land at plausible places: INT32_MAX x 1000000
    // wraps to -1000000, and INT32_MIN x 1000000 to 0, which would draw the second one as cell (0,
    // 0). Only (1, 1) has a box that fits.
    test::addPattern(*display, values, {{INT32_MAX, 0}, {0, INT32_MIN}, {1, 1}}, 0, 0, 0, 0, false);
    RecordingPainter painter;
    playback::renderDisplay(display.get(), values, kNormal, painter);
    EXPECT_EQ(painter.rects(), (std::vector<Rect>{{1000001, 1000001, 2000001, 2000001}}));
}
