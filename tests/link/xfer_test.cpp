// Waypoint and route transfers through the job window against the receiver simulator.
#include "app/op.h"
#include "core/count_text.h"
#include "app/op2.h"
#include "core/hooks.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/symbols.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "edit/einfueg_q.h"
#include "link/transfers.h"
#include "link/wpt_codec.h"
#include "link/xfer_common.h"
#include "platform/comm.h"
#include "core/insert_fixture.h"   // test::FakeList, the main list
#include "link_fixture.h"
#include "platform/fileio.h"
#include "platform/vb.h"

#include <QPushButton>
#include <algorithm>
#include <filesystem>

using namespace test::rec;

namespace {

const std::vector<std::string> kProto108 = {"P000", "L001", "A010", "A100", "D108", "A201", "D201",
                                            "D108", "D210", "A300", "D300", "A400", "D403"};

// A packet as the link keeps it: the frame without its DLE doubling.
std::string unstuffed(int id, const std::string& data)
{
    std::string body = u8(id) + u8(int(data.size())) + data;
    int sum = 0;
    for (unsigned char c : body) sum += c;
    return "\x10" + body + u8((256 - sum % 256) % 256) + "\x10\x03";
}

Wpt w108(const std::string& ident, int32_t lat, int32_t lon, const std::string& cmnt = "")
{
    Wpt w;
    w.ident = ident;
    w.lat = lat;
    w.lon = lon;
    w.cmnt = cmnt;
    w.smbl = 18;   // in the symbol table
    w.color = 255;
    return w;
}

class XferTest : public test::LinkTest {
protected:
    test::FakeList lines;
    void SetUp() override
    {
        resets();
        test::LinkTest::SetUp();
        edit::einfueg_q_install();
        lines.attach();
        sim->set_protocols(kProto108);
    }
    void TearDown() override
    {
        test::LinkTest::TearDown();
        resets();
    }
    static void resets() { test::transfer_reset(); }
    // Runs a job through the job window; `boxes` are the answers the job is to ask for.
    void run(const std::string& code, test::Scripted& ui)
    {
        (void)ui;
        app::job_run(code);
    }
    static int add_wp(const std::string& name, const std::string& comment, int32_t lat, int32_t lon)
    {
        core::wp_in_rec r;
        r.name = name;
        r.comment = comment;
        r.pos = {lat, lon};
        r.alt = -32768;
        core::wayp_einfueg(r, -1);
        core::wp_in_rec e;
        core::wayp_einfueg(e, 2);
        return core::wayp_anz;
    }
    // What the send chooser leaves.
    static void choose(bool w, bool wm, bool r, bool rm, std::vector<bool> routes = {}, int first = 1)
    {
        rlink::SendChoice c{w, wm, r, rm, std::move(routes), first};
        rlink::hooks.selwp_choice = [c] { return c; };
    }
    // The host sent this packet (L001 id on an L001 link).
    bool host_sent(int id, const std::string& data) const
    {
        auto frames = host_frames();
        return std::find(frames.begin(), frames.end(), to_hex(frame(id, data))) != frames.end();
    }
    static std::string op2() { return app::Op2::instance().anz_text(); }
    std::vector<test::SimPacket> uploads_of(int id) const
    {
        std::vector<test::SimPacket> v;
        for (auto& p : sim->uploads())
            if (p.id == id) v.push_back(p);
        return v;
    }
};

}   // namespace

