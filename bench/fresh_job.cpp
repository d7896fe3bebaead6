// One file job in a fresh process, as a user pays it: the program's start (offscreen application,
// datum file, formats), the read of a file, optionally the write of what was read, the end. Timed
// from outside (bench/fresh_jobs.sh), beside gpsbabel doing the same conversion.
//
//   fresh_job wpt IN.wpt OUT.wpt   OziExplorer waypoints read into the program's empty main list
//                                  (the main window's list hooks: each line built by wayp_line and
//                                  put in the list box's order, then the list re-sorted by name
//                                  as after every read) and written from it in list order
//   fresh_job wpt-bare IN.wpt OUT.wpt   the same with a plain vector of waypoint numbers in place
//                                  of the list (no lines, no order, no re-sort)
//   fresh_job plt IN.plt OUT.plt   an OziExplorer track read into the empty track and written
//   fresh_job plt IN.plt           the track read only
//   fresh_job none                 the start alone (the floor of every fresh-process figure)
//   fresh_job list KEY STEP ...    the main window's list under the sort key of text number KEY
//                                  (the window with its list view; a file read conflict answered
//                                  "the new waypoint", remembered), then the steps in turn, each
//                                  timed and printed as "step <what> <CPU s> <wall s>":
//                                    plt:PATH  an OziExplorer track read (into the empty track)
//                                    read:PATH an OziExplorer waypoint file read into the list
//                                              (added when the list holds waypoints; the same
//                                              waypoints at other positions overwrite them)
//                                    routes    20 routes of 30 points through the first 600
//                                              waypoints of the table, all chosen
//                                    routes300 300 such routes (each waypoint in 15 routes)
//                                    del3      every third line marked and the marked waypoints
//                                              deleted as the list's delete command does it
//                                    sort      the list sorted again (the rebuild of every line)
//
// A message box is answered OK and its text written to stderr (the full track's message is one).
#include "app/form1.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/wayp_insert.h"
#include "bench_app.h"
#include "core/lang.h"
#include "core/wayp_box.h"
#include "core/hooks.h"
#include "core/save.h"
#include "core/track.h"
#include "core/waypoints.h"
#include "formats/foreign.h"
#include "formats/formats.h"
#include "formats/listwin.h"
#include "formats/trackjobs.h"
#include "formats/wpjobs.h"
#include "geo/datum.h"
#include "geo/grids.h"
#include "geo/select.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

class BoxesToStderr : public bench::NoBoxes {
public:
    int msgbox(const std::string& t, int, const std::string&) override
    {
        std::fprintf(stderr, "box: %s\n", t.c_str());
        return platform::vbOK;
    }
};

std::vector<int> lines;

// The list stand-in: waypoint numbers in the order they came.
void bare_list_install()
{
    core::main_list.count = [] { return int(lines.size()); };
    core::main_list.item = [](int l) { return l >= 0 && l < int(lines.size()) ? lines[size_t(l)] : -1; };
    core::main_list.set_item = [](int l, int it) { lines.at(size_t(l)) = it; };
    core::main_list.marked = [](int) { return false; };
    core::main_list.unmark_all = [] {};
    core::main_list.find = [](int it) {
        for (size_t l = 0; l < lines.size(); ++l)
            if (lines[l] == it) return int(l);
        return -1;
    };
    core::main_list.add = [](int it, bool) { lines.push_back(it); };
    core::main_list.remove = [](int l) { lines.erase(lines.begin() + l); };
}

// The program's own list, wired as the main window wires it; the re-sort after a read runs
// directly (as inside a running job), sorted by name as a new list is.
void main_list_install()
{
    app::form1_hooks_install();
    core::hooks.wayp_sort = app::wayp_sort_do;
    core::list_sort_text = core::lang_text(core::key_name);
}

