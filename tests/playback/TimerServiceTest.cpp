#include "playback/ManualTimerService.h"
#include "playback/RealTimerService.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace glimra::playback;
using namespace std::chrono_literals;

namespace {

// Records which timers fired, at what virtual time, and lets a callback act on the service.
struct Recorder
{
    ManualTimerService* timers = nullptr;
    std::vector<std::pair<int, std::uint64_t>> fired; // (tag, time)
    std::function<void(int tag)> onFire;
};

struct Tagged
{
    Recorder* recorder;
    int tag;
};

void record(TimerId, void* user)
{
    auto* t = static_cast<Tagged*>(user);
    t->recorder->fired.emplace_back(t->tag, t->recorder->timers->time());
    if (t->recorder->onFire)
        t->recorder->onFire(t->tag);
}

} // namespace

TEST(ManualTimerService, runsDueCallbacksInDeadlineOrderAndTiesInArmingOrder)
{
    ManualTimerService timers(100);
    Recorder r{&timers, {}, {}};
    Tagged a{&r, 1}, b{&r, 2}, c{&r, 3}, d{&r, 4};
    timers.oneShot(20, record, &a);
    timers.oneShot(10, record, &b);
    timers.oneShot(20, record, &c);
    const TimerId every15 = timers.periodic(15, record, &d);
    timers.advance(45);
    using Fired = std::vector<std::pair<int, std::uint64_t>>;
    EXPECT_EQ(r.fired, (Fired{{2, 110}, {4, 115}, {1, 120}, {3, 120}, {4, 130}, {4, 145}}));
    EXPECT_EQ(timers.time(), 145u);
    EXPECT_TRUE(timers.isArmed(every15));
    EXPECT_TRUE(timers.kill(every15));
    EXPECT_FALSE(timers.kill(every15));
    EXPECT_EQ(timers.armedCount(), 0u);
}

TEST(ManualTimerService, callbacksMayArmAndKillTimersOnTheWay)
{
    ManualTimerService timers;
    Recorder r{&timers, {}, {}};
    Tagged chain{&r, 1}, victim{&r, 2}, tick{&r, 3};
    const TimerId victimId = timers.oneShot(50, record, &victim);
    TimerId tickId = 0;
    r.onFire = [&](int tag) {
        if (tag == 1 && r.fired.size() < 4)
            timers.oneShot(10, record, &chain); // a chain of one-shots, as the flicker steps make
        if (tag == 1 && r.fired.size() == 2)
            timers.kill(victimId);
        if (tag == 3)
            timers.kill(tickId); // a periodic timer that kills itself fires once
    };
    timers.oneShot(10, record, &chain);
    tickId = timers.periodic(5, record, &tick);
    timers.advance(100);
    using Fired = std::vector<std::pair<int, std::uint64_t>>;
    EXPECT_EQ(r.fired, (Fired{{3, 5}, {1, 10}, {1, 20}, {1, 30}}));
    EXPECT_EQ(timers.armedCount(), 0u);
}

TEST(ManualTimerService, refusesTheChosenArmingsWithZero)
{
    ManualTimerService timers;
    Recorder r{&timers, {}, {}};
    Tagged t{&r, 1};
    timers.refuseNth(2);
    EXPECT_NE(timers.oneShot(5, record, &t), 0u);
    EXPECT_EQ(timers.oneShot(5, record, &t), 0u);
    EXPECT_NE(timers.oneShot(5, record, &t), 0u);
    EXPECT_EQ(timers.periodic(0, record, &t), 0u);
    timers.setRefusal([](std::uint64_t, bool periodic, std::uint32_t) { return periodic; });
    EXPECT_EQ(timers.periodic(5, record, &t), 0u);
    EXPECT_NE(timers.oneShot(5, record, &t), 0u);
    EXPECT_EQ(timers.armedCount(), 3u);
}

