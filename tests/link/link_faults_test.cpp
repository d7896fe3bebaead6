// Transfers against a receiver with faults on the line and in its answers, on the fake clock:
// each row is a receiver profile and a fault script, and what the program stored (or the
// receiver holds) with the message the transfer ended with.
#include "app/op.h"
#include "core/count_text.h"
#include "app/op2.h"
#include "core/waypoints.h"
#include "formats/trackjobs.h"
#include "link/track_xfer.h"
#include "link_fixture.h"
#include "core/track.h"
#include "support/track_points.h"

#include <functional>

using namespace test::rec;
using test::ReceiverSim;
using test::SimPacket;

namespace {

using Protocols = std::vector<std::string>;
const Protocols kD108 = {"P000", "L001", "A010", "A100", "D108", "A201",
                         "D201", "D108", "D210", "A301", "D310", "D301"};
const Protocols kD110 = {"P000", "L001", "A010", "A100", "D110", "A201",
                         "D202", "D110", "D210", "A302", "D312", "D302"};
const Protocols kD302 = {"P000", "L001", "A010", "A100", "D108", "A301", "D312", "D302"};

Wpt w108(const std::string& ident, int32_t lat)
{
    Wpt w;
    w.ident = ident;
    w.lat = lat;
    w.lon = lat;
    w.smbl = 18;
    w.color = 255;
    return w;
}

SimPacket trk(int32_t lat, uint32_t time)
{
    TrkPt p;
    p.lat = lat;
    p.lon = lat;
    p.time = time;
    return {34, trk_point(301, p)};
}

// The receiver's own time-out crosses the program's NAK: the second data packet of id `id` is
// lost on the line, both sides time out after 1 s, the receiver resends it on its own and again
// for the NAK.
std::function<void(ReceiverSim&)> crossed(int id)
{
    return [id](ReceiverSim& s) {
        s.set_pace(true);
        s.set_resend_timeout(1.0);
        s.fault(ReceiverSim::Fault::Drop, id, 2);
    };
}

// One row of a table: a receiver profile and a fault script -> the records stored (by the program
// for a download, held by the receiver for an upload), the result line and the critical box the
// transfer shows on the way.
struct Row {
    const char* what;
    const Protocols& profile;
    std::function<void(ReceiverSim&)> faults;
    int records;
    std::string message;
    std::string box;
    int announced = -1;   // a track upload: the count of its Records packet (-1: none sent)
};

class LinkFaults : public test::LinkTest {
protected:
    void SetUp() override
    {
        resets();
        test::LinkTest::SetUp();
        core::track_reset();
        formats::trackjobs_reset();
        formats::hooks.track_titel_get = [] { return std::string("WALK"); };
        rlink::gar_retry = true;   // retries agreed earlier in the run: no question
    }
    void TearDown() override
    {
        formats::trackjobs_reset();
        core::track_reset();
        test::LinkTest::TearDown();
        resets();
    }
    static void resets() { test::transfer_reset(); }
    // A fresh receiver on port 3 for the next row of a table, the port closed.
    void fresh_receiver()
    {
        rlink::gar_port_close();
        sim.reset();
        sim = std::make_unique<test::ReceiverSim>();
        sim->attach(clock, rlink::garmin());
        sim->map_port(3);
    }
    static std::string op2() { return app::Op2::instance().anz_text(); }
    // The receiver set up as the row says, the result line empty, the row's box expected (after
    // the job window when the transfer runs as a job).
    void start(const Row& row, test::Scripted& ui, bool job)
    {
        app::Op2::instance().set_anz("");
        sim->set_protocols(row.profile);
        row.faults(*sim);
        if (job) job_window(ui);
        if (!row.box.empty()) ui.box(row.box);
    }
    // A responder that runs the job window's job when it is shown.
    static void job_window(test::Scripted& ui) { ui.modal("op", app::Op::run_shown); }
    bool host_sent_command(int cmd) const
    {
        for (const auto& p : sim->received())
            if (p.id == 10 && p.data == u16(cmd)) return true;
        return false;
    }
};

}   // namespace

