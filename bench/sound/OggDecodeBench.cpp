// Decoding a whole Ogg Vorbis file through our source on the caller's thread, as offline
// rendering asks for it (2048 frames a buffer), against the reference decoder oggdec run on
// the same file.
// Compare the frames/s of the two.

#include "OggTestFile.h"
#include "sound/OggVorbisSource.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using glimra::sound::OggVorbisSource;
using glimra::sound::RenderResult;

namespace {

constexpr long kRate = 44100;
constexpr std::size_t kFrames = 60 * kRate; // one minute of stereo music

// A chord with a little noise, so that the encoder has something to code in every band.
const std::filesystem::path& musicFile()
{
    static const auto folder = std::make_unique<glimra::test::TempFolder>();
    static const std::filesystem::path path = [] {
        const std::filesystem::path p = *folder / "music.ogg";
        std::mt19937 noise(7);
        std::uniform_real_distribution<float> spread(-0.05f, 0.05f);
        glimra::test::writeOggFile(p, 2, kRate, kFrames, [&](std::size_t f, int c) {
            const double t = static_cast<double>(f) / kRate;
            const double chord = std::sin(2 * std::numbers::pi * 220.0 * t) +
                                 0.5 * std::sin(2 * std::numbers::pi * 277.2 * t) +
                                 0.4 * std::sin(2 * std::numbers::pi * (c ? 329.6 : 659.3) * t);
            return static_cast<float>(0.3 * chord) + spread(noise);
        });
        return p;
    }();
    return path;
}

} // namespace

static void BM_OggSourceDecodesWholeFile(benchmark::State& state)
{
    const std::filesystem::path& path = musicFile();
    std::vector<std::int16_t> out(2 * OggVorbisSource::kFramesPerBuffer);
    std::size_t frames = 0;
    for (auto _ : state) {
        OggVorbisSource source(nullptr, OggVorbisSource::Decoding::OnCallerThread);
        if (source.open(path) != OggVorbisSource::OpenResult::Opened) {
            state.SkipWithError("cannot open the test file");
            return;
        }
        while (source.renderOnAudioThread(out.data(), OggVorbisSource::kFramesPerBuffer) ==
               RenderResult::Continue)
            frames += OggVorbisSource::kFramesPerBuffer;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(frames));
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OggSourceDecodesWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_OggdecDecodesWholeFile(benchmark::State& state)
{
    const std::string command = "oggdec --quiet --output /dev/null '" + musicFile().string() + "'";
    if (std::system("command -v oggdec >/dev/null 2>&1") != 0) {
        state.SkipWithError("oggdec is not installed (Debian package vorbis-tools)");
        return;
    }
    std::size_t frames = 0;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("oggdec failed");
            return;
        }
        frames += kFrames;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(frames));
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OggdecDecodesWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
