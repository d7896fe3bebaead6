// The waypoint table's limit of 32768 waypoints on every path that adds a waypoint, each through
// its own job or window on the program's own wiring: a file read, the waypoint and the route
// download from the receiver simulator, the paste, the new waypoint of the main window, the mean
// waypoint, the new waypoint by a click into the map, the new waypoint on a track point and the
// route from a track section. What went in stays, the list counts as changed, and the user is
// told with the table's limit. Also: a command that fails half-way leaves the list counted as
// changed with what went in, and a read that ends early leaves the reference point on a waypoint
// of the list or on none.
#include "support/c_numbers.h"
#include "wiring_env.h"

#include "app/op.h"
#include "core/count_text.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/symbols.h"
#include "core/track.h"
#include "core/wayp_box.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "edit/waypoint.h"
#include "link/link.h"
#include "map/render/transform.h"
#include "map/window/mouse.h"
#include "map/window/popups.h"
#include "map/window/t_to_r.h"
#include "map/window/track_route.h"
#include "support/garmin_records.h"
#include "support/receiver_sim.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

int32_t semi(double d) { return int32_t(std::lround(d / 180 * 2147483648.0)); }

constexpr int kLimit = 32768;   // waypoints the table holds (indexes 0 to 32767)

// Answers as a user who wants the work done: No to text 2910 (delete the receiver's waypoints),
// Yes or OK otherwise; runs the job window; the waypoint dialog runs `dialog` and is then closed
// as the user would (cancel when it stayed open); the route-from-track dialog takes its defaults.
// Every message box is recorded.
struct User : test::Scripted {
    std::vector<std::string> boxes;
    std::function<void(edit::WAYPOINT&)> dialog;
    int dialogs = 0;
    int msgbox(const std::string& text, int style, const std::string&) override
    {
        boxes.push_back(text);
        if (test::matches_text(2910, text)) return platform::vbNo;
        if ((style & 7) == platform::vbYesNo || (style & 7) == platform::vbYesNoCancel) return platform::vbYes;
        return platform::vbOK;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string& def) override { return def; }
    int show_modal(QWidget* w) override
    {
        const std::string name = w->objectName().toStdString();
        if (name == "op") return app::Op::run_shown(w);
        if (name == "WAYPOINT") {
            auto& d = *static_cast<edit::WAYPOINT*>(w);
            ++dialogs;
            d.Form_Activate();
            if (dialog) dialog(d);
            if (d.edit_state != 0) d.Abbr_Click();   // still open: refused
            return platform::ModalAccepted;
        }
        if (name == "T_to_R") {
            auto* d = static_cast<class map::T_to_R*>(w);
            d->erzeug[1]->setChecked(true);
            d->set_text(d->limit, "0.05");
            d->OK_Click();
            return platform::ModalAccepted;
        }
        ADD_FAILURE() << "unexpected window " << name;
        return platform::ModalRejected;
    }
    bool told(int number) const
    {
        return std::any_of(boxes.begin(), boxes.end(),
                           [&](const std::string& b) { return test::matches_text(number, b); });
    }
};

class WaypLimit : public WiringTest {
protected:
    std::unique_ptr<test::ReceiverSim> sim;

    void SetUp() override
    {
        WiringTest::SetUp();
        sim = std::make_unique<test::ReceiverSim>();
        sim->attach(clock, rlink::garmin());
        sim->map_port(3);
        rlink::gar_port = 3;
        sim->set_protocols({"P000", "L001", "A010", "A100", "D108", "A201", "D201", "D108", "D210", "A300", "D300"});
    }
    void TearDown() override
    {
        rlink::gar_port_close();
        sim.reset();
        WiringTest::TearDown();
    }
    app::Form1& f() { return app::Form1::instance(); }

    // Reads an OziExplorer waypoint file of the named waypoints (0.1 degree apart from 10 N 10 E)
    // through the job "W_O".
    void read_ozi(const std::string& file, const std::vector<std::string>& names)
    {
        std::string text = "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n";
        for (size_t k = 0; k < names.size(); ++k) {
            char at[48];
            test::c_snprintf(at, sizeof at, "%.6f,%.6f", 10 + 0.1 * double(k), 10 + 0.1 * double(k));
            text += std::to_string(k + 1) + "," + names[k] + "," + at + ",,0,1,3,0,65535,,0,0,0,-777,6,0,17\r\n";
        }
        dir.write(file, text);
        core::selfil_name = (dir.path() / file).string();
        core::wp_fmt = "OziExplorer";
        app::job_run("W_O");
    }

