// What the identification found decides what goes to the receiver: every transfer job and both
// power-off commands against receivers that lack what the job needs (no protocol array and no row
// of the product table, an array without a command protocol, an array without the job's
// protocol), every shipped row of the product table running the waypoint jobs, and the power-off
// command right after the start. Records are laid out by hand from the published tables
// (tests/support/garmin_records.h).
#include "support/c_numbers.h"
#include "app/op.h"
#include "app/op2.h"
#include "core/count_text.h"
#include "core/routes.h"
#include "core/track.h"
#include "core/waypoints.h"
#include "formats/trackjobs.h"
#include "link/clock.h"
#include "link/hooks.h"
#include "link/ident.h"
#include "link/track_xfer.h"
#include "link_fixture.h"
#include "platform/comm.h"
#include "platform/fileio.h"
#include "platform/vb.h"
#include "support/track_points.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

using namespace test::rec;
using test::ReceiverSim;
using test::SimPacket;

namespace {

using Protocols = std::vector<std::string>;

Wpt wp(const std::string& ident, int32_t lat, int32_t lon, float dst = 0)
{
    Wpt w;
    w.ident = ident;
    w.lat = lat;
    w.lon = lon;
    w.dst = dst;
    w.smbl = 18;   // in the symbol table
    w.color = 255;
    return w;
}

SimPacket trk(int32_t lat, int32_t lon, uint32_t time)
{
    TrkPt p;
    p.lat = lat;
    p.lon = lon;
    p.time = time;
    return {34, trk_point(301, p)};
}

// 90 degrees in semicircles (2^31 semicircles are 180 degrees).
constexpr int32_t kQuarter = 1 << 30;

class UnitKinds : public test::TransferRuns {
protected:
    void SetUp() override
    {
        test::TransferRuns::SetUp();
        formats::hooks.track_titel_get = [] { return std::string("WALK"); };
    }
    // A receiver as at the program's start: no identification has run.
    void new_unit(const Protocols& profile)
    {
        fresh_receiver(profile);
        formats::hooks.track_titel_get = [] { return std::string("WALK"); };
        rlink::gar_prot.clear();
    }
    // The waypoints, a route and a track in the program's tables, for the uploads.
    static void tables()
    {
        for (int i = 0; i < 3; ++i) {
            core::wp_in_rec r;
            r.name = "UP" + std::to_string(i);
            r.pos = {(i + 1) << 20, (i + 1) << 21};
            r.alt = -32768;
            r.prox = 5;
            core::wayp_einfueg(r, -1);
        }
        core::wp_in_rec e;
        core::wayp_einfueg(e, 2);
        core::rou_rec rt;
        rt.name = "TOUR";
        rt.keys = "UP0   $UP1   $";
        rt.colour = 1;
        core::rou.resize(1);
        core::rou[0] = rt;
        core::rou_anz = 0;
        test::track_add(10 << 20, 0, 1000, true, 1, "LOG", -32768);
        test::track_add(11 << 20, 0, 1060, false, 0, "", -32768);
    }
    // The receiver's own data, for the downloads.
    void unit_data()
    {
        sim->set_waypoints({wpt(108, wp("RXA", 1 << 20, 1 << 20))});
        sim->set_proximity({wpt(403, wp("RXA", 1 << 20, 1 << 20, 500))});
        sim->set_routes({{29, rte_hdr(201, 1, "RX")}, {30, wpt(108, wp("RXA", 1 << 20, 1 << 20))}});
        sim->set_track({{99, trk_hdr("RXLOG")}, trk(1 << 20, 1 << 20, 1000)});
    }
    // Only the identification went out: product request and acknowledgements.
    bool only_identification() const
    {
        for (const auto& p : sim->received())
            if (p.id != 254 && p.id != 6 && p.id != 21) return false;
        return true;
    }
};

// The jobs a user starts, each as the menu starts it.
struct Job {
    const char* what;
    int column;   // the protocol column the job needs in the capability table (1: command protocol)
    std::function<void()> run;
};

void job(const char* code) { app::job_run(code); }

const std::vector<Job>& jobs()
{
    static const std::vector<Job> v = {
        {"waypoint download", 2, [] { job("W_L"); }},
        {"route download", 3, [] { job("R_L"); }},
        {"track download", 4, [] { job("T_L"); }},
        {"waypoint and proximity upload", 2,
         [] {
             rlink::hooks.selwp_choice = [] { return rlink::SendChoice{true, false, false, false, {}, 1}; };
             job("W_S");
         }},
        {"route upload", 3,
         [] {
             rlink::hooks.selwp_choice = [] { return rlink::SendChoice{false, false, true, false, {}, 1}; };
             job("W_S");
         }},
        {"track upload", 4, [] { job("T_S"); }},
        {"power-off (main window)", 1, [] { rlink::gar_off_Click(); }},
        {"power-off (map panel)", 1, [] { rlink::gar_off_panel_Click(); }},
    };
    return v;
}

}   // namespace

