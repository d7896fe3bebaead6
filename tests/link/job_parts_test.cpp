// Jobs of several parts, through the program's own jobs against the receiver simulator: a
// waypoint download with proximity waypoints whose parts both fall short, or whose proximity part
// gets no answer, route downloads that lost a route header, and uploads whose Records packet
// gets no ACK.
#include "app/op.h"
#include "core/count_text.h"
#include "core/routes.h"
#include "core/tokenizer.h"
#include "core/waypoints.h"
#include "link_fixture.h"
#include "platform/vb.h"
#include "support/track_points.h"

#include <cstdio>

using namespace test::rec;
using test::ReceiverSim;
using test::SimPacket;

namespace {

std::string wname(int k)
{
    char b[16];
    std::snprintf(b, sizeof b, "W%03d", k);
    return b;
}
Wpt wsrc(int k, float dst = 0)
{
    Wpt w;
    w.ident = wname(k);
    w.lat = (k + 1) * 52000;
    w.lon = -(k + 1) * 41000;
    w.cmnt = "NOTE " + std::to_string(k);
    w.smbl = 18;
    w.color = 255;
    w.dst = dst;
    return w;
}

// Keeps the proximity waypoints (Yes to their question), no routes after the waypoints.
using Boxes = test::TransferBoxes;

const std::vector<std::string> prox_profile = {"P000", "L001", "A010", "A100", "D108", "A201",
                                               "D201", "D108", "D210", "A400", "D403"};

class JobParts : public test::TransferRuns {
protected:
    void with_proximity(int wpts, int prox)
    {
        fresh_receiver(prox_profile);
        core::max_wp = 1000;
        core::max_prox = 1000;
        std::vector<std::string> w, p;
        for (int k = 0; k < wpts; ++k) w.push_back(wpt(108, wsrc(k)));
        for (int k = 0; k < prox; ++k) p.push_back(wpt(403, wsrc(k, 500)));
        sim->set_waypoints(w);
        sim->set_proximity(p);
    }
};

}   // namespace

// Both parts of a waypoint download fall short (the unit announces one record more than it sends,
// in each transfer): the result line tells each part's shortfall, the proximity part's as well,
// in its own words (the two counts are told apart).
TEST_F(JobParts, AWaypointDownloadWhoseTwoPartsFallShortTellsBoth)
{
    with_proximity(6, 4);
    sim->set_announce_delta(1);
    Boxes ui;
    ui.modal("op", app::Op::run_shown);
    app::job_run("W_L");
    const std::string text = op2();
    EXPECT_EQ(text.rfind(core::lang_text(core::count_text(core::records_received_of_texts, 7), 6, 7), 0), 0u) << text;
    EXPECT_NE(text.find(core::lang_text(9135, 4, 5)), std::string::npos)
        << "the proximity part's shortfall is not told: " << text;
}

// The unit does not answer the request for proximity waypoints (the line towards it deaf from
// that request on): the waypoints came, the proximity part did not; the job's result is no
// success line.
TEST_F(JobParts, AProximityPartWithoutAnswerIsNoSuccess)
{
    with_proximity(6, 4);
    sim->set_deaf_at(10, 2, 0);
    Boxes ui;
    ui.modal("op", app::Op::run_shown);
    app::job_run("W_L");
    EXPECT_EQ(core::wayp_anz, 5);
    const std::string text = op2();
    bool shown = false;
    for (const auto& b : ui.seen) shown = shown || b == core::lang_text(2880);
    EXPECT_TRUE(shown);
    EXPECT_EQ(text.rfind(core::lang_text(2880), 0), 0u) << "a success line: " << text;
}

