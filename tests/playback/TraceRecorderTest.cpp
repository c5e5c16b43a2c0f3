/*
 * Checks a recorder that keeps phase changes, pattern ends and stops as timed events and hands
 * them back through pop. The first tests feed it by hand to pin down the text format, the order of
 * events, the loss when the ring is full and the use from several threads. The last one attaches
 * it as observer to a transport on real timers, with a host that records the stop it is asked for,
 * and polls the events from the test thread while the patterns run.
 */
#include "playback/TraceRecorder.h"

#include "PlaybackFixtures.h"
#include "playback/RealTimerService.h"
#include "playback/Transport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace glimra;
using namespace glimra::playback;
using Kind = TraceEvent::Kind;
using Clock = std::chrono::steady_clock;

TEST(TraceRecorder, formatsEventsAsMillisecondsWithThreeDecimals)
{
    const Clock::time_point origin{};
    struct Case
    {
        TraceEvent event;
        const char* line;
    };
    // The 999 ns case shows that times are rounded and not cut off: it prints 0.001, where
    // truncation would give 0.000. A stop belongs to no pattern, so its index of -1 is left out of
    // the line.
    const Case cases[] = {
        {{Kind::On, 3, origin + std::chrono::microseconds(12346)}, "12.346 3 on"},
        {{Kind::Off, 0, origin + std::chrono::nanoseconds(999)}, "0.001 0 off"},
        {{Kind::End, 13, origin + std::chrono::seconds(61)}, "61000.000 13 end"},
        {{Kind::Stop, -1, origin + std::chrono::milliseconds(2)}, "2.000 stop"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatTraceEvent(c.event, origin), c.line);
}

TEST(TraceRecorder, givesEventsBackInOrderWithThePatternsIndex)
{
    auto display = test::flatDisplay(3, 60000, 500);
    TraceRecorder recorder(*display);
    // The patterns report out of index order (2, 0, 1), so an index taken from the order of
    // arrival would not pass.
    recorder.phaseShown(display->program(2), true);
    recorder.patternEnded(display->program(0));
    recorder.phaseShown(display->program(1), false);
    recorder.recordStop();

    std::vector<std::pair<Kind, std::int32_t>> got;
    TraceEvent e;
    while (recorder.pop(e))
        got.emplace_back(e.kind, e.pattern);
    const std::vector<std::pair<Kind, std::int32_t>> expected = {
        {Kind::On, 2}, {Kind::End, 0}, {Kind::Off, 1}, {Kind::Stop, -1}};
    EXPECT_EQ(got, expected);
}

TEST(TraceRecorder, aFullRingDropsNewEventsAndCountsThem)
{
    auto display = test::flatDisplay(1, 60000, 500);
    TraceRecorder recorder(*display, 4);
    // With room for 4, the calls for i = 0 to 3 are kept and those for i = 4 and 5 are dropped, so
    // the oldest events survive.
    for (int i = 0; i < 6; ++i)
        recorder.phaseShown(display->program(0), i % 2 == 0);
    EXPECT_EQ(recorder.dropped(), 2u);
    TraceEvent e;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(recorder.pop(e));
        EXPECT_EQ(e.kind, i % 2 == 0 ? Kind::On : Kind::Off);
    }
    EXPECT_FALSE(recorder.pop(e));
    recorder.recordStop(); // room again
    ASSERT_TRUE(recorder.pop(e));
    EXPECT_EQ(e.kind, Kind::Stop);
}

TEST(TraceRecorder, eventsOfConcurrentProducersAllArriveEachInItsOrder)
{
    constexpr int kProducers = 4;
    constexpr int kEach = 5000;
    auto display = test::flatDisplay(kProducers, 60000, 500);
    // The ring has 32768 places for 4 * 5000 = 20000 events, so nothing is dropped even if the
    // reader falls far behind. The loop below relies on this, as it ends only once all have
    // arrived.
    TraceRecorder recorder(*display, 1u << 15);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i)
                recorder.phaseShown(display->program(std::size_t(p)), i % 2 == 0);
        });
    std::vector<int> counts(kProducers, 0);
    std::vector<Clock::time_point> last(kProducers);
    int total = 0;
    TraceEvent e;
    while (total < kProducers * kEach) {
        // An empty ring only means that the producers are behind; the total decides when to end.
        if (!recorder.pop(e))
            continue;
        ASSERT_GE(e.pattern, 0);
        // Each producer has a pattern to itself and begins with on, so the parity of the events
        // seen so far gives the next kind.
        EXPECT_EQ(e.kind, counts[std::size_t(e.pattern)] % 2 == 0 ? Kind::On : Kind::Off);
        EXPECT_GE(e.time, last[std::size_t(e.pattern)]);
        last[std::size_t(e.pattern)] = e.time;
        ++counts[std::size_t(e.pattern)];
        ++total;
    }
    for (auto& t : producers)
        t.join();
    EXPECT_EQ(recorder.dropped(), 0u);
    EXPECT_FALSE(recorder.pop(e));
}

namespace {

struct TraceHost final : TransportHost
{
    explicit TraceHost(TraceRecorder& r) : recorder(r) {}
    void requestRepaint(bool) override {}
    // Only notes the request: the transport plays on until the test stops it.
    void postStop() override { recorder.recordStop(); }
    void showMessage(const report::Report&) override {}
    TraceRecorder& recorder;
};

} // namespace

TEST(TraceRecorder, tracesARealRunUntilTheViewWouldStopIt)
{
    RealTimerService timers;
    auto display = std::make_unique<model::CDisplay>();
    display->appendProgram(test::flatProgram(300, 60)); // phases of 40 and 20 ms
    TraceRecorder recorder(*display);
    TraceHost host(recorder);
    Transport transport(timers, host);
    transport.setDisplay(display.get());
    transport.engine().setObserver(&recorder);
    // Taken before the start, so that no event can lie closer to it than to the real start.
    const auto origin = Clock::now();
    transport.start();

    std::vector<TraceEvent> events;
    const auto limit = origin + std::chrono::seconds(5);
    while (Clock::now() < limit && (events.empty() || events.back().kind != Kind::Stop)) {
        TraceEvent e;
        while (recorder.pop(e))
            events.push_back(e);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The timers go first, so that no step is left to report when the observer is taken away.
    transport.stop();
    transport.engine().setObserver(nullptr);

    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front().kind, Kind::Off);
    // The bound leaves out the last two events, the end and the stop, which are no phases.
    for (std::size_t i = 1; i + 2 < events.size(); ++i)
        EXPECT_NE(events[i].kind, events[i - 1].kind) << "phases alternate";
    EXPECT_EQ(events[events.size() - 2].kind, Kind::End);
    EXPECT_EQ(events.back().kind, Kind::Stop);
    EXPECT_GT(events[events.size() - 2].time - origin, std::chrono::milliseconds(300));
    for (std::size_t i = 1; i < events.size(); ++i)
        EXPECT_GE(events[i].time, events[i - 1].time);
    // 300 ms of 40 + 20 ms cycles: about ten phases; a few more or less on a busy machine.
    EXPECT_GE(events.size(), 8u);
}