TEST_F(LinkFaults, WaypointDownloads)
{
    const std::vector<std::string> three = {wpt(108, w108("ONE", 1 << 20)), wpt(108, w108("TWO", 2 << 20)),
                                            wpt(108, w108("THREE", 3 << 20))};
    const Row rows[] = {
        {"clean line", kD108, [](ReceiverSim&) {}, 3, "", ""},
        {"crossed resends", kD108, crossed(35), 3, "", ""},
        {"fewer announced than sent", kD108, [](ReceiverSim& s) { s.set_announce_delta(-1); }, 2,
         core::lang_text(core::count_text(core::records_received_of_texts, 2), 2, 2), core::lang_text(2690)},
        {"more announced than sent", kD108, [](ReceiverSim& s) { s.set_announce_delta(1); }, 3,
         core::lang_text(core::count_text(core::records_received_of_texts, 4), 3, 4), ""},
        {"unknown waypoint type", kD110, [](ReceiverSim&) {}, 0, "", core::lang_text(2720, "110")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        resets();
        rlink::gar_port = 3;
        sim->set_waypoints(three);
        test::Scripted ui;
        start(row, ui, true);
        if (row.records > 0) ui.box_text(2910, platform::vbNo);
        app::job_run("W_L");
        EXPECT_EQ(core::wayp_anz + 1, row.records);
        if (row.message.empty() && row.records > 0)
            EXPECT_NE(op2().find(core::lang_text(2000, row.records)), std::string::npos) << op2();   // the summary
        else EXPECT_EQ(op2(), row.message);
        if (row.records == 3) {
            EXPECT_EQ(core::wayp[1].name(), "TWO   ");
        }
        if (row.records == 0) {
            EXPECT_FALSE(host_sent_command(7));
        }   // nothing was asked for
        fresh_receiver();
    }
}

TEST_F(LinkFaults, CrossedResendsInARouteDownloadStoreEachPointOnce)
{
    sim->set_protocols(kD108);
    sim->set_routes({{29, rte_hdr(201, 1, "TOUR")},
                     {30, wpt(108, w108("HOME", 1 << 20))},
                     {30, wpt(108, w108("BRIDGE", 2 << 20))},
                     {30, wpt(108, w108("SUMMIT", 3 << 20))}});
    crossed(30)(*sim);
    test::Scripted ui;
    job_window(ui);
    app::job_run("R_L");
    ASSERT_EQ(core::rou_anz, 0);
    EXPECT_EQ(core::rou[0].keys, "HOME  $BRIDGE$SUMMIT$");
    EXPECT_EQ(op2(), core::lang_text(2741, 1));
}

TEST_F(LinkFaults, TrackDownloads)
{
    const Row rows[] = {
        {"crossed resends", kD108, crossed(34), 3, core::lang_text(2410, 3), ""},
        {"fewer announced than sent", kD108, [](ReceiverSim& s) { s.set_announce_delta(-1); }, 2,
         core::lang_text(core::count_text(core::records_received_of_texts, 3), 3, 3), core::lang_text(2690)},
        // a D312 header and D302 points (here in the shorter D301 layout): every point is read for
        // its position and time
        {"D312 headers", kD302, [](ReceiverSim&) {}, 3, core::lang_text(2410, 3), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        core::track_reset();
        sim->set_track({{99, trk_hdr("LOG")}, trk(1 << 20, 1000), trk(2 << 20, 1060), trk(3 << 20, 1120)});
        test::Scripted ui;
        start(row, ui, false);
        rlink::G_T_Lesen();
        EXPECT_EQ(core::track_anz + 1, row.records);
        EXPECT_EQ(op2(), row.message);
        if (row.records == 0) {
            EXPECT_FALSE(host_sent_command(6));
        }
        fresh_receiver();
    }
}

TEST_F(LinkFaults, WaypointUploads)
{
    for (int i = 0; i < 20; ++i) {
        core::wp_in_rec r;
        r.name = "W" + std::to_string(i);
        r.pos = {i << 20, i << 20};
        r.alt = -32768;
        core::wayp_einfueg(r, -1);
    }
    core::wp_in_rec e;
    core::wayp_einfueg(e, 2);
    rlink::hooks.selwp_choice = [] { return rlink::SendChoice{true, false, false, false, {}, 1}; };
    const Row rows[] = {
        {"every tenth packet refused", kD108, [](ReceiverSim& s) { s.refuse_every(10); }, 20,
         core::lang_text(core::count_text(core::unit_holds_more_texts, 20), 20, 20), ""},
        // the seventh packet is never acknowledged: it does not count as sent, and may have been
        // stored for all the program knows
        {"silent after six", kD108, [](ReceiverSim& s) { s.set_silent_after(6); }, 6, core::lang_text(core::count_text(core::wp_confirmed_broken_texts, 6), 6), ""},
        {"unknown waypoint type", kD110, [](ReceiverSim&) {}, 0, "", core::lang_text(2720, "110")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::Scripted ui;
        start(row, ui, true);
        app::job_run("W_S");
        EXPECT_EQ(int(sim->waypoints().size()), row.records);
        EXPECT_EQ(op2(), row.message);
        if (row.records == 0) {
            EXPECT_TRUE(sim->uploads().empty());
        }
        fresh_receiver();
    }
}

TEST_F(LinkFaults, TrackUploads)
{
    // two sections of two points: two headers go out with the four points
    test::track_add(10 << 20, 0, 0, true, 1, "FIRST", -32768);
    test::track_add(11 << 20, 0, 60, false, 0, "", -32768);
    test::track_add(12 << 20, 0, 120, true, 1, "SECOND", -32768);
    test::track_add(13 << 20, 0, 180, false, 0, "", -32768);
    const Row rows[] = {
        {"headers counted", kD108, [](ReceiverSim&) {}, 6, core::lang_text(core::count_text(core::trackpoints_sent_texts, 4), 4), "", 6},
        {"every third packet refused", kD108, [](ReceiverSim& s) { s.refuse_every(3); }, 6, core::lang_text(core::count_text(core::trackpoints_sent_texts, 4), 4),
         "", 6},
        {"unknown track types", kD302, [](ReceiverSim&) {}, 0, "", core::lang_text(2720, "302"), -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::Scripted ui;
        start(row, ui, false);
        rlink::G_T_schreiben();
        int announced = -1;
        for (const auto& p : sim->received())
            if (p.id == 27 && announced < 0) announced = int(uint8_t(p.data.at(0))) | int(uint8_t(p.data.at(1))) << 8;
        EXPECT_EQ(announced, row.announced);
        EXPECT_EQ(int(sim->track().size()), row.records);
        EXPECT_EQ(op2(), row.message);
        fresh_receiver();
    }
}
