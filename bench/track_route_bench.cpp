// The corner search of a route from the track over a full-size section: 32,761 track points,
// 30,000 waypoints, limit 0.05 km.
#include "core/waypoints.h"
#include "core/track.h"
#include "map/window/track_route.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

constexpr int kPoints = 32761;
constexpr int kWayp = 30000;

int32_t semi(double deg) { return int32_t(std::nearbyint(deg / 180.0 * 2147483648.0)); }

// A winding track about 10 m per point (some 330 km) near 50 N, 8 E; every tenth waypoint lies
// a few metres beside it, the rest are spread over the track's area.
void fill()
{
    core::track_reset();
    core::track_resize(kPoints - 1);
    for (int i = 0; i < kPoints; ++i) {
        const double x = i * 0.00014;   // degrees of longitude, ~10 m
        const double y = 0.02 * std::sin(i / 700.0) + 0.004 * std::sin(i / 61.0);
        core::track_pts[size_t(i)].pos = {semi(50 + y), semi(8 + x)};
        core::track_pts[size_t(i)].time = 1000000000 + 2 * i;
        core::track_pts[size_t(i)].alt = 100;
    }
    core::model_reset();
    core::wayp.resize(kWayp);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    for (int j = 0; j < kWayp; ++j) {
        char name[8];
        std::snprintf(name, sizeof name, "W%05d", j);
        core::wayp[j].set_name(name);
        core::pos_rec p;
        if (j % 10 == 0) {
            const auto& t = core::track_pts[size_t(u(rng) * (kPoints - 1))].pos;
            p = {t.lat + semi(0.0002 * (u(rng) - 0.5)), t.lon + semi(0.0002 * (u(rng) - 0.5))};
        } else {
            p = {semi(50 - 0.05 + 0.1 * u(rng)), semi(8 + kPoints * 0.00014 * u(rng))};
        }
        core::wayp[j].set_pos(p);
    }
    core::wayp_anz = kWayp - 1;
}

void run(benchmark::State& st, bool wmode)
{
    fill();
    map::TrInput in;
    in.track = &core::track_pts;
    in.from = 0;
    in.to = kPoints - 1;
    in.wayp = &core::wayp;
    in.wayp_hi = core::wayp_anz;
    in.wmode = wmode;
    in.limit = 0.05f;
    in.first_name = "TR-001";
    int n = 0;
    for (auto _ : st) {
        map::TrPass p = map::track_route_pass(in);
        n = p.n;
        benchmark::DoNotOptimize(p);
    }
    st.counters["route_points"] = n;
}

void BM_TrackRouteWaypointMode(benchmark::State& st) { run(st, true); }
void BM_TrackRouteNewOnly(benchmark::State& st) { run(st, false); }

}   // namespace

BENCHMARK(BM_TrackRouteWaypointMode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackRouteNewOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
