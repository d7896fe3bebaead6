// Common ground of the main window tests: a fresh program folder with its own instance lock,
// every module's globals back at the start, a fake clock, and a start-up that answers its
// dialogs.
#pragma once

#include "app/form1.h"
#include "app/help.h"
#include "app/op.h"
#include "app/startup.h"
#include "app/vbcombo.h"
#include "core/map_settings.h"
#include "core/save.h"
#include "core/settings.h"
#include "core/symbols.h"
#include "core/timezones.h"
#include "core/wayp_box.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "geo/datum.h"
#include "edit/choosers.h"
#include "edit/einfueg_q.h"
#include "edit/hooks.h"
#include "edit/routen.h"
#include "edit/such.h"
#include "edit/waypoint.h"
#include "formats/selfil.h"
#include "link/hooks.h"
#include "link/link.h"
#include "link/seams.h"
#include "core/track.h"
#include "shell_support.h"
#include "support/scripted.h"

#include <QLocale>

namespace mainwin {

using platform::vbCancel;
using platform::vbNo;
using platform::vbOK;
using platform::vbYes;

inline void reset_all()
{
    // The windows the main window opens, each with its subsystem's reset: none outlives the test.
    edit::waypoint_reset();
    edit::routen_reset();
    edit::such_reset();
    edit::choosers_reset();
    edit::einfueg_q_reset();
    formats::selfil_reset();
    app::form1_reset();
    app::HelpWindow::unload();
    core::model_reset();
    core::wayp_box_reset();
    core::settings_reset();
    core::map_settings_reset();
    core::timezones_reset();
    core::symbols_reset();
    core::save_reset();
    core::wayp_insert_reset();
    geo::geo_reset();
    core::track_reset();
    rlink::link_reset();
    rlink::seams_reset();
    rlink::hooks_reset();   // app::link_wire() and app::edit_wire() fill some of these; no test
    edit::hooks_reset();    // inherits them
    app::shell_reset();
    core::op_abort = false;
    core::massstab = 50000;
    core::back_col = 0xC0C0C0;
}

class MainWinTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        reset_all();
        ShellTest::SetUp();
        app::instance_lock_dir = dir.path();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override
    {
        reset_all();
        app::instance_lock_dir.clear();
        QLocale::setDefault(QLocale::c());
        ShellTest::TearDown();
    }

    std::string ini() const { return dir.read("roamkit.ini"); }
    std::string ini_value(const std::string& section, const std::string& key) const
    {
        return core::ini_get(section, key);
    }
    // A settings file with the language chosen and a serial port in the profile, so that the
    // start-up asks nothing but the about box.
    void settled_ini(const std::string& more = "")
    {
        dir.write("roamkit.ini", "[Main]\r\nLang3= 0\r\nPr_act=Standard\r\nPr_0=Standard\r\n" + more +
                                     "[Standard]\r\nFlags= 0\r\nTime=+1 L3 L10\r\nPort= 1\r\n");
    }
    // Runs the start-up; the about box is accepted. `s` holds further expected dialogs.
    static void expect_about(test::Scripted& s)
    {
        s.modal("about", [](QWidget*) { return platform::ModalAccepted; });
    }
    app::Form1& start(test::Scripted& s)
    {
        app::Form1& f = app::Form1::instance();
        f.Form_Load();
        EXPECT_TRUE(s.done());
        return f;
    }
    app::Form1& start_settled()
    {
        settled_ini();
        test::Scripted s;
        expect_about(s);
        return start(s);
    }

    // Appends a waypoint to the table (no list line).
    static int add_wp(const std::string& name, const std::string& comment, core::pos_rec p, int32_t time = 0)
    {
        const int i = core::wayp_anz + 1;
        core::wayp.resize(i + 1);
        core::wayp[i].set_name(name);
        core::wayp[i].set_comment(comment);
        core::wayp[i].set_pos(p);
        core::wayp[i].time = time;
        core::wayp[i].alt = -32768;
        core::wayp_anz = i;
        return i;
    }
    static core::pos_rec deg(double lat, double lon)
    {
        return {int32_t(std::lround(lat / 180.0 * 2147483648.0)), int32_t(std::lround(lon / 180.0 * 2147483648.0))};
    }
    // The list's lines in list order.
    static std::vector<std::string> lines()
    {
        std::vector<std::string> r;
        for (int i = 0; i < core::wayp_box.count(); ++i) r.push_back(core::wayp_box.line(i));
        return r;
    }
    static std::vector<int> items()
    {
        std::vector<int> r;
        for (int i = 0; i < core::wayp_box.count(); ++i) r.push_back(core::wayp_box.item_data(i));
        return r;
    }
    // Sorts through the job window, which the scripted responder runs.
    static void sort_now()
    {
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        app::wayp_sort();
    }
};

}   // namespace mainwin
