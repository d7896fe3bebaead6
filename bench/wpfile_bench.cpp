// The own waypoint file with 30,000 waypoints and 500 routes of 30 points: written by the writing
// job (encoding and the atomic write with its flush to the disk), and read by the reading job
// into an empty list (decoding, insertion, the routes and the common end without a main window).
// And the same read with 2,000 routes of up to 250 points, whose time must grow in step with the
// number of route points.
#include "bench_app.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/waypoints.h"
#include "formats/formats.h"
#include "formats/listwin.h"
#include "formats/wpjobs.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int N = 30000;
constexpr int R = 500;
constexpr int RP = 30;

bench::NoBoxes no_boxes;

std::string name_of(int i)
{
    char b[16];
    std::snprintf(b, sizeof b, "W%05d", i);
    return b;
}

void fill_list(int routes = R, int points = RP)
{
    core::model_reset();
    core::wayp.resize(N);
    for (int i = 0; i < N; ++i) {
        core::wayp_rec& w = core::wayp[i];
        w.set_name(name_of(i));
        w.set_comment(i % 3 ? "a comment of some length" : "@ABC summit cross");
        w.set_pos({i * 4096, -i * 2048});
        w.time = 100000 + i;
        w.alt = int16_t(i % 3000);
    }
    core::wayp_anz = N - 1;
    core::rou.resize(routes);
    for (int r = 0; r < routes; ++r) {
        core::rou_rec& x = core::rou[r];
        x.name = "Route " + std::to_string(r);
        for (int k = 0; k < points; ++k) {
            int i = (r * 53 + k * 7) % N;
            x.keys += core::wayp_name(i) + "$";
            x.speeds += std::to_string(k) + "$";
        }
        x.colour = int16_t(r % 6 + 1);
    }
    core::rou_anz = routes - 1;
    core::refp = core::refp_rec{"REF", {0, 0}};
}

std::string file_path() { return (std::filesystem::temp_directory_path() / "roamkit_bench.wp").string(); }

void BM_WpWrite30000(benchmark::State& st)
{
    formats::ListState lw;
    formats::set_list_window(&lw);
    fill_list();
    for (auto _ : st) {
        core::selfil_name = file_path();
        core::wp_fmt = "Waypoints";
        formats::D_W_Schreiben("WR");
    }
    if (no_boxes.boxes) st.SkipWithError("a message box was shown");
    st.SetItemsProcessed(st.iterations() * N);
}
BENCHMARK(BM_WpWrite30000)->Unit(benchmark::kMillisecond);

// Writes the list of fill_list(routes, points) and reads it back, timing the read only.
void read_back(benchmark::State& st, int routes, int points)
{
    formats::ListState lw;
    formats::set_list_window(&lw);
    fill_list(routes, points);
    core::selfil_name = file_path();
    core::wp_fmt = "Waypoints";
    formats::D_W_Schreiben("WR");
    for (auto _ : st) {
        st.PauseTiming();
        core::model_reset();
        core::selfil_name = file_path();
        core::wp_fmt = "Waypoints";
        st.ResumeTiming();
        formats::D_W_Lesen();
        st.PauseTiming();
        if (core::wayp_anz != N - 1 || core::rou_anz != routes - 1) st.SkipWithError("wrong count");
        st.ResumeTiming();
    }
    if (no_boxes.boxes) st.SkipWithError("a message box was shown");
}

void BM_WpRead30000(benchmark::State& st)
{
    read_back(st, R, RP);
    st.SetItemsProcessed(st.iterations() * N);
}
BENCHMARK(BM_WpRead30000)->Unit(benchmark::kMillisecond);

// 2,000 routes of n points each (the argument) with the 30,000 waypoints; items are route points.
void BM_WpRead2000Routes(benchmark::State& st)
{
    const int points = int(st.range(0));
    read_back(st, 2000, points);
    st.SetItemsProcessed(st.iterations() * 2000 * points);
}
BENCHMARK(BM_WpRead2000Routes)->Arg(62)->Arg(125)->Arg(250)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    bench::run_offscreen(argc, argv, no_boxes);
    std::filesystem::remove(file_path());
    return 0;
}
