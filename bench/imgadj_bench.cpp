// The image adjustment on a 4000 x 3000 photograph-like picture (smooth
// gradients with per-pixel noise, so neighbouring pixels rarely repeat):
//  - each colour tool on the preview (800 x 600) and on the full picture;
//  - one slider change in the dialog while dragging (preview only) and
//    without dragging (preview and full picture);
//  - the geometry changes on the full picture.
// Goals: a slider change on the preview within 30 ms, on the full picture
// within 300 ms.
#include "app/appsettings.h"
#include "editing/imageops.h"
#include "editing/imgadj.h"
#include "testkit/testenv.h"

#include <QApplication>
#include <QListWidget>
#include <QSlider>

#include <benchmark/benchmark.h>

namespace {

const QImage &photo()
{
    static const QImage img = [] {
        QImage p(4000, 3000, QImage::Format_ARGB32);
        quint32 seed = 12345;
        for (int y = 0; y < p.height(); ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(p.scanLine(y));
            for (int x = 0; x < p.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int n = int(seed >> 28) - 8;
                row[x] = qRgb(std::clamp(x * 255 / 4000 + n, 0, 255), std::clamp(y * 255 / 3000 + n, 0, 255),
                              std::clamp(((x + y) & 511) / 2 + n, 0, 255));
            }
        }
        return p;
    }();
    return img;
}

const QImage &preview()
{
    static const QImage img = ImageOps::previewOf(photo());
    return img;
}

enum Tool { Rgb, BrightnessContrast, Hsv, HsvColorize };

void applyTool(Tool tool, const QImage &src, QImage &dst, int v)
{
    switch (tool) {
    case Rgb:
        ImageOps::adjustRgb(src, dst, v, -v / 2, 20);
        break;
    case BrightnessContrast:
        ImageOps::adjustBrightnessContrast(src, dst, v, -v);
        break;
    case Hsv:
        ImageOps::adjustHsv(src, dst, v, -20, 10, false);
        break;
    case HsvColorize:
        ImageOps::adjustHsv(src, dst, 5, -10, v / 4, true);
        break;
    }
}

void toolBench(benchmark::State &state, bool full)
{
    const Tool tool = Tool(state.range(0));
    const QImage &src = full ? photo() : preview();
    QImage dst(src.size(), QImage::Format_ARGB32);
    int v = 1;
    for (auto _ : state) {
        applyTool(tool, src, dst, v);
        v = v % 90 + 7;
        benchmark::DoNotOptimize(dst.constBits());
    }
    state.SetItemsProcessed(state.iterations() * src.width() * src.height());
}

void BM_ToolPreview(benchmark::State &state)
{
    toolBench(state, false);
}
void BM_ToolFull(benchmark::State &state)
{
    toolBench(state, true);
}
BENCHMARK(BM_ToolPreview)->ArgName("tool")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolFull)->ArgName("tool")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// One slider change in the dialog: page 4 is HSV, 2 brightness and contrast.
void BM_DialogSlider(benchmark::State &state)
{
    const bool dragging = state.range(0) != 0;
    const int page = int(state.range(1));
    CAppSettings settings;
    CImgAdjWin win(&settings);
    CImgAdj *d = win.dlg;
    d->setImage(photo());
    d->pageList->setCurrentRow(page);
    QSlider *slider = page == 4 ? d->hueSlider : d->brightnessSlider;
    if (dragging)
        slider->setSliderDown(true);
    int v = 1;
    for (auto _ : state) {
        slider->setValue(v);
        v = v % 90 + 7;
    }
    if (dragging)
        slider->setSliderDown(false);
}
BENCHMARK(BM_DialogSlider)
    ->ArgNames({"dragging", "page"})
    ->Args({1, 2})
    ->Args({1, 4})
    ->Args({0, 2})
    ->Args({0, 4})
    ->Unit(benchmark::kMillisecond);

void BM_Geometry(benchmark::State &state)
{
    QImage (*ops[])(const QImage &) = {ImageOps::flippedH, ImageOps::flippedV, ImageOps::rotatedCW,
                                       ImageOps::rotatedCCW};
    const auto op = ops[state.range(0)];
    for (auto _ : state) {
        QImage out = op(photo());
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_Geometry)->ArgName("op")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    TestHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
