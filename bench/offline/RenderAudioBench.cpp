#include "model/CDisplay.h"
#include "offline/OfflineRenderer.h"
#include "offline/WavFileWriter.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>
#include <unistd.h>

using glimra::offline::OfflineRenderer;

namespace {

constexpr std::int32_t kHourMs = 60 * 60 * 1000;

// A 60-minute binaural program of eight patterns whose flicker wanders between 50 and
// 1 000 ms, with a new node every 10 s; the first pattern drives the beat.
std::unique_ptr<glimra::model::CDisplay> hourOfBinaural()
{
    auto display = std::make_unique<glimra::model::CDisplay>();
    display->duration = kHourMs;
    display->soundOptions = glimra::model::kSoundBinaural;
    display->soundPattern = 0;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> period(50, 1000);
    for (int p = 0; p < 8; ++p) {
        auto pattern = std::make_unique<glimra::model::CProgram>("Pattern", kHourMs);
        for (auto& envelope : pattern->envelopes)
            envelope.setDuration(kHourMs);
        for (std::int32_t t = 0; t <= kHourMs; t += 10000)
            pattern->envelope(glimra::model::kFlicker).addNode(t, period(random));
        display->appendProgram(std::move(pattern));
    }
    return display;
}

class Discard : public glimra::offline::RenderSink
{
public:
    bool write(const std::int16_t* samples, std::size_t frames) override
    {
        benchmark::DoNotOptimize(samples);
        written += frames;
        return true;
    }
    std::uint64_t written = 0;
};

} // namespace

// The whole hour rendered: the virtual playback, the beat switches and the tone, handed to
// a sink that keeps nothing. Real time is 3 600 s; the target is under 7.2 s (500 x), i.e.
// sound_seconds above 500/s.
static void BM_RenderAudioHourOfBinaural(benchmark::State& state)
{
    auto display = hourOfBinaural();
    for (auto _ : state) {
        OfflineRenderer renderer(*display);
        if (!renderer.prepare())
            state.SkipWithError("preparation failed");
        Discard sink;
        renderer.render(renderer.frameAtMs(kHourMs), sink);
        benchmark::DoNotOptimize(sink.written);
    }
    state.counters["sound_seconds"] =
        benchmark::Counter(3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderAudioHourOfBinaural)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same written to a WAV file, as glimra-cli render-audio does (635 MB on the disk).
static void BM_RenderAudioHourOfBinauralToWav(benchmark::State& state)
{
    auto display = hourOfBinaural();
    const auto path =
        std::filesystem::temp_directory_path() / ("glimra-bench-" + std::to_string(::getpid()) + ".wav");
    for (auto _ : state) {
        OfflineRenderer renderer(*display);
        if (!renderer.prepare())
            state.SkipWithError("preparation failed");
        glimra::offline::WavFileWriter wav;
        if (!wav.open(path, renderer.sampleRate(), OfflineRenderer::kChannels) ||
            !renderer.render(renderer.frameAtMs(kHourMs), wav) || !wav.finish())
            state.SkipWithError(wav.error().c_str());
    }
    std::filesystem::remove(path);
    state.counters["sound_seconds"] =
        benchmark::Counter(3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderAudioHourOfBinauralToWav)->Unit(benchmark::kMillisecond)->Iterations(2);