TEST_F(UnitKinds, NothingButTheIdentificationGoesToAUnitWithoutTheJobsProtocol)
{
    struct Kind {
        const char* what;
        Protocols profile;
        bool array;
        bool usable;            // a link and a command protocol the program speaks
        std::vector<int> has;   // the protocol columns its array fills
    };
    const Kind kinds[] = {
        // product 130 has no row in the shipped table
        {"L001/A010 unit without array or row",
         {"L001", "A010", "A100", "D108", "A201", "D201", "D108", "A301", "D310", "D301"},
         false,
         false,
         {}},
        {"L002/A011 unit without array or row",
         {"L002", "A011", "A100", "D108", "A201", "D201", "D108", "A301", "D310", "D301"},
         false,
         false,
         {}},
        {"array without a command protocol",
         {"P000", "L001", "A100", "D108", "A201", "D201", "D108", "A301", "D310", "D301"},
         true,
         false,
         {}},
        {"array with waypoints only", {"P000", "L001", "A010", "A100", "D108"}, true, true, {1, 2}},
        {"L002/A011 array without track or proximity",
         {"P000", "L002", "A011", "A100", "D108", "A201", "D201", "D108", "D210"},
         true,
         true,
         {1, 2, 3}},
        {"L001/A011 array with routes only", {"P000", "L001", "A011", "A200", "D200", "D100"}, true, true, {1, 3}},
    };
    for (const Kind& k : kinds) {
        for (const Job& j : jobs()) {
            const bool has = std::find(k.has.begin(), k.has.end(), j.column) != k.has.end();
            if (k.usable && has) continue;   // a job the unit can do (the transfer tests run those)
            SCOPED_TRACE(std::string(k.what) + ", " + j.what);
            const bool lost = !k.array && !k.usable;
            new_unit(k.profile);
            sim->set_product(130, 250, "GPS KIND Software Version 2.50");
            sim->set_protocol_array(k.array);
            unit_data();
            tables();
            const auto track_before = sim->track();
            const int wayp_before = core::wayp_anz, rou_before = core::rou_anz, track_before_anz = core::track_anz;
            {
                test::Scripted ui;
                if (j.column != 1) ui.modal("op", app::Op::run_shown);   // a job of the job window
                // a unit without array that the table does not list either may have lost its array
                // on the line: told so (the jobs in their result line, the power-off in a box)
                if (lost) {
                    if (j.column == 1) ui.box(core::lang_text(9112, "GPS KIND"));
                } else if (!k.usable) {
                    ui.box(core::lang_text(1550, " 130"));
                } else {
                    ui.box(core::lang_text(2720, "0"));
                }
                j.run();
            }
            EXPECT_TRUE(only_identification());
            EXPECT_TRUE(sim->uploads().empty());
            EXPECT_TRUE(sim->powered());
            // nothing was stored, and the result line claims nothing that did not happen
            EXPECT_EQ(core::wayp_anz, wayp_before);
            EXPECT_EQ(core::rou_anz, rou_before);
            EXPECT_EQ(core::track_anz, track_before_anz);
            EXPECT_EQ(sim->track(), track_before);
            if (j.column != 1 && lost) {
                EXPECT_EQ(op2(), core::lang_text(9112, "GPS KIND"));
            } else if (j.column != 1) {
                EXPECT_TRUE(op2().empty() || op2() == core::lang_text(1550, " 130")) << op2();
            }
        }
    }
    // a unit without proximity waypoints is not asked for them (command 3, 17 under A011)
    for (const Kind& k : kinds) {
        if (!k.usable || std::find(k.has.begin(), k.has.end(), 2) == k.has.end()) continue;
        SCOPED_TRACE(std::string(k.what) + ", proximity");
        new_unit(k.profile);
        unit_data();
        test::Scripted ui;
        ui.modal("op", app::Op::run_shown);
        ui.box_text(2910, platform::vbNo);
        app::job_run("W_L");
        EXPECT_EQ(core::wayp_anz, 0);
        for (const auto& p : sim->received()) EXPECT_FALSE(p.id == 10 && (p.data == u16(3) || p.data == u16(17)));
        EXPECT_TRUE(sim->proximity().size() == 1u);
    }
}

