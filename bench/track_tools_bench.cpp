// The track tools on a full track of 32,761 points: deleting every second point, the pauses, a
// range, the undo of a deletion, and the evaluation of the whole track marked as a range.
#include "bench_main.h"
#include "map/window/track_tools.h"
#include "map/window/track_delete.h"
#include "map/window/track_eval.h"
#include "platform/ui.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Every report is answered with OK.
class Answers : public platform::Dialogs {
public:
    int msgbox(const std::string&, int, const std::string&) override { return platform::vbOK; }
    std::string inputbox(const std::string&, const std::string&, const std::string&) override { return ""; }
    void beep() override {}
    int show_modal(QWidget*) override { return platform::ModalRejected; }
    [[noreturn]] void end_program(int code) override { std::exit(code); }
};
Answers answers;

// 32,761 points one second apart, a pause every 50 points (every other one shorter than 5 min),
// texts on some, altitudes throughout.
void fill()
{
    map::track_resize(core::track_max_index);
    for (int i = 0; i <= map::track_anz; ++i) {
        map::track_rec& r = map::track_pts[size_t(i)];
        r = map::track_rec{};
        r.pos = {573855353 + (i % 2000) * 900, 137200344 + i * 700};
        r.time = 1054548000 + i * 5 + (i % 100 == 0 ? 600 : 0);
        r.pause = i % 50 == 0;
        r.section_col = int16_t(i % 1000 == 0 ? 1 : 0);
        r.alt = int16_t(500 + i % 700);
        if (i % 500 == 0) r.text = "point text " + std::to_string(i);
    }
    map::track_sel_from = 0;
    map::track_sel_to = 0;
    map::track_cur = 0;
}

void BM_Delete(benchmark::State& st, int kind, bool range)
{
    map::tool_hooks.edit_mode = [] { return true; };
    for (auto _ : st) {
        st.PauseTiming();
        fill();
        if (range) {
            map::track_sel_from = 1000;
            map::track_sel_to = 31000;
        }
        st.ResumeTiming();
        map::loesch(kind);
    }
    st.counters["points_left"] = map::track_anz + 1;
}

void BM_Undo(benchmark::State& st)
{
    map::tool_hooks.edit_mode = [] { return true; };
    for (auto _ : st) {
        st.PauseTiming();
        fill();
        map::track_sel_from = 1000;
        map::track_sel_to = 31000;
        map::loesch(map::del_range);
        st.ResumeTiming();
        map::loesch(map::del_undo);
    }
    st.counters["points_left"] = map::track_anz + 1;
}

void BM_EvaluateWholeTrack(benchmark::State& st)
{
    fill();
    map::track_sel_from = 0;
    bool flip = false;
    for (auto _ : st) {
        // a changed range on every run, so that the statistics are computed
        map::track_sel_to = map::track_anz - (flip ? 1 : 0);
        flip = !flip;
        map::auswert();
    }
}

}   // namespace

BENCHMARK_CAPTURE(BM_Delete, every_second_point, int(map::del_compress), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Delete, all_pauses, int(map::del_pauses), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Delete, short_pauses, int(map::del_short), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Delete, range_30000, int(map::del_range), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Delete, outside_range, int(map::del_outside), true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Undo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluateWholeTrack)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench_main(argc, argv, &answers); }
