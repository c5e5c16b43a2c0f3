#include "sound/HeardLag.h"

#include <cstdint>
#include <gtest/gtest.h>

using glimra::sound::HeardLag;

namespace {

constexpr double kRate = 44100.0;
constexpr std::uint64_t kFrames = 512;

//! Feeds count callbacks of a device whose clock runs `ppm` parts per million fast against
//! the machine's; every fifth callback reads the clock `lateNs` late, as a thread kept from
//! running would. Returns the device's own time of the next callback.
std::int64_t feed(HeardLag& lag, int count, double ppm, std::int64_t lateNs, std::int64_t fromNs = 0)
{
    std::int64_t at = fromNs;
    const auto period =
        static_cast<std::int64_t>(static_cast<double>(kFrames) * 1e9 / kRate / (1.0 + ppm / 1e6));
    for (int i = 0; i < count; ++i, at += period)
        lag.callback(40'000'000 + at + (i % 5 == 4 ? lateNs : 0), kFrames, kRate);
    return at;
}

} // namespace

TEST(HeardLag, followsADeviceThatRunsFastOrSlowAndIgnoresLateReadings)
{
    struct Case
    {
        double ppm;
        std::int64_t lateNs;
    };
    for (const Case c : {Case{0, 0}, Case{+650, 0}, Case{-1000, 0}, Case{+650, 3'000'000}}) {
        SCOPED_TRACE(testing::Message() << c.ppm << " ppm, late by " << c.lateNs << " ns");
        HeardLag lag;
        lag.restart();
        EXPECT_EQ(lag.seconds(), 0.0);
        // 100 s of callbacks: a device 650 ppm fast plays its sound 65 ms sooner than foretold.
        const int count = static_cast<int>(100 * kRate / kFrames);
        feed(lag, count, c.ppm, c.lateNs);
        EXPECT_NEAR(lag.seconds(), -c.ppm * 100 / 1e6, 0.001); // read up to two blocks before the end
    }
}

TEST(HeardLag, aGapAddsItsLengthAndARestartBeginsAgainFromZero)
{
    HeardLag lag;
    lag.restart();
    std::int64_t at = feed(lag, 200, 0, 0);
    // The device ran dry for 80 ms: every frame from here on is heard that much later.
    feed(lag, 200, 0, 0, at + 80'000'000);
    EXPECT_NEAR(lag.seconds(), 0.080, 0.0005);

    lag.restart();
    EXPECT_EQ(lag.seconds(), 0.0);
    at = feed(lag, 100, 0, 0, 5'000'000'000);
    EXPECT_NEAR(lag.seconds(), 0.0, 0.0005) << "measured against the new start's first callback";
}