double cpu_now()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The list steps of "fresh_job list" (see the head of the file).
int list_run(formats::ListState& lw, int key, int argc, char** argv)
{
    core::lang_akt = 0;
    core::gar_symb = 1;
    core::gar_prox = true;
    main_list_install();
    app::Form1::instance();
    core::list_sort_text = core::lang_text(key);
    lw.sort = {core::list_sort_text};
    lw.sort_i = 0;
    core::hooks.einfueg_q = [](const core::wayp_rec&, core::wp_in_rec&, int) { return 4; };
    for (int a = 3; a < argc; ++a) {
        const std::string step = argv[a];
        if (step == "del3") {
            // the marks as the user's selection leaves them (in one step, untimed)
            for (int i = 0; i < core::wayp_box.count(); i += 3) core::wayp_box.view_set_marks(i, i, true);
            if (core::wayp_box.observer) core::wayp_box.observer->marks_changed(0, core::wayp_box.count() - 1);
        }
        const double c0 = cpu_now();
        const auto w0 = std::chrono::steady_clock::now();
        if (step.rfind("plt:", 0) == 0) {
            core::selfil_name = step.substr(4);
            core::track_fmt = "OziExplorer";
            formats::D_T_Lesen_click();
        } else if (step.rfind("read:", 0) == 0) {
            core::selfil_name = step.substr(5);
            core::wp_fmt = "OziExplorer";
            formats::D_W_Lesen();
        } else if (step == "routes" || step == "routes300") {
            const int count = step == "routes" ? 20 : 300;
            core::rou.clear();
            for (int r = 0; r < count; ++r) {
                core::rou_rec rec;
                for (int p = 0; p < 30; ++p)
                    rec.keys += core::wayp_name((r * 30 + p) % 600 % (core::wayp_anz + 1)) + "$";
                core::rou.push_back(rec);
            }
            core::rou_anz = count - 1;
            core::rou_sel = std::string(size_t(count), '1');
        } else if (step == "del3") {
            core::wayp_loesch(-1);
        } else if (step == "sort") {
            app::wayp_sort_do();
        } else {
            std::fprintf(stderr, "unknown step %s\n", step.c_str());
            return 2;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        std::printf("step %s %.3f %.3f %d\n", step.c_str(), cpu_now() - c0, wall, core::wayp_anz + 1);
    }
    return 0;
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc < 3 && !(argc == 2 && std::string(argv[1]) == "none")) {
        std::fprintf(stderr, "usage: fresh_job wpt|wpt-bare|plt IN [OUT], fresh_job list KEY STEP...\n");
        return 2;
    }
    const std::string kind = argv[1], in = argc > 2 ? argv[2] : "", out = argc > 3 ? argv[3] : "";
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    platform::vector_state_clear();
    platform::set_program_dir(
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()).parent_path());
    BoxesToStderr boxes;
    platform::set_dialogs(&boxes);
    if (!bench::datum_file_beside()) {
        std::fprintf(stderr, "Datum.ini not found\n");
        return 2;
    }
    formats::ListState lw;
    lw.posform = geo::posform_texts();
    for (const auto& d : geo::datum) lw.datum.push_back(d.name);
    formats::set_list_window(&lw);
    formats::formats_register();
    formats::datum_choose(geo::datum_wgs);
    formats::posform_choose(0);
    if (kind == "list") return list_run(lw, std::atoi(argv[2]), argc, argv);
    if (kind == "wpt") main_list_install();
    else bare_list_install();

    if (kind == "wpt" || kind == "wpt-bare") {
        core::selfil_name = in;
        core::wp_fmt = "OziExplorer";
        formats::D_W_Lesen();
        std::fprintf(stderr, "%d waypoints\n", core::wayp_anz + 1);
        if (!out.empty()) {
            core::selfil_name = out;
            formats::D_W_Schreiben("W");
        }
    } else if (kind == "plt") {
        core::selfil_name = in;
        core::track_fmt = "OziExplorer";
        formats::D_T_Lesen_click();
        std::fprintf(stderr, "%d points\n", core::track_anz + 1);
        if (!out.empty()) {
            core::selfil_name = out;
            formats::D_T_Schreiben("");
        }
    } else if (kind != "none") {
        return 2;
    }
    return 0;
}
