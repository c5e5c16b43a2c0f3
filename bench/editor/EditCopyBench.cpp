// Opening the editor on a large program and building the program back from it: 14 patterns
// over a 64 x 64 grid with every cell assigned, every envelope holding 20 000 nodes. Each
// must stay within 50 ms.
#include "editor/EditCopy.h"
#include "model/CDisplay.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

using namespace glimra;

namespace {

std::unique_ptr<model::CDisplay> largeProgram()
{
    constexpr int kPatterns = 14, kGrid = 64, kNodes = 20000, kDuration = 3600000;
    auto display = std::make_unique<model::CDisplay>(model::DisplayHeader{.name = "Large",
                                                                          .duration = kDuration,
                                                                          .reserved1 = 1,
                                                                          .columns = kGrid,
                                                                          .rows = kGrid,
                                                                          .cellWidth = 16,
                                                                          .cellHeight = 16,
                                                                          .padding = 1});
    for (int p = 0; p < kPatterns; ++p) {
        auto program = std::make_unique<model::CProgram>("Pattern " + std::to_string(p), kDuration);
        program->pattern = std::make_unique<model::CPattern>("Cells");
        program->pattern->bounds = {0, 0, kGrid - 1, kGrid - 1};
        for (int cell = p; cell < kGrid * kGrid; cell += kPatterns)
            program->pattern->addCell(cell % kGrid, cell / kGrid);
        for (model::CEnvelope& e : program->envelopes)
            for (int n = 0; n < kNodes; ++n)
                e.addNode(static_cast<std::int32_t>(static_cast<std::int64_t>(n) * kDuration / (kNodes - 1)),
                          50 + (n * 37) % 900);
        display->appendProgram(std::move(program));
    }
    return display;
}

// The editor opening: the program copied into a new editor model (its destruction, when the
// dialog closes, is not counted).
void BM_CopyForEditing(benchmark::State& state)
{
    const auto display = largeProgram();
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
    const auto display = largeProgram();
    const editor::EditCopy copy = editor::copyForEditing(*display);
    for (auto _ : state) {
        const editor::BuildBackChanges changes = editor::buildBack(*display, *copy.model, copy.settings);
        benchmark::DoNotOptimize(changes);
        benchmark::DoNotOptimize(display->programs.data());
    }
}
BENCHMARK(BM_BuildBack)->Unit(benchmark::kMillisecond);

} // namespace
