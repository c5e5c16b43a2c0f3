// The Ogg stream's audio callback over a whole ten-minute file, 512-frame buffers at 44 100 Hz,
// while the source's decoder thread decodes ahead and a busy thread keeps the other core
// loaded. The callback runs on a thread of its own, as the audio library's would (real-time
// priority where the system grants it), once every buffer period divided by the pace:
// pace 1 is real time (ten minutes), pace 8 plays the file eight times faster, which the
// decoder keeps up with, in 75 s. The callback is not primed: as in playback, the first one
// comes one buffer period after the file is opened.
//
// Counters: max_us, p999_us, p99_us and median_us of the callback's time; max_at_s, the
// music's time at the slowest callback; underruns, the callbacks that found too little
// decoded; callbacks; min_ahead_ms, the least music waiting decoded before a callback, leaving
// out the first and the last second, when the queue fills and drains; rt, 1 when the callback
// thread got a real-time priority.
//
//   glimra_bench_sound --benchmark_filter=OggCallback

#include "OggTestFile.h"
#include "sound/AudioSource.h"
#include "sound/OggVorbisSource.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <pthread.h>
#include <random>
#include <sched.h>
#include <sys/prctl.h>
#include <thread>
#include <vector>

using glimra::sound::OggVorbisSource;
using glimra::sound::RenderResult;

namespace {

constexpr long kRate = 44100;
constexpr std::size_t kFrames = 10 * 60 * kRate;
constexpr std::size_t kBufferFrames = 512;

// Ten minutes of a slowly moving chord with a little noise, so that every band is coded.
const std::filesystem::path& tenMinuteFile()
{
    static const auto folder = std::make_unique<glimra::test::TempFolder>();
    static const std::filesystem::path path = [] {
        const std::filesystem::path p = *folder / "ten-minutes.ogg";
        std::mt19937 noise(11);
        std::uniform_real_distribution<float> spread(-0.05f, 0.05f);
        glimra::test::writeOggFile(p, 2, kRate, kFrames, [&](std::size_t f, int c) {
            const double t = static_cast<double>(f) / kRate;
            const double root = 220.0 * (1.0 + 0.25 * std::sin(2 * std::numbers::pi * t / 60.0));
            const double chord = std::sin(2 * std::numbers::pi * root * t) +
                                 0.5 * std::sin(2 * std::numbers::pi * root * 1.26 * t) +
                                 0.4 * std::sin(2 * std::numbers::pi * root * (c ? 1.5 : 3.0) * t);
            return static_cast<float>(0.3 * chord) + spread(noise);
        });
        return p;
    }();
    return path;
}

// Keeps one core busy until destroyed.
class BusyThread
{
public:
    BusyThread()
        : m_thread([this] {
              double x = 1.0;
              while (!m_stop.load(std::memory_order_relaxed))
                  x = x * 1.0000001 + 1e-9;
              benchmark::DoNotOptimize(x);
          })
    {}
    ~BusyThread()
    {
        m_stop.store(true);
        m_thread.join();
    }
    BusyThread(const BusyThread&) = delete;
    BusyThread& operator=(const BusyThread&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct CallbackRun
{
    std::vector<double> micros; // each callback's time
    double minAheadMs = 1e9;
    bool realTime = false;
};

// Calls the source as the audio library would, one buffer per period, until it completes.
void runCallbacks(OggVorbisSource& source, double pace, CallbackRun& run)
{
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
    sched_param param{};
    param.sched_priority = 10;
    run.realTime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;

    using Clock = std::chrono::steady_clock;
    const std::chrono::duration<double> period(static_cast<double>(kBufferFrames) / kRate / pace);
    std::vector<std::int16_t> out(2 * kBufferFrames);
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 1;; ++i) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(period * i));
        const std::size_t played = i * kBufferFrames;
        if (played > static_cast<std::size_t>(kRate) && played + kRate < kFrames) {
            run.minAheadMs =
                std::min(run.minAheadMs, 1000.0 * static_cast<double>(source.framesDecodedAhead()) / kRate);
        }
        const Clock::time_point t0 = Clock::now();
        const RenderResult r = source.renderOnAudioThread(out.data(), kBufferFrames);
        const Clock::time_point t1 = Clock::now();
        benchmark::DoNotOptimize(out.data());
        run.micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        if (r == RenderResult::Complete)
            break;
    }
}

} // namespace

static void BM_OggCallbackOverTenMinutes(benchmark::State& state)
{
    const double pace = static_cast<double>(state.range(0));
    const std::filesystem::path& path = tenMinuteFile();
    CallbackRun run;
    run.micros.reserve(kFrames / kBufferFrames + 2);
    std::uint64_t underruns = 0;
    for (auto _ : state) {
        OggVorbisSource source;
        if (source.open(path) != OggVorbisSource::OpenResult::Opened) {
            state.SkipWithError("cannot open the test file");
            return;
        }
        BusyThread busy;
        std::thread callbackThread([&] { runCallbacks(source, pace, run); });
        callbackThread.join();
        underruns += source.underruns();
    }
    const auto slowest = std::max_element(run.micros.begin(), run.micros.end());
    state.counters["max_at_s"] =
        static_cast<double>((slowest - run.micros.begin()) * static_cast<long>(kBufferFrames)) / kRate;
    std::vector<double> sorted = run.micros;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    state.counters["max_us"] = sorted.back();
    state.counters["p99_us"] = sorted[std::min(n - 1, static_cast<std::size_t>(std::ceil(0.99 * n)) - 1)];
    state.counters["p999_us"] = sorted[std::min(n - 1, static_cast<std::size_t>(std::ceil(0.999 * n)) - 1)];
    state.counters["median_us"] = sorted[n / 2];
    state.counters["underruns"] = static_cast<double>(underruns);
    state.counters["callbacks"] = static_cast<double>(n);
    state.counters["min_ahead_ms"] = run.minAheadMs;
    state.counters["rt"] = run.realTime ? 1.0 : 0.0;
}
BENCHMARK(BM_OggCallbackOverTenMinutes)
    ->ArgName("pace")
    ->Arg(8)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
