#include "editor/TimeText.h"

#include <gtest/gtest.h>

using namespace glimra::editor;

TEST(TimeText, typedTimesReadAsMinutesAndSecondsIgnoringTheRest)
{
    struct Case
    {
        const char* text;
        std::optional<std::int64_t> ms;
    };
    const Case cases[] = {
        {"1:30", 90000},     {"5", 300000},      {"2:", 120000}, {":45", 45000},
        {"1:05.500", 65000}, {"", {}},           {"x", {}},      {"ab", 0},
        {"0:29", 29000},     {"60:00", 3600000}, {"1.5", 65000}, {"1:5x", 65000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseMinutesSeconds(c.text), c.ms) << c.text;
    // Digits beyond any duration stay beyond it instead of wrapping round into the range.
    EXPECT_GT(*parseMinutesSeconds("99999999999999999999"), 3600000);
    EXPECT_GT(*parseMinutesSeconds("0:99999999999999999999"), 3600000);
}

TEST(TimeText, timesAreShownAsMinutesSecondsAndMilliseconds)
{
    EXPECT_EQ(formatMinutesSeconds(90500), "1:30");
    EXPECT_EQ(formatMinutesSeconds(3600000), "60:00");
    EXPECT_EQ(formatMinutesSecondsMillis(83456), "1:23.456");
    EXPECT_EQ(formatMinutesSecondsMillis(65000), "1:05.000");
}

TEST(TimeText, integersReadLikeTheFieldsReadThem)
{
    EXPECT_EQ(readInteger("12"), 12);
    EXPECT_EQ(readInteger(" -4"), -4);
    EXPECT_EQ(readInteger("12abc"), 12);
    EXPECT_EQ(readInteger("abc"), 0);
    EXPECT_EQ(readInteger("99999999999"), 2147483647);
}
