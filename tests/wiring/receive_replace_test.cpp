// Receiving waypoints from the unit in place of the list (No to saving it, No to adding): the
// list goes only once the unit has given a waypoint. A unit that does not answer, or has none,
// leaves the list as it was, with its file name and its changed mark.
#include "wiring_env.h"

#include "geo/geo_util.h"

#include "app/op.h"
#include "core/lang.h"
#include "core/wayp_box.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "link/link.h"
#include "platform/cp1252.h"
#include "support/garmin_records.h"
#include "support/receiver_sim.h"

#include <QAction>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

class ReceiveReplace : public WiringTest {
protected:
    static std::string wpt(const std::string& name, double lat, double lon)
    {
        test::rec::Wpt w;
        w.ident = name;
        w.lat = geotest::semi(lat);
        w.lon = geotest::semi(lon);
        return test::rec::wpt(108, w);
    }
};

}   // namespace

TEST_F(ReceiveReplace, TheListGoesOnlyWithTheFirstWaypointReceived)
{
    enum Unit { silent, empty, two };
    const struct {
        const char* what;
        Unit unit;
    } cases[] = {{"the unit silent", silent}, {"no waypoint on the unit", empty}, {"two waypoints", two}};
    app::Form1& f = app::Form1::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::wayp_changed = false;
        core::data_new();
        add_wp("HAUS  ", 48.1, 11.5);
        add_wp("KIRCHE", 48.2, 11.6);
        core::wayp_changed = true;
        core::wayp_file = dir.file("liste.wpt").string();
        f.filnam->setText("liste.wpt");

        test::ReceiverSim sim;
        unit_on_port(sim);
        sim.set_protocols({"P000", "L001", "A010", "A100", "D108", "A201", "D201", "D108", "D210", "A300", "D300"});
        if (c.unit == silent) sim.set_silent(true);
        if (c.unit == two) sim.set_waypoints({wpt("BERG  ", 47.5, 11.0), wpt("SEE   ", 47.6, 11.1)});
        {
            test::Scripted s;
            s.box_text(1030, platform::vbNo);   // save the changed list? No
            s.box_text(1290, platform::vbNo);   // add to the list? No
            s.modal("op", app::Op::run_shown);
            if (c.unit == two) s.box_text(2910, platform::vbNo);   // the routes too? No
            f.Wayp_Garmin_lesen->trigger();
            EXPECT_TRUE(s.done());
        }
        rlink::gar_port_close();
        if (c.unit == two) {
            ASSERT_EQ(core::wayp_anz, 1);
            EXPECT_EQ(core::wayp[0].name(), "BERG  ");
            EXPECT_EQ(core::wayp[1].name(), "SEE   ");
            EXPECT_EQ(core::wayp_file, "");
            EXPECT_EQ(platform::from_q(f.filnam->text()), "");
        } else {
            ASSERT_EQ(core::wayp_anz, 1);
            EXPECT_EQ(core::wayp[0].name(), "HAUS  ");
            EXPECT_EQ(core::wayp[1].name(), "KIRCHE");
            EXPECT_EQ(core::wayp_box.count(), 2);
            EXPECT_TRUE(core::wayp_changed);
            EXPECT_EQ(core::wayp_file, dir.file("liste.wpt").string());
            EXPECT_EQ(platform::from_q(f.filnam->text()), "liste.wpt");
        }
    }
}

// The track received in place of the track (No to adding, No to saving it) the same way: a unit
// that does not answer leaves the track, its file name and its changed mark; one that gives
// points replaces it.
TEST_F(ReceiveReplace, TheTrackGoesOnlyWithTheFirstPointReceived)
{
    app::Form1& f = app::Form1::instance();
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "the unit silent" : "two points");
        changed_track();
        test::ReceiverSim sim;
        unit_on_port(sim);
        sim.set_protocols({"P000", "L001", "A010", "A100", "D108", "A300", "D300"});
        if (silent) sim.set_silent(true);
        const auto point = [](double lat, double lon, uint32_t time, bool first) {
            test::rec::TrkPt p;
            p.lat = geotest::semi(lat);
            p.lon = geotest::semi(lon);
            p.time = time;
            p.new_trk = first;
            return test::SimPacket{34, test::rec::trk_point(300, p)};   // Trk_Data
        };
        if (!silent) sim.set_track({point(47.5, 11.0, 1000, true), point(47.6, 11.1, 1060, false)});
        {
            test::Scripted s;
            s.box_text(1290, platform::vbNo);   // add to the track? No
            s.box_text(1060, platform::vbNo);   // save the changed track? No
            s.modal("op", app::Op::run_shown);
            f.T_Garmin_Lesen->trigger();
            EXPECT_TRUE(s.done());
        }
        rlink::gar_port_close();
        if (silent) {
            ASSERT_EQ(core::track_anz, 2);
            EXPECT_EQ(core::track_pts[2].pos.lat, geotest::semi(48.12));
            EXPECT_TRUE(core::track_changed);
            EXPECT_EQ(core::track_file, dir.file("alt.trk").string());
        } else {
            ASSERT_EQ(core::track_anz, 1);
            EXPECT_EQ(core::track_pts[0].pos.lat, geotest::semi(47.5));
            EXPECT_EQ(core::track_file, "");
        }
    }
}