TEST_F(XferTest, ReceivesWaypointsWithTheirProximityDistances)
{
    sim->set_waypoints({wpt(108, w108("ALPHA", 1000, 2000, "first")), wpt(108, w108("BRAVO", 3000, 4000))});
    Wpt p = w108("ALPHA", 1000, 2000);
    p.dst = 500.0f;
    Wpt q = w108("ZULU", 0, 0);   // no waypoint of this name: kept as a waypoint of its own
    q.dst = 300.0f;
    sim->set_proximity({wpt(403, p), wpt(403, q)});
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    ui.box_text(2900, platform::vbYes).box_text(2910, platform::vbNo);
    run("W_L", ui);

    ASSERT_EQ(core::wayp_anz, 2);
    EXPECT_EQ(core::wayp[2].name(), "ZULU  ");
    EXPECT_EQ(core::wayp[2].prox, 3);
    EXPECT_EQ(core::wayp[0].name(), "ALPHA ");
    EXPECT_EQ(core::wayp[0].comment(), "first");
    EXPECT_EQ(core::wayp[0].prox, 5);
    EXPECT_EQ(core::wayp[0].pos().lat, 1000);
    EXPECT_EQ(core::wayp[1].name(), "BRAVO ");
    EXPECT_EQ(core::wayp[1].prox, 0);
    EXPECT_TRUE(core::wayp_changed);
    ASSERT_EQ(lines.lines.size(), 3u);
    EXPECT_FALSE(lines.lines[0].marked);   // an empty list gets unmarked lines
    EXPECT_FALSE(op2().empty());           // the batch summary
    EXPECT_EQ(rlink::wp_packets.size(), 1u);

    // the acknowledgements carry the id of the packet taken
    EXPECT_TRUE(host_sent(6, u16(27)));
    EXPECT_TRUE(host_sent(6, u16(35)));
    EXPECT_TRUE(host_sent(6, u16(19)));
}

TEST_F(XferTest, IntoAListThatHoldsWaypointsTheNewLinesAreMarked)
{
    add_wp("OLD", "", 5, 5);
    sim->set_waypoints({wpt(108, w108("NEW1", 1 << 20, 1 << 20))});
    sim->set_proximity({});
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    ui.box_text(2910, platform::vbNo);
    run("W_L", ui);
    ASSERT_EQ(core::wayp_anz, 1);
    ASSERT_EQ(lines.lines.size(), 2u);
    EXPECT_FALSE(lines.lines[0].marked);
    EXPECT_TRUE(lines.lines[1].marked);
}

TEST_F(XferTest, NothingToReceive)
{
    sim->set_waypoints({});
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    run("W_L", ui);
    EXPECT_EQ(op2(), core::lang_text(2670));
    EXPECT_EQ(core::wayp_anz, -1);
    // one ACK of the Records packet; the proximity waypoints are not asked for
    auto frames = host_frames();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), to_hex(frame(6, u16(27)))), 1);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), to_hex(frame(10, u16(3)))), 0);
}

TEST_F(XferTest, NoReceiverNoTransfer)
{
    sim->set_silent(true);
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    run("W_L", ui);
    EXPECT_EQ(op2(), core::lang_text(1110));
}

TEST_F(XferTest, AReceiverThatFallsSilentLeavesTheListAlone)
{
    sim->set_waypoints({wpt(108, w108("A1", 1, 1)), wpt(108, w108("A2", 2, 2))});
    sim->fault(test::ReceiverSim::Fault::Drop, 35, 2);
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    ui.box_text(1530, platform::vbNo);
    run("W_L", ui);
    EXPECT_EQ(op2(), core::lang_text(2680));
    EXPECT_EQ(core::wayp_anz, -1);
    // the given-up exchange ends with the abort frame
    for (int i = 0; i < 100 && host_frames().back() != rlink::abort_frame_hex; ++i) platform::wait_events(0.01);
    EXPECT_EQ(host_frames().back(), rlink::abort_frame_hex);
}

TEST_F(XferTest, AnUnknownWaypointProtocolDecodesNothing)
{
    auto proto = kProto108;
    proto[3] = "A101";
    sim->set_protocols(proto);
    sim->set_waypoints({wpt(108, w108("A1", 1, 1))});
    sim->set_proximity({});
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    ui.box(core::lang_text(2720, "101"), platform::vbOK, true);
    run("W_L", ui);
    EXPECT_EQ(core::wayp_anz, -1);
}

