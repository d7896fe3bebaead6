// The own track file's decoding (formats::track_read) of 16,000 and 32,000 points with texts:
// a sound file, and the same file whose last record is cut within its text. The damaged one is
// read again with the layout switched one record earlier each time, back to the first record;
// its time must grow in step with the file, as the sound file's does.
#include "formats/trackfile.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string track_file(int n, bool damaged_end)
{
    std::string b = formats::track_head_bytes("bench");
    for (int i = 0; i < n; ++i) {
        formats::TrackPoint p;
        p.lat = i * 1000;
        p.lon = -i * 777;
        p.time = 100000 + i;
        p.text = "point text " + std::to_string(i);
        p.alt = int16_t(i % 3000);
        b += formats::track_point_bytes(p);
    }
    if (damaged_end) {
        // a record whose text of 50 bytes ends after 3
        b += "T" + std::string(12, '\x01');
        b += std::string("\x01\x32\0", 3);
        b += "cut";
    }
    return b;
}

void read(benchmark::State& st, bool damaged_end)
{
    const std::string bytes = track_file(int(st.range(0)), damaged_end);
    for (auto _ : st) {
        formats::TrackRead r = formats::track_read(bytes, 32761);
        benchmark::DoNotOptimize(r.points.data());
        if (r.points.size() != size_t(st.range(0))) st.SkipWithError("wrong number of points");
    }
}

void BM_TrackRead(benchmark::State& st) { read(st, false); }
void BM_TrackReadDamagedEnd(benchmark::State& st) { read(st, true); }

}   // namespace

BENCHMARK(BM_TrackRead)->Arg(16000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackReadDamagedEnd)->Arg(16000)->Arg(32000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
