// The map picture layer's pixel work: the pale pass over a big scan, and a big scan painted
// (scaled and cropped) into a screen-sized buffer; the whole-picture check of a big JPEG.
#include "map/render/mapfind.h"
#include "map/render/pictures.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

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

// A 6000 x 4000 scan as a JPEG (quality 90) followed by 4 MiB of other data, in a file of
// its own for the run.
struct BigJpeg {
    std::filesystem::path path;
    BigJpeg()
    {
        path = std::filesystem::temp_directory_path() / ("map_layers_bench_" + std::to_string(::getpid()) + ".jpg");
        scan(6000, 4000).save(QString::fromStdString(path.string()), "JPG", 90);
        std::FILE* f = std::fopen(path.c_str(), "ab");
        const std::string tail(4 << 20, 'x');
        std::fwrite(tail.data(), 1, tail.size(), f);
        std::fclose(f);
    }
    ~BigJpeg() { std::filesystem::remove(path); }
};

// The check's first look at the file: every segment and scan up to the end marker (the file's
// time is set anew before each look, so no judgement kept from the last one counts).
void BM_PictureWholeBigJpegFirstLook(benchmark::State& state)
{
    const BigJpeg jpeg;
    state.counters["MB"] = double(std::filesystem::file_size(jpeg.path)) / 1e6;
    auto t = std::filesystem::last_write_time(jpeg.path);
    for (auto _ : state) {
        state.PauseTiming();
        t += std::chrono::seconds(1);
        std::filesystem::last_write_time(jpeg.path, t);
        state.ResumeTiming();
        benchmark::DoNotOptimize(map::picture_whole(jpeg.path.string()));
    }
}
BENCHMARK(BM_PictureWholeBigJpegFirstLook)->Unit(benchmark::kMillisecond);

// The same file asked again, as every drawing with the best map asks: the judgement kept.
void BM_PictureWholeBigJpegAgain(benchmark::State& state)
{
    const BigJpeg jpeg;
    map::picture_whole(jpeg.path.string());
    for (auto _ : state) benchmark::DoNotOptimize(map::picture_whole(jpeg.path.string()));
}
BENCHMARK(BM_PictureWholeBigJpegAgain)->Unit(benchmark::kMicrosecond);

}   // namespace

BENCHMARK_MAIN();
