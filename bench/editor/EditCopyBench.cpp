// Opening the editor on a large program and building the program back from it: 14 patterns
// over a 64 x 64 grid with every cell assigned, every envelope holding 20 000 nodes. Each
// must stay within 50 ms.
#include "bench/LargeProgram.h"
#include "editor/EditCopy.h"
#include "model/CDisplay.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

using namespace glimra;

namespace {

// The editor opening: the program copied into a new editor model (its destruction, when the
// dialog closes, is not counted).
void BM_CopyForEditing(benchmark::State& state)
{
    const auto display = bench::largeProgram();
    for (auto _ : state) {
        editor::EditCopy copy = editor::copyForEditing(*display);
        benchmark::DoNotOptimize(copy.model.get());
        state.PauseTiming();
        copy.model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyForEditing)->Unit(benchmark::kMillisecond);

// OK after a change: the program's old pattern programs destroyed and new ones built from the
// editor model.
void BM_BuildBack(benchmark::State& state)
{
    const auto display = bench::largeProgram();
    const editor::EditCopy copy = editor::copyForEditing(*display);
    for (auto _ : state) {
        const editor::BuildBackChanges changes = editor::buildBack(*display, *copy.model, copy.settings);
        benchmark::DoNotOptimize(changes);
        benchmark::DoNotOptimize(display->programs.data());
    }
}
BENCHMARK(BM_BuildBack)->Unit(benchmark::kMillisecond);

} // namespace
