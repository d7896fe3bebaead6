// The map picture layer's pixel work: the pale pass over a big scan, and a big scan painted
// (scaled and cropped) into a screen-sized buffer; the whole-picture check of big JPEG, GIF, BMP
// and PNG files.
#include "map/render/mapfind.h"
#include "map/render/pictures.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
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

// The check's first look at `path` at every iteration (the file's time is set anew before each,
// so no judgement kept from the last one counts), its size in MB beside the time; `cut` is the
// error when it is judged cut (or, with `whole` false, when it is judged whole).
void first_looks(benchmark::State& state, const std::filesystem::path& path, const char* cut, bool want_whole = true)
{
    state.counters["MB"] = double(std::filesystem::file_size(path)) / 1e6;
    auto t = std::filesystem::last_write_time(path);
    bool whole = true;
    for (auto _ : state) {
        state.PauseTiming();
        t += std::chrono::seconds(1);
        std::filesystem::last_write_time(path, t);
        state.ResumeTiming();
        whole = whole && map::picture_whole(path.string()) == want_whole;
    }
    if (!whole) state.SkipWithError(cut);
}

// Reads the JPEG at `path` as the map layer does, whole or at an eighth of its size: the plain
// decoding that the check's cost is measured against.
void plain_decodes(benchmark::State& state, const std::filesystem::path& path, bool eighth)
{
    for (auto _ : state) {
        QImageReader r(QString::fromStdString(path.string()));
        r.setAllocationLimit(1024);
        if (eighth) r.setScaledSize(r.size() / 8);
        if (r.read().isNull()) state.SkipWithError("the JPEG did not decode");
    }
}

