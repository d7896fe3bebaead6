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
//
// A message box is answered OK and its text written to stderr (the full track's message is one).
#include "app/form1.h"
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

#include <cstdio>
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

}   // namespace

int main(int argc, char** argv)
{
    if (argc < 3 && !(argc == 2 && std::string(argv[1]) == "none")) {
        std::fprintf(stderr, "usage: fresh_job wpt|wpt-bare|plt IN [OUT]\n");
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
