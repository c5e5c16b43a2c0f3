#include "dialogs/DisplayPreview.h"
#include "editor/EdModel.h"
#include "editor/PreviewLayout.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

using namespace glimra;

namespace {

constexpr int kGrid = 64;
constexpr int kPatterns = 14;
// The preview's client area at its usual size in the Edit Program dialog.
constexpr int kPreviewWidth = 194;
constexpr int kPreviewHeight = 196;

//! 14 patterns sharing every cell of a 64 x 64 grid of the smallest cells, dealt at random;
//! every other pattern has a border.
std::unique_ptr<editor::CEdDisplay> fullGrid()
{
    auto d = std::make_unique<editor::CEdDisplay>();
    d->columns = kGrid;
    d->rows = kGrid;
    d->cellWidth = 8;
    d->cellHeight = 8;
    d->padding = 1;
    for (int p = 0; p < kPatterns; ++p) {
        auto program = std::make_unique<editor::CEdProgram>("Pattern", d->duration);
        program->pattern.border = p % 2;
        d->appendPattern(std::move(program));
    }
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> which(0, kPatterns - 1);
    for (int c = 0; c < kGrid; ++c)
        for (int r = 0; r < kGrid; ++r)
            d->pattern(static_cast<std::size_t>(which(random))).pattern.addCell(c, r);
    return d;
}

// One redraw of the preview: the layout, then painting it into an image of the preview's size,
// at device pixel ratio 1 or 2.
void previewRedraw(benchmark::State& state)
{
    const auto model = fullGrid();
    const int ratio = static_cast<int>(state.range(0));
    QImage image(kPreviewWidth * ratio, kPreviewHeight * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    const app::PreviewColours colours;
    for (auto _ : state) {
        const editor::PreviewLayout layout =
            editor::layOutPreview(*model, 3, kPreviewWidth, kPreviewHeight, 20, 20);
        QPainter painter(&image);
        app::paintPreview(painter, layout, colours);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(previewRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