namespace {

struct SleepyCallback
{
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
};

void sleepThenFinish(TimerId, void* user)
{
    auto* s = static_cast<SleepyCallback*>(user);
    s->calls.fetch_add(1);
    s->started.store(true);
    std::this_thread::sleep_for(150ms);
    s->finished.store(true);
}

bool waitFor(const std::atomic<bool>& flag)
{
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (!flag.load() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(1ms);
    return flag.load();
}

} // namespace

TEST(RealTimerService, killFromAnotherThreadReturnsOnlyAfterTheRunningCallback)
{
    // A one-shot is no longer armed while its callback runs, a periodic one still is: kill
    // must wait for both.
    for (const bool periodic : {false, true}) {
        RealTimerService timers;
        SleepyCallback s;
        const TimerId id =
            periodic ? timers.periodic(5, sleepThenFinish, &s) : timers.oneShot(5, sleepThenFinish, &s);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(waitFor(s.started));
        EXPECT_EQ(timers.kill(id), periodic);
        EXPECT_TRUE(s.finished.load()) << (periodic ? "periodic" : "one-shot");
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(s.calls.load(), 1);
        EXPECT_EQ(timers.armedCount(), 0u);
    }
}

namespace {

struct SelfKiller
{
    TimerService* timers = nullptr;
    std::atomic<TimerId> id{0};
    std::atomic<int> calls{0};
    std::atomic<bool> killed{false};
};

void killSelf(TimerId id, void* user)
{
    auto* k = static_cast<SelfKiller*>(user);
    k->calls.fetch_add(1);
    k->killed.store(k->timers->kill(id));
}

} // namespace

TEST(RealTimerService, killFromInsideACallbackDoesNotWaitForItself)
{
    RealTimerService timers;
    SelfKiller k;
    k.timers = &timers;
    k.id = timers.periodic(2, killSelf, &k);
    ASSERT_TRUE(waitFor(k.killed));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(k.calls.load(), 1);
    EXPECT_EQ(timers.armedCount(), 0u);
}

namespace {

struct TickTimes
{
    std::vector<std::chrono::steady_clock::time_point> times;
    std::atomic<bool> done{false};
};

void stamp(TimerId, void* user)
{
    auto* t = static_cast<TickTimes*>(user);
    if (t->times.size() < t->times.capacity())
        t->times.push_back(std::chrono::steady_clock::now());
    else
        t->done.store(true);
}

} // namespace

TEST(RealTimerService, periodicTimersStayOnTheirGrid)
{
    // A timer re-armed from each tick would drift by the wake-up latency every period and
    // its ticks would spread over the whole period relative to the first deadline; on the
    // grid they stay just after it.
    constexpr auto kPeriod = 2ms;
    RealTimerService timers;
    TickTimes t;
    t.times.reserve(400);
    const auto armed = std::chrono::steady_clock::now();
    const TimerId id = timers.periodic(2, stamp, &t);
    ASSERT_TRUE(waitFor(t.done));
    timers.kill(id);

    std::vector<double> offsets;
    for (const auto& time : t.times)
        offsets.push_back(std::chrono::duration<double, std::milli>((time - armed) % kPeriod).count());
    std::nth_element(offsets.begin(), offsets.begin() + offsets.size() / 2, offsets.end());
    EXPECT_LT(offsets[offsets.size() / 2], 0.5);
    const double average =
        std::chrono::duration<double, std::milli>(t.times.back() - t.times.front()).count() /
        double(t.times.size() - 1);
    EXPECT_NEAR(average, 2.0, 0.1);
    EXPECT_GE(t.times.front() - armed, kPeriod);
}

namespace {

// A chain of one-shots as the flicker steps make it: each link works for a while, then arms
// the next.
struct Chain
{
    TimerService* timers = nullptr;
    std::chrono::milliseconds work{};
    std::uint32_t delayMs = 0;
    std::vector<std::chrono::steady_clock::time_point> times;
    std::atomic<bool> done{false};
};

void chainLink(TimerId, void* user)
{
    auto* c = static_cast<Chain*>(user);
    c->times.push_back(std::chrono::steady_clock::now());
    if (c->times.size() == c->times.capacity()) {
        c->done.store(true);
        return;
    }
    std::this_thread::sleep_for(c->work);
    c->timers->oneShot(c->delayMs, chainLink, c);
}

} // namespace

TEST(RealTimerService, aChainOfOneShotsKeepsToItsScheduleUnlessALinkRanPastTheNextDelay)
{
    // Counted from the moment of arming, each link would add its work (and its wake-up
    // latency) to the chain; counted from the link's deadline, the links stay one delay
    // apart. A link that worked longer than the next delay starts the chain again from the
    // moment it arms, rather than calling the next link at once.
    struct Case
    {
        std::chrono::milliseconds work;
        std::uint32_t delayMs;
        double intervalMs;
    };
    for (const Case& c : {Case{8ms, 20, 20.0}, Case{30ms, 20, 50.0}}) {
        RealTimerService timers;
        Chain chain;
        chain.timers = &timers;
        chain.work = c.work;
        chain.delayMs = c.delayMs;
        chain.times.reserve(16);
        ASSERT_NE(timers.oneShot(c.delayMs, chainLink, &chain), 0u);
        ASSERT_TRUE(waitFor(chain.done));
        std::vector<double> intervals;
        for (std::size_t i = 1; i < chain.times.size(); ++i)
            intervals.push_back(
                std::chrono::duration<double, std::milli>(chain.times[i] - chain.times[i - 1]).count());
        // The median: a link that the machine delays moves one or two intervals, not it.
        std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
        const double median = intervals[intervals.size() / 2];
        EXPECT_GT(median, c.intervalMs - 1.0) << "work " << c.work.count() << " ms";
        EXPECT_LT(median, c.intervalMs + 3.0) << "work " << c.work.count() << " ms";
    }
}

TEST(RealTimerService, aFullTableRefusesUntilATimerIsKilled)
{
    RealTimerService timers(2);
    SleepyCallback s;
    const TimerId a = timers.oneShot(60000, sleepThenFinish, &s);
    const TimerId b = timers.periodic(60000, sleepThenFinish, &s);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_EQ(timers.oneShot(1, sleepThenFinish, &s), 0u);
    EXPECT_EQ(timers.periodic(0, sleepThenFinish, &s), 0u);
    EXPECT_TRUE(timers.kill(a));
    const TimerId c = timers.oneShot(60000, sleepThenFinish, &s);
    EXPECT_NE(c, 0u);
    EXPECT_NE(c, a); // the stale id names nothing
    EXPECT_FALSE(timers.kill(a));
    EXPECT_EQ(timers.armedCount(), 2u);
}
