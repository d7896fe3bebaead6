// The unit's own alarms (proximity waypoints that match no waypoint it holds) whose names the
// list cannot tell apart: the unit keeps names longer than the list's six characters, so two
// alarms "CLIFF NORTH" and "CLIFF SOUTH" both come as "CLIFF". A download answered Yes keeps
// every alarm of the unit (under a name the list can hold), or names the ones it leaves out before
// the answer; none goes in silence.
#include "app/op.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/wayp_insert.h"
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

// Every box is noted; Yes to the proximity question, No to the routes question, Yes/OK else.
struct Boxes : test::Scripted {
    std::vector<std::string> seen;
    int msgbox(const std::string& text, int style, const std::string& title) override
    {
        (void)title;
        seen.push_back(text);
        if (test::matches_text(2910, text)) return platform::vbNo;
        const int buttons = style & 7;
        if (buttons == platform::vbYesNo || buttons == platform::vbYesNoCancel) return platform::vbYes;
        return platform::vbOK;
    }
};

class ProxNames : public test::LinkTest {
protected:
    test::FakeList lines;
    void SetUp() override
    {
        test::transfer_reset();
        test::LinkTest::SetUp();
        edit::einfueg_q_install();
        lines.attach();
        sim->set_protocols(kProto108);
        core::max_prox = 1000;
    }
    void TearDown() override
    {
        test::LinkTest::TearDown();
        test::transfer_reset();
    }
    // The list's waypoints at the position (lat, lon), in semicircles.
    static int at(int32_t lat, int32_t lon)
    {
        int n = 0;
        for (int i = 0; i <= core::wayp_anz; ++i)
            if (core::wayp[i].pos().lat == lat && core::wayp[i].pos().lon == lon) ++n;
        return n;
    }
};

}   // namespace

TEST_F(ProxNames, EveryAlarmOfTheUnitIsKeptOrNamed)
{
    sim->set_waypoints({wpt(108, w108("ALPHA", 1000 << 12, 2000 << 12)),
                        wpt(108, w108("BRAVO", 3000 << 12, 4000 << 12))});
    sim->set_proximity({wpt(403, w108("CLIFF NORTH", 7000 << 12, 8000 << 12, "N EDGE", 300.0f)),
                        wpt(403, w108("CLIFF SOUTH", 9000 << 12, 1000 << 12, "S EDGE", 200.0f))});
    Boxes ui;
    ui.modal("op", app::Op::run_shown);
    app::job_run("W_L");
    std::string boxes;
    bool named = false;
    for (const std::string& t : ui.seen) {
        boxes += "[" + t + "]";
        if (t.find("SOUTH") != std::string::npos || t.find("S EDGE") != std::string::npos) named = true;
    }
    EXPECT_EQ(at(7000 << 12, 8000 << 12), 1) << "boxes: " << boxes;
    EXPECT_TRUE(named || at(9000 << 12, 1000 << 12) == 1)
        << "the unit's alarm CLIFF SOUTH is in no line and was named in no box: " << boxes;
}

// The two alarms are kept whole under CLIFF and CLIFF2 (the name counted up as for any name taken
// twice), each with its own position, comment and distance; the waypoints named like neither keep
// their names. A second download of the same unit finds both under those names and adds nothing.
TEST_F(ProxNames, AlarmsUnderOneNameAreKeptWholeAndFoundAgain)
{
    sim->set_waypoints({wpt(108, w108("ALPHA", 1000 << 12, 2000 << 12)),
                        wpt(108, w108("CLIFF2", 3000 << 12, 4000 << 12))});
    sim->set_proximity({wpt(403, w108("CLIFF NORTH", 7000 << 12, 8000 << 12, "N EDGE", 300.0f)),
                        wpt(403, w108("CLIFF SOUTH", 9000 << 12, 1000 << 12, "S EDGE", 200.0f)),
                        wpt(403, w108("CLIFF WEST", 5000 << 12, 6000 << 12, "W EDGE", 400.0f))});
    struct Want {
        const char* name;
        int32_t lat, lon;
        const char* comment;
        int prox;
    };
    // CLIFF2 is a waypoint of the unit: the third alarm counts on to CLIFF3
    const Want want[] = {{"ALPHA", 1000 << 12, 2000 << 12, "", 0},
                         {"CLIFF2", 3000 << 12, 4000 << 12, "", 0},
                         {"CLIFF", 7000 << 12, 8000 << 12, "N EDGE", 3},
                         {"CLIFF3", 9000 << 12, 1000 << 12, "S EDGE", 2},
                         {"CLIFF4", 5000 << 12, 6000 << 12, "W EDGE", 4}};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first download" : "second download");
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("W_L");
        ASSERT_EQ(core::wayp_anz + 1, int(std::size(want)));
        for (const Want& w : want) {
            SCOPED_TRACE(w.name);
            int found = -1;
            for (int i = 0; i <= core::wayp_anz; ++i)
                if (vb::trim(core::wayp[i].name()) == w.name) found = i;
            ASSERT_GE(found, 0);
            EXPECT_EQ(core::wayp[found].pos().lat, w.lat);
            EXPECT_EQ(core::wayp[found].pos().lon, w.lon);
            EXPECT_EQ(vb::trim(core::wayp[found].comment()), w.comment);
            EXPECT_EQ(core::wayp[found].prox, w.prox);
        }
    }
}

// A waypoint of the unit and two alarms under its name: the first alarm gives the waypoint its
// distance, the later one (a place of its own) is kept as a waypoint under a name counted up,
// with its own position, comment and distance; before, it went in silence.
TEST_F(ProxNames, ALaterAlarmUnderAWaypointsNameIsKeptAsWell)
{
    sim->set_waypoints({wpt(108, w108("ALPHA", 1000 << 12, 2000 << 12)),
                        wpt(108, w108("CLIFF", 7000 << 12, 8000 << 12, "THE CLIFF"))});
    sim->set_proximity({wpt(403, w108("CLIFF", 7000 << 12, 8000 << 12, "THE CLIFF", 300.0f)),
                        wpt(403, w108("CLIFF SOUTH", 9000 << 12, 1000 << 12, "S EDGE", 200.0f))});
    Boxes ui;
    ui.modal("op", app::Op::run_shown);
    app::job_run("W_L");
    struct Want {
        const char* name;
        int32_t lat, lon;
        const char* comment;
        int prox;
    };
    const Want want[] = {{"ALPHA", 1000 << 12, 2000 << 12, "", 0},
                         {"CLIFF", 7000 << 12, 8000 << 12, "THE CLIFF", 3},
                         {"CLIFF2", 9000 << 12, 1000 << 12, "S EDGE", 2}};
    ASSERT_EQ(core::wayp_anz + 1, int(std::size(want)));
    for (const Want& w : want) {
        SCOPED_TRACE(w.name);
        int found = -1;
        for (int i = 0; i <= core::wayp_anz; ++i)
            if (vb::trim(core::wayp[i].name()) == w.name) found = i;
        ASSERT_GE(found, 0);
        EXPECT_EQ(core::wayp[found].pos().lat, w.lat);
        EXPECT_EQ(core::wayp[found].pos().lon, w.lon);
        EXPECT_EQ(vb::trim(core::wayp[found].comment()), w.comment);
        EXPECT_EQ(core::wayp[found].prox, w.prox);
    }
}
