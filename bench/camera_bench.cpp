// The camera's frame work: one scanning tick (fit, brackets, copy into the
// picture, grey, scan region, decoding) on camera-sized frames of a book's
// back cover with sensor noise, with and without a code in the scan region;
// one snapshot tick and one full-size snapshot; and a phone photo read whole
// ("From picture..." and bth scan).
// Goals: a scanning tick within 20 ms at 1280 x 720 and 35 ms at 1920 x 1080,
// so that the 100 ms frame timer leaves the window fluid.
#include "lookup/barcodereader.h"
#include "lookup/camframes.h"
#include "testkit/barcodepicture.h"

#include <opencv2/imgproc.hpp>

#include <benchmark/benchmark.h>

namespace {

const QString kIsbn = QStringLiteral("9780140328721");

// A frame as a camera gives it: the scene plus a little noise in every pixel.
cv::Mat cameraFrame(int width, int height, bool withCode)
{
    cv::Mat f = withCode ? BarcodePicture::bookBack(width, height, kIsbn) : BarcodePicture::frame(width, height);
    cv::Mat noise(f.size(), CV_8UC3);
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(12));
    cv::add(f, noise, f);
    return f;
}

void BM_ScanTick(benchmark::State &state)
{
    const CameraFrame f = BarcodePicture::cameraFrame(
        cameraFrame(int(state.range(0)), int(state.range(1)), state.range(2) != 0));
    CamScanFrames frames;
    for (auto _ : state) {
        frames.process(f, true);
        benchmark::DoNotOptimize(frames.picture().constBits());
    }
    if (state.range(2) && frames.code() != kIsbn)
        state.SkipWithError("the code was not read");
}
BENCHMARK(BM_ScanTick)
    ->ArgNames({"w", "h", "code"})
    ->Args({1280, 720, 1})
    ->Args({1280, 720, 0})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 0})
    ->Args({640, 480, 1})
    ->Unit(benchmark::kMillisecond);

void BM_SnapTick(benchmark::State &state)
{
    const CameraFrame f = BarcodePicture::cameraFrame(cameraFrame(1920, 1080, true));
    CamSnapFrames frames;
    for (auto _ : state) {
        frames.process(f);
        benchmark::DoNotOptimize(frames.picture().constBits());
    }
}
BENCHMARK(BM_SnapTick)->Unit(benchmark::kMillisecond);

void BM_Snapshot(benchmark::State &state)
{
    const CameraFrame f = BarcodePicture::cameraFrame(cameraFrame(1920, 1080, true));
    for (auto _ : state) {
        QImage shot = CamFrames::snapshot(f);
        benchmark::DoNotOptimize(shot.constBits());
    }
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);

void BM_ReadPhoto(benchmark::State &state)
{
    // A 12 MP photo with the back cover's code in a corner.
    cv::Mat photo = cameraFrame(4000, 3000, false);
    BarcodePicture::placeCentred(photo, BarcodePicture::ean13(kIsbn, 6, 400), 900, 2300);
    cv::Mat grey;
    cv::cvtColor(photo, grey, cv::COLOR_BGR2GRAY);
    const QImage picture = BarcodePicture::greyImage(grey);
    BarcodeReader reader;
    for (auto _ : state) {
        const QStringList codes = reader.readPicture(picture);
        if (codes != QStringList{kIsbn})
            state.SkipWithError("the code was not read");
    }
}
BENCHMARK(BM_ReadPhoto)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