TEST_F(XferTest, DiagnosisFileOfAWaypointDownload)
{
    sim->set_waypoints({wpt(108, w108("A1", 1, 1))});
    Wpt p = w108("A1", 1, 1);
    p.dst = 100.0f;
    sim->set_proximity({wpt(403, p)});
    rlink::diag_once = true;
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    ui.box_text(2901, platform::vbYes).box(core::lang_text(2710, "DIAG_W.TXT"), platform::vbOK, true);
    ui.box_text(2910, platform::vbNo);
    run("W_L", ui);
    EXPECT_FALSE(rlink::diag_once);
    auto text = platform::read_file(std::filesystem::current_path() / "diag_w.txt");
    ASSERT_TRUE(text);
    std::string pkt35 = unstuffed(35, wpt(108, w108("A1", 1, 1)));
    EXPECT_NE(text->find("\r\n 0 \r\n" + core::hex_dump(pkt35) + "\r\n"), std::string::npos);
    EXPECT_NE(text->find("\r\nP 0 \r\n"), std::string::npos);
    EXPECT_EQ(text->substr(text->size() - 5), "End\r\n");
    EXPECT_EQ(core::wayp_anz, 0);
    // the identification of the file acknowledges the protocol array as the job's own did
    const auto frames = host_frames();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), to_hex(frame(6, u16(253)))), 2);
}

TEST_F(XferTest, SendsWaypointsAndReportsTheReceiversCount)
{
    sim->set_waypoints({wpt(108, w108("THERE", 9, 9))});
    add_wp("ONE", "c1", 100 << 12, 200 << 12);
    add_wp("TWO", "", 300 << 12, 400 << 12);
    add_wp("THREE", "", 500 << 12, 600 << 12);
    core::max_wp = 2;   // more than the receiver holds: asked, OK sends all
    choose(true, false, false, false);
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    ui.box(core::lang_text(2950, "3") + core::crlf + core::lang_text(2760), platform::vbOK, true);
    run("W_S", ui);
    auto sent = uploads_of(35);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(wpt_ident(108, sent[0].data), "ONE");
    EXPECT_EQ(wpt_ident(108, sent[2].data), "THREE");
    EXPECT_EQ(op2(), core::lang_text(core::count_text(core::unit_holds_more_texts, 4), 4, 3));
    EXPECT_EQ(sim->waypoints().size(), 4u);
}

TEST_F(XferTest, SendingOnlyMarkedLinesWithNoneMarked)
{
    add_wp("ONE", "", 100, 200);
    choose(true, true, false, false);
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    run("W_S", ui);
    EXPECT_EQ(op2(), core::lang_text(2870));
    EXPECT_TRUE(uploads_of(35).empty());
    EXPECT_FALSE(host_sent(27, u16(0)));   // no transfer begun: it would be left open
}

TEST_F(XferTest, SendsProximityWaypointsOfTheMarkedLines)
{
    add_wp("ONE", "", 100 << 12, 200 << 12);
    add_wp("TWO", "", 300 << 12, 400 << 12);
    core::wayp[0].prox = 3;
    core::wayp[1].prox = 4;
    lines.lines[0].marked = false;
    lines.lines[1].marked = true;
    choose(true, true, false, false);
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    run("W_S", ui);
    auto prx = uploads_of(19);
    ASSERT_EQ(prx.size(), 1u);
    Wpt e;
    e.ident = "TWO";
    e.lat = 300 << 12;
    e.lon = 400 << 12;
    e.cmnt = std::string(16, '_') + std::string(1, '\0');
    e.dst = 400.0f;
    e.smbl = core::symb_code(0);
    EXPECT_EQ(to_hex(prx[0].data), to_hex(wpt(403, e)));
    ASSERT_EQ(uploads_of(35).size(), 1u);
}

