#include "model/CDisplay.h"
#include "playback/PlaybackState.h"
#include "playback/QtPainter.h"
#include "playback/Renderer.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <unordered_map>

using namespace glimra;

namespace {

constexpr int kColumns = 64;
constexpr int kRows = 64;
constexpr int kCell = 16;
constexpr int kPatterns = 14;

//! A playing display's current values, as a flicker engine would answer for them, looked up
//! by program as the engine looks up its run records.
struct PlayingValues final : playback::PlaybackState
{
    playback::DisplayState displayState(const model::CDisplay&) const override { return {.playing = true}; }
    playback::PatternState patternState(const model::CProgram& program) const override
    {
        return patterns.at(&program);
    }
    std::unordered_map<const model::CProgram*, playback::PatternState> patterns;
};

//! 64 x 64 cells of 16 x 16 pixels dealt at random over 14 patterns, playing, each pattern
//! with random current colours, contrast and phase (kept in values); border flags as asked.
std::unique_ptr<model::CDisplay> bigDisplay(bool borders, PlayingValues& values)
{
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> value(0, 255);
    std::uniform_int_distribution<int> which(0, kPatterns - 1);
    auto display = std::make_unique<model::CDisplay>(model::DisplayHeader{.name = "Big",
                                                                          .duration = 60000,
                                                                          .reserved1 = 1,
                                                                          .columns = kColumns,
                                                                          .rows = kRows,
                                                                          .cellWidth = kCell,
                                                                          .cellHeight = kCell,
                                                                          .padding = 1});
    for (int p = 0; p < kPatterns; ++p) {
        auto program = std::make_unique<model::CProgram>("Pattern", 60000);
        program->pattern = std::make_unique<model::CPattern>("Cells");
        program->pattern->border = borders ? 1 : 0;
        auto& run = values.patterns[program.get()];
        run.red = value(random);
        run.green = value(random);
        run.blue = value(random);
        run.contrast = value(random);
        run.on = (value(random) & 1) != 0;
        display->appendProgram(std::move(program));
    }
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            display->program(static_cast<std::size_t>(which(random))).pattern->addCell(column, row);
    return display;
}

//! How a frame is drawn: box by box over the whole frame, as the renderer's plain pass does;
//! the whole frame from the cell boxes kept between frames, each pattern in one batch; or,
//! as the main view draws over the frame its window kept, only the patterns that changed.
enum class Path
{
    BoxByBox,
    Whole,
    Changes,
};

//! state.range(0): 0 for an image of QImage::Format_ARGB32_Premultiplied, 1 for Format_RGB32
//! (a window's surface on a 24-bit X display and under the offscreen plugin).
void paintFrames(benchmark::State& state, bool borders, Path path)
{
    PlayingValues values;
    const auto display = bigDisplay(borders, values);
    // The view's size for this program: the grid and a one-pixel margin.
    const QImage::Format format =
        state.range(0) == 0 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage image(kColumns * kCell + 2, kRows * kCell + 2, format);
    image.fill(Qt::white);
    playback::DisplayLayout layout;
    const playback::FrameDraw draw =
        path == Path::Changes ? playback::FrameDraw::Changes : playback::FrameDraw::Whole;
    std::mt19937 random(99);
    for (auto _ : state) {
        // Every frame, as while playing, some phases have changed since the last one.
        auto& run = values.patterns[&display->program(random() % kPatterns)];
        run.on = !run.on;
        QPainter qp(&image);
        playback::QtPainter painter(qp);
        if (path == Path::BoxByBox)
            playback::renderDisplay(display.get(), values, {}, painter);
        else
            playback::renderDisplay(display.get(), values, {}, layout, painter, draw);
        painter.flush();
        qp.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cells"] = kColumns * kRows;
}

//! What the main view pays for a frame while playing.
void BM_PaintPlayingFrame(benchmark::State& state)
{
    paintFrames(state, false, Path::Changes);
}

void BM_PaintPlayingFrameWithBorders(benchmark::State& state)
{
    paintFrames(state, true, Path::Changes);
}

//! A frame drawn whole: the first one, and after the view was cleared or resized.
void BM_PaintWholeFrame(benchmark::State& state)
{
    paintFrames(state, false, Path::Whole);
}

void BM_PaintWholeFrameWithBorders(benchmark::State& state)
{
    paintFrames(state, true, Path::Whole);
}

void BM_PaintWholeFrameBoxByBox(benchmark::State& state)
{
    paintFrames(state, false, Path::BoxByBox);
}

void BM_PaintWholeFrameWithBordersBoxByBox(benchmark::State& state)
{
    paintFrames(state, true, Path::BoxByBox);
}

} // namespace

#define GLIMRA_PAINT_BENCHMARK(name)                                                                         \
    BENCHMARK(name)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)

GLIMRA_PAINT_BENCHMARK(BM_PaintPlayingFrame);
GLIMRA_PAINT_BENCHMARK(BM_PaintPlayingFrameWithBorders);
GLIMRA_PAINT_BENCHMARK(BM_PaintWholeFrame);
GLIMRA_PAINT_BENCHMARK(BM_PaintWholeFrameWithBorders);
GLIMRA_PAINT_BENCHMARK(BM_PaintWholeFrameBoxByBox);
GLIMRA_PAINT_BENCHMARK(BM_PaintWholeFrameWithBordersBoxByBox);