TEST_F(UnitKinds, PowerOffRightAfterTheStartIdentifiesFirst)
{
    // A011 power-off is command 26; 8 would ask an A011 unit for its routes.
    struct Row {
        const char* what;
        Protocols profile;
        std::string command_frame;   // the Command_Data frame as the unit's protocols lay it out
    };
    const Row rows[] = {
        {"L001/A011", {"P000", "L001", "A011", "A100", "D108", "A201", "D201", "D108"}, frame(10, u16(26))},
        {"L002/A011", {"P000", "L002", "A011", "A100", "D108", "A201", "D201", "D108"}, frame(11, u16(26))},
        {"L001/A010", {"P000", "L001", "A010", "A100", "D108", "A200", "D200", "D108"}, frame(10, u16(8))},
    };
    for (const Row& row : rows) {
        for (bool panel : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (panel ? ", map panel" : ", main window"));
            new_unit(row.profile);
            sim->set_routes({{29, rte_hdr(201, 1, "RX")}, {30, wpt(108, wp("RXA", 1 << 20, 1 << 20))}});
            bool unloaded = false;
            rlink::hooks.main_unload = [&] { unloaded = true; };
            {
                test::Scripted ui;
                if (panel) {
                    ui.box_text(1161, platform::vbOK);
                    rlink::gar_off_panel_Click();
                } else {
                    ui.box_text(1160, platform::vbYes);
                    rlink::gar_off_Click();
                }
            }
            const auto frames = host_frames();
            ASSERT_FALSE(frames.empty());
            EXPECT_EQ(frames.front(), to_hex(frame(254, "")));   // the identification first
            EXPECT_EQ(frames.back(), to_hex(row.command_frame));
            EXPECT_FALSE(sim->powered());
            EXPECT_EQ(unloaded, !panel);
            EXPECT_FALSE(rlink::garmin().PortOpen());
        }
    }
    // a unit that does not answer is not reported as switched off
    new_unit({"P000", "L001", "A011", "A100", "D108"});
    sim->set_silent(true);
    {
        test::Scripted ui;
        ui.box_text(1110);
        rlink::gar_off_panel_Click();
    }
    for (const auto& p : sim->received()) EXPECT_NE(p.id, 10);
}