// An 8000 x 6000 scan as a JPEG (quality 90, MCUs of 16 x 16 pixels) with a restart marker
// after every row of MCUs (`jpegtran -restart 1`: 375 intervals of 500 MCUs) and a stray byte
// before each of its first `stray` restart markers, in a file of its own for the run. Not made
// where jpegtran is missing.
struct RestartJpeg {
    std::filesystem::path path;
    bool made = false;
    explicit RestartJpeg(size_t stray)
    {
        const std::string stem =
            (std::filesystem::temp_directory_path() / ("map_layers_bench_" + std::to_string(::getpid()))).string();
        path = stem + "_rst.jpg";
        const std::string plain = stem + "_plain.jpg";
        scan(8000, 6000).save(QString::fromStdString(plain), "JPG", 90);
        made = std::system(("jpegtran -restart 1 -outfile '" + path.string() + "' '" + plain + "'").c_str()) == 0;
        std::filesystem::remove(plain);
        std::ifstream in(path, std::ios::binary);
        std::string j((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<size_t> rst;
        for (size_t i = j.find("\xFF\xDA"); made && i + 1 < j.size(); ++i)
            if (uint8_t(j[i]) == 0xFF && uint8_t(j[i + 1]) >= 0xD0 && uint8_t(j[i + 1]) <= 0xD7) rst.push_back(i);
        made = made && rst.size() == 374;
        for (size_t k = std::min(stray, rst.size()); k-- > 0;) j.insert(rst[k], "\x12");
        std::ofstream(path, std::ios::binary) << j;
    }
    ~RestartJpeg() { std::filesystem::remove(path); }
};

// The check's first look at that JPEG: its coded data walked code by code, then one decoding at
// 1/8. With one stray byte, or one before every restart marker, the first interval is searched
// for a doubled run: the scan repeats every 256 pixels, so its coded data holds runs repeated at
// a distance of 16 bytes and more, and the picture is refused there (a run of the data doubled
// looks just so).
void BM_PictureWholeRestartJpegFirstLook(benchmark::State& state)
{
    const RestartJpeg jpeg(size_t(state.range(0)));
    if (!jpeg.made) {
        state.SkipWithError("jpegtran did not make the JPEG with restart markers");
        return;
    }
    first_looks(state, jpeg.path, state.range(0) ? "the JPEG with repeated runs and stray bytes was judged whole" : "the JPEG was judged cut",
                state.range(0) == 0);
}
BENCHMARK(BM_PictureWholeRestartJpegFirstLook)->Arg(0)->Arg(1)->Arg(374)->Unit(benchmark::kMillisecond);

// An 8000 x 6000 grey scan as a JPEG (quality 90) with a restart marker after every MCU of 8 x 8
// pixels (`jpegtran -restart 1B`: 750,000 intervals), with a stray byte before its last restart
// marker (`stray` 1) or before every one (2), in a file of its own for the run. Not made where
// jpegtran is missing.
struct GreyEveryMcuJpeg {
    std::filesystem::path path;
    bool made = false;
    explicit GreyEveryMcuJpeg(int stray)
    {
        const std::string stem =
            (std::filesystem::temp_directory_path() / ("map_layers_bench_" + std::to_string(::getpid()))).string();
        path = stem + "_grey1b.jpg";
        const std::string plain = stem + "_greyplain.jpg";
        scan(8000, 6000).convertToFormat(QImage::Format_Grayscale8).save(QString::fromStdString(plain), "JPG", 90);
        made = std::system(("jpegtran -restart 1B -outfile '" + path.string() + "' '" + plain + "'").c_str()) == 0;
        std::filesystem::remove(plain);
        if (!made || !stray) return;
        std::ifstream in(path, std::ios::binary);
        std::string j((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string with;   // the file with its stray bytes
        with.reserve(j.size() + (stray == 2 ? j.size() / 8 : 1));
        size_t last = std::string::npos, from = 0;
        for (size_t i = j.find("\xFF\xDA"); i + 1 < j.size(); ++i)
            if (uint8_t(j[i]) == 0xFF && uint8_t(j[i + 1]) >= 0xD0 && uint8_t(j[i + 1]) <= 0xD7) {
                last = i;
                if (stray == 2) {
                    with.append(j, from, i - from).append("\x12");
                    from = i;
                }
            }
        made = last != std::string::npos;
        if (stray == 1 && made) with.append(j, 0, last).append("\x12"), from = last;
        with.append(j, from);
        std::ofstream(path, std::ios::binary) << with;
    }
    ~GreyEveryMcuJpeg() { std::filesystem::remove(path); }
};

// The check's first look at it: its 750,000 intervals walked, then one decoding at 1/8; with the
// stray bytes, the intervals with one searched for a doubled run and the stream decoded without
// them (whole).
void BM_PictureWholeGreyEveryMcuFirstLook(benchmark::State& state)
{
    const GreyEveryMcuJpeg jpeg(int(state.range(0)));
    if (!jpeg.made) {
        state.SkipWithError("jpegtran did not make the JPEG");
        return;
    }
    first_looks(state, jpeg.path, "the JPEG was judged cut");
}
BENCHMARK(BM_PictureWholeGreyEveryMcuFirstLook)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The plain decoding of the whole one, at full size and at an eighth.
void BM_DecodeGreyEveryMcu(benchmark::State& state)
{
    const GreyEveryMcuJpeg jpeg(0);
    if (!jpeg.made) {
        state.SkipWithError("jpegtran did not make the JPEG");
        return;
    }
    plain_decodes(state, jpeg.path, state.range(0) != 0);
}
BENCHMARK(BM_DecodeGreyEveryMcu)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 2000 x 2000 scan as a JPEG (quality 90) with `kb` KiB of quantisation tables before its own
// (the same 69-byte segment of two tables again and again; legal: each one replaces the last).
struct QuantTablesJpeg {
    std::filesystem::path path;
    explicit QuantTablesJpeg(int kb)
    {
        path = std::filesystem::temp_directory_path() /
               ("map_layers_bench_" + std::to_string(::getpid()) + "_dqt" + std::to_string(kb) + ".jpg");
        const std::string plain = path.string() + ".plain.jpg";
        scan(2000, 2000).save(QString::fromStdString(plain), "JPG", 90);
        std::ifstream in(plain, std::ios::binary);
        std::string j((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(plain);
        const size_t dqt = j.find("\xFF\xDB");
        const size_t len = size_t(uint8_t(j[dqt + 2])) << 8 | uint8_t(j[dqt + 3]);
        const std::string seg = j.substr(dqt, 2 + len);
        std::string tables;
        while (tables.size() < size_t(kb) * 1024) tables += seg;
        j.insert(dqt, tables);
        std::ofstream(path, std::ios::binary) << j;
    }
    ~QuantTablesJpeg() { std::filesystem::remove(path); }
};

void BM_PictureWholeQuantTablesFirstLook(benchmark::State& state)
{
    const QuantTablesJpeg jpeg(int(state.range(0)));
    first_looks(state, jpeg.path, "the JPEG was judged cut");
}
BENCHMARK(BM_PictureWholeQuantTablesFirstLook)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_DecodeQuantTables(benchmark::State& state)
{
    const QuantTablesJpeg jpeg(int(state.range(0)));
    plain_decodes(state, jpeg.path, false);
}
BENCHMARK(BM_DecodeQuantTables)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// A GIF of 1500 x 1500 pixels whose picture data comes in sub-blocks of one byte each (each a
// count of 1 and its byte): the codes are all literal (9 bits, a clear code every 254 codes so
// the table never grows a bit), about 2.5 MB of codes in 5 MB of file.
struct OneByteGif {
    std::filesystem::path path;
    OneByteGif()
    {
        path = std::filesystem::temp_directory_path() / ("map_layers_bench_" + std::to_string(::getpid()) + ".gif");
        std::string g("GIF89a", 6);
        const auto put = [&](uint32_t v, int n) {
            for (int i = 0; i < n; ++i) g += char((v >> (8 * i)) & 0xFF);
        };
        const int side = 1500;
        put(side, 2), put(side, 2), g += char(0xF7), g += '\0', g += '\0';   // 256 colours
        for (int i = 0; i < 256; ++i) g += char(i), g += char(255 - i), g += char(i / 2);
        g += ',', put(0, 2), put(0, 2), put(side, 2), put(side, 2), g += '\0', g += char(8);
        uint32_t bits = 0;
        int nbits = 0;
        const auto code = [&](uint32_t c) {
            bits |= c << nbits;
            for (nbits += 9; nbits >= 8; nbits -= 8, bits >>= 8) g += '\x01', g += char(bits & 0xFF);
        };
        for (int p = 0; p < side * side; ++p) {
            if (p % 254 == 0) code(256);
            code(uint32_t(p % 256));
        }
        code(257);
        if (nbits > 0) g += '\x01', g += char(bits & 0xFF);
        g += '\0', g += ';';
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(g.data(), 1, g.size(), f);
        std::fclose(f);
    }
    ~OneByteGif() { std::filesystem::remove(path); }
};

// The check's first look at that GIF: its codes counted out to the last pixel.
void BM_PictureWholeOneByteGifFirstLook(benchmark::State& state)
{
    const OneByteGif gif;
    first_looks(state, gif.path, "the GIF was judged cut");
}
BENCHMARK(BM_PictureWholeOneByteGifFirstLook)->Unit(benchmark::kMillisecond);

// Decoding the same GIF with Qt's reader, for comparison.
void BM_DecodeOneByteGif(benchmark::State& state)
{
    const OneByteGif gif;
    for (auto _ : state) {
        const QImage img(QString::fromStdString(gif.path.string()));
        if (img.size() != QSize(1500, 1500)) state.SkipWithError("the GIF did not decode");
    }
}
BENCHMARK(BM_DecodeOneByteGif)->Unit(benchmark::kMillisecond);

// An 8-bit BMP of 8000 x 6000 pixels with a table of 40 colours: the check reads every pixel for
// a colour number beyond the table.
struct Palette40Bmp {
    std::filesystem::path path;
    Palette40Bmp()
    {
        path = std::filesystem::temp_directory_path() / ("map_layers_bench_" + std::to_string(::getpid()) + ".bmp");
        const uint32_t w = 8000, h = 6000, colours = 40, offset = 54 + 4 * colours;
        std::string b;
        const auto put = [&](uint32_t v, int n) {
            for (int i = 0; i < n; ++i) b += char((v >> (8 * i)) & 0xFF);
        };
        b += "BM", put(offset + w * h, 4), put(0, 4), put(offset, 4);
        put(40, 4), put(w, 4), put(h, 4), put(1, 2), put(8, 2), put(0, 4), put(w * h, 4), put(2835, 4), put(2835, 4);
        put(colours, 4), put(0, 4);
        for (uint32_t i = 0; i < colours; ++i) put(i * 0x060504u, 4);
        b.reserve(b.size() + size_t(w) * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) b += char((x / 16 + y / 16) % colours);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
    }
    ~Palette40Bmp() { std::filesystem::remove(path); }
};

// The check's first look at that BMP.
void BM_PictureWholePalette40BmpFirstLook(benchmark::State& state)
{
    const Palette40Bmp bmp;
    first_looks(state, bmp.path, "the BMP was judged cut");
}
BENCHMARK(BM_PictureWholePalette40BmpFirstLook)->Unit(benchmark::kMillisecond);

// Decoding the same BMP with Qt's reader, for comparison.
void BM_DecodePalette40Bmp(benchmark::State& state)
{
    const Palette40Bmp bmp;
    for (auto _ : state) {
        QImageReader r(QString::fromStdString(bmp.path.string()));
        r.setAllocationLimit(1024);
        if (r.read().size() != QSize(8000, 6000)) state.SkipWithError("the BMP did not decode");
    }
}
BENCHMARK(BM_DecodePalette40Bmp)->Unit(benchmark::kMillisecond);

// An 8000 x 6000 scan as a PNG (Qt's writer at its default compression), its low bits stirred
// as a scanner's noise stirs them: the check inflates and counts all of its data.
struct BigPng {
    std::filesystem::path path;
    BigPng()
    {
        path = std::filesystem::temp_directory_path() / ("map_layers_bench_" + std::to_string(::getpid()) + ".png");
        QImage img = scan(8000, 6000);
        uint32_t r = 12345;
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<uint32_t*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                r = r * 1103515245u + 12345u;
                line[x] ^= (r >> 16) & 0x030303u;
            }
        }
        img.save(QString::fromStdString(path.string()), "PNG");
    }
    ~BigPng() { std::filesystem::remove(path); }
};

// The check's first look at that PNG.
void BM_PictureWholeBigPngFirstLook(benchmark::State& state)
{
    const BigPng png;
    first_looks(state, png.path, "the PNG was judged cut");
}
BENCHMARK(BM_PictureWholeBigPngFirstLook)->Unit(benchmark::kMillisecond);

// Decoding the same PNG with Qt's reader, for comparison.
void BM_DecodeBigPng(benchmark::State& state)
{
    const BigPng png;
    for (auto _ : state) {
        QImageReader r(QString::fromStdString(png.path.string()));
        r.setAllocationLimit(1024);
        if (r.read().size() != QSize(8000, 6000)) state.SkipWithError("the PNG did not decode");
    }
}
BENCHMARK(BM_DecodeBigPng)->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
