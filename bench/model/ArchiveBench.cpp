// Reading and writing a large program: 14 patterns over a 64 x 64 grid with every cell
// assigned, every envelope holding 20 000 nodes.
#include "bench/LargeProgram.h"
#include "model/Archive.h"
#include "model/ProgramFile.h"

#include <benchmark/benchmark.h>
#include <filesystem>

using namespace glimra::model;

namespace {

const CDisplay& program()
{
    static const auto display = glimra::bench::largeProgram();
    return *display;
}

std::filesystem::path benchFile()
{
    return std::filesystem::temp_directory_path() / "glimra-bench-large.glm";
}

void setCounters(benchmark::State& state, std::size_t bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 14 * 5 * 20000,
                                                   benchmark::Counter::kIsRate);
}

void writeToMemory(benchmark::State& state)
{
    program(); // built once, outside the timing
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = programBytes(program());
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    setCounters(state, bytes);
}

void readFromMemory(benchmark::State& state)
{
    const std::string bytes = programBytes(program());
    for (auto _ : state)
        benchmark::DoNotOptimize(readProgramBytes(bytes));
    setCounters(state, bytes.size());
}

void writeFile(benchmark::State& state)
{
    for (auto _ : state)
        writeProgramFile(program(), benchFile()); // includes flushing to the disk
    setCounters(state, std::filesystem::file_size(benchFile()));
}

// The same bytes to the file without the safe save's flush to the disk and rename: what the
// archive and the file layer cost by themselves.
void writeFileUnsynced(benchmark::State& state)
{
    for (auto _ : state) {
        FileSink sink(benchFile());
        Archive ar(sink);
        const_cast<CDisplay&>(program()).serialize(ar);
        ar.flush();
    }
    setCounters(state, std::filesystem::file_size(benchFile()));
}

void readFile(benchmark::State& state)
{
    writeProgramFile(program(), benchFile());
    for (auto _ : state)
        benchmark::DoNotOptimize(readProgramFile(benchFile()));
    setCounters(state, std::filesystem::file_size(benchFile()));
    std::filesystem::remove(benchFile());
}

} // namespace

BENCHMARK(writeToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(writeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(writeFileUnsynced)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readFile)->Unit(benchmark::kMillisecond)->UseRealTime();