// The unit's own proximity alarms (named like none of its waypoints), kept with Yes, stay in the
// list as waypoints with their name, position, comment and distance; a later send, which
// replaces the unit's whole proximity list, says so first and gives them back with the new one.
// Cancel there leaves the unit's proximity list as it was.
TEST_F(XferTest, TheUnitsOwnProximityWaypointsAreKeptAndSentBack)
{
    sim->set_proximity_upload_replaces(true);
    sim->set_waypoints({wpt(108, w108("HOME", 1000 << 12, 2000 << 12)), wpt(108, w108("WORK", 1100 << 12, 2100 << 12))});
    Wpt cam = w108("RADAR", 1200 << 12, 2200 << 12, "A9");
    cam.dst = 300.0f;
    Wpt cliff = w108("CLIFF", 1300 << 12, 2300 << 12, "edge");
    cliff.dst = 1000.0f;
    const std::vector<std::string> unit_prx{wpt(403, cam), wpt(403, cliff)};
    sim->set_proximity(unit_prx);
    {
        test::Scripted ui;
        ui.modal("op", app::Op::run_shown);
        ui.box(core::lang_text(2900, 2), platform::vbYes, true).box_text(2910, platform::vbNo);
        run("W_L", ui);
        EXPECT_TRUE(ui.done());
    }
    ASSERT_EQ(core::wayp_anz, 3);
    const struct {
        const char* name;
        int32_t lat, lon;
        const char* comment;
        int prox;
    } kept[] = {{"RADAR", 1200 << 12, 2200 << 12, "A9", 3}, {"CLIFF", 1300 << 12, 2300 << 12, "edge", 10}};
    for (const auto& k : kept) {
        int at = -1;
        for (int i = 0; i <= core::wayp_anz; ++i)
            if (vb::trim(core::wayp[i].name()) == k.name) at = i;
        ASSERT_GE(at, 0) << k.name;
        EXPECT_EQ(core::wayp[at].pos().lat, k.lat);
        EXPECT_EQ(core::wayp[at].pos().lon, k.lon);
        EXPECT_EQ(core::wayp[at].comment(), k.comment);
        EXPECT_EQ(core::wayp[at].prox, k.prox);
    }

    // another waypoint gets a proximity distance; the send says that it replaces the unit's two
    for (int i = 0; i <= core::wayp_anz; ++i)
        if (vb::trim(core::wayp[i].name()) == "HOME") core::wayp[i].prox = 5;
    choose(true, false, false, false);
    {
        // Cancel: the unit keeps its proximity list; the waypoints still go
        test::Scripted ui;
        ui.modal("op", app::Op::run_shown);
        ui.box(core::lang_text(2925, 2, 3) + core::crlf + core::lang_text(2760), platform::vbCancel, true);
        run("W_S", ui);
        EXPECT_TRUE(ui.done());
    }
    EXPECT_EQ(sim->proximity(), unit_prx);
    EXPECT_TRUE(uploads_of(19).empty());
    EXPECT_EQ(uploads_of(35).size(), 4u);
    {
        test::Scripted ui;
        ui.modal("op", app::Op::run_shown);
        ui.box(core::lang_text(2925, 2, 3) + core::crlf + core::lang_text(2760), platform::vbOK, true);
        run("W_S", ui);
        EXPECT_TRUE(ui.done());
    }
    std::vector<std::string> held;
    for (const std::string& r : sim->proximity()) held.push_back(vb::trim(test::rec::wpt_ident(403, r)));
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, (std::vector<std::string>{"CLIFF", "HOME", "RADAR"}));
}

TEST_F(XferTest, NothingChosenSendsNothing)
{
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    run("W_S", ui);
    EXPECT_EQ(op2(), core::lang_text(2657));
    EXPECT_TRUE(sim->received_frames().empty());
}

// ---- routes ----------------------------------------------------------------------------------------

TEST_F(XferTest, ReceivesRoutesWithTheRouteZeroLast)
{
    using test::SimPacket;
    sim->set_routes({
        {29, rte_hdr(201, 0, "ZERO")},
        {30, wpt(108, w108("P1", 1 << 20, 1 << 20))},
        {30, wpt(108, w108("P2", 2 << 20, 2 << 20))},
        {29, rte_hdr(201, 1, "ONE")},
        {30, wpt(108, w108("P1", 1 << 20, 1 << 20))},
        {98, rte_link(1, "road")},
        {30, wpt(108, w108("P3", 3 << 20, 3 << 20))},
        {98, rte_link(3, "x")},
        {30, wpt(108, w108("P1", 1 << 20, 1 << 20))},
        {29, rte_hdr(201, 2, "TWO")},
        {30, wpt(108, w108("P2", 2 << 20, 2 << 20))},
        {30, wpt(108, w108("P3", 3 << 20, 3 << 20))},
    });
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    run("R_L", ui);
    ASSERT_EQ(core::rou_anz, 2);
    EXPECT_EQ(core::rou[0].name.str(), core::pad_right("ONE", 16));
    EXPECT_EQ(core::rou[0].keys, "P1    $P3    $P1    $");
    EXPECT_EQ(core::rou[0].instructions, "$road&B$x$");
    EXPECT_EQ(core::rou[1].name.str(), core::pad_right("TWO", 16));
    EXPECT_EQ(core::rou[2].name.str(), core::pad_right("ZERO", 16));
    EXPECT_EQ(core::rou[2].keys, "P1    $P2    $");
    EXPECT_EQ(core::wayp_anz, 2);   // P1 inserted once; its second visit finds itself
    EXPECT_EQ(op2(), core::lang_text(core::count_text(core::routes_received_texts, 3), 3));
}