// Every row of the shipped product table, for a receiver that sends no protocol array: the
// waypoints (and proximity waypoints, where the row has them) come down and go up in the row's
// data types.
TEST_F(UnitKinds, EveryShippedTableRowRunsTheWaypointJobs)
{
    std::ifstream in(std::string(ROAMKIT_DATA_DIR) + "/Garmin.ini", std::ios::binary);
    ASSERT_TRUE(in);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        std::istringstream f(line);
        int product = 0;
        f >> product;
        std::string field;
        int version = 31999;   // beyond every limit of the rows before
        Protocols entries;
        while (f >> field) {
            if (field[0] == '<') version = int(std::lround(test::c_stod(field.substr(1)) * 100)) - 1;
            else entries.push_back(field);
        }
        auto type_after = [&](const std::string& app) {
            for (size_t i = 0; i + 1 < entries.size(); ++i)
                if (entries[i] == app && entries[i + 1][0] == 'D') return std::atoi(entries[i + 1].c_str() + 1);
            return 0;
        };
        const int wtype = type_after("A100"), ptype = type_after("A400");
        ASSERT_NE(wtype, 0) << line;
        SCOPED_TRACE(line);
        ++rows;

        // download
        new_unit(entries);
        sim->set_product(product, version, "GPS ROW Software Version 1.00");
        sim->set_protocol_array(false);
        const int32_t lat = 12345 << 12, lon = -(6789 << 12);
        Wpt w = wp("ROWWPT", lat, lon, 250);
        w.smbl = 0;   // in both symbol sets
        sim->set_waypoints({wpt(wtype, w)});
        w.dst = 700;
        if (ptype) sim->set_proximity({wpt(ptype, w)});
        {
            test::Scripted ui;
            ui.modal("op", app::Op::run_shown);
            if (ptype) ui.box_text(2901, platform::vbYes);   // one proximity waypoint
            ui.box_text(2910, platform::vbNo);
            app::job_run("W_L");
        }
        ASSERT_EQ(core::wayp_anz, 0) << op2();
        EXPECT_EQ(core::wayp[0].name(), "ROWWPT");
        EXPECT_EQ(core::wayp[0].pos().lat, lat);
        EXPECT_EQ(core::wayp[0].pos().lon, lon);
        // 700 m from the proximity record, in units of 100 m
        if (ptype) {
            EXPECT_EQ(core::wayp[0].prox, 7);
        }

        // upload of what came down
        const std::vector<std::string> held = sim->waypoints();
        core::wayp[0].prox = 7;
        rlink::hooks.selwp_choice = [] { return rlink::SendChoice{true, false, false, false, {}, 1}; };
        sim->clear_record();
        {
            test::Scripted ui;
            ui.modal("op", app::Op::run_shown);
            // the unit's proximity list is replaced by the one sent: said first
            if (ptype) ui.box(core::lang_text(2925, 1, 1), platform::vbOK);
            app::job_run("W_S");
        }
        int wpts = 0, prxs = 0;
        for (const auto& p : sim->uploads()) {
            if (p.id == 35) {
                ++wpts;
                EXPECT_EQ(vb::trim(wpt_ident(wtype, p.data)), "ROWWPT");
            } else if (p.id == 19) {
                ++prxs;
                EXPECT_EQ(vb::trim(wpt_ident(ptype, p.data)), "ROWWPT");
            }
        }
        EXPECT_EQ(wpts, 1);
        EXPECT_EQ(prxs, ptype ? 1 : 0);
        EXPECT_EQ(op2(), core::lang_text(2982, 1, 0));   // it replaced the one of the same name
        EXPECT_EQ(sim->waypoints().size(), held.size());
    }
    EXPECT_GT(rows, 0);
}

// A waypoint, route point or proximity waypoint whose latitude lies beyond 90 degrees cannot
// exist: the frame was damaged in a way its 8-bit sum does not see ("W0217" arrived as "0217" at
// -137.8 degrees). It is never stored, and the download ends with the true count.
TEST_F(UnitKinds, ReceivedPositionsBeyondNinetyDegreesAreNeverStored)
{
    const Protocols profile = {"P000", "L001", "A010", "A100", "D108", "A201", "D201", "D108", "D210", "A400", "D403"};
    // -137.8 / 180 * 2^31 semicircles
    const int32_t south_beyond = int32_t(std::lround(-137.8 / 180.0 * 2147483648.0));
    {
        SCOPED_TRACE("waypoints");
        new_unit(profile);
        sim->set_waypoints({wpt(108, wp("W0216", kQuarter, 1 << 20)), wpt(108, wp("0217", south_beyond, 1 << 20)),
                            wpt(108, wp("W0218", -kQuarter, -(1 << 20)))});
        sim->set_proximity({});
        test::Scripted ui;
        ui.modal("op", app::Op::run_shown);
        ui.box_text(2910, platform::vbNo);
        app::job_run("W_L");
        ASSERT_EQ(core::wayp_anz, 1);
        EXPECT_EQ(core::wayp[0].name(), "W0216 ");
        EXPECT_EQ(core::wayp[1].name(), "W0218 ");
        EXPECT_EQ(op2(), core::lang_text(core::count_text(core::records_received_of_texts, 3), 2, 3));
    }
    {
        SCOPED_TRACE("proximity waypoints");
        new_unit(profile);
        sim->set_waypoints({wpt(108, wp("NEAR", 1 << 20, 1 << 20))});
        sim->set_proximity({wpt(403, wp("NEAR", south_beyond, 1 << 20, 900))});
        test::Scripted ui;
        ui.modal("op", app::Op::run_shown);
        ui.box_text(2901, platform::vbYes);   // one proximity waypoint
        ui.box_text(2910, platform::vbNo);
        app::job_run("W_L");
        ASSERT_EQ(core::wayp_anz, 0);
        EXPECT_EQ(core::wayp[0].prox, 0);   // the damaged record gave no distance
        EXPECT_EQ(op2(), core::lang_text(core::count_text(core::prox_received_of_texts, 1), 0, 1));   // the proximity part's own shortfall, its one waypoint
    }
    {
        SCOPED_TRACE("route points");
        new_unit(profile);
        sim->set_routes({{29, rte_hdr(201, 1, "TOUR")},
                         {30, wpt(108, wp("HOME", 1 << 20, 1 << 20))},
                         {98, rte_link(3, "")},
                         {30, wpt(108, wp("0217", south_beyond, 1 << 20))},
                         {98, rte_link(3, "")},
                         {30, wpt(108, wp("SUMMIT", 3 << 20, 1 << 20))}});
        test::Scripted ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("R_L");
        ASSERT_EQ(core::rou_anz, 0);
        EXPECT_EQ(core::rou[0].keys, "HOME  $SUMMIT$");
        EXPECT_EQ(core::wayp_anz, 1);   // HOME and SUMMIT
        EXPECT_EQ(op2(), core::lang_text(core::count_text(core::records_received_of_texts, 6), 5, 6) + " " + core::lang_text(9131, "TOUR"));
    }
}

