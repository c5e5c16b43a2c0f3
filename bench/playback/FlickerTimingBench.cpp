// Flicker timing on the real timer service: 14 patterns at 20 Hz play through the transport
// (repaint tick included) while another thread keeps a core busy. For every flip, lateness
// = the time it happened - (the previous flip of that pattern + the phase length armed
// then). Reports the 50th and 99th percentiles and the maximum, in ms, as counters.
//
// Run: build-b/bin/glimra_bench_playback [--benchmark_filter=Timing]
// The traced time is GLIMRA_BENCH_SECONDS seconds (default 30).

#include "model/CDisplay.h"
#include "playback/FlickerEngine.h"
#include "playback/ManualTimerService.h"
#include "playback/RealTimerService.h"
#include "playback/Transport.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace glimra;
using namespace glimra::playback;
using Clock = std::chrono::steady_clock;

namespace {

// Builds a display of equal patterns whose envelopes stay constant. Each of the five gets the same
// value at 0 and at duration, so with period 50 a pattern flickers at an unchanging rate from
// start to end. Odd-numbered patterns run reversed, and the third envelope differs by pattern, 128
// to 141 for 14 of them.
std::unique_ptr<model::CDisplay> flickeringDisplay(int patterns, std::int32_t duration, std::int32_t period)
{
    auto display = std::make_unique<model::CDisplay>();
    display->duration = duration;
    for (int i = 0; i < patterns; ++i) {
        auto program = std::make_unique<model::CProgram>("Pattern", duration);
        program->pattern = std::make_unique<model::CPattern>();
        program->reverse = i % 2;
        const std::int32_t values[model::kEnvelopeCount] = {period, 255, 128 + i, 64, 200};
        for (int e = 0; e < model::kEnvelopeCount; ++e) {
            program->envelope(e).addNode(0, values[e]);
            program->envelope(e).addNode(duration, values[e]);
        }
        display->appendProgram(std::move(program));
    }
    return display;
}

// Records (pattern, time, phase length armed) for every phase change, into memory reserved
// beforehand.
class FlipLog final : public FlickerObserver
{
public:
    struct Flip
    {
        const model::CProgram* program;
        Clock::time_point time;
        // In milliseconds; added to time, it gives the moment the same pattern's next flip is due.
        std::uint32_t armed;
    };

    //! engine, borrowed, is the one that tells this log; it knows the phase lengths.
    FlipLog(const FlickerEngine& engine, std::size_t capacity) : m_engine(engine), m_flips(capacity) {}
    void phaseShown(const model::CProgram& program, bool) override
    {
        // Each call claims its own slot, so relaxed order is enough for the index. Once the log is
        // full, further flips are dropped but still counted.
        const std::size_t i = m_count.fetch_add(1, std::memory_order_relaxed);
        if (i < m_flips.size())
            m_flips[i] = {&program, Clock::now(), m_engine.patternState(program).phaseLength};
    }
    void patternEnded(const model::CProgram&) override {}

