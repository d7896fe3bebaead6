// The map picture layer's pixel work: the pale pass over a big scan, and a big scan painted
// (scaled and cropped) into a screen-sized buffer.
#include "map/render/pictures.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QImage scan(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = 0xFF000000u | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 3) & 0xFF) << 8 |
                      uint32_t((x ^ y) & 0xFF);
    }
    return img;
}

void BM_PalePass6000x4000(benchmark::State& state)
{
    const QImage src = scan(6000, 4000);
    for (auto _ : state) {
        state.PauseTiming();
        QImage img = src.copy();
        state.ResumeTiming();
        map::pale_pass(img);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_PalePass6000x4000)->Unit(benchmark::kMillisecond);

// A 6000 x 4000 scan cropped to its inner part and drawn into a 1200 x 850 buffer, as one
// tile of the map layer on a maximised window.
void BM_PaintScanIntoBuffer(benchmark::State& state)
{
    const QImage src = scan(6000, 4000);
    QImage buffer(1200, 850, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&buffer);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(10, 10, 1100, 800), src, QRectF(300, 200, 5400, 3600));
        p.end();
        benchmark::DoNotOptimize(buffer.constBits());
    }
}
BENCHMARK(BM_PaintScanIntoBuffer)->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