TEST_F(XferTest, ReceivedRoutePointsSettleOnExistingWaypoints)
{
    const int32_t far = 20 << 10;   // beyond the agreement of positions
    add_wp("SAME", "", 1 << 20, 1 << 20);
    add_wp("HOME", "", 5 << 20, 5 << 20);
    add_wp("TOWER", "@ADE old", 7 << 20, 7 << 20);
    sim->set_routes({
        {29, rte_hdr(201, 1, "R")},
        {30, wpt(108, w108("SAME", (1 << 20) + 5, (1 << 20) + 7))},            // same place: that waypoint
        {30, wpt(108, w108("SAME", 5 << 20, 5 << 20))},                        // elsewhere, where HOME is
        {30, wpt(108, w108("TOWER", (7 << 20) + far, 7 << 20, "@ADE new"))},   // moved
    });
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    run("R_L", ui);
    ASSERT_EQ(core::rou_anz, 0);
    EXPECT_EQ(core::rou[0].keys, "SAME  $HOME  $TOWER @ADE$");
    EXPECT_EQ(core::wayp_anz, 2);
    EXPECT_EQ(core::wayp[2].pos().lat, (7 << 20) + far);
    EXPECT_EQ(core::wayp[2].comment(), "@ADE new");
    EXPECT_EQ(core::wayp[0].pos().lat, 1 << 20);
}

TEST_F(XferTest, SendsChosenRoutesWithHeadersLinksAndNumbers)
{
    add_wp("A", "", 1 << 12, 1 << 12);
    add_wp("B", "", 2 << 12, 2 << 12);
    add_wp("C", "", 3 << 12, 3 << 12);
    auto route = [](const std::string& name, const std::string& keys, const std::string& instr) {
        core::rou_rec r;
        r.name = name;
        r.keys = keys;
        r.instructions = instr;
        r.colour = 1;
        core::rou.resize(size_t(core::rou_anz + 2));
        core::rou[size_t(++core::rou_anz)] = r;
    };
    route("FIRST", "A     $B     $C     $", "$road&B$$");
    route("SKIPPED", "A     $B     $", "");
    route("THIRD", "C     $A     $", "$");
    core::max_rou = 2;
    choose(false, false, true, true, {true, false, true}, 2);
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    run("W_S", ui);
    auto up = sim->uploads();
    ASSERT_EQ(up.size(), 10u);   // 1 + 3 points + 2 links, 1 + 2 points + 1 link
    EXPECT_EQ(up[0], (test::SimPacket{29, u8(0) + fixed(cstr("FIRST"), 20)}));   // number 2 = max_rou goes as 0
    EXPECT_EQ(wpt_ident(108, up[1].data), "A");
    EXPECT_EQ(up[2], (test::SimPacket{98, rte_link(1, "road")}));
    EXPECT_EQ(up[4], (test::SimPacket{98, rte_link(3, "")}));
    EXPECT_EQ(up[6], (test::SimPacket{29, u8(3) + fixed(cstr("THIRD"), 20)}));
    EXPECT_EQ(wpt_ident(108, up[7].data), "C");
    EXPECT_EQ(op2(), core::lang_text(core::count_text(core::routes_sent_texts, 2), 2));
    EXPECT_TRUE(host_sent(27, u16(10)));
    EXPECT_EQ(host_frames().back(), to_hex(frame(12, u16(4))));
}

