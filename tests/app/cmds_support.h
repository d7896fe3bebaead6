// Common ground of the tests of the main window's commands: the started window with a few
// waypoints in its list, and stand-ins for the windows of other subsystems (the waypoint dialog,
// the route editor, the map panel) that record how the commands use them.
#pragma once

#include "app/entries.h"
#include "app/op2.h"
#include "app/shell.h"
#include "core/hooks.h"
#include "core/routes.h"
#include "core/times.h"
#include "geo/postext.h"
#include "geo/textpos.h"
#include "mainwin_support.h"
#include "platform/vb.h"

#include <QPushButton>
#include <QWidget>
#include <memory>
#include <string>

namespace cmdstest {

// An OziExplorer waypoint file of two waypoints, laid out by hand as gpsbabel writes the format.
inline const std::string ozi_two_waypoints =
    "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n"
    "1,AAA,47.500000,8.250000,39934.4166667,0,1,3,0,65535,first,0,0,0,1378,6,0,17\r\n"
    "2,BBB,47.600000,8.350000,,0,1,3,0,65535,second,0,0,0,-777,6,0,17\r\n";
// The head of a PCX5 waypoint file up to its column heading (from the format's line table).
inline const std::string pcx5_head =
    "H  SOFTWARE NAME & VERSION\r\nI  PCX5 2.09\r\n\r\n"
    "H  R DATUM                IDX DA            DF            DX            DY"
    "            DZ\r\nM  G WGS 84\r\n\r\nH  COORDINATE SYSTEM\r\nU  LAT LON DM\r\n\r\n"
    "H  IDNT   LATITUDE    LONGITUDE    DATE      TIME     ALT   DESCRIPTION"
    "                              PROXIMITY\r\n";

using namespace mainwin;
using app::Form1;

// The waypoint dialog as the user handles it: OK stores the waypoint at wayp_akt from the
// dialog's name and position texts (optionally changed first), Cancel drops a new one.
struct WpDialogStandIn {
    std::vector<app::WpDialogFields> seen;
    bool ok = true;
    std::string new_lat;       // typed into the latitude field before OK, when not empty
    int32_t stored_time = 0;   // the time the dialog gives a new waypoint

    void install()
    {
        app::hooks.wp_dialog_show = [this](app::WpDialogFields& d) {
            seen.push_back(d);
            if (!ok) {
                if (core::wayp_akt > core::wayp_anz) core::wayp_akt = -1;
                return;
            }
            if (!new_lat.empty()) d.lat = new_lat;
            core::pos_rec p;
            ASSERT_TRUE(geo::grid_text_to_pos(d.zone, d.lon, d.lat, p));
            const int i = core::wayp_akt;
            if (i > core::wayp_anz) {
                core::wayp.resize(i + 1);
                core::wayp_anz = i;
                core::wayp[i].alt = -32768;
                core::wayp[i].time = stored_time;
            } else if (int line = core::wayp_box.find_data(i); line >= 0) {
                core::wayp_box.remove_item(line);
            }
            core::wayp[i].set_name(d.nam);
            core::wayp[i].set_comment(d.kom);
            core::wayp[i].set_pos(p);
            core::main_list.add(i, false);
        };
    }
};

class CmdsTest : public MainWinTest {
protected:
    Form1* f = nullptr;
    void SetUp() override
    {
        MainWinTest::SetUp();
        f = &start_settled();
    }

    // A waypoint with its list line.
    static int wp(const std::string& name, core::pos_rec p, int32_t time = 0, const std::string& comment = "")
    {
        const int i = add_wp(name, comment, p, time);
        core::main_list.add(i, false);
        return i;
    }
    static void mark(int item, bool on = true) { core::wayp_box.set_selected(core::wayp_box.find_data(item), on); }
    // Makes the line of `item` the current one (as a click on it).
    static void current(int item) { core::wayp_box.set_list_index(core::wayp_box.find_data(item)); }
    static std::vector<int> marked_items()
    {
        std::vector<int> r;
        for (int i = 0; i < core::wayp_box.count(); ++i)
            if (core::wayp_box.selected(i)) r.push_back(core::wayp_box.item_data(i));
        std::sort(r.begin(), r.end());
        return r;
    }
    // The position texts of the list's format: {zone, east, north}.
    static std::array<std::string, 3> texts(core::pos_rec p)
    {
        std::array<std::string, 3> t;
        geo::pos_to_grid_text(p, t[0], t[1], t[2], 0);
        return t;
    }
};

}   // namespace cmdstest
