// Building and sorting the main list of 30,000 waypoints by each sort key: every line built
// (wayp_line) and the list sorted once, as the job "SOR" does it. The waypoints lie spread over
// central Europe; 20 routes of 30 points follow walks with legs of a few kilometres, the track
// holds 32,000 points 200 m apart.
#include "app/form1.h"
#include "app/op.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/timezones.h"
#include "core/wayp_box.h"
#include "core/waypoints.h"
#include "geo/datum.h"
#include "geo/select.h"
#include "geo/sphere.h"
#include "core/track.h"
#include "platform/fileio.h"
#include "platform/paths.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace {

constexpr int N = 30000;

core::pos_rec deg(double lat, double lon)
{
    return {int32_t(std::lround(lat / 180.0 * 2147483648.0)), int32_t(std::lround(lon / 180.0 * 2147483648.0))};
}

void set_wp(int i, const std::string& name, const core::pos_rec& p, std::mt19937& rng)
{
    core::wayp[i].set_name(name);
    core::wayp[i].set_comment(i % 4 ? "Hut " + std::to_string(i % 977) : "");
    core::wayp[i].set_pos(p);
    core::wayp[i].time = int32_t(1000000000 + (rng() % 30000000) * 10 + 2);
    core::wayp[i].prox = int16_t(i % 5 ? 0 : (i % 997));
    core::wayp[i].symb = int16_t(i % 16);
    core::wayp[i].disp_mode = int16_t(i % 3);
    core::wayp[i].alt = -32768;
}

// The table, the routes and the track; the distances from a reference point.
void fill()
{
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> u(0, 1);
    core::model_reset();
    core::wayp.resize(N);
    char name[8];
    for (int i = 0; i < N; ++i) {
        std::snprintf(name, sizeof name, "W%05d", i);
        set_wp(i, name, deg(45 + 10 * u(rng), 5 + 12 * u(rng)), rng);
    }
    core::wayp_anz = N - 1;
    // Route points: the first 600 waypoints moved onto 20 walks with steps of up to 8 km.
    core::rou.clear();
    for (int r = 0; r < 20; ++r) {
        core::rou_rec rec;
        double lat = 46 + 8 * u(rng), lon = 6 + 10 * u(rng);
        for (int p = 0; p < 30; ++p) {
            const int i = r * 30 + p;
            lat += (u(rng) - 0.5) * 0.1;
            lon += (u(rng) - 0.5) * 0.14;
            core::wayp[i].set_pos(deg(lat, lon));
            rec.keys += core::wayp_name(i) + "$";
        }
        core::rou.push_back(rec);
    }
    core::rou_anz = 19;
    core::rou_sel = std::string(20, '1');
    // The track: a walk of 200 m steps.
    core::track_resize(31999);
    double lat = 48, lon = 9, dir = 0;
    for (int k = 0; k <= core::track_anz; ++k) {
        dir += (u(rng) - 0.5) * 0.6;
        lat += std::cos(dir) * 0.0018;
        lon += std::sin(dir) * 0.0027;
        core::track_pts[size_t(k)].pos = deg(lat, lon);
    }
    core::refp.pos = deg(50, 10);
    for (int i = 0; i < N; ++i) {
        core::wayp_rec& w = core::wayp[i];
        float d;
        int16_t b;
        geo::dist_dir_int(w.pos(), core::refp.pos, d, b);
        w.dist = d;
        w.bear = b;
    }
}

void setup_once()
{
    static bool done = false;
    if (done) return;
    done = true;
    // The data files lie beside the program or one folder up (build/ for build/bench/).
    for (auto dir : {platform::program_dir(), platform::program_dir().parent_path()}) {
        if (std::filesystem::exists(dir / "roamkit.res")) {
            platform::set_program_dir(dir);
            std::filesystem::current_path(dir);
            break;
        }
    }
    core::lang_akt = 0;
    geo::datum_table_parse(platform::read_file(platform::program_file("Datum.ini")).value_or(""));
    geo::datum_select_start();
    core::zone_list = "+1 L3 L10";
    core::gar_symb = 1;
    core::gar_prox = true;
    app::form1_hooks_install();
    fill();
}

void sort_by(benchmark::State& st, int text, int format)
{
    setup_once();
    geo::format_select(format);
    geo::zone_sel = 0;
    core::list_sort_text = core::lang_text(text);
    core::list_fast = false;
    for (auto _ : st) {
        core::wayp_box.clear();
        app::wayp_sort_do();
        benchmark::DoNotOptimize(core::wayp_box.count());
    }
    if (core::wayp_box.count() != N) st.SkipWithError("the list is not complete");
    st.SetItemsProcessed(st.iterations() * N);
}

void BM_SortByName(benchmark::State& st) { sort_by(st, 1650, 0); }
void BM_SortBySymbol(benchmark::State& st) { sort_by(st, 2330, 0); }
void BM_SortByComment(benchmark::State& st) { sort_by(st, 180, 0); }
void BM_SortByDistance(benchmark::State& st) { sort_by(st, 2220, 0); }
void BM_SortByBearing(benchmark::State& st) { sort_by(st, 2230, 0); }
void BM_SortByNearestWaypoint(benchmark::State& st) { sort_by(st, 1080, 0); }
void BM_SortByAge(benchmark::State& st) { sort_by(st, 2260, 0); }
void BM_SortByLongitude(benchmark::State& st) { sort_by(st, 930, 1); }
void BM_SortByLatitude(benchmark::State& st) { sort_by(st, 940, 2); }
void BM_SortByUtmEasting(benchmark::State& st) { sort_by(st, 960, 3); }
void BM_SortByMgrsNorthing(benchmark::State& st) { sort_by(st, 950, 4); }
void BM_SortByRouteMembership(benchmark::State& st) { sort_by(st, 1450, 0); }
void BM_SortByRouteDistance(benchmark::State& st) { sort_by(st, 1090, 0); }
void BM_SortByTrackDistance(benchmark::State& st) { sort_by(st, 1100, 0); }
void BM_SortByProximity(benchmark::State& st) { sort_by(st, 2340, 0); }

// The same with the main window's list view attached and every other line marked (the
// marking is restored line by line and handed to the view as 15,000 runs).
void BM_SortByNameInTheWindowEveryOtherMarked(benchmark::State& st)
{
    setup_once();
    app::Form1::instance();
    geo::format_select(0);
    core::list_sort_text = core::lang_text(1650);
    for (auto _ : st) {
        st.PauseTiming();
        core::wayp_box.clear();
        std::vector<core::WaypListBox::Line> lines;
        for (int i = 0; i < N; ++i) lines.push_back({std::to_string(i), i, i % 2 == 0});
        core::wayp_box.assign(std::move(lines));
        st.ResumeTiming();
        app::wayp_sort_do();
    }
    if (core::wayp_box.sel_count() != N / 2) st.SkipWithError("the marking is lost");
    st.SetItemsProcessed(st.iterations() * N);
    app::Form1::unload();
}

BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByNameInTheWindowEveryOtherMarked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortBySymbol)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByComment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByDistance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByBearing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByNearestWaypoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByAge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByLongitude)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByLatitude)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByUtmEasting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByMgrsNorthing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByRouteMembership)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByRouteDistance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByTrackDistance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByProximity)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    // The rebuild reports its progress in the job window: a (hidden) application is needed.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
