// The list printout into a PDF file: 30,000 waypoints (measuring pass, some 600 pages of table),
// and 500 routes of 30 points with speeds, through the printout job with the PDF target chosen;
// and twelve map sheets at 1 : 25 000 over a track of 32,761 points, each sheet a PDF of its own.
#include "app/op.h"
#include "app/shell.h"
#include "core/map_settings.h"
#include "core/track.h"
#include "map/render/drawing.h"
#include "map/render/mapstate.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "print/install.h"
#include "bench_app.h"
#include "bench_main.h"
#include "app/op2.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/waypoints.h"
#include "edit/choosers.h"
#include "formats/listwin.h"
#include "core/datum_file.h"
#include "geo/datum.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/ui.h"
#include "print/listprint.h"
#include "print/selprinter.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int N = 30000;

std::filesystem::path out_path() { return std::filesystem::temp_directory_path() / "roamkit_print_bench.pdf"; }

// The printer choice takes the PDF target, the PDF goes to out_path(); any other box is a failure.
class Answers : public bench::NoBoxes {
public:
    int show_modal(QWidget* w) override
    {
        auto* d = qobject_cast<print::Selprinter*>(w);
        if (!d) return NoBoxes::show_modal(w);
        d->set_list_index(d->psel->count() - 1);   // the PDF target is the last line
        d->OKButton_Click();
        return platform::ModalAccepted;
    }
    int files = 0;   // documents handed on
    platform::FileAnswer file_dialog(const platform::FileRequest&) override
    {
        ++files;
        platform::FileAnswer a;
        a.files = {out_path().string()};
        return a;
    }
};
Answers answers;

// No system printers: nothing reaches a real one.
class NoPrinters : public platform::PrintSystem {
public:
    std::vector<std::string> printers() override { return {}; }
    std::string default_printer() override { return ""; }
    QPageLayout page_of(const std::string&) override { return {}; }
    bool submit(const std::string&, const std::filesystem::path&) override { return false; }
};
NoPrinters no_printers;

formats::ListState lw;

void fill()
{
    core::model_reset();
    core::wayp.resize(N);
    for (int i = 0; i < N; ++i) {
        core::wayp_rec& w = core::wayp[i];
        char b[16];
        std::snprintf(b, sizeof b, "W%05d", i);
        w.set_name(b);
        w.set_comment(i % 3 ? "a comment of some length" : "Summit cross");
        w.set_pos({560000000 + i * 4096, 95000000 - i * 2048});
        w.alt = int16_t(i % 3000);
        w.dist = float(i % 500) / 3;
        w.bear = int16_t(i % 360);
    }
    core::wayp_anz = N - 1;
    core::rou.resize(500);
    for (int r = 0; r < 500; ++r) {
        core::rou_rec& x = core::rou[size_t(r)];
        x.name = "Route " + std::to_string(r);
        for (int k = 0; k < 30; ++k) {
            x.keys += core::wayp_name((r * 53 + k * 7) % N) + "$";
            x.speeds += std::to_string(k + 3) + "$";
            x.instructions += (k % 5 ? "" : "turn left at the old mill and follow the stream") + std::string("$");
        }
        x.colour = int16_t(r % 6 + 1);
    }
    core::rou_anz = 499;
    core::main_list.count = [] { return N; };
    core::main_list.item = [](int l) { return l; };
    core::main_list.marked = [](int) { return false; };
    lw.posform = {"Grad"};
    lw.posform_i = 0;
    lw.datum = {"WGS 84"};
    lw.datum_i = 0;
    lw.sort = {"Name"};
    lw.sort_i = 0;
    lw.titel = "Benchmark";
    formats::set_list_window(&lw);
}

void run(benchmark::State& st, bool waypoints, bool routes)
{
    fill();
    edit::selwp& s = edit::selwp::instance();
    s.ausw_w->setChecked(waypoints);
    s.ausw_wm->setChecked(false);
    s.ausw_r->setChecked(routes);
    s.ausw_rm->setChecked(false);
    for (auto _ : st) {
        print::op_Druck();
        st.PauseTiming();
        if (!std::filesystem::exists(out_path())) st.SkipWithError("no PDF written");
        std::filesystem::remove(out_path());
        st.ResumeTiming();
    }
    if (answers.boxes) st.SkipWithError("a message box was shown");
    st.SetLabel(app::Op2::instance().anz_text());   // pages, waypoints and routes printed
}

void BM_PrintWaypoints30000(benchmark::State& st) { run(st, true, false); }
BENCHMARK(BM_PrintWaypoints30000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrintRoutes500x30(benchmark::State& st) { run(st, false, true); }
BENCHMARK(BM_PrintRoutes500x30)->Unit(benchmark::kMillisecond)->Iterations(3);

// Twelve sheets (four columns, three rows) of the view at 1 : 25 000 with the track shown, each
// printed by the drawing routine as a document of its own; the printer is chosen for the first.
void BM_PrintMapSheets12(benchmark::State& st)
{
    core::model_reset();
    const int n = 32761;
    core::track_resize(n - 1);
    for (int i = 0; i < n; ++i) {
        // A walk to and fro over some 30 km by 20 km.
        const double t = double(i) / n;
        const double lat = 47.0 + 0.18 * t, lon = 8.0 + 0.27 * (0.5 + 0.5 * std::sin(t * 60));
        core::track_pts[size_t(i)].pos = {int32_t(lat / 180 * 2147483648.0), int32_t(lon / 180 * 2147483648.0)};
    }
    map::map_window_install();
    print::print_install();
    map::zeich_st& p = map::zeich_st::instance();
    map::panel.zeigen_w = 0, map::panel.zeigen_r = 0, map::panel.zeigen_k = 0, map::panel.zeigen_t = 1;
    map::panel.massstab_akt = 1;
    map::panel.massstab_feld = "1 : 25 000";
    core::map_opts.quer = 1;
    p.panel_put();
    p.OK_alle->setChecked(true);
    p.OK_leer->setChecked(true);
    map::view_lat0 = int32_t(47.0 / 180 * 2147483648.0), map::view_lon0 = int32_t(8.0 / 180 * 2147483648.0);
    map::view_lat1 = int32_t(47.18 / 180 * 2147483648.0), map::view_lon1 = int32_t(8.27 / 180 * 2147483648.0);
    map::zeich& w = map::zeich::instance();
    w.resize(900, 640);
    w.show();
    app::zeich_state = 2;
    answers.files = 0;
    for (auto _ : st) {
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 3; ++row) {
                map::sheet_step_x = float(col), map::sheet_step_y = float(row);
                int16_t flag = 1;
                map::zeich_zeichnen(flag);
            }
    }
    if (answers.boxes) st.SkipWithError("a message box was shown");
    if (answers.files != 12 * int(st.iterations())) st.SkipWithError("not every sheet was printed");
    st.SetLabel(std::to_string(answers.files / std::max<int64_t>(1, st.iterations())) + " sheets, " +
                std::to_string(n) + " track points");
    std::filesystem::remove(out_path());
}
BENCHMARK(BM_PrintMapSheets12)->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace

int main(int argc, char** argv)
{
    return bench_main(argc, argv, &answers, [] { platform::set_print_system(&no_printers); });
}
