/*
 * Checks the small window that previews one flicker setting, with a manual timer service in place
 * of real time. The timer only calls back at each half period, while painting is what flips the
 * phase and picks the colours, so the two sides are tested apart. Start reports whether it got a
 * timer, and close gives it back.
 */
#include "playback/FlickerTest.h"
#include "playback/ManualTimerService.h"

#include <gtest/gtest.h>

using namespace glimra::playback;

TEST(FlickerTestWindow, flashesInEqualHalvesOfThePeriodKeptWithin25And500Ms)
{
    struct Case
    {
        std::int32_t period;
        std::uint32_t flashEvery;
    };
    // The period is first kept within 25 to 500 and then halved: 10 becomes 25 and flashes every
    // 12 ms. -1 is taken as a huge unsigned value and ends at 500, so 250.
    const Case cases[] = {{10, 12}, {25, 12}, {250, 125}, {500, 250}, {1000, 250}, {-1, 250}, {0, 12}};
    for (const Case& c : cases) {
        ManualTimerService timers;
        int flashes = 0;
        FlickerTest test(timers, {c.period, 200, 100, 50, 128}, [&] { ++flashes; });
        ASSERT_TRUE(test.start()) << c.period;
        timers.advance(c.flashEvery - 1);
        EXPECT_EQ(flashes, 0) << c.period;
        timers.advance(1);
        EXPECT_EQ(flashes, 1) << c.period;
        timers.advance(9 * c.flashEvery);
        EXPECT_EQ(flashes, 10) << c.period;
    }
}

TEST(FlickerTestWindow, everyPaintFlipsThePhaseStartingWithTheOffColour)
{
    ManualTimerService timers;
    FlickerTest test(timers, {100, 200, 100, 50, 128}, [] {});
    const FlickerTest::Colour on{200, 100, 50};
    // Matches each channel times (255 - contrast) / 255, cut to a whole number: 200 * 127 / 255 =
    // 99. Contrast 255 gives black, 0 the on colour, and 300 stays at black instead of going
    // negative.
    const FlickerTest::Colour off{99, 49, 24};
    const FlickerTest::Look first = test.paint();
    EXPECT_TRUE(first.off);
    EXPECT_EQ(first.fill, off);
    EXPECT_EQ(first.outline, off);
    const FlickerTest::Look second = test.paint();
    EXPECT_FALSE(second.off);
    EXPECT_EQ(second.fill, on);
    EXPECT_EQ(second.outline, off); // the outline keeps the off colour in both phases

    EXPECT_EQ(FlickerTest(timers, {100, 200, 100, 50, 255}, [] {}).offColour(),
              (FlickerTest::Colour{0, 0, 0}));
    EXPECT_EQ(FlickerTest(timers, {100, 200, 100, 50, 0}, [] {}).offColour(), on);
    EXPECT_EQ(FlickerTest(timers, {100, 200, 100, 50, 300}, [] {}).offColour(),
              (FlickerTest::Colour{0, 0, 0}));
}

TEST(FlickerTestWindow, aRefusedTimerIsReportedAndClosingKillsTheTimerOnce)
{
    ManualTimerService refusing;
    refusing.refuseNth(1);
    FlickerTest refused(refusing, {100, 1, 2, 3, 4}, [] {});
    EXPECT_FALSE(refused.start());
    EXPECT_TRUE(refused.stopped());

    ManualTimerService timers;
    int flashes = 0;
    FlickerTest test(timers, {100, 1, 2, 3, 4}, [&] { ++flashes; });
    ASSERT_TRUE(test.start());
    EXPECT_EQ(timers.armedCount(), 1u);
    test.close();
    test.close();
    EXPECT_TRUE(test.stopped());
    EXPECT_EQ(timers.armedCount(), 0u);
    // Half of 100 is 50 ms, so a timer still alive would flash 20 times here.
    timers.advance(1000);
    EXPECT_EQ(flashes, 0);
}
