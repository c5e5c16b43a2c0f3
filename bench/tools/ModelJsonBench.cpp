// JSON of a large program: 14 patterns of five envelopes with 20 000 nodes each, 1.4 million
// nodes in all. glimra-cli dump must stay within a few seconds for such a program.

#include "model/ProgramFile.h"

#include "json/ModelJson.h"
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Builds the same program on each run: pattern p has a single cell at column p of the one row, so
// the 14 patterns fill the 14 columns exactly. There are no random values, so timings of separate
// runs compare the same data.
std::unique_ptr<glimra::model::CDisplay> largeDisplay()
{
    constexpr int kDuration = 3600000;
    constexpr int kNodes = 20000;
    auto d = std::make_unique<glimra::model::CDisplay>(glimra::model::DisplayHeader{.name = "Large",
                                                                                    .duration = kDuration,
                                                                                    .reserved1 = 1,
                                                                                    .columns = 14,
                                                                                    .rows = 1,
                                                                                    .cellWidth = 12,
                                                                                    .cellHeight = 14,
                                                                                    .padding = 1});
    for (int p = 0; p < 14; ++p) {
        auto program = std::make_unique<glimra::model::CProgram>("Pattern", kDuration);
        program->pattern = std::make_unique<glimra::model::CPattern>("Pattern");
        program->pattern->addCell(p, 0);
        // The times spread evenly from 0 to the full duration: node 1 falls at 180 ms and node
        // 19999 at exactly 3600000. The product reaches 71996400000, too large for a 32-bit int,
        // hence the long long. Values run from 50 to 999 and wrap: node 135 gets 995, node 136
        // gets 52.
        for (auto& e : program->envelopes)
            for (int i = 0; i < kNodes; ++i)
                e.addNode(static_cast<int>(static_cast<long long>(i) * kDuration / (kNodes - 1)),
                          50 + (i * 7) % 950);
        d->appendProgram(std::move(program));
    }
    return d;
}

// The program is built and serialised once, outside the timed loop. Each iteration then pays for
// reading the bytes back into a display as well as for writing the JSON text.
void BM_DumpLargeProgram(benchmark::State& state)
{
    const auto display = largeDisplay();
    const std::string bytes = glimra::model::programBytes(*display);
    for (auto _ : state) {
        const std::string text = glimra::cli::displayToJsonText(*glimra::model::readProgramBytes(bytes));
        benchmark::DoNotOptimize(text.data());
    }
    // Counts nodes as items: 14 patterns times 5 envelopes times 20000 nodes. The number is
    // written out by hand, so it must change together with the sizes in largeDisplay.
    state.SetItemsProcessed(state.iterations() * 1400000);
}
BENCHMARK(BM_DumpLargeProgram)->Unit(benchmark::kMillisecond);

// The opposite direction: the JSON text is prepared once, and each iteration parses it, builds a
// display and serialises that to bytes.
void BM_BuildLargeProgram(benchmark::State& state)
{
    const QByteArray text = QByteArray::fromStdString(glimra::cli::displayToJsonText(*largeDisplay()));
    for (auto _ : state) {
        const std::string bytes =
            glimra::model::programBytes(*glimra::cli::displayFromJson(glimra::cli::parseJsonObject(text)));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * 1400000);
}
BENCHMARK(BM_BuildLargeProgram)->Unit(benchmark::kMillisecond);

} // namespace
