// Waypoint keys over a full-size list: the search by key and by position cell, and the
// generation of free names, over 30,000 waypoints.
#include "core/waypoints.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int N = 30000;

std::string name_of(int i)
{
    char b[16];
    std::snprintf(b, sizeof b, "W%05d", i);
    return b;
}

// A list of n waypoints named W00000.., every third with an "@" comment.
void fill(int n)
{
    core::model_reset();
    core::wayp.resize(n);
    for (int i = 0; i < n; ++i) {
        core::wayp[i].set_name(name_of(i));
        core::wayp[i].set_comment(i % 3 ? "" : "@ABC comment");
        core::wayp[i].set_pos({i * 4096, -i * 2048});
    }
    core::wayp_anz = n - 1;
}

// Filling the list, as a reader appends one waypoint after the other.
void BM_WaypAppend30000(benchmark::State& st)
{
    for (auto _ : st) {
        core::model_reset();
        for (int i = 0; i < N; ++i) {
            core::wayp.resize(i + 1);
            core::wayp[i].set_name(name_of(i));
            core::wayp[i].set_comment("comment");
            core::wayp[i].set_pos({i * 4096, i * 1024});
            core::wayp_anz = i;
        }
    }
    st.SetItemsProcessed(st.iterations() * N);
}
BENCHMARK(BM_WaypAppend30000)->Unit(benchmark::kMillisecond);

// One search per waypoint (half of them misses), as a batch of 30,000 incoming records does.
void BM_WaypFind30000(benchmark::State& st)
{
    fill(N);
    for (auto _ : st) {
        int hits = 0;
        for (int i = 0; i < N; ++i) {
            std::string key = name_of(i * 2) + (i % 3 ? "" : "@ABC");
            hits += core::wayp_find(key, -1, core::wayp_anz) >= 0;
            hits += core::wayp_find_cell({i * 8192, -i * 4096}, core::wayp_anz) >= 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    st.SetItemsProcessed(st.iterations() * N * 2);
}
BENCHMARK(BM_WaypFind30000)->Unit(benchmark::kMillisecond);

// 30,000 generated names in a row ("NEW-01", "NEW-02", ...), each appended to the list, as the
// map's new-waypoint command keeps doing with mid_name.
void BM_NameGenerate30000(benchmark::State& st)
{
    for (auto _ : st) {
        core::model_reset();
        core::mid_name = "NEW-01";
        for (int i = 0; i < N; ++i) {
            core::wayp_name_unique(core::mid_name, "", -1);
            core::wayp.resize(i + 1);
            core::wayp[i].set_name(core::mid_name);
            core::wayp_anz = i;
        }
    }
    st.SetItemsProcessed(st.iterations() * N);
}
BENCHMARK(BM_NameGenerate30000)->Unit(benchmark::kMillisecond);

// One name from a seed whose next 30,000 successors are all taken.
void BM_NameUniqueThroughTakenRun(benchmark::State& st)
{
    core::model_reset();
    std::string name = "TR-001";
    for (int i = 0; i < N; ++i) {
        core::wayp.resize(i + 1);
        core::wayp[i].set_name(name);
        core::wayp_anz = i;
        core::wayp_name_unique(name, "", -1);
    }
    for (auto _ : st) {
        std::string seed = "TR-001";
        core::wayp_name_unique(seed, "", -1);
        benchmark::DoNotOptimize(seed);
    }
}
BENCHMARK(BM_NameUniqueThroughTakenRun)->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
