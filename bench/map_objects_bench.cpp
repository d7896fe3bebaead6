// The map drawing's object layers into the map window's backing store (offscreen): a track of
// 32,761 points, 5,000 waypoints with two-line labels and two routes of 500 points with leg and
// total labels, at 1 : 50 000 and at the overview scale; the track layer alone (drawing caches
// warm, as on a redraw, and cold, as after a change of view); and the waypoint labels alone
// for 1,000, 5,000 and 20,000 waypoints, beside the same waypoints drawn without texts.
#include "bench_app.h"
#include "bench_main.h"

#include "app/shell.h"
#include "core/map_settings.h"
#include "core/routes.h"
#include "core/track.h"
#include "core/wayp_box.h"
#include "core/waypoints.h"
#include "map/render/drawing.h"
#include "map/render/labels.h"
#include "map/render/layer_objects.h"
#include "map/render/mapstate.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"

#include <QPainter>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bench::NoBoxes boxes;

uint32_t seed = 1;
double rnd() { return double((seed = seed * 1103515245u + 12345u) >> 8 & 0xFFFFFF) / double(0x1000000); }
int32_t semi(double deg) { return int32_t(std::lround(deg / 180.0 * 2147483648.0)); }

// Waypoints spread over 47.0..47.3 N, 8.0..8.4 E, each with a comment of two label lines.
void waypoints(int n)
{
    seed = 7;
    core::wayp = core::WaypTable{};
    core::wayp.resize(n);
    core::wayp_anz = n - 1;
    std::vector<core::WaypListBox::Line> lines;
    for (int i = 0; i < n; ++i) {
        core::wayp_rec& w = core::wayp[i];
        char name[16];
        std::snprintf(name, sizeof name, "W%05d", i);
        w.set_name(name);
        w.set_comment("Hut by the lake no " + std::to_string(i) + " (summer only)");
        w.set_pos({semi(47.0 + 0.3 * rnd()), semi(8.0 + 0.4 * rnd())});
        w.alt = int16_t(400 + i % 2000);
        lines.push_back({w.name(), i, i % 50 == 0});
    }
    core::wayp_box.assign(lines);
}

// A walk of 32,761 points one second apart at about 5 m/s, turning slowly, kept in the area.
void track()
{
    seed = 11;
    core::track_resize(core::track_max_index);
    double lat = 47.15, lon = 8.2, head = 0;
    for (int i = 0; i <= core::track_anz; ++i) {
        head += (rnd() - 0.5) * 0.3;
        lat += std::cos(head) * 5 / 111320.0;
        lon += std::sin(head) * 5 / 75900.0;
        if (lat < 47.0 || lat > 47.3) head = M_PI - head;
        if (lon < 8.0 || lon > 8.4) head = -head;
        core::track_rec& p = core::track_pts[size_t(i)];
        p.pos = {semi(lat), semi(lon)};
        p.time = 1000000 + i;
        p.pause = i % 5000 == 0;
        p.section_col = int16_t(i % 8000 == 1 ? 1 : 0);
        p.alt = int16_t(500 + i % 700);
    }
}

void routes()
{
    core::routes_reset();
    for (int r = 0; r < 2; ++r) {
        core::rou_append();
        core::rou_rec& ro = core::rou[r];
        ro.name = "Route " + std::to_string(r + 1);
        ro.colour = int16_t(2 + r);
        for (int k = 0; k < 500; ++k) {
            ro.keys += core::wayp_name(r * 500 + k) + "$";
            ro.speeds += "12.5$";
            ro.corrections += "$";
            ro.instructions += "$";
        }
    }
}

map::zeich_st* panel_win = nullptr;

void open_window()
{
    map::map_window_install();
    panel_win = &map::zeich_st::instance();
    map::zeich& w = map::zeich::instance();
    w.resize(1200, 850);
    core::map_opts.zeigen_wkd = 0;   // comments on the screen too
    core::map_opts.zeigen_rs = core::map_opts.zeigen_rd = 1;
}

// One whole drawing through the panel's draw button.
void draw(bool overview)
{
    map::panel.zeigen_w = map::panel.zeigen_r = map::panel.zeigen_t = 1;
    map::panel.gesamt_w = map::panel.gesamt_r = map::panel.gesamt_t = 1;
    map::panel.massstab_akt = overview ? 0 : 1;
    map::panel.massstab_feld = "1 : 50 000";
    core::map_opts.quer = 1;
    panel_win->panel_put();
    panel_win->OK_Click(0);
}

