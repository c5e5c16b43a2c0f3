/*
 * Checks the conversion between typed durations and milliseconds, and the two ways a time is
 * written out, with whole seconds cut off, not rounded.
 */
#include "dialogs/DurationText.h"

#include <gtest/gtest.h>
#include <string>

using glimra::app::durationText;
using glimra::app::parseDuration;
using glimra::app::positionText;

TEST(DurationText, typedDurationsReadAsMinutesOneSeparatorAndSeconds)
{
    // The seconds may exceed 59: 1:75 is 60 + 75 = 135 s. Reading stops at a second separator, so
    // 1:3:7 is 63 s. A single character that is no digit gives -1, and too large a value stops at
    // the 32-bit maximum.
    const struct
    {
        const char* text;
        std::int32_t ms;
    } cases[] = {
        {"2:30", 150000},    {"2", 120000},
        {":45", 45000},      {"1:75", 135000},
        {"0:20", 20000},     {"61", 3660000},
        {"x", -1},           {"", -1},
        {"5:", 300000},      {"5.07", 307000},
        {"5:07xyz", 307000}, {"60:00", 3600000},
        {"60:01", 3601000},  {"0:25", 25000},
        {"ab", 0},           {"1::30", 60000},
        {"1:3:7", 63000},    {"99999999999:00", 2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDuration(c.text), c.ms) << '"' << c.text << '"';
}

TEST(DurationText, timesShowWholeMinutesAndTheSecondsOfTheLastMinute)
{
    EXPECT_EQ(positionText(90500), "1:30");
    EXPECT_EQ(durationText(90500), "1m:30s");
    EXPECT_EQ(positionText(0), "0:00");
    EXPECT_EQ(positionText(65000), "1:05");
    EXPECT_EQ(positionText(3600000), "60:00");
    EXPECT_EQ(durationText(59999), "0m:59s");
    // A damaged program's negative duration reads as one, not as a jumble of signs.
    EXPECT_EQ(durationText(-90500), "-1m:30s");
}
