// Downloads over a line that garbles the program's ACKs or damages bytes both ways, run as jobs
// through the job window on the fake clock. Whatever the line does, the program keeps records the
// receiver sent, each once, in the order sent, unchanged; when it could not keep all of them the
// result line says the transfer was incomplete.
#include "app/op.h"
#include "core/count_text.h"
#include "app/op2.h"
#include "core/routes.h"
#include "core/track.h"
#include "core/waypoints.h"
#include "formats/trackjobs.h"
#include "link_fixture.h"
#include "platform/vb.h"

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace test::rec;
using test::ReceiverSim;
using test::SimPacket;

namespace {


// Distinct positions and names: record k is told by its name and its position.
int32_t lat_of(int k) { return (k + 1) * 40000; }
int32_t lon_of(int k) { return -(k + 1) * 30000; }
std::string name_of(int k)
{
    char b[16];
    std::snprintf(b, sizeof b, "P%04d", k);
    return b;
}

std::string wpt_data(int k)
{
    Wpt w;
    w.ident = name_of(k);
    w.lat = lat_of(k);
    w.lon = lon_of(k);
    w.smbl = 18;
    w.color = 255;
    return wpt(108, w);
}

// The line of one run: what it does to the frames, and a name for the trace.
struct Line {
    std::string what;
    std::function<void(ReceiverSim&)> set;
};

std::vector<Line> lines()
{
    std::vector<Line> v;
    // the receiver takes a garbled ACK for a lost one and sends the packet again
    v.push_back({"every third ACK garbled", [](ReceiverSim& s) {
                     s.set_garbled_resend(true);
                     s.garble_acks(3);
                 }});
    v.push_back({"2 % of the program's bytes damaged", [](ReceiverSim& s) {
                     s.set_garbled_resend(true);
                     s.set_noise(0.02, 0, 11);
                 }});
    // light damage both ways, for receivers that resend and receivers that NAK a garbled frame
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        v.push_back({"0.4 % both ways, resend, seed " + std::to_string(seed), [seed](ReceiverSim& s) {
                         s.set_garbled_resend(true);
                         s.set_noise(0.004, 0.004, seed, 0.3);
                     }});
        v.push_back({"0.4 % both ways, NAK, seed " + std::to_string(seed),
                     [seed](ReceiverSim& s) { s.set_noise(0.004, 0.004, seed + 100, 0.3); }});
    }
    // a transfer that cannot complete: the receiver falls silent in the middle
    v.push_back({"0.4 % both ways, silent after 30 packets", [](ReceiverSim& s) {
                     s.set_garbled_resend(true);
                     s.set_noise(0.004, 0.004, 5, 0.3);
                     s.set_silent_after_download(30);
                 }});
    return v;
}

// Answers No to the question about routes that follows a waypoint download that was decoded (a
// download broken off ends before it).
struct NoRoutes : test::Scripted {
    int msgbox(const std::string& text, int style, const std::string& title) override
    {
        if (test::matches_text(2910, text)) return platform::vbNo;
        return test::Scripted::msgbox(text, style, title);
    }
};

class LinkNoise : public test::TransferRuns {
protected:
    // A fresh receiver with the line of `line` on port 3, the tables and the result line empty.
    void fresh(const Line& line)
    {
        fresh_receiver(test::transfer_profile);
        line.set(*sim);
    }
    // A run that did not keep everything says so, with a count of records received of those
    // announced (for routes followed by the routes it concerns).
    static void incomplete_said(const std::string& result, int announced, bool routes_named = false)
    {
        bool counted = false;
        for (int n = 0; n <= announced; ++n) {
            const std::string t = core::lang_text(core::count_text(core::records_received_of_texts, announced), n, announced);
            counted = counted || result == t || (routes_named && result.rfind(t + " ", 0) == 0);
        }
        EXPECT_TRUE(counted || result == core::lang_text(2680)) << result;
    }
};

}   // namespace