    // Copies the filled slots. The count can exceed the capacity, hence the min. Call it once
    // playback has stopped, since a claimed slot may not be written yet.
    std::vector<Flip> flips() const
    {
        return {m_flips.begin(),
                m_flips.begin() + static_cast<std::ptrdiff_t>(std::min(m_count.load(), m_flips.size()))};
    }

private:
    const FlickerEngine& m_engine;
    std::vector<Flip> m_flips;
    std::atomic<std::size_t> m_count{0};
};

// Ignores whatever the transport asks of its host, so no painting or message adds to the load. A
// posted stop is ignored too; the benchmark stops the transport itself.
struct QuietHost final : TransportHost
{
    void requestRepaint(bool) override {}
    void postStop() override {}
    void showMessage(const report::Report&) override {}
};

double seconds()
{
    // Text that is no number reads as 0 and, like a negative value, falls back to 30.
    const char* text = std::getenv("GLIMRA_BENCH_SECONDS");
    const double s = text ? std::atof(text) : 30.0;
    return s > 0 ? s : 30.0;
}

void BM_FlickerTiming(benchmark::State& state)
{
    constexpr int kPatterns = 14;
    constexpr std::int32_t kPeriod = 50; // 20 Hz
    const double traced = seconds();
    // One second longer than the trace, so that the program does not end within it: 30 s gives
    // 31000 ms.
    const auto duration = static_cast<std::int32_t>(traced * 1000) + 1000;

    for (auto _ : state) {
        auto display = flickeringDisplay(kPatterns, duration, kPeriod);
        RealTimerService timers;
        QuietHost host;
        Transport transport(timers, host);
        // Room for two flips per period, with two spare seconds, then doubled: 14 * 32 * 2000 / 50
        // * 2 = 35840 slots for a 30 s trace.
        FlipLog log(transport.engine(),
                    static_cast<std::size_t>(kPatterns * (traced + 2) * 2000 / kPeriod * 2));
        transport.setDisplay(display.get());
        transport.engine().setObserver(&log);

        std::atomic<bool> busy{true};
        std::thread burner([&] {
            // Volatile, so that the increments are really carried out and the core stays busy.
            volatile std::uint64_t x = 0;
            while (busy.load(std::memory_order_relaxed))
                x = x + 1;
        });
        transport.start();
        std::this_thread::sleep_for(std::chrono::duration<double>(traced));
        transport.stop();
        busy.store(false);
        burner.join();
        // The log is destroyed before the transport, so the engine must let go of it first.
        transport.engine().setObserver(nullptr);

        std::vector<double> lateness; // ms
        const auto flips = log.flips();
        // The log mixes all patterns, so each is picked out by its address. A pattern's first flip
        // has no predecessor and gives no value. A flip at 100 ms with 25 armed is due at 125; if
        // the next comes at 125.4, its lateness is 0.4, and an early one is negative.
        for (const auto& program : display->programs) {
            const FlipLog::Flip* previous = nullptr;
            for (const auto& flip : flips) {
                if (flip.program != program.get())
                    continue;
                if (previous != nullptr) {
                    const auto due = previous->time + std::chrono::milliseconds(previous->armed);
                    lateness.push_back(std::chrono::duration<double, std::milli>(flip.time - due).count());
                }
                previous = &flip;
            }
        }
        std::sort(lateness.begin(), lateness.end());
        // Takes the sorted value at the rank rounded down: of 10 values, the median is index 4
        // (0.5 * 9 = 4.5).
        const auto at = [&](double q) {
            return lateness.empty() ? 0.0
                                    : lateness[static_cast<std::size_t>(q * double(lateness.size() - 1))];
        };
        state.counters["flips"] = double(lateness.size());
        state.counters["p50_ms"] = at(0.50);
        state.counters["p99_ms"] = at(0.99);
        state.counters["max_ms"] = lateness.empty() ? 0.0 : lateness.back();
        state.counters["min_ms"] = lateness.empty() ? 0.0 : lateness.front();
    }
}
// One iteration already lasts the whole traced time, and another would overwrite the counters.
BENCHMARK(BM_FlickerTiming)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

struct FlipCounter final : FlickerObserver
{
    void phaseShown(const model::CProgram&, bool) override { ++flips; }
    void patternEnded(const model::CProgram&) override {}
    std::uint64_t flips = 0;
};

// The cost of flicker steps (five envelope evaluations of 60 nodes and one arming each) on
// virtual time, 14 patterns stepping every 1 or 2 ms.
void BM_FlickerStep(benchmark::State& state)
{
    constexpr std::int32_t kDuration = 3600000;
    ManualTimerService timers;
    FlickerEngine engine(timers);
    FlipCounter counter;
    engine.setObserver(&counter);
    auto display = flickeringDisplay(14, kDuration, 3);
    // Adds a node each minute between the two end nodes, with the value at 0, so the curves stay
    // flat while evaluation has more nodes to deal with.
    for (auto& program : display->programs)
        for (std::int32_t t = 60000; t < kDuration; t += 60000)
            for (int e = 0; e < model::kEnvelopeCount; ++e)
                program->envelope(e).addNode(t, program->envelope(e).valueAt(0));
    engine.displayStart(*display);
    for (auto _ : state) {
        timers.advance(1);
        // Restarts the display 10 ms before its end, outside the timing, so that the patterns keep
        // stepping however many iterations are run.
        if (engine.elapsedProgramTime(*display) >= kDuration - 10) {
            state.PauseTiming();
            engine.displayStop(*display);
            engine.displayStart(*display);
            state.ResumeTiming();
        }
    }
    state.counters["steps/s"] = benchmark::Counter(double(counter.flips), benchmark::Counter::kIsRate);
    // The display is destroyed before the engine, which therefore has to forget it here.
    engine.forgetDisplay(*display);
}
BENCHMARK(BM_FlickerStep);

} // namespace