TEST_F(XferTest, ARouteKeyWithoutItsWaypointStopsTheUpload)
{
    add_wp("A", "", 1, 1);
    core::rou_rec r;
    r.name = "R";
    r.keys = "A     $GONE  $";
    core::rou.push_back(r);
    core::rou_anz = 0;
    choose(false, false, true, false);
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    ui.box(core::lang_text(2770, "GONE  ", 1), platform::vbOK, true);
    run("W_S", ui);
    EXPECT_TRUE(sim->uploads().empty());
}

TEST_F(XferTest, ARouteLongerThanTheReceiverTakesIsAskedAboutAndNeverCut)
{
    add_wp("A", "", 1 << 12, 1 << 12);
    add_wp("B", "", 2 << 12, 2 << 12);
    add_wp("C", "", 3 << 12, 3 << 12);
    core::rou_rec r;
    r.name = "LONG";
    r.keys = "A     $B     $C     $A     $B     $";
    core::rou.push_back(r);
    core::rou_anz = 0;
    core::max_wp_rou = 3;
    choose(false, false, true, false);
    const std::string question = core::lang_text(2750, "5") + core::crlf + core::lang_text(2760);
    {
        test::Scripted ui;
        ui.modal("op", app::Op::run_shown);
        ui.box(question, platform::vbCancel, true);
        run("W_S", ui);
        EXPECT_TRUE(ui.done());
        EXPECT_EQ(ui.styles, std::vector<int>{platform::vbOKCancel | platform::vbCritical});
    }
    EXPECT_TRUE(sim->uploads().empty());
    {
        test::Scripted ui;
        ui.modal("op", app::Op::run_shown);
        ui.box(question, platform::vbOK, true);
        run("W_S", ui);
        EXPECT_TRUE(ui.done());
    }
    EXPECT_EQ(uploads_of(30).size(), 5u);   // every point, none dropped
    EXPECT_EQ(uploads_of(98).size(), 4u);
    EXPECT_EQ(op2(), "1 Route gesendet.");   // one route: the singular
}

TEST_F(XferTest, CancelDuringTheDownloadKeepsWhatArrived)
{
    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i) many.push_back(wpt(108, w108("W" + std::to_string(i), i << 20, 0)));
    sim->set_waypoints(many);
    sim->set_pace(true);   // about 90 ms a packet
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    ui.box_text(2910, platform::vbNo);
    // the cancel button, once two packets are in (looked at whenever the job reads the clock)
    bool clicked = false;
    clock.on_read = [&] {
        if (clicked) return;
        int acks = 0;   // of waypoint packets
        for (const auto& p : sim->received()) acks += p.id == 6 && p.data == u16(35);
        if (acks >= 2) {
            clicked = true;
            app::Op::instance().Abbr->click();
        }
    };
    app::job_run("W_L");
    clock.on_read = nullptr;
    EXPECT_TRUE(host_sent(12, u16(7)));
    EXPECT_NE(op2().find(core::lang_text(2000, core::wayp_anz + 1)), std::string::npos);   // the batch summary
    EXPECT_GE(core::wayp_anz, 1);
    EXPECT_LT(core::wayp_anz, 11);
}

TEST_F(XferTest, WaypointsThenRoutesInOneJob)
{
    sim->set_waypoints({wpt(108, w108("P1", 1 << 20, 1 << 20)), wpt(108, w108("P2", 2 << 20, 2 << 20))});
    sim->set_routes({
        {29, rte_hdr(201, 1, "R1")},
        {30, wpt(108, w108("P1", 1 << 20, 1 << 20))},
        {30, wpt(108, w108("P2", 2 << 20, 2 << 20))},
    });
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    ui.box_text(2910, platform::vbYes);
    app::job_run("W_L");
    EXPECT_EQ(core::wayp_anz, 1);
    ASSERT_EQ(core::rou_anz, 0);
    EXPECT_EQ(core::rou[0].keys, "P1    $P2    $");
    EXPECT_EQ(op2(), core::lang_text(2741, 1));
}

