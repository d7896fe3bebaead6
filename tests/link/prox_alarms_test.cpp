// The unit's proximity waypoints (alarms) in a waypoint download answered Yes: each alarm ends up
// in the list once, at its own place with its own comment and distance, under a name of at most
// six characters that no other line has (the unit keeps longer names, so several alarms may
// come under one short name); the first alarm named like a waypoint received gives that waypoint
// its distance. A second download of the same unit adds nothing. Sent back, the unit's
// proximity list holds every alarm again.
#include "app/op.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "edit/einfueg_q.h"
#include "link/transfers.h"
#include "core/insert_fixture.h"
#include "link_fixture.h"

#include <cmath>
#include <cstring>
#include <set>

using namespace test::rec;

namespace {

const std::vector<std::string> kProto = {"P000", "L001", "A010", "A100", "D108", "A201", "D201",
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

// A place of the unit: a waypoint (dst 0) or an alarm (dst in metres).
struct Place {
    std::string ident;
    int32_t lat, lon;
    std::string cmnt;
    float dst;
};

// The D403 record laid out by hand (D103 then the distance): ident 6 bytes, lat s32 at 6, lon
// s32 at 10, unused u32, comment 40 bytes, symbol, display, dst float at 60; little-endian.
struct D403 {
    int32_t lat, lon;
    float dst;
};
D403 d403(const std::string& data)
{
    D403 r{};
    if (data.size() < 64) return r;
    std::memcpy(&r.lat, data.data() + 6, 4);
    std::memcpy(&r.lon, data.data() + 10, 4);
    std::memcpy(&r.dst, data.data() + 60, 4);
    return r;
}

class ProxAlarms : public test::TransferRuns {
protected:
    test::FakeList lines;
    void SetUp() override
    {
        TransferRuns::SetUp();
        edit::einfueg_q_install();
        lines.attach();
    }
    void unit(const std::vector<Place>& wpts, const std::vector<Place>& alarms)
    {
        fresh_receiver(kProto);
        core::max_prox = 1000;
        core::max_wp = 1000;
        std::vector<std::string> w, p;
        for (const Place& x : wpts) w.push_back(wpt(108, w108(x.ident, x.lat, x.lon, x.cmnt)));
        for (const Place& x : alarms) p.push_back(wpt(403, w108(x.ident, x.lat, x.lon, x.cmnt, x.dst)));
        sim->set_waypoints(w);
        sim->set_proximity(p);
    }
    static std::vector<int> lines_at(int32_t lat, int32_t lon)
    {
        std::vector<int> v;
        for (int i = 0; i <= core::wayp_anz; ++i)
            if (core::wayp[i].pos().lat == lat && core::wayp[i].pos().lon == lon) v.push_back(i);
        return v;
    }
    static std::string list_text()
    {
        std::string s;
        for (int i = 0; i <= core::wayp_anz; ++i)
            s += "[" + core::wayp[i].name() + " " + std::to_string(core::wayp[i].prox) + "]";
        return s;
    }
    // Each place of the unit once in the list: the alarms with their comment and distance (in
    // hundreds of metres), the waypoints with the distance of the first alarm of their name and
    // place; the names unique and no longer than six characters.
    void expect_kept(const std::vector<Place>& wpts, const std::vector<Place>& alarms, int others = 0)
    {
        std::vector<Place> all = wpts;
        for (const Place& a : alarms) {
            bool on_wpt = false;
            for (const Place& w : wpts) on_wpt = on_wpt || (w.lat == a.lat && w.lon == a.lon);
            if (!on_wpt) all.push_back(a);
        }
        EXPECT_EQ(core::wayp_anz + 1, int(all.size()) + others) << list_text();
        for (const Place& p : all) {
            SCOPED_TRACE(p.ident);
            const std::vector<int> at = lines_at(p.lat, p.lon);
            ASSERT_EQ(at.size(), 1u) << list_text();
            const core::wayp_rec& r = core::wayp[at[0]];
            float dst = p.dst;
            for (const Place& a : alarms)
                if (dst == 0 && a.lat == p.lat && a.lon == p.lon) dst = a.dst;
            EXPECT_EQ(r.prox, int(std::lround(dst / 100.0f))) << list_text();
            if (p.dst > 0) EXPECT_EQ(vb::trim(r.comment()), p.cmnt);
        }
        std::set<std::string> names;
        for (int i = 0; i <= core::wayp_anz; ++i) {
            EXPECT_LE(vb::trim(core::wayp[i].name()).size(), 6u);
            EXPECT_TRUE(names.insert(vb::trim(core::wayp[i].name())).second) << "twice: " << core::wayp[i].name();
        }
    }
    void download(test::TransferBoxes& ui)
    {
        ui.modal("op", app::Op::run_shown);
        app::job_run("W_L");
    }
};

int32_t la(int k) { return (1000 + 37 * k) << 12; }
int32_t lo(int k) { return (2000 + 53 * k) << 12; }

}   // namespace

// Alarms under one short name, with and without a waypoint of that name, at the six-character
// limit, counted up past 9: every one kept, and the same after a second download.
TEST_F(ProxAlarms, EveryAlarmIsKeptOnceUnderANameOfItsOwn)
{
    struct Case {
        const char* what;
        std::vector<Place> wpts, alarms;
    };
    std::vector<Place> eleven;
    for (int k = 0; k < 11; ++k)
        eleven.push_back({"CLIFF " + std::string(1, char('A' + k)), la(10 + k), lo(10 + k), "C" + std::to_string(k), 100.0f * (k + 1)});
    const std::vector<Case> cases = {
        {"three alarms under one name", {{"ALPHA", la(0), lo(0), "", 0}},
         {{"CLIFF NORTH", la(1), lo(1), "N", 300}, {"CLIFF SOUTH", la(2), lo(2), "S", 200}, {"CLIFF WEST", la(3), lo(3), "W", 400}}},
        {"a waypoint and alarms under its name", {{"CLIFF", la(1), lo(1), "THE CLIFF", 0}},
         {{"CLIFF", la(1), lo(1), "THE CLIFF", 500}, {"CLIFF X", la(2), lo(2), "X", 200}, {"CLIFF Y", la(3), lo(3), "Y", 700}}},
        {"six characters", {{"CLIFF2", la(0), lo(0), "", 0}},
         {{"CLIFFSIDE", la(1), lo(1), "A", 300}, {"CLIFFS", la(2), lo(2), "B", 200}, {"CLIFFSX", la(3), lo(3), "C", 900}}},
        {"six digits", {{"ALPHA", la(0), lo(0), "", 0}},
         {{"999999 A", la(1), lo(1), "A", 300}, {"999999 B", la(2), lo(2), "B", 200}, {"999999 C", la(3), lo(3), "C", 100}}},
        {"eleven alarms under one name", {{"ALPHA", la(0), lo(0), "", 0}}, eleven},
        {"counted names taken by waypoints", {{"CLIFF2", la(0), lo(0), "", 0}, {"CLIFF9", la(5), lo(5), "", 0}, {"CLIF10", la(6), lo(6), "", 0}},
         {eleven.begin(), eleven.begin() + 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit(c.wpts, c.alarms);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            test::TransferBoxes ui;
            download(ui);
            expect_kept(c.wpts, c.alarms);
        }
        test::transfer_reset();
        lines.lines.clear();
        lines.attach();
    }
}

// No to the question: the alarms stay out, and no waypoint takes a distance from them.
TEST_F(ProxAlarms, NoKeepsNoAlarm)
{
    unit({{"ALPHA", la(0), lo(0), "", 0}, {"CLIFF", la(1), lo(1), "", 0}},
         {{"CLIFF", la(1), lo(1), "", 500}, {"CLIFF X", la(2), lo(2), "X", 200}});
    struct No : test::TransferBoxes {
        int msgbox(const std::string& text, int style, const std::string& title) override
        {
            if (test::matches_text(2900, text)) return seen.push_back(text), platform::vbNo;
            return TransferBoxes::msgbox(text, style, title);
        }
    } ui;
    download(ui);
    EXPECT_EQ(core::wayp_anz, 1) << list_text();
    EXPECT_TRUE(lines_at(la(2), lo(2)).empty());
    for (int i = 0; i <= core::wayp_anz; ++i) EXPECT_EQ(core::wayp[i].prox, 0);
}

// A list that already holds a waypoint of the alarm's name at another place (the user's own):
// the user's waypoint stays as it was; the alarm is a line of its own or, by the insertion's rule
// for a name already in the list (as for any waypoint received), passed over and counted so in
// the result line; the later alarm under that name is kept; a second download adds nothing.
TEST_F(ProxAlarms, AnAlarmNamedLikeAWaypointOfTheList)
{
    core::wp_in_rec own;
    own.name = "CLIFF";
    own.pos = {la(9), lo(9)};
    own.alt = -32768;
    core::wayp_einfueg(own, -1);
    core::wp_in_rec e;
    core::wayp_einfueg(e, 2);
    unit({{"ALPHA", la(0), lo(0), "", 0}}, {{"CLIFF NORTH", la(1), lo(1), "N", 300}, {"CLIFF SOUTH", la(2), lo(2), "S", 200}});
    core::wp_in_rec own2;   // fresh_receiver emptied the tables: the user's waypoint again
    own2.name = "CLIFF";
    own2.pos = {la(9), lo(9)};
    own2.alt = -32768;
    core::wayp_einfueg(own2, -1);
    core::wayp_einfueg(e, 2);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        test::TransferBoxes ui;
        download(ui);
        std::string boxes;
        for (const std::string& t : ui.seen) boxes += "[" + t + "]";
        const std::vector<int> own_at = lines_at(la(9), lo(9));
        ASSERT_EQ(own_at.size(), 1u) << list_text() << boxes;
        EXPECT_EQ(vb::trim(core::wayp[own_at[0]].name()), "CLIFF");
        const bool kept = lines_at(la(1), lo(1)).size() == 1;
        bool counted = false;   // "# skipped": the first time the alarm, the second all three again
        for (int n = 1; n <= 3; ++n) counted = counted || op2().find(core::lang_text(2030, n)) != std::string::npos;
        EXPECT_TRUE(kept || counted) << list_text() << op2();
        EXPECT_EQ(lines_at(la(2), lo(2)).size(), 1u) << list_text() << boxes;
        EXPECT_EQ(core::wayp_anz, kept ? 3 : 2) << list_text() << boxes;
    }
}

// Among good alarms one that came damaged (a position that cannot exist, a record cut short):
// the good ones are kept, and the result line tells that two of three came.
TEST_F(ProxAlarms, ADamagedAlarmIsToldTheOthersKept)
{
    const int32_t beyond = int32_t(std::lround(-137.8 / 180.0 * 2147483648.0));
    const std::vector<Place> alarms = {{"CLIFF NORTH", la(1), lo(1), "N", 300}, {"CLIFF SOUTH", la(2), lo(2), "S", 200}};
    const std::string good0 = wpt(403, w108(alarms[0].ident, alarms[0].lat, alarms[0].lon, alarms[0].cmnt, alarms[0].dst));
    const std::string good1 = wpt(403, w108(alarms[1].ident, alarms[1].lat, alarms[1].lon, alarms[1].cmnt, alarms[1].dst));
    const std::string mid = wpt(403, w108("CLIFF MID", la(4), lo(4), "M", 600));
    struct Case {
        const char* what;
        std::string damaged;
    };
    const Case cases[] = {{"a position beyond 90 degrees", wpt(403, w108("CLIFF MID", beyond, lo(4), "M", 600))},
                          {"a record cut short", mid.substr(0, 20)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_receiver(kProto);
        core::max_prox = 1000;
        sim->set_waypoints({wpt(108, w108("ALPHA", la(0), lo(0)))});
        sim->set_proximity({good0, c.damaged, good1});
        test::TransferBoxes ui;
        download(ui);
        expect_kept({{"ALPHA", la(0), lo(0), "", 0}}, alarms);
        EXPECT_NE(op2().find(core::lang_text(9135, 2, 3)), std::string::npos) << op2();
        test::transfer_reset();
        lines.lines.clear();
        lines.attach();
    }
}

// Kept, then everything sent back to a unit that replaces its proximity list with what it is
// sent: the unit holds every alarm again, at its place with its distance, once.
TEST_F(ProxAlarms, SentBackTheUnitHoldsEveryAlarmAgain)
{
    const std::vector<Place> wpts = {{"ALPHA", la(0), lo(0), "", 0}, {"CLIFF", la(1), lo(1), "", 0}};
    const std::vector<Place> alarms = {{"CLIFF", la(1), lo(1), "", 500},
                                       {"CLIFF X", la(2), lo(2), "X", 200},
                                       {"CLIFF Y", la(3), lo(3), "Y", 700},
                                       {"SPDCAM", la(4), lo(4), "CAM", 300}};
    unit(wpts, alarms);
    sim->set_proximity_upload_replaces(true);
    {
        test::TransferBoxes ui;
        download(ui);
    }
    expect_kept(wpts, alarms);
    rlink::hooks.selwp_choice = [] { return rlink::SendChoice{true, false, false, false, {}, 1}; };
    test::TransferBoxes ui;
    ui.modal("op", app::Op::run_shown);
    app::job_run("W_S");
    const std::vector<std::string> held = sim->proximity();
    std::string boxes;
    for (const std::string& t : ui.seen) boxes += "[" + t + "]";
    ASSERT_EQ(held.size(), alarms.size()) << boxes << " " << op2();
    for (const Place& a : alarms) {
        SCOPED_TRACE(a.ident);
        int n = 0;
        for (const std::string& h : held) {
            const D403 d = d403(h);
            if (d.lat == a.lat && d.lon == a.lon) {
                ++n;
                EXPECT_EQ(d.dst, a.dst);
            }
        }
        EXPECT_EQ(n, 1);
    }
    // and a download of the unit now (the alarms also sent as waypoints) doubles nothing
    const int lines_before = core::wayp_anz;
    {
        test::TransferBoxes again;
        download(again);
    }
    EXPECT_EQ(core::wayp_anz, lines_before) << list_text();
    expect_kept(wpts, alarms);
}

// A list that cannot take all: a word of it (the list full), nothing in silence.
TEST_F(ProxAlarms, AFullListSaysSo)
{
    unit({{"ALPHA", la(0), lo(0), "", 0}}, {{"CLIFF NORTH", la(1), lo(1), "N", 300}, {"CLIFF SOUTH", la(2), lo(2), "S", 200}});
    std::vector<core::wayp_rec> fill(size_t(core::wayp_max - 1));
    for (size_t k = 0; k < fill.size(); ++k) {
        char b[8];
        std::snprintf(b, sizeof b, "F%05d", int(k));
        fill[k].set_name(b);
    }
    core::wayp_add(fill);   // two places left
    test::TransferBoxes ui;
    download(ui);
    bool told = false;
    for (const std::string& t : ui.seen) told = told || test::matches_text(9457, t);
    EXPECT_TRUE(told);
    EXPECT_EQ(core::wayp_anz, core::wayp_max);
}