// One layer on the store of the last drawing, with a fresh hit grid.
template <class F>
void on_store(F&& f)
{
    QPainter p(&map::zeich::instance().store());
    map::DrawRun r;
    r.painter = &p;
    r.screen.emplace(p, map::scale_ratio_x, map::scale_ratio_y);
    map::hit_grid.create(map::draw_w, map::draw_h);
    f(r);
    r.screen.reset();
}

void scene()
{
    static bool made = false;
    if (made) return;
    made = true;
    waypoints(5000);
    track();
    routes();
    open_window();
}

void BM_WholeDrawing(benchmark::State& st)
{
    scene();
    const bool overview = st.range(0) == 0;
    draw(overview);
    for (auto _ : st) draw(overview);
    st.SetLabel((overview ? "overview 1 : " : "1 : ") + std::to_string(map::zeich_scale) + ", labels missed " +
                std::to_string(map::label_miss));
    if (boxes.boxes) st.SkipWithError("a message box was shown");
}
BENCHMARK(BM_WholeDrawing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TrackLayer(benchmark::State& st)
{
    scene();
    const bool overview = st.range(0) == 0, cold = st.range(1) == 1;
    draw(overview);
    for (auto _ : st) {
        if (cold) {
            st.PauseTiming();
            for (auto& p : core::track_pts) p.draw_x = 0;
            st.ResumeTiming();
        }
        on_store([](map::DrawRun& r) { map::track_layer(r); });
    }
    st.SetLabel(std::string(overview ? "overview" : "1 : 50 000") + (cold ? ", transforms computed" : ", cached"));
}
BENCHMARK(BM_TrackLayer)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMillisecond);

// The same with every segment drawn (no points passed over), for comparison.
void BM_TrackLayerEverySegment(benchmark::State& st)
{
    scene();
    const bool overview = st.range(0) == 0;
    draw(overview);
    map::track_decimate = false;
    for (auto _ : st) on_store([](map::DrawRun& r) { map::track_layer(r); });
    map::track_decimate = true;
    st.SetLabel(std::string(overview ? "overview" : "1 : 50 000") + ", cached");
}
BENCHMARK(BM_TrackLayerEverySegment)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The waypoint layer (discs and both label passes) alone, on the overview of the area.
void BM_WaypointLabels(benchmark::State& st)
{
    scene();
    waypoints(int(st.range(0)));
    core::routes_reset();
    draw(true);
    for (auto _ : st) {
        map::label_miss = 0;
        on_store([](map::DrawRun& r) { map::waypoint_layer(r); });
    }
    st.SetLabel("second pass missed " + std::to_string(map::label_miss));
    waypoints(5000);
    routes();
}
BENCHMARK(BM_WaypointLabels)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same picture drawn plainly: the waypoint layer with every waypoint text switched off
// (discs only), the yardstick of the labelled picture above.
void BM_WaypointsPlain(benchmark::State& st)
{
    scene();
    waypoints(int(st.range(0)));
    core::routes_reset();
    draw(true);
    core::MapOptions& o = core::map_opts;
    const core::MapOptions kept = o;
    o.Zeigen_ws = o.Zeigen_wn = o.zeigen_wk = o.zeigen_wc = 0;
    for (auto _ : st) on_store([](map::DrawRun& r) { map::waypoint_layer(r); });
    o = kept;
    waypoints(5000);
    routes();
}
BENCHMARK(BM_WaypointsPlain)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The picture of the label goal: the track and the 5,000 waypoints on the overview, the track
// layer as on a redraw (transforms kept), the waypoints with their labels (1) or plainly (0:
// every waypoint text switched off, discs only).
void BM_TrackAndWaypoints(benchmark::State& st)
{
    scene();
    waypoints(5000);
    core::routes_reset();
    draw(true);
    core::MapOptions& o = core::map_opts;
    const core::MapOptions kept = o;
    if (st.range(0) == 0) o.Zeigen_ws = o.Zeigen_wn = o.zeigen_wk = o.zeigen_wc = 0;
    for (auto _ : st) {
        map::label_miss = 0;
        on_store([](map::DrawRun& r) {
            map::track_layer(r);
            map::waypoint_layer(r);
        });
    }
    o = kept;
    st.SetLabel(st.range(0) == 0 ? "plain" : "labelled, second pass missed " + std::to_string(map::label_miss));
    routes();
}
BENCHMARK(BM_TrackAndWaypoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv) { return bench_main(argc, argv, &boxes); }