TEST_F(XferTest, ReceivesFromAnL002Receiver)
{
    sim->set_protocols({"P000", "L002", "A011", "A100", "D100", "A200", "D200", "D100"});
    Wpt a;
    a.ident = "OLDONE";
    a.lat = 12345 << 10;
    a.cmnt = "old";
    a.time = 777;
    sim->set_waypoints({wpt(100, a)});
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    ui.box_text(2910, platform::vbNo);
    app::job_run("W_L");
    ASSERT_EQ(core::wayp_anz, 0);
    EXPECT_EQ(core::wayp[0].name(), "OLDONE");
    EXPECT_EQ(core::wayp[0].time, 777);
    // the command went out as A011's 21 in an L002 Command_Data (11)
    EXPECT_TRUE(host_sent(11, u16(21)));
}

// The larger symbol set's file uses every index from 0 to 255. A received code it lacks was added
// at 256, which a waypoint's word (display mode * 256 + index) cannot hold: the waypoint got
// symbol 0 and a display mode one too high, the next missing code symbol 1 and a mode two too
// high. Now such a code is not added: the waypoint keeps its display mode with symbol 0, and the
// user is told once.
TEST_F(XferTest, ReceivedSymbolsTheFullTableLacksGetSymbolZeroWithTheirDisplayMode)
{
    core::gar_symb = 2;
    ASSERT_EQ(core::symb_index_of(30000), -1);
    const std::string file = core::symb_file;
    const std::string before = platform::read_file(file).value_or("");
    Wpt a = w108("SYMA", 1000, 2000), b = w108("SYMB", 3000, 4000), c = w108("KNOWN", 5000, 6000);
    a.smbl = 30000;
    a.dspl = 1;   // symbol only
    b.smbl = 30001;
    b.dspl = 2;   // symbol and comment
    c.dspl = 2;   // code 18, in the table
    sim->set_waypoints({wpt(108, a), wpt(108, b), wpt(108, c)});
    sim->set_proximity({});
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    ui.box_text(1780, platform::vbYes).box_text(1790).box_text(9600);
    ui.box_text(2910, platform::vbNo);
    run("W_L", ui);
    EXPECT_TRUE(ui.done());

    ASSERT_EQ(core::wayp_anz, 2);
    struct Want {
        const char* name;
        int symb, mode;
    } want[] = {{"SYMA  ", 0, 1}, {"SYMB  ", 0, 2}, {"KNOWN ", core::symb_index_of(18), 2}};
    for (const Want& w : want) {
        SCOPED_TRACE(w.name);
        int i = 0;
        while (i <= core::wayp_anz && core::wayp[i].name() != w.name) ++i;
        ASSERT_LE(i, core::wayp_anz);
        EXPECT_EQ(core::wayp[i].symb, w.symb);
        EXPECT_EQ(core::wayp[i].disp_mode, w.mode);
    }
    EXPECT_EQ(core::symb_max, 255);
    EXPECT_EQ(platform::read_file(file).value_or(""), before);   // nothing appended
}

// The counts before and after an upload come as the Records packet of a download the program does
// not take: each is ended (Xfer_Cmplt with the command, the ACK of the Records packet, the ACK of
// the receiver's Xfer_Cmplt), so the receiver neither waits for an answer nor starts sending. The
// upload itself ends with its Xfer_Cmplt before the count after is asked.
TEST_F(XferTest, TheCountCommandsOfAnUploadAreAnsweredAndEnded)
{
    sim->set_waypoints({wpt(108, w108("THERE", 9, 9))});
    add_wp("ONE", "", 100 << 12, 200 << 12);
    choose(true, false, false, false);
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    run("W_S", ui);
    EXPECT_EQ(op2(), core::lang_text(core::count_text(core::unit_holds_more_texts, 2), 2, 1));
    std::vector<std::string> sent;
    for (const auto& p : sim->received()) sent.push_back(std::to_string(p.id) + ":" + to_hex(p.data));
    const std::vector<std::string> want = {"254:",     "6:FF 00",  "6:FD 00",
                                           "10:07 00", "12:07 00", "6:1B 00",
                                           "6:0C 00",  "27:01 00", "35:" + to_hex(sim->waypoints().at(1)),
                                           "12:07 00", "10:07 00", "12:07 00",
                                           "6:1B 00",  "6:0C 00"};
    EXPECT_EQ(sent, want);
    EXPECT_EQ(sim->resent(), 0);
}