// A request that is harmless to repeat (the product request, the command of each download, the
// proximity waypoints' command) met by a glitch of the line towards the unit (0.2 s, 1.5 s), or its
// answer (the product data, the Records packet) lost on the way, with retries agreed or not: the
// request goes out again within the job's wait and the job ends as on a clean line, the tables
// record for record. A unit that never hears the request is told as not answering, never as
// holding no data.
TEST_F(JobParts, ARequestLostInAGlitchIsSentAgain)
{
    const std::vector<std::string> profile = {"P000", "L001", "A010", "A100", "D108", "A201", "D201",
                                              "D108", "D210", "A301", "D310", "D301", "A400", "D403"};
    struct Case {
        const char* what;
        const char* job;
        int id;    // the host's request (L001 id; 10 a command), or the unit's answer with `answer`
        int nth;   // the nth of them from the job's start
        bool answer;
    };
    const Case cases[] = {
        {"product request", "W_L", 254, 1, false},
        {"product data", "W_L", 255, 1, true},
        {"waypoint command", "W_L", 10, 1, false},
        {"waypoints' Records", "W_L", 27, 1, true},
        {"proximity command", "W_L", 10, 2, false},
        {"proximity Records", "W_L", 27, 2, true},
        {"route command", "R_L", 10, 1, false},
        {"routes' Records", "R_L", 27, 1, true},
        {"track command", "T_L", 10, 1, false},
        {"track's Records", "T_L", 27, 1, true},
    };
    auto unit = [&] {
        fresh_receiver(profile);
        core::max_wp = 1000;
        core::max_prox = 1000;
        std::vector<std::string> w, p;
        for (int k = 0; k < 6; ++k) w.push_back(wpt(108, wsrc(k)));
        for (int k = 0; k < 3; ++k) p.push_back(wpt(403, wsrc(k, 500)));
        sim->set_waypoints(w);
        sim->set_proximity(p);
        sim->set_routes({{29, rte_hdr(201, 1, "ONE")},
                         {30, wpt(108, wsrc(0))},
                         {98, rte_link(3, "")},
                         {30, wpt(108, wsrc(1))}});
        std::vector<SimPacket> t = {{99, trk_hdr("LOG")}};
        for (int k = 0; k < 4; ++k) {
            TrkPt pt;
            pt.lat = 1000 * (k + 1);
            pt.lon = 2000 * (k + 1);
            pt.time = 1000000000u + 60u * uint32_t(k);
            pt.new_trk = k == 0;
            t.push_back({34, trk_point(301, pt)});
        }
        sim->set_track(t);
    };
    // what the job leaves: its result line, the waypoints, the routes and the track
    auto outcome = [] {
        std::string s = op2() + "|";
        for (int i = 0; i <= core::wayp_anz; ++i) s += core::wayp[i].name() + core::wayp[i].comment() + std::to_string(core::wayp[i].prox) + ";";
        s += "|";
        for (int i = 0; i <= core::rou_anz; ++i) s += core::rou[size_t(i)].keys + ";";
        s += "|" + std::to_string(core::track_anz);
        for (int i = 0; i <= core::track_anz; ++i)
            s += ";" + std::to_string(core::track_pts[size_t(i)].pos.lat) + "," + std::to_string(core::track_pts[size_t(i)].pos.lon);
        return s;
    };
    for (const Case& c : cases) {
        unit();
        Boxes clean_ui;
        clean_ui.modal("op", app::Op::run_shown);
        app::job_run(c.job);
        const std::string clean = outcome();
        ASSERT_TRUE(core::wayp_anz >= 0 || core::track_anz >= 0) << clean;
        for (const double spell : {0.2, 1.5, 0.0}) {
            if (c.answer && spell != 0.2) continue;
            for (const bool agreed : {true, false}) {
                SCOPED_TRACE(std::string(c.what) +
                             (c.answer     ? " lost"
                              : spell == 0 ? " never heard"
                                           : " in a glitch of " + std::to_string(int(spell * 1000)) + " ms") +
                             (agreed ? ", retries agreed" : ", retries not agreed"));
                unit();
                rlink::gar_retry = agreed;
                if (c.answer) sim->fault(ReceiverSim::Fault::Drop, c.id, c.nth);
                else sim->set_deaf_at(c.id, c.nth, spell);
                Boxes ui;
                ui.modal("op", app::Op::run_shown);
                app::job_run(c.job);
                const std::string text = op2();
                if (spell > 0) {
                    EXPECT_EQ(outcome(), clean);
                    continue;
                }
                // never heard at all
                EXPECT_NE(text, core::lang_text(2670));
                if (c.id == 254) EXPECT_EQ(text, core::lang_text(1110));
                else if (c.nth == 2) EXPECT_EQ(text.rfind(core::lang_text(2880), 0), 0u) << text;
                else EXPECT_EQ(text, core::lang_text(1110));
            }
        }
    }
}