    // n waypoints in the list, each in a cell of its own, inserted as a file read inserts them.
    static void fill(int n)
    {
        core::WaypListBox::Batch order{core::wayp_box};
        for (int i = 0; i < n; ++i) {
            core::wp_in_rec r;
            char name[16];
            std::snprintf(name, sizeof name, "F%05d", i);
            r.name = name;
            r.pos = {semi(40 + (i / 200) * 0.001), semi(5 + (i % 200) * 0.001)};
            r.alt = -32768;
            core::wayp_einfueg(r, -1);
        }
        order.end();
        core::wp_in_rec end;
        core::wayp_einfueg(end, 2);
    }
    // The table with room for exactly one more waypoint, counted as saved.
    static void one_free()
    {
        User user;   // the deletion's question: OK
        while (core::wayp_anz > kLimit - 2) core::wayp_loesch(core::wayp_anz);
        ASSERT_EQ(core::wayp_anz, kLimit - 2);
        core::wayp_changed = false;
    }
    static test::rec::Wpt wpt(const std::string& ident, double lat, double lon)
    {
        test::rec::Wpt w;
        w.ident = ident;
        w.lat = semi(lat);
        w.lon = semi(lon);
        w.color = 255;
        return w;
    }
    // A zigzag track, 0.01 degree steps: every corner needs a waypoint of its own.
    static void zigzag()
    {
        const int n = 12;
        core::track_resize(n - 1);
        for (int k = 0; k < n; ++k) {
            core::track_rec& t = core::track_pts[size_t(k)];
            t.pos = {semi(30 + (k % 2) * 0.01), semi(20 + k * 0.01)};
            t.time = 1000 + 60 * k;
            t.alt = -32768;
            t.section_col = k == 0 ? 1 : 0;
        }
        core::track_sel_from = 0;
        core::track_sel_to = n - 1;
    }
};

}   // namespace

TEST_F(WaypLimit, EveryPathThatAddsAWaypointStopsAtTheTablesLimit)
{
    fill(kLimit - 1);
    ASSERT_EQ(core::wayp_anz, kLimit - 2);
    const std::string full = core::lang_text(core::count_text(core::wp_taken_full_texts, 1), kLimit, 1);   // one taken, no further

    // Paths that bring several waypoints: two new ones, room for one.
    const struct {
        const char* what;
        std::function<void()> run;
        std::string message;
    } batches[] = {
        {"file read",
         [&] {
             read_ozi("two.wpt", {"FILE1", "FILE2"});
         },
         core::lang_text(core::count_text(core::file_wp_taken_full_texts, 1), kLimit, 1)},
        {"waypoint download",
         [&] {
             sim->set_waypoints(
                 {test::rec::wpt(108, wpt("DOWN1", 11.0, 11.0)), test::rec::wpt(108, wpt("DOWN2", 11.1, 11.1))});
             app::job_run("W_L");
         },
         full},
        {"route download",
         [&] {
             sim->set_routes({{29, test::rec::rte_hdr(201, 1, "ONE")},
                              {30, test::rec::wpt(108, wpt("ROUTE1", 12.0, 12.0))},
                              {30, test::rec::wpt(108, wpt("ROUTE2", 12.1, 12.1))}});
             app::job_run("R_L");
         },
         full},
        {"paste",
         [&] {
             f().copy_buf.assign(2, core::wp_in_rec{});
             for (int k = 0; k < 2; ++k) {
                 f().copy_buf[size_t(k)].name = "PASTE" + std::to_string(k + 1);
                 f().copy_buf[size_t(k)].pos = {semi(13.0 + k * 0.1), semi(13.0 + k * 0.1)};
                 f().copy_buf[size_t(k)].alt = -32768;
             }
             f().copy_max = 1;
             f().B_einfueg->setEnabled(true);
             f().B_einfueg->trigger();
         },
         full},
    };
    for (const auto& b : batches) {
        SCOPED_TRACE(b.what);
        one_free();
        User user;
        b.run();
        EXPECT_EQ(core::wayp_anz, kLimit - 1);
        EXPECT_EQ(core::wayp_box.count(), kLimit);
        EXPECT_TRUE(core::wayp_changed);
        EXPECT_NE(std::find(user.boxes.begin(), user.boxes.end(), b.message), user.boxes.end());
        EXPECT_FALSE(user.told(9458));
    }
    ASSERT_EQ(core::wayp_anz, kLimit - 1);   // full

    // Paths that store one waypoint through the waypoint dialog, and the route from a track
    // (which needs all its new waypoints): refused with the limit, nothing stored.
    zigzag();
    const auto ok = [](edit::WAYPOINT& d) {
        edit::WAYPOINT::set_text(d.nam, "ONEMORE");
        d.OK_Click();
    };
    const struct {
        const char* what;
        std::function<void()> run;
        bool dialog;
    } singles[] = {
        {"new waypoint", [&] { f().Edit_w_Click(1); }, true},
        {"mean waypoint",
         [&] {
             core::wayp_box.set_selected(0, true);
             core::wayp_box.set_selected(1, true);
             f().neu_mitt_Click();
         },
         true},
        {"new waypoint on the map",
         [&] {
             map::zeich_st& p = map::zeich_st::instance();
             p.show();
             map::zeich::instance().resize(600, 420);
             map::check_set(p.zeigen_w, 0);
             map::check_set(p.zeigen_t, 1);
             map::check_set(p.zeigen_r, 0);
             map::check_set(p.zeigen_k, 0);
             p.OK_Click(0);
             map::maus_x = 100;
             map::maus_y = 100;
             map::m_nwp_Click();
         },
         true},
        {"new waypoint on a track point", [&] { map::neu_WP_run(0, 3); }, true},
        {"route from the track", [&] { map::neu_WP_run(2, 0); }, false},
    };
    for (const auto& c : singles) {
        SCOPED_TRACE(c.what);
        core::wayp_changed = false;
        const int routes = core::rou_anz;
        User user;
        user.dialog = ok;
        c.run();
        EXPECT_EQ(user.dialogs, c.dialog ? 1 : 0);
        EXPECT_EQ(core::wayp_anz, kLimit - 1);
        EXPECT_EQ(core::wayp_box.count(), kLimit);
        EXPECT_EQ(core::rou_anz, routes);
        EXPECT_FALSE(core::wayp_changed);
        EXPECT_TRUE(user.told(9458));
    }
}

