/*
 * Checks the conversion between milliseconds and time text in both directions, and the reading of
 * plain integers. Reading takes leading digits, one separator of whatever kind and digits again,
 * then stops. Writing drops what is below a second unless milliseconds are asked for. A negative
 * time is written with a minus that reading does not take as a sign, so such text does not read
 * back.
 */
#include "editor/TimeText.h"

#include <gtest/gtest.h>
#include <limits>

using namespace glimra::editor;

TEST(TimeText, typedTimesReadAsMinutesOneSeparatorAndSecondsIgnoringTheRest)
{
    struct Case
    {
        const char* text;
        std::optional<std::int64_t> ms;
    };
    // Digits after the separator are seconds, not a fraction: "1.5" is 1 minute 5 seconds. Seconds
    // above 59 simply add up, so "1:75" is 60 + 75 = 135 seconds. In "1::30" the second colon ends
    // the seconds before any digit, which leaves 1 minute.
    const Case cases[] = {
        {"1:30", 90000},  {"5", 300000},    {"2:", 120000},   {":45", 45000},      {"1:05.500", 65000},
        {"", {}},         {"x", {}},        {"ab", 0},        {"0:29", 29000},     {"60:00", 3600000},
        {"1.5", 65000},   {"1:5x", 65000},  {"2:30", 150000}, {"2", 120000},       {"1:75", 135000},
        {"0:20", 20000},  {"61", 3660000},  {"5.07", 307000}, {"5:07xyz", 307000}, {"60:01", 3601000},
        {"1::30", 60000}, {"1:3:7", 63000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseMinutesSeconds(c.text), c.ms) << '"' << c.text << '"';
    // Digits beyond any duration stay beyond it instead of wrapping round into the range.
    EXPECT_GT(*parseMinutesSeconds("99999999999999999999"), 3600000);
    EXPECT_GT(*parseMinutesSeconds("0:99999999999999999999"), 3600000);
    // 99999999999 * 60000 fits into 64 bits but not into 32.
    EXPECT_GT(*parseMinutesSeconds("99999999999:00"), 3600000);
}

TEST(TimeText, timesShowWholeMinutesTheSecondsOfTheLastMinuteAndItsMilliseconds)
{
    EXPECT_EQ(formatMinutesSeconds(90500), "1:30");
    EXPECT_EQ(formatMinutesSecondsUnits(90500), "1m:30s");
    EXPECT_EQ(formatMinutesSeconds(0), "0:00");
    EXPECT_EQ(formatMinutesSeconds(65000), "1:05");
    EXPECT_EQ(formatMinutesSeconds(3600000), "60:00");
    EXPECT_EQ(formatMinutesSecondsUnits(59999), "0m:59s");
    EXPECT_EQ(formatMinutesSecondsMillis(83456), "1:23.456");
    EXPECT_EQ(formatMinutesSecondsMillis(65000), "1:05.000");
}

TEST(TimeText, aNegativeTimeReadsAsItsSizeAfterOneMinusInEveryForm)
{
    // Only a damaged program holds one; the Edit Program dialog and the controller must show
    // the same text for it, not a jumble of signs.
    struct Case
    {
        std::int64_t ms;
        const char* minutesSeconds;
        const char* units;
        const char* millis;
    };
    // The parts are taken from the time's size, so -500 keeps its minus although minutes and
    // seconds are 0. The least 64-bit value has no positive counterpart in its type, so plain
    // negation would overflow.
    const Case cases[] = {
        {-90500, "-1:30", "-1m:30s", "-1:30.500"},
        {-30500, "-0:30", "-0m:30s", "-0:30.500"},
        {-500, "-0:00", "-0m:00s", "-0:00.500"},
        {-60000, "-1:00", "-1m:00s", "-1:00.000"},
        {-2147483648, "-35791:23", "-35791m:23s", "-35791:23.648"},
        {std::numeric_limits<std::int64_t>::min(), "-153722867280912:55", "-153722867280912m:55s",
         "-153722867280912:55.808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatMinutesSeconds(c.ms), c.minutesSeconds) << c.ms;
        EXPECT_EQ(formatMinutesSecondsUnits(c.ms), c.units) << c.ms;
        EXPECT_EQ(formatMinutesSecondsMillis(c.ms), c.millis) << c.ms;
    }
    // A typed time has no sign: the minus is its separator, as the colon is in ":45".
    EXPECT_EQ(parseMinutesSeconds("-45"), 45000);
    EXPECT_EQ(parseMinutesSeconds("-1:30"), 1000);
}

TEST(TimeText, integersReadLikeTheFieldsReadThem)
{
    // Reading stops at the first character that does not belong to the number; without digits it
    // gives 0, and a number too large is held at the 32-bit maximum.
    EXPECT_EQ(readInteger("12"), 12);
    EXPECT_EQ(readInteger(" -4"), -4);
    EXPECT_EQ(readInteger("12abc"), 12);
    EXPECT_EQ(readInteger("abc"), 0);
    EXPECT_EQ(readInteger("99999999999"), 2147483647);
}
