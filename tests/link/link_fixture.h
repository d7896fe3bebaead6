// Common start of the link tests: a fresh program folder, the link, its seams and the cancel flag
// back to their start values, a fake clock, and a receiver simulator on port 3 that runs on it.
#pragma once

#include "app/form1.h"
#include "core/count_text.h"
#include "app/op.h"
#include "app/op2.h"
#include "app/shell.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/symbols.h"
#include "core/track.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "edit/einfueg_q.h"
#include "formats/trackjobs.h"
#include "link/link.h"
#include "link/transfers.h"
#include "support/fake_clock.h"
#include "support/garmin_records.h"
#include "support/progdir.h"
#include "support/receiver_sim.h"
#include "support/scripted.h"

#include "platform/vb.h"
#include "support/track_points.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace test {

// The tables, the insertion, the settings, the symbols and the transfers' packet lists back at
// the start (the transfer tests).
inline void transfer_reset()
{
    core::model_reset();
    core::routes_reset();
    core::wayp_insert_reset();
    edit::einfueg_q_reset();
    core::settings_reset();
    core::symbols_reset();
    rlink::transfers_reset();
}

inline void link_clean()
{
    rlink::link_reset();
    rlink::seams_reset();
    app::shell_reset();
    app::Form1::unload();   // a job window places itself at the main window
    core::hooks_reset();
    core::op_abort = false;
    core::lang_akt = 0;
}

// The link installed on a clean start and a receiver simulator on port 3 that runs on `clock`.
inline std::unique_ptr<test::ReceiverSim> link_with_sim(test::FakeClock& clock)
{
    link_clean();
    rlink::link_install();
    app::link_wire();
    auto sim = std::make_unique<test::ReceiverSim>();
    sim->attach(clock, rlink::garmin());
    sim->map_port(3);
    rlink::gar_port = 3;
    return sim;
}

// Scripted boxes that also take the link's own report of a lost device (at most once, depending
// on when the system tells the port of the hang-up) without expecting it.
struct HangUpBoxes : test::Scripted {
    int link_reports = 0;
    int msgbox(const std::string& text, int style, const std::string& title) override
    {
        if (text.find("COM3") != std::string::npos) return ++link_reports, platform::vbOK;
        return test::Scripted::msgbox(text, style, title);
    }
};

// Boxes of the transfer jobs: the proximity waypoints of a waypoint download kept (Yes to their
// question), no routes after the waypoints; any other box is taken (and noted).
struct TransferBoxes : test::Scripted {
    std::vector<std::string> seen;
    int msgbox(const std::string& text, int style, const std::string& title) override
    {
        (void)style;
        (void)title;
        seen.push_back(text);
        if (test::matches_text(2910, text)) return platform::vbNo;
        if (test::matches_text(2900, text) || test::matches_text(2901, text)) return platform::vbYes;
        return platform::vbOK;
    }
};

class LinkTest : public ::testing::Test {
protected:
    test::ProgramDir dir;
    test::Scripted no_boxes;   // a box that a test does not expect fails it instead of waiting
    test::FakeClock clock;
    std::unique_ptr<test::ReceiverSim> sim;

    void SetUp() override
    {
        core::lang_reset();
        sim = link_with_sim(clock);
    }
    void TearDown() override
    {
        link_clean();
        sim.reset();
    }
    // The frames the host sent, as hex texts.
    std::vector<std::string> host_frames() const
    {
        std::vector<std::string> v;
        for (const auto& f : sim->received_frames()) v.push_back(rec::to_hex(f));
        return v;
    }
};

// A receiver with D108 waypoints, A201 routes (D201 headers, D210 links) and an A301 track (D310
// headers, D301 points).
inline const std::vector<std::string> transfer_profile = {"P000", "L001", "A010", "A100", "D108", "A201",
                                                          "D201", "D108", "D210", "A301", "D310", "D301"};

// Transfers run as jobs against fresh receivers, one after the other in one test (the tables of
// lines): the tables, the track and the result line empty at the start and for each receiver.
class TransferRuns : public LinkTest {
protected:
    void SetUp() override
    {
        test::transfer_reset();
        LinkTest::SetUp();
        core::track_reset();
        formats::trackjobs_reset();
        rlink::gar_retry = true;   // retries agreed earlier in the run: no question
    }
    void TearDown() override
    {
        formats::trackjobs_reset();
        core::track_reset();
        LinkTest::TearDown();
        test::transfer_reset();
    }
    // A fresh receiver on port 3 with the protocols `profile`, the tables and the result line empty.
    void fresh_receiver(const std::vector<std::string>& profile)
    {
        rlink::gar_port_close();
        rlink::rx_buf.clear();
        sim.reset();
        sim = std::make_unique<test::ReceiverSim>();
        sim->attach(clock, rlink::garmin());
        sim->map_port(3);
        test::transfer_reset();
        core::track_reset();
        formats::trackjobs_reset();
        rlink::gar_port = 3;
        rlink::gar_retry = true;
        sim->set_protocols(profile);
        app::Op2::instance().set_anz("");
    }
    static std::string op2() { return app::Op2::instance().anz_text(); }
};