TEST_F(LinkNoise, TrackDownloadKeepsEachPointOnceInOrder)
{
    const int n = 400;
    std::vector<SimPacket> log = {{99, trk_hdr("LOG")}};
    for (int k = 0; k < n; ++k) {
        TrkPt p;
        p.lat = lat_of(k);
        p.lon = lon_of(k);
        p.time = 1000000u + 10u * uint32_t(k);
        log.push_back({34, trk_point(301, p)});
    }
    for (const Line& line : lines()) {
        SCOPED_TRACE(line.what);
        fresh(line);
        sim->set_track(log);
        test::Scripted ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("T_L");
        const int kept = core::track_anz + 1;
        ASSERT_LE(kept, n);
        for (int k = 0; k < kept; ++k) {
            const core::track_rec& p = core::track_pts[size_t(k)];
            ASSERT_EQ(p.pos.lat, lat_of(k)) << "point " << k;
            ASSERT_EQ(p.pos.lon, lon_of(k)) << "point " << k;
            ASSERT_EQ(p.time, 1000000 + 10 * k) << "point " << k;
        }
        if (kept == n) EXPECT_EQ(op2(), core::lang_text(2410, n));
        else incomplete_said(op2(), n + 1);
    }
}

TEST_F(LinkNoise, WaypointDownloadKeepsEachWaypointOnceInOrder)
{
    const int n = 120;
    std::vector<std::string> data;
    for (int k = 0; k < n; ++k) data.push_back(wpt_data(k));
    for (const Line& line : lines()) {
        SCOPED_TRACE(line.what);
        fresh(line);
        sim->set_waypoints(data);
        NoRoutes ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("W_L");
        const int kept = core::wayp_anz + 1;
        ASSERT_LE(kept, n);
        for (int k = 0; k < kept; ++k) {
            ASSERT_EQ(core::wayp[k].name(), name_of(k) + " ") << "waypoint " << k;
            ASSERT_EQ(core::wayp[k].pos().lat, lat_of(k)) << "waypoint " << k;
            ASSERT_EQ(core::wayp[k].pos().lon, lon_of(k)) << "waypoint " << k;
        }
        if (kept == n) EXPECT_NE(op2().find(core::lang_text(2000, n)), std::string::npos) << op2();
        else incomplete_said(op2(), n);
    }
}

TEST_F(LinkNoise, RouteDownloadKeepsEachPointOnceInOrder)
{
    // three routes of twelve points, with a link between each two
    const int routes = 3, per = 12;
    std::vector<SimPacket> packets;
    for (int r = 0; r < routes; ++r) {
        packets.push_back({29, rte_hdr(201, r + 1, "TOUR" + std::to_string(r + 1))});
        for (int j = 0; j < per; ++j) {
            if (j > 0) packets.push_back({98, rte_link(3, "")});
            packets.push_back({30, wpt_data(r * per + j)});
        }
    }
    for (const Line& line : lines()) {
        SCOPED_TRACE(line.what);
        fresh(line);
        sim->set_routes(packets);
        test::Scripted ui;
        ui.modal("op", app::Op::run_shown);
        app::job_run("R_L");
        // the routes kept are the first ones sent, each with the first of its points in order
        int points = 0;
        ASSERT_LE(core::rou_anz + 1, routes);
        for (int r = 0; r <= core::rou_anz; ++r) {
            std::string want;
            const std::string& keys = core::rou[size_t(r)].keys;
            for (int j = 0; j < per && want.size() < keys.size(); ++j) want += name_of(r * per + j) + " $";
            EXPECT_EQ(keys, want) << "route " << r;
            points += int(std::count(keys.begin(), keys.end(), '$'));
            // a route kept short is named after the count
            const std::string name = vb::trim(core::rou[size_t(r)].name.str());
            if (int(std::count(keys.begin(), keys.end(), '$')) < per) {
                EXPECT_NE(op2().find(name, op2().find(". ")), std::string::npos) << name << " not named: " << op2();
            }
        }
        // each point became one waypoint, at the position sent
        for (int k = 0; k <= core::wayp_anz; ++k) {
            EXPECT_EQ(core::wayp[k].pos().lat, lat_of(k)) << "waypoint " << k;
            EXPECT_EQ(core::wayp[k].pos().lon, lon_of(k)) << "waypoint " << k;
        }
        EXPECT_EQ(core::wayp_anz + 1, points);
        if (points == routes * per) EXPECT_EQ(op2(), core::lang_text(core::count_text(core::routes_received_texts, routes), routes));
        else incomplete_said(op2(), int(packets.size()), true);
    }
}