// A route download that lost a route header: the points of that route come under the route
// before (or, for the first route, under none). Whatever the table keeps, each route that holds
// other points than the unit's route of its name is named in the result line, and no route is
// kept without a name.
TEST_F(JobParts, ARouteDownloadThatLostAHeaderNamesTheRoutesItConcerns)
{
    const std::vector<std::string> a200 = {"P000", "L001", "A010", "A100", "D108", "A200", "D201", "D108"};
    const std::vector<std::string> a201 = {"P000", "L001", "A010", "A100", "D108", "A201", "D201", "D108", "D210"};
    struct Src {
        std::string name;
        std::vector<int> points;
    };
    const std::vector<Src> src = {{"TOUR1", {0, 1, 2}}, {"TOUR2", {3, 4, 5}}, {"TOUR3", {6, 7}}};
    struct Row {
        const char* what;
        bool links;
        int route;   // whose header is lost
    };
    const Row rows[] = {{"A200, the header of TOUR2", false, 1},
                        {"A200, the header of TOUR1", false, 0},
                        {"A201, the header of TOUR1", true, 0},
                        {"A200, the header of TOUR3", false, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fresh_receiver(row.links ? a201 : a200);
        core::max_wp = 1000;
        core::max_rou = 50;
        core::max_wp_rou = 100;
        std::vector<SimPacket> packets;
        int r = 0, lost_at = -1;
        for (size_t i = 0; i < src.size(); ++i) {
            if (int(i) == row.route) lost_at = int(packets.size());
            packets.push_back({29, rte_hdr(201, ++r, src[i].name)});
            for (size_t j = 0; j < src[i].points.size(); ++j) {
                if (j > 0 && row.links) packets.push_back({98, rte_link(3, "L" + std::to_string(j))});
                Wpt w = wsrc(src[i].points[j]);
                w.cmnt.clear();
                packets.push_back({30, wpt(108, w)});
            }
        }
        const int announced = int(packets.size());
        packets.erase(packets.begin() + lost_at);
        sim->set_routes(packets);
        sim->set_announce_delta(1);
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("R_L");
        const std::string text = op2();
        EXPECT_EQ(text.rfind(core::lang_text(core::count_text(core::records_received_of_texts, announced), announced - 1, announced), 0), 0u) << text;
        const size_t names = text.find(". ");
        for (int i = 0; i <= core::rou_anz; ++i) {
            const std::string name = vb::trim(core::rou[size_t(i)].name.str());
            EXPECT_FALSE(name.empty()) << "a route kept without a name: " << core::rou[size_t(i)].keys << " / " << text;
            std::string want;
            for (const Src& s : src)
                if (s.name == name)
                    for (int k : s.points) want += vb::left(wname(k) + "      ", 6) + "$";
            if (core::rou[size_t(i)].keys == want) continue;
            EXPECT_TRUE(names != std::string::npos && text.find(name, names) != std::string::npos)
                << "route " << name << " kept short or changed and not named: " << text;
        }
    }
}

// A route download short of a record that may have been a route header (under A201 where two
// points meet without the link between them, under A200 anywhere): the result line stays as it
// was, and the second line says that the route named may hold the points of the next one, which
// is then missing. A loss that cannot be a header (a point between two links) adds nothing. The
// same note follows the routes' result within a waypoint download whose waypoints fell short.
TEST_F(JobParts, ARouteDownloadThatMayHaveLostAHeaderSaysARouteMayBeMissing)
{
    const std::vector<std::string> a200 = {"P000", "L001", "A010", "A100", "D108", "A200", "D201", "D108"};
    const std::vector<std::string> a201 = {"P000", "L001", "A010", "A100", "D108", "A201", "D201", "D108", "D210"};
    struct Src {
        std::string name;
        std::vector<int> points;
    };
    const std::vector<Src> src = {{"TOUR1", {0, 1, 2}}, {"TOUR2", {3, 4, 5}}, {"TOUR3", {6, 7}}};
    auto packets_of = [&](bool links) {
        std::vector<SimPacket> packets;
        int r = 0;
        for (const Src& s : src) {
            packets.push_back({29, rte_hdr(201, ++r, s.name)});
            for (size_t j = 0; j < s.points.size(); ++j) {
                if (j > 0 && links) packets.push_back({98, rte_link(3, "L" + std::to_string(j))});
                Wpt w = wsrc(s.points[j]);
                w.cmnt.clear();
                packets.push_back({30, wpt(108, w)});
            }
        }
        return packets;
    };
    struct Row {
        const char* what;
        bool links;
        int left_out;       // A201: TOUR1 packets 0-5, TOUR2 6-11, TOUR3 12-15; A200: 0-3, 4-7, 8-10
        std::string note;   // the second line ("" none)
    };
    const Row rows[] = {
        {"A201, the header of TOUR2: its points join TOUR1", true, 6, core::lang_text(9136, "TOUR1")},
        {"A201, a link of TOUR2: or the header of a route after its first point", true, 8,
         core::lang_text(9136, "TOUR2")},
        {"A201, a point of TOUR2 between two links", true, 9, ""},
        {"A200, the header of TOUR2: any route may hold the next one's points", false, 4,
         core::lang_text(9137, "TOUR1, TOUR3")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fresh_receiver(row.links ? a201 : a200);
        core::max_wp = 1000;
        core::max_rou = 50;
        core::max_wp_rou = 100;
        std::vector<SimPacket> packets = packets_of(row.links);
        const int announced = int(packets.size());
        packets.erase(packets.begin() + row.left_out);
        sim->set_routes(packets);
        sim->set_announce_delta(1);
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("R_L");
        EXPECT_EQ(op2().rfind(core::lang_text(core::count_text(core::records_received_of_texts, announced), announced - 1, announced), 0), 0u) << op2();
        EXPECT_EQ(app::Op2::instance().anz2_text(), row.note) << op2();
    }
    {
        SCOPED_TRACE("within a waypoint download whose waypoints fell short");
        with_proximity(6, 0);
        sim->set_protocols(a201);
        std::vector<SimPacket> packets = packets_of(true);
        packets.erase(packets.begin() + 6);
        sim->set_routes(packets);
        sim->set_announce_delta(1);
        struct RoutesToo : test::Scripted {
            int msgbox(const std::string& text, int, const std::string&) override
            {
                return test::matches_text(2910, text) ? platform::vbYes : platform::vbOK;
            }
        } ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("W_L");
        EXPECT_EQ(op2(), core::lang_text(core::count_text(core::records_received_of_texts, 7), 6, 7));
        const std::string second = app::Op2::instance().anz2_text();
        EXPECT_EQ(second.rfind(core::lang_text(core::count_text(core::records_received_of_texts, 16), 15, 16), 0), 0u) << second;
        EXPECT_NE(second.find(core::lang_text(9136, "TOUR1")), std::string::npos) << second;
    }
}

// The proximity part of a waypoint upload to units of the other link and command protocols
// (L002/A011): one ACK of a proximity record reaches the program garbled (the unit ignores a NAK
// while nothing of its own waits); the result line tells how many the unit confirmed.
TEST_F(JobParts, ABrokenProximityUploadIsToldForEveryLinkProtocol)
{
    const std::vector<std::vector<std::string>> units = {
        {"P000", "L002", "A011", "A100", "D108", "A201", "D201", "D108", "D210", "A400", "D403"},
        {"P000", "L001", "A011", "A100", "D108", "A201", "D201", "D108", "D210", "A400", "D403"},
        {"P000", "L002", "A010", "A100", "D108", "A201", "D201", "D108", "D210", "A400", "D403"}};
    const int n = 6;
    for (const auto& unit : units) {
        SCOPED_TRACE(unit[1] + "/" + unit[2]);
        fresh_receiver(unit);
        core::max_wp = 1000;
        core::max_prox = 1000;
        sim->set_idle_nak_ignored(true);
        sim->garble_ack_of(19, 2);
        for (int k = 0; k < n; ++k) {
            core::wp_in_rec r;
            r.name = wname(k);
            r.pos = {(k + 1) * 52000, -(k + 1) * 41000};
            r.alt = -32768;
            r.prox = 5;
            core::wayp_einfueg(r, -1);
        }
        core::wp_in_rec e;
        core::wayp_einfueg(e, 2);
        rlink::hooks.selwp_choice = [] { return rlink::SendChoice{true, false, false, false, {}, 1}; };
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("W_S");
        const int held = int(sim->proximity().size());
        const std::string text = op2();
        EXPECT_EQ(int(sim->waypoints().size()), n);
        bool told = false;
        for (int c : {held, held - 1}) told = told || (c < n && text.rfind(core::lang_text(9130, c, n), 0) == 0);
        EXPECT_TRUE(told) << text << " (the unit holds " << held << ")";
    }
}

// Every upload whose Records packet the unit took, but whose ACK reached the program garbled (the
// unit ignores the NAK, as units do while nothing of their own waits), is ended on the unit with
// Xfer_Cmplt and its command before anything else is sent: the unit's transfer does not stay open.
// The result lines stay as they were.
TEST_F(JobParts, AnUploadWhoseRecordsPacketGetsNoAckIsEndedOnTheUnit)
{
    struct Row {
        const char* what;
        const char* job;
        rlink::SendChoice choice;
        int prox;   // proximity distance of the waypoints (the proximity part runs when above 0)
        int cmd;    // the upload's command (A010)
        int text;   // the result line (0: not looked at)
    };
    const Row rows[] = {
        {"proximity waypoints", "W_S", {true, false, false, false, {}, 1}, 5, 3, 1110},
        {"waypoints", "W_S", {true, false, false, false, {}, 1}, 0, 7, 1110},
        {"routes", "W_S", {false, false, true, false, {}, 1}, 0, 4, 0},
        {"track", "T_S", {}, 0, 6, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fresh_receiver({"P000", "L001", "A010", "A100", "D108", "A201", "D201", "D108", "D210", "A301", "D310", "D301",
                        "A400", "D403"});
        core::max_wp = 1000;
        core::max_prox = 1000;
        core::max_rou = 50;
        core::max_wp_rou = 100;
        for (int k = 0; k < 3; ++k) {
            core::wp_in_rec r;
            r.name = wname(k);
            r.pos = {(k + 1) * 52000, -(k + 1) * 41000};
            r.alt = -32768;
            r.prox = int16_t(row.prox);
            core::wayp_einfueg(r, -1);
            test::track_add(r.pos.lat, r.pos.lon, 1000000000 + 60 * k, k == 0, k == 0 ? 1 : 0, k == 0 ? "LOG" : "",
                            -32768);
        }
        core::wp_in_rec e;
        core::wayp_einfueg(e, 2);
        core::rou_rec rt;
        rt.name = vb::left(std::string("TOUR1") + std::string(16, ' '), 16);
        for (int k = 0; k < 3; ++k) rt.keys += vb::left(wname(k) + "      ", 6) + "$";
        rt.colour = 1;
        core::rou.resize(1);
        core::rou[0] = rt;
        core::rou_anz = 0;
        const rlink::SendChoice choice = row.choice;
        rlink::hooks.selwp_choice = [choice] { return choice; };
        sim->set_idle_nak_ignored(true);
        sim->garble_ack_of(27, 1);
        Boxes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run(row.job);
        // the host's packets after its (first) Records packet, ACKs and NAKs aside
        std::vector<SimPacket> after;
        bool seen = false;
        for (const SimPacket& p : sim->received()) {
            if (seen && p.id != 6 && p.id != 21) after.push_back(p);
            seen = seen || p.id == 27;
        }
        ASSERT_TRUE(seen);
        EXPECT_FALSE(after.empty()) << "nothing followed the Records packet: the transfer is left open";
        if (!after.empty()) {
            EXPECT_EQ(after.front(), (SimPacket{12, u16(row.cmd)})) << "the transfer is left open";
        }
        if (row.text != 0) {
            EXPECT_EQ(op2(), core::lang_text(row.text));
        }
    }
}

// A unit that sends product details before its protocol array, with D311 track headers (an index,
// no name) and D300 points: every point comes down with its position and time, each header starts
// a section.
TEST_F(JobParts, D311HeadersWithD300PointsFromAUnitWithProductDetails)
{
    fresh_receiver({"P000", "L001", "A010", "A100", "D108", "A301", "D311", "D300"});
    sim->set_product(29, 200, "GPSMAP 29 Software Version 2.00");
    sim->set_ext_product(2);
    sim->set_idle_nak_ignored(true);
    auto d300 = [](int32_t lat, int32_t lon, uint32_t time) {
        return SimPacket{34, s32(lat) + s32(lon) + u32(time) + u8(0)};
    };
    sim->set_track({{99, std::string("\1\0", 2)},
                    d300(100, -200, 1000000000u),
                    d300(110, -210, 1000000060u),
                    {99, std::string("\2\0", 2)},
                    d300(120, -220, 1000090000u)});
    rlink::hooks.seltrack_choose = [](const std::vector<std::string>& lines) {
        return std::vector<bool>(lines.size(), true);
    };
    Boxes ui;
    ui.modal("op", app::Op::run_shown);
    app::job_run("T_L");
    rlink::hooks.seltrack_choose = nullptr;
    EXPECT_EQ(op2(), core::lang_text(2410, 3));
    ASSERT_EQ(core::track_anz, 2);
    const int32_t lat[] = {100, 110, 120}, lon[] = {-200, -210, -220};
    const int32_t time[] = {1000000000, 1000000060, 1000090000};
    const int16_t section[] = {1, 0, 1};
    for (int k = 0; k < 3; ++k) {
        const core::track_rec& p = core::track_pts[size_t(k)];
        EXPECT_EQ(p.pos.lat, lat[k]) << k;
        EXPECT_EQ(p.pos.lon, lon[k]) << k;
        EXPECT_EQ(p.time, time[k]) << k;
        EXPECT_EQ(p.section_col, section[k]) << k;
    }
}

// A waypoint download that fell short, followed by the routes the user asks for at its end: the
// waypoints' shortfall stays in the job's result, whatever the routes give.
TEST_F(JobParts, AShortWaypointPartStaysToldWhenTheRoutesFollow)
{
    with_proximity(6, 0);
    sim->set_protocols({"P000", "L001", "A010", "A100", "D108", "A201", "D201", "D108", "D210"});
    sim->set_routes(
        {{29, rte_hdr(201, 1, "TOUR1")}, {30, wpt(108, wsrc(0))}, {98, rte_link(3, "")}, {30, wpt(108, wsrc(1))}});
    sim->set_announce_delta(1);
    struct RoutesToo : test::Scripted {
        ReceiverSim* sim = nullptr;
        int msgbox(const std::string& text, int, const std::string&) override
        {
            if (!test::matches_text(2910, text)) return platform::vbOK;
            sim->set_announce_delta(0);   // the routes come whole
            return platform::vbYes;
        }
    } ui;
    ui.sim = sim.get();
    ui.modal("op", app::Op::run_shown);
    app::job_run("W_L");
    EXPECT_EQ(core::rou_anz, 0);
    const std::string all = op2() + " | " + app::Op2::instance().anz2_text();
    EXPECT_NE(all.find(core::lang_text(core::count_text(core::records_received_of_texts, 7), 6, 7)), std::string::npos) << all;
    EXPECT_NE(all.find(core::lang_text(2741, 1)), std::string::npos) << all;
}

// The proximity part of a waypoint download breaks off (the unit falls silent after two of its
// proximity records): the waypoints that came whole are kept, each with the distance of a
// proximity record that came, and the result tells the proximity part's break in its own words,
// after the waypoint part's shortfall when that fell short too, and before the routes when the
// user asks for them at the end, never with the plain "Übertragung abgebrochen." and the
// waypoints thrown away.
TEST_F(JobParts, AProximityPartThatBreaksOffKeepsTheWaypointsAndIsToldAsSuch)
{
    struct Row {
        const char* what;
        int delta;     // the unit announces this many records more than it sends
        bool routes;   // the routes are asked for at the end (the unit speaks again for them)
        std::string text;
    };
    const Row rows[] = {
        {"the waypoints came whole", 0, false, core::lang_text(9138, 2, 4)},
        {"the waypoint part fell short too", 1, false, core::lang_text(core::count_text(core::records_received_of_texts, 2), 1, 2) + " " + core::lang_text(9138, 2, 5)},
        {"the routes follow", 0, true, core::lang_text(9138, 2, 4)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        with_proximity(1, 4);
        sim->set_routes(
            {{29, rte_hdr(201, 1, "TOUR1")}, {30, wpt(108, wsrc(0))}, {98, rte_link(3, "")}, {30, wpt(108, wsrc(1))}});
        sim->set_announce_delta(row.delta);
        sim->set_silent_after_download(2);   // each download: the one waypoint, then 2 proximity records
        struct Answers : Boxes {
            ReceiverSim* sim = nullptr;
            bool routes = false;
            int msgbox(const std::string& text, int style, const std::string& title) override
            {
                if (!test::matches_text(2910, text)) return Boxes::msgbox(text, style, title);
                seen.push_back(text);
                if (!routes) return platform::vbNo;
                sim->set_silent_after_download(0);
                sim->set_announce_delta(0);
                sim->set_silent(false);
                return platform::vbYes;
            }
        } ui;
        ui.sim = sim.get();
        ui.routes = row.routes;
        ui.modal("op", app::Op::run_shown);
        app::job_run("W_L");
        EXPECT_EQ(op2(), row.text) << ::testing::PrintToString(ui.seen);
        // W001's proximity record came without its waypoint: it is kept as a waypoint of its own
        // (the routes bring W001 as well)
        ASSERT_EQ(core::wayp_anz, 1) << op2();
        EXPECT_EQ(core::wayp[0].name(), "W000  ");
        EXPECT_GT(core::wayp[0].prox, 0);
        EXPECT_EQ(core::wayp[1].name(), "W001  ");
        EXPECT_GT(core::wayp[1].prox, 0);
        bool asked = false;
        for (const auto& b : ui.seen) asked = asked || test::matches_text(2900, b);
        EXPECT_TRUE(asked) << "the proximity records that came are not offered";
        if (row.routes) {
            EXPECT_EQ(core::rou_anz, 0);
            EXPECT_EQ(app::Op2::instance().anz2_text(), core::lang_text(2741, 1));
        }
    }
}
