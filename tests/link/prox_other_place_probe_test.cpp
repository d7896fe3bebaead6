// The unit tells its waypoints and alarms apart by names longer than the list's six characters:
// a waypoint "CLIFF SOUTH" (no alarm on it) and an alarm "CLIFF NORTH" at another place are two
// places, though both come to the list as "CLIFF". A download answered Yes keeps the alarm where
// it is (its own position and distance) or names it before the answer; the waypoint at the other
// place does not take over its distance.
#include "app/op.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "edit/einfueg_q.h"
#include "link/transfers.h"
#include "core/insert_fixture.h"
#include "link_fixture.h"

using namespace test::rec;

namespace {

const std::vector<std::string> kProto108 = {"P000", "L001", "A010", "A100", "D108", "A201", "D201",
                                            "D108", "D210", "A300", "D300", "A400", "D403"};

Wpt w108(const std::string& ident, int32_t lat, int32_t lon, const std::string& cmnt = "", float dst = 0)
{
    Wpt w;
    w.ident = ident;
    w.lat = lat;
    w.lon = lon;
    w.cmnt = cmnt;
    w.dst = dst;
    w.smbl = 18;
    w.color = 255;
    return w;
}

class ProxOtherPlace : public test::TransferRuns {};

}   // namespace

TEST_F(ProxOtherPlace, AnAlarmIsNotGivenToAWaypointOfAnotherPlaceThatSharesItsShortName)
{
    fresh_receiver(kProto108);
    core::max_prox = 1000;
    sim->set_waypoints({wpt(108, w108("CLIFF SOUTH", 3000 << 12, 4000 << 12, "S EDGE"))});
    sim->set_proximity({wpt(403, w108("CLIFF NORTH", 7000 << 12, 8000 << 12, "N EDGE", 300.0f))});
    test::TransferBoxes ui;
    ui.modal("op", app::Op::run_shown);
    app::job_run("W_L");
    std::string boxes;
    bool named = false;
    for (const std::string& t : ui.seen) {
        boxes += "[" + t + "]";
        if (t.find("NORTH") != std::string::npos || t.find("N EDGE") != std::string::npos) named = true;
    }
    int at_alarm = -1, at_wpt = -1;
    for (int i = 0; i <= core::wayp_anz; ++i) {
        if (core::wayp[i].pos().lat == 7000 << 12 && core::wayp[i].pos().lon == 8000 << 12) at_alarm = i;
        if (core::wayp[i].pos().lat == 3000 << 12 && core::wayp[i].pos().lon == 4000 << 12) at_wpt = i;
    }
    ASSERT_GE(at_wpt, 0);
    EXPECT_TRUE(named || (at_alarm >= 0 && core::wayp[at_alarm].prox == 3))
        << "the unit's alarm CLIFF NORTH is in no line and was named in no box: " << boxes;
    EXPECT_EQ(core::wayp[at_wpt].prox, 0) << "the waypoint CLIFF SOUTH took the distance of the alarm at another place";
}
