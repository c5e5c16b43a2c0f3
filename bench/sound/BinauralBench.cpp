#include "sound/BinauralGenerator.h"
#include "sound/VolumeService.h"

#include <benchmark/benchmark.h>
#include <vector>

using glimra::sound::BinauralGenerator;
using glimra::sound::VolumeService;

// The audio callback's work for one 512-frame buffer of the binaural tone, at a volume
// below full scale so that the gain is applied to every sample.
static void BM_BinauralCallbackPerBuffer(benchmark::State& state)
{
    VolumeService volume;
    volume.setValue(VolumeService::Line::Wave, 40000);
    BinauralGenerator gen(&volume);
    gen.buildBank(0, 0);
    gen.selectPair(7);
    std::vector<std::int16_t> out(2 * BinauralGenerator::kFramesPerBuffer);
    for (auto _ : state) {
        gen.renderOnAudioThread(out.data(), BinauralGenerator::kFramesPerBuffer);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BinauralGenerator::kFramesPerBuffer);
}
BENCHMARK(BM_BinauralCallbackPerBuffer);

// What a preparation with a new root costs on the user interface thread.
static void BM_BinauralBankBuild(benchmark::State& state)
{
    BinauralGenerator gen;
    int note = 0;
    for (auto _ : state) {
        gen.buildBank(0, note);
        note = (note + 1) % 12;
        benchmark::DoNotOptimize(gen.oscillator(31).length());
    }
}
BENCHMARK(BM_BinauralBankBuild)->Unit(benchmark::kMillisecond);