// A packet whose ACK never came may still be stored: the result says what is known.
TEST_F(XferTest, AnUploadBrokenOffAfterAMissingAckSaysOneMoreMayBeStored)
{
    add_wp("ONE", "", 100 << 12, 200 << 12);
    add_wp("TWO", "", 300 << 12, 400 << 12);
    add_wp("THREE", "", 500 << 12, 600 << 12);
    // its ACKs: the product request, the count command, its Xfer_Cmplt, Records, ONE, TWO: the
    // ACK of TWO is lost, and the ACK it sends again for the program's NAK may be that of ONE
    sim->fault(test::ReceiverSim::Fault::Drop, 6, 6);
    rlink::gar_retry = true;
    choose(true, false, false, false);
    test::Scripted ui;
    ui.modal("op", app::Op::run_shown);
    run("W_S", ui);
    EXPECT_EQ(uploads_of(35).size(), 2u);
    EXPECT_EQ(op2(), core::lang_text(9104, 1));
}

// A comment longer than a D108 record holds is cut to its length, the rest is sent, and the result
// line says so.
TEST_F(XferTest, ALongCommentIsCutAndTheUploadGoesOn)
{
    const std::string long_comment(300, 'C');
    add_wp("ONE", long_comment, 100 << 12, 200 << 12);
    add_wp("TWO", "short", 300 << 12, 400 << 12);
    choose(true, false, false, false);
    test::Scripted ui;   // no box
    ui.modal("op", app::Op::run_shown);
    run("W_S", ui);
    const auto sent = uploads_of(35);
    ASSERT_EQ(sent.size(), 2u);
    // D108: 48 bytes of fixed fields, the ident and its NUL, then the comment
    EXPECT_EQ(sent[0].data.substr(48 + 4, 52), std::string(51, 'C') + std::string(1, '\0'));
    EXPECT_EQ(op2(), core::lang_text(core::count_text(core::unit_holds_more_texts, 2), 2, 2) + " " + core::lang_text(9105, 1));
}

// The receiver sends a record again (its ACK reached it garbled), once whole and once damaged: the
// damaged frame is refused too (it cannot be told from a damaged next record, which must not be
// dropped unanswered), once.
TEST_F(XferTest, ADamagedCopyBehindAWholeOneIsRefusedOnce)
{
    rlink::gar_retry = true;
    sim->set_silent(true);
    rlink::garmin().CommPort(3);
    rlink::garmin().PortOpen(true);
    const std::string rec1 = wpt(108, w108("ONE", 1, 1));
    sim->send_raw(frame(35, rec1) + frame(35, rec1) + frame(35, rec1, 1));
    std::vector<std::string> list(1);
    rlink::xfer::LoopEnd end;
    rlink::xfer::download_loop(list, 1, 35, -1, end);
    EXPECT_EQ(list[0], unstuffed(35, rec1));
    // the ACK of the Records packet, one NAK for the damaged frame, then NAKs into the silence
    // that follows and the abort frame
    const std::string nak = rlink::nak_frame_hex;
    ASSERT_TRUE(sim->wait_frames(6));
    EXPECT_EQ(host_frames(),
              (std::vector<std::string>{to_hex(frame(6, u16(27))), nak, nak, nak, nak, rlink::abort_frame_hex}));
}

// The count of a count command's reply is read only from a Records packet: an Xfer_Cmplt (which
// also ends the wait for Records) carries a command word, not a count.
TEST_F(XferTest, OnlyARecordsPacketGivesACount)
{
    EXPECT_EQ(rlink::records_count(unstuffed(27, u16(12))), 12);
    EXPECT_EQ(rlink::records_count(unstuffed(12, u16(7))), 0);
    EXPECT_EQ(rlink::records_count(unstuffed(35, u16(5))), 0);
    EXPECT_EQ(rlink::records_count(""), 0);
}