// The tables the upload runs send: n waypoints W000.. (every second one with a proximity distance
// when asked), a track of n points in one section and three routes of three of the waypoints,
// to units that speak `upload_profile`.
namespace uploads {
inline const std::vector<std::string> profile = {"P000", "L001", "A010", "A100", "D108", "A201", "D201",
                                                 "D108", "D210", "A301", "D310", "D301", "A400", "D403"};
inline std::string wname(int k)
{
    char b[16];
    std::snprintf(b, sizeof b, "W%03d", k);
    return b;
}
inline int32_t wlat(int k) { return (k + 1) * 52000; }
inline int32_t wlon(int k) { return -(k + 1) * 41000; }
inline constexpr int n = 10;         // waypoints and track points
inline constexpr int packets = 18;   // three routes of three points: header, points and two links each
}   // namespace uploads

class UploadRuns : public TransferRuns {
protected:
    enum Kind { Track, Routes, Waypoints, Proximity };
    static const char* kind_name(Kind k)
    {
        return k == Track ? "track" : k == Routes ? "routes" : k == Waypoints ? "waypoints" : "proximity+waypoints";
    }
    // A fresh receiver and the tables (the proximity distances when `prox`).
    void fresh_with_tables(bool prox)
    {
        using namespace uploads;
        fresh_receiver(profile);
        core::max_wp = 1000;
        core::max_prox = 1000;
        core::max_rou = 50;
        core::max_wp_rou = 100;
        core::max_track = 10000;
        for (int k = 0; k < n; ++k) {
            core::wp_in_rec r;
            r.name = wname(k);
            r.pos = {wlat(k), wlon(k)};
            r.alt = -32768;
            r.prox = int16_t(prox && k % 2 == 0 ? 50 : 0);
            core::wayp_einfueg(r, -1);
            test::track_add(r.pos.lat, r.pos.lon, 1000000000 + 60 * k, k == 0, k == 0 ? 1 : 0, k == 0 ? "LOG" : "",
                            -32768);
        }
        core::wp_in_rec e;
        core::wayp_einfueg(e, 2);
        core::rou.resize(3);
        for (int i = 0; i < 3; ++i) {
            core::rou_rec rt;
            rt.name = vb::left("TOUR" + std::to_string(i + 1) + std::string(16, ' '), 16);
            for (int k = 0; k < 3; ++k) rt.keys += vb::left(wname(3 * i + k) + "      ", 6) + "$";
            rt.colour = 1;
            core::rou[size_t(i)] = rt;
        }
        core::rou_anz = 2;
    }
    // Sends the kind through its job (the track alone, or the routes or the waypoints, with the
    // proximity waypoints when the table has them, as the send chooser gives them).
    void upload(Kind kind)
    {
        rlink::hooks.selwp_choice = [kind] {
            return rlink::SendChoice{kind != Routes, false, kind == Routes, false, {}, 1};
        };
        app::job_run(kind == Track ? "T_S" : "W_S");
    }
    // What the unit holds of the kind.
    std::vector<SimPacket> held(Kind kind) const
    {
        if (kind == Track) return sim->track();
        if (kind == Routes) return sim->routes();
        std::vector<SimPacket> v;
        for (const std::string& w : sim->waypoints()) v.push_back({35, w});
        return v;
    }
    // The records the result line counts (the track's points, without the header), and the result
    // line of an upload the unit took.
    static int counted(Kind kind) { return kind == Routes ? uploads::packets : uploads::n; }
    static std::string sent_text(Kind kind)
    {
        return kind == Track    ? core::lang_text(core::count_text(core::trackpoints_sent_texts, uploads::n), uploads::n)
               : kind == Routes ? core::lang_text(core::count_text(core::routes_sent_texts, 3), 3)
                                : core::lang_text(core::count_text(core::unit_holds_more_texts, uploads::n), uploads::n, uploads::n);
    }
};

}   // namespace test
