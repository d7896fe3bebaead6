// The list printout into a PDF file: 30,000 waypoints (measuring pass, some 600 pages of table),
// and 500 routes of 30 points with speeds, through the printout job with the PDF target chosen.
#include "app/op.h"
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

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int N = 30000;

std::filesystem::path out_path() { return std::filesystem::temp_directory_path() / "roamkit_print_bench.pdf"; }

// The printer choice takes the PDF target, the PDF goes to out_path(); any other box is a failure.
class Answers : public platform::Dialogs {
public:
    int boxes = 0;
    int msgbox(const std::string&, int, const std::string&) override
    {
        ++boxes;
        return platform::vbOK;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string&) override
    {
        ++boxes;
        return "";
    }
    void beep() override {}
    int show_modal(QWidget* w) override
    {
        auto* d = qobject_cast<print::Selprinter*>(w);
        if (!d) {
            ++boxes;
            return platform::ModalRejected;
        }
        d->set_list_index(d->psel->count() - 1);   // the PDF target is the last line
        d->OKButton_Click();
        return platform::ModalAccepted;
    }
    [[noreturn]] void end_program(int code) override { std::exit(code); }
    platform::FileAnswer file_dialog(const platform::FileRequest&) override
    {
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

}   // namespace

int main(int argc, char** argv)
{
    return bench_main(argc, argv, &answers, [] { platform::set_print_system(&no_printers); });
}
