// A waypoint CLIFF of the unit with its own alarm (500 m), and before that alarm in the unit's
// proximity list another alarm "CLIFF X" (200 m) at another place, which comes to the list
// under the same short name. Kept, the waypoint CLIFF has its own 500 m, and the alarm CLIFF X
// is a line at its own place with its 200 m (or is named before the answer).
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
                                            "D108", "D210", "A400", "D403"};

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

class ProxAlarmOrder : public test::TransferRuns {};

}   // namespace

TEST_F(ProxAlarmOrder, AWaypointsOwnAlarmAfterAnotherOfItsShortName)
{
    edit::einfueg_q_install();
    test::FakeList lines;
    lines.attach();
    fresh_receiver(kProto108);
    core::max_prox = 1000;
    sim->set_waypoints({wpt(108, w108("ALPHA", 3000 << 12, 2000 << 12)), wpt(108, w108("CLIFF", 1000 << 12, 2000 << 12))});
    sim->set_proximity({wpt(403, w108("CLIFF X", 5000 << 12, 2000 << 12, "X", 200.0f)),
                        wpt(403, w108("CLIFF", 1000 << 12, 2000 << 12, "", 500.0f))});
    test::TransferBoxes ui;
    ui.modal("op", app::Op::run_shown);
    app::job_run("W_L");
    std::string list, boxes;
    bool named = false;
    for (const std::string& t : ui.seen) {
        boxes += "[" + t + "]";
        named = named || t.find("CLIFF X") != std::string::npos;
    }
    int cliff = -1, x = -1;
    for (int i = 0; i <= core::wayp_anz; ++i) {
        list += "[" + core::wayp[i].name() + " " + std::to_string(core::wayp[i].prox) + "]";
        if (core::wayp[i].pos().lat == 1000 << 12) cliff = i;
        if (core::wayp[i].pos().lat == 5000 << 12) x = i;
    }
    ASSERT_GE(cliff, 0) << list;
    EXPECT_EQ(core::wayp[cliff].prox, 5) << "the waypoint CLIFF took another place's distance: " << list << " " << op2();
    EXPECT_TRUE(named || (x >= 0 && core::wayp[x].prox == 2))
        << "the alarm CLIFF X is in no line and was named in no box: " << list << boxes << " " << op2();
}
