// Common ground of the file-format tests: a fresh program folder, clean tables, settings and
// shell, the file jobs registered, a plain list window (ListState) in place of the main window,
// and a clock that stands still unless a test moves it.
#pragma once

#include "app/form1.h"
#include "app/op.h"
#include "app/op2.h"
#include "app/shell.h"
#include "core/save.h"
#include "core/datum_file.h"
#include "core/track.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "edit/einfueg_q.h"
#include "formats/formats.h"
#include "geo/datum.h"
#include "geo/grids.h"
#include "geo/select.h"
#include "geo/state.h"
#include "formats/listwin.h"
#include "platform/fileio.h"
#include "platform/ui.h"
#include "core/model_fixture.h"
#include "support/fake_clock.h"
#include "support/progdir.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <memory>
#include <string>

namespace test {

// The main window's list as the tables see it (core::main_list and the reference-point box):
// one entry per line with its waypoint index and its marking.
struct FakeMainList {
    std::vector<int> items;
    std::vector<bool> marks;
    std::string refp0;   // first item of the reference-point box
    int sorts = 0;       // re-sorts asked for
    int count_shows = 0;

    void install()
    {
        core::main_list.count = [this] { return int(items.size()); };
        core::main_list.item = [this](int l) { return l >= 0 && l < int(items.size()) ? items[size_t(l)] : -1; };
        core::main_list.set_item = [this](int l, int it) { items.at(size_t(l)) = it; };
        core::main_list.marked = [this](int l) { return l >= 0 && l < int(marks.size()) && marks[size_t(l)]; };
        core::main_list.unmark_all = [this] { marks.assign(marks.size(), false); };
        core::main_list.find = [this](int it) {
            for (size_t l = 0; l < items.size(); ++l)
                if (items[l] == it) return int(l);
            return -1;
        };
        core::main_list.add = [this](int it, bool m) {
            items.push_back(it);
            marks.push_back(m);
        };
        core::main_list.remove = [this](int l) {
            items.erase(items.begin() + l);
            marks.erase(marks.begin() + l);
        };
        core::hooks.refp_box_text = [this] { return refp0; };
        core::hooks.refp_box_set = [this](const std::string& n) { refp0 = n; };
        core::hooks.wayp_sort = [this] { ++sorts; };
        core::hooks.wp_count_show = [this] { ++count_shows; };
    }
    void clear()
    {
        items.clear();
        marks.clear();
        refp0.clear();
        sorts = count_shows = 0;
    }
};

class FormatsTest : public ModelTest {
protected:
    formats::ListState lw;
    FakeMainList list;
    test::FakeClock clock;   // clock.on_read runs at every reading of the monotonic clock

    void SetUp() override
    {
        ModelTest::SetUp();
        core::settings_reset();
        core::timezones_reset();
        reset_tables();
        core::massstab = 50000;
        core::op_abort = false;
        app::shell_reset();
        formats::formats_reset();
        formats::set_list_window(&lw);
        formats::formats_register();
        edit::einfueg_q_install();
        platform::fail_write_after.reset();
    }
    // The track and the geodesy fresh, the datum file read, and the list window's format, datum
    // and sort lists filled as the main window fills them.
    void list_window_fill()
    {
        core::track_reset();
        geo::geo_reset();
        core::datum_file_read();
        geo::datum_select_start();
        lw.posform = geo::builtin_format_names();
        for (int f = 0; f < int(lw.posform.size()); ++f) lw.posform_datum.push_back(geo::format_datum_index(f));
        for (const auto& d : geo::datum) lw.datum.push_back(d.name);
        lw.sort = {"Name", core::lang_text(1450)};
        lw.sort_i = 1;
    }
    void TearDown() override
    {
        platform::fail_write_after.reset();
        formats::formats_reset();
        edit::einfueg_q_reset();
        core::hooks.einfueg_q = nullptr;
        app::shell_reset();
        app::Form1::unload();   // the job window placed itself at the main window
        core::save_reset();
        core::settings_reset();
        ModelTest::TearDown();
    }

    std::string path(const std::string& name) const { return dir().file(name).string(); }

    // Empty tables, no open insertion batch, an empty main list.
    void reset_tables()
    {
        core::model_reset();
        list.clear();
        list.install();
    }

    // Appends a waypoint to the table and its line to the main list.
    static int add_wp(const std::string& name, const std::string& comment = "", core::pos_rec p = {}, int32_t time = 0,
                      int16_t prox = 0, int16_t symb = 0, int16_t disp = 0, int16_t alt = -32768)
    {
        int i = core::wayp_anz + 1;
        core::wayp.resize(i + 1);
        core::wayp[i].set_name(name);
        core::wayp[i].set_comment(comment);
        core::wayp[i].set_pos(p);
        core::wayp[i].time = time;
        core::wayp[i].prox = prox;
        core::wayp[i].symb = symb;
        core::wayp[i].disp_mode = disp;
        core::wayp[i].alt = alt;
        core::wayp_anz = i;
        if (core::main_list.add) core::main_list.add(i, false);
        return i;
    }
    // Runs a job the way the program does (the job window's modal show runs it); the boxes the
    // job shows must have been added to `s` after the call to expect_job.
    static void expect_job(Scripted& s) { s.modal("op", app::Op::run_shown); }
    static std::string run_job(const std::string& code) { return app::job_run(code); }
};

}   // namespace test