// An upload with nothing to send begins no transfer: a Records packet with 0 would leave the unit
// waiting for records that never come. Every upload job, with empty tables and with a choice of
// marked lines that marks none, against a unit with every protocol: the unit is asked for nothing
// but the identification, holds nothing new, and the result line says there was nothing to send.
TEST_F(UnitKinds, AnUploadWithNothingToSendBeginsNoTransfer)
{
    const Protocols profile = {"P000", "L001", "A010", "A100", "D108", "A201", "D201",
                               "D108", "D210", "A301", "D310", "D301", "A400", "D403"};
    using rlink::SendChoice;
    struct Row {
        const char* what;
        bool tables;   // the program's tables hold waypoints, a route and a track
        SendChoice choice;
        const char* code;
        std::string anz, anz2;
    };
    const Row rows[] = {
        {"waypoints, empty table", false, SendChoice{true, false, false, false, {}, 1}, "W_S", core::lang_text(2870),
         ""},
        {"waypoints, only marked ones, none marked", true, SendChoice{true, true, false, false, {}, 1}, "W_S",
         core::lang_text(2870), ""},
        {"routes, empty table", false, SendChoice{false, false, true, false, {}, 1}, "W_S", core::lang_text(2800), ""},
        {"routes, only chosen ones, none chosen", true, SendChoice{false, false, true, true, {false}, 1}, "W_S",
         core::lang_text(2800), ""},
        {"waypoints and routes, empty tables", false, SendChoice{true, false, true, false, {}, 1}, "W_S",
         core::lang_text(2870), core::lang_text(2800)},
        {"track, empty track", false, SendChoice{}, "T_S", core::lang_text(2870), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        new_unit(profile);
        unit_data();
        if (row.tables) tables();
        const auto wpts = sim->waypoints(), prox = sim->proximity();
        const auto routes = sim->routes(), track = sim->track();
        rlink::hooks.selwp_choice = [&] { return row.choice; };
        app::Op2::instance().set_anz2("");
        {
            test::Scripted ui;
            ui.modal("op", app::Op::run_shown);
            app::job_run(row.code);
        }
        EXPECT_TRUE(only_identification()) << ::testing::PrintToString(host_frames());
        EXPECT_TRUE(sim->uploads().empty());
        EXPECT_EQ(sim->waypoints(), wpts);
        EXPECT_EQ(sim->proximity(), prox);
        EXPECT_EQ(sim->routes(), routes);
        EXPECT_EQ(sim->track(), track);
        EXPECT_EQ(op2(), row.anz);
        EXPECT_EQ(app::Op2::instance().anz2_text(), row.anz2);
    }
}
