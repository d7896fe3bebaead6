// Batch insertion as a reader runs it: 20,000 records into a list of 20,000 waypoints, half of
// them copies of waypoints already there (found by key, compared and skipped), half new ones
// (searched by key and by position cell, then appended), so the list ends with 30,000 waypoints,
// within the table's 32,767 entries. The end call is left out: it only composes the summary.
#include "core/wayp_insert.h"
#include "core/waypoints.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int N = 20000;

std::string name_of(char c, int i)
{
    char b[16];
    std::snprintf(b, sizeof b, "%c%05d", c, i);
    return b;
}

core::pos_rec pos_of(int i) { return {i * 4096, -i * 2048}; }

void fill()
{
    core::model_reset();
    core::wayp_insert_reset();
    core::wayp.resize(N);
    for (int i = 0; i < N; ++i) {
        core::wayp[i].set_name(name_of('W', i));
        core::wayp[i].set_comment(i % 3 ? "comment" : "@ABC comment");
        core::wayp[i].set_pos(pos_of(i));
        core::wayp[i].alt = -32768;
    }
    core::wayp_anz = N - 1;
    core::refp = core::refp_rec{"REF", {0, 0}};
}

// Even records: a copy of waypoint i (identical: skipped). Odd ones: a new waypoint at a new
// place far from the list's.
std::vector<core::wp_in_rec> records()
{
    std::vector<core::wp_in_rec> r(N);
    for (int i = 0; i < N; ++i) {
        core::wp_in_rec& x = r[size_t(i)];
        if (i % 2 == 0) {
            x.name = name_of('W', i);
            x.comment = i % 3 ? "comment" : "@ABC comment";
            x.pos = pos_of(i);
        } else {
            x.name = name_of('N', i);
            x.comment = "new one";
            x.pos = {-(i + 1) * 4096, i * 4096};
        }
        x.alt = -32768;
    }
    return r;
}

void BM_Insert20000Into20000HalfDuplicates(benchmark::State& st)
{
    const std::vector<core::wp_in_rec> in = records();
    for (auto _ : st) {
        st.PauseTiming();
        fill();
        std::vector<core::wp_in_rec> batch = in;
        st.ResumeTiming();
        core::wp_in_rec start;
        core::wayp_einfueg(start, -10);
        for (auto& r : batch) core::wayp_einfueg(r, -3);
        st.PauseTiming();
        if (core::wayp_anz != N + N / 2 - 1) st.SkipWithError("wrong count");
        core::wayp_insert_reset();
        st.ResumeTiming();
    }
    st.SetItemsProcessed(st.iterations() * N);
}
BENCHMARK(BM_Insert20000Into20000HalfDuplicates)->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