// The paste marks the list changed as it goes: a failure reported half-way (here the duplicate
// question failing at the second waypoint) leaves the first pasted waypoint in a list that still
// asks before it is given up.
TEST_F(WaypLimit, APasteThatFailsHalfWayLeavesTheListChanged)
{
    fill(1);   // F00000 at 40 N 5 E
    core::wayp_changed = false;
    core::hooks.einfueg_q = [](const core::wayp_rec&, core::wp_in_rec&, int) -> int {
        throw std::runtime_error("question failed");
    };
    f().copy_buf.assign(3, core::wp_in_rec{});
    const char* names[] = {"NEWONE", "F00000", "NEWTWO"};   // the second one is F00000 moved
    for (int k = 0; k < 3; ++k) {
        f().copy_buf[size_t(k)].name = names[k];
        f().copy_buf[size_t(k)].pos = {semi(41.0 + k), semi(6.0)};
        f().copy_buf[size_t(k)].alt = -32768;
    }
    f().copy_max = 2;
    f().B_einfueg->setEnabled(true);
    User user;
    f().B_einfueg->trigger();
    ASSERT_EQ(user.boxes.size(), 1u);
    EXPECT_NE(user.boxes[0].find("question failed"), std::string::npos);
    EXPECT_EQ(core::wayp_anz, 1);
    EXPECT_EQ(core::wayp_name(1), "NEWONE");
    EXPECT_EQ(core::wayp_box.count(), 2);
    EXPECT_TRUE(core::wayp_changed);
    // The next paste starts a batch of its own: its summary counts only its own waypoint.
    core::hooks.einfueg_q = nullptr;
    f().copy_buf.resize(1);
    f().copy_buf[0].name = "NEWTHR";
    f().copy_buf[0].pos = {semi(45.0), semi(6.0)};
    f().copy_max = 0;
    User again;
    f().B_einfueg->trigger();
    EXPECT_EQ(core::wayp_anz, 2);
    EXPECT_NE(std::find(again.boxes.begin(), again.boxes.end(), core::lang_text(2000, " 1") + "  "), again.boxes.end());
}

// A symbol file line whose index is beyond a double ("1e400") is one more line that holds no
// symbol: the list read takes every waypoint, and the reference point is the first of them.
TEST_F(WaypLimit, ASymbolIndexBeyondADoubleIsASkippedLine)
{
    User user;
    f().wayp_neu_Click();   // a new list: no reference point yet
    dir.write("SYMBOL_2.INI", "0 WPT Waypoint\r\n1e400 BIG Big one\r\n1 FLAG Flag\r\n");
    core::gar_symb = 1;
    read_ozi("three.wpt", {"SYM1", "SYM2", "SYM3"});
    EXPECT_EQ(user.boxes, std::vector<std::string>{core::lang_text(core::count_text(core::no_symbol_lines_texts, 1), 1, "SYMBOL_2.INI")});
    EXPECT_EQ(core::wayp_anz, 2);
    EXPECT_EQ(core::wayp_box.count(), 3);
    EXPECT_EQ(core::refp.name.str(), "SYM1  ");
    EXPECT_EQ(f().refp->List(0), "SYM1  ");
}

// A read that ends early before its first waypoint had its line leaves no reference point on a
// waypoint that is in no list: the reference point is none, as before the read.
TEST_F(WaypLimit, AReadThatEndsBeforeItsFirstLineLeavesNoReferencePoint)
{
    User user;
    f().wayp_neu_Click();   // a new list: no reference point yet
    const std::string refp_before = core::refp.name.str(), box_before = f().refp->List(0);
    const auto add = core::main_list.add;
    core::main_list.add = [](int, bool) { throw std::runtime_error("line failed"); };
    read_ozi("one.wpt", {"ONLY1"});
    core::main_list.add = add;
    ASSERT_FALSE(user.boxes.empty());
    EXPECT_NE(user.boxes[0].find("line failed"), std::string::npos);
    EXPECT_EQ(core::wayp_anz, -1);
    EXPECT_EQ(core::refp.name.str(), refp_before);
    EXPECT_EQ(f().refp->List(0), box_before);
    for (int i = 0; i <= core::wayp_anz; ++i) EXPECT_NE(core::wayp[i].name(), core::refp.name.str());
}
