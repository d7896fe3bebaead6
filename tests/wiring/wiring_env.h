// The program as main() starts it: a fresh program folder with a settled profile, a fake clock,
// the program's own start-up installation (print::program_install, the function main() runs)
// and the main window's Form_Load, offscreen. Nothing of the program's wiring is replaced.
#pragma once

#include "app/program_env.h"

#include "geo/geo_util.h"

#include "app/hooks.h"
#include "core/hooks.h"
#include "edit/hooks.h"
#include "formats/trackjobs.h"
#include "link/hooks.h"
#include "link/link.h"
#include "link/live.h"
#include "map/render/drawing.h"
#include "map/render/mapstate.h"
#include "map/window/edit_track.h"
#include "map/window/track_eval.h"
#include "map/window/track_mark.h"
#include "map/window/track_tools.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "print/install.h"
#include "print/program.h"
#include "support/garmin_records.h"
#include "support/receiver_sim.h"

#include <QPushButton>
#include <QTest>

// The program's start-up installation and its tear-down are those of progtest::ProgramTest; this
// fixture adds the settled profile and runs the start-up.
class WiringTest : public progtest::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // The settled profile: the start-up asks nothing but the about box and then offers the
        // waypoint file to open (the file dialog, cancelled).
        settled_ini();
        test::Scripted s;
        expect_about(s);
        s.modal("selfil", [](QWidget*) { return platform::ModalRejected; });
        start(s);
    }

    // A track of `n` points for the receiver simulator (D300 records, one track, 10 s apart, going
    // north from 47 N 8 E).
    static std::vector<test::SimPacket> sim_track(int n)
    {
        std::vector<test::SimPacket> track;
        for (int i = 0; i < n; ++i) {
            test::rec::TrkPt p;
            p.lat = geotest::semi(47.0 + 0.001 * i);
            p.lon = geotest::semi(8.0);
            p.time = 1000 + 10 * uint32_t(i);
            p.new_trk = i == 0;
            track.push_back({34, test::rec::trk_point(300, p)});
        }
        return track;
    }

    // A waypoint appended to the list as the insertion does it; its index.
    static int add_wp(const std::string& name, double lat, double lon)
    {
        core::wp_in_rec r;
        r.name = name;
        r.pos = {geotest::semi(lat), geotest::semi(lon)};
        r.alt = -32768;
        core::wayp_einfueg(r, -1);
        core::wp_in_rec e;
        core::wayp_einfueg(e, 2);
        return core::wayp_anz;
    }
    // A changed track of three points, read from "alt.trk" in the program folder.
    void changed_track()
    {
        core::track_resize(2);
        for (int i = 0; i <= 2; ++i) {
            core::track_pts[size_t(i)].pos = {geotest::semi(48.1 + 0.01 * i), geotest::semi(11.5)};
            core::track_pts[size_t(i)].time = 1000 + 60 * i;
        }
        core::track_changed = true;
        core::track_file = dir.file("alt.trk").string();
    }
    // The main window shown and its map button pressed: the map panel, open.
    static map::zeich_st& panel_opened()
    {
        app::Form1& f = app::Form1::instance();
        f.show();
        QTest::mouseClick(f.zeich_akt, Qt::LeftButton);
        map::zeich_st& p = map::zeich_st::instance();
        EXPECT_TRUE(p.isVisible());
        return p;
    }
    // The unit `sim` on the program's receiver port 3, on the test's clock.
    void unit_on_port(test::ReceiverSim& sim)
    {
        sim.attach(clock, rlink::garmin());
        sim.map_port(3);
        rlink::gar_port = 3;
    }
};
