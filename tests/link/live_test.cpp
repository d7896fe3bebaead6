// The live position against the receiver simulator on the fake clock: the refresh every 2 s, the
// view following the position, recording at the chosen interval, the standstill, a full track,
// and a receiver that is unplugged or falls silent while the display runs.
#include "core/lang.h"
#include "core/datum_file.h"
#include "geo/datum.h"
#include "geo/state.h"
#include "core/save.h"
#include "core/track.h"
#include "link/clock.h"
#include "link/ident.h"
#include "link/live.h"
#include "link_fixture.h"
#include "platform/comm.h"

#include <cmath>

using namespace test::rec;

namespace {

// Receiver time of the simulator's clock record (2000-01-01 00:00:00): seconds since 1989-12-31,
// from python3: (datetime(2000,1,1) - datetime(1989,12,31)).total_seconds().
constexpr int32_t sim_time = 315619200;
constexpr int Pid_Position = 17;   // Position_Data

// The map side as the tests see it: a 400 x 300 drawing surface over a view of 4000 semicircles
// square; every hook call is logged with the fake clock's time.
struct MapSide {
    struct Call {
        double t;
        std::string what;
    };
    std::vector<Call> calls;
    bool shown = true, follow = true, quer_auto = false;
    int32_t lat0 = 0, lon0 = 0, lat1 = 4000, lon1 = 4000;
    std::vector<std::string> texts;
    std::vector<int> colours;
    std::vector<double> text_times;

    void log(test::FakeClock& c, const std::string& s) { calls.push_back({c.t, s}); }
    int count(const std::string& prefix) const
    {
        int n = 0;
        for (const auto& c : calls) n += c.what.rfind(prefix, 0) == 0;
        return n;
    }

    void install(test::FakeClock& c)
    {
        auto& h = rlink::live_hooks;
        h.map_shown = [this] { return shown; };
        h.draw_size = [](int& w, int& hh) {
            w = 400;
            hh = 300;
        };
        h.wgs_to_xy = [this](const core::pos_rec& p, float& x, float& y) {
            x = float(400.0 * (p.lon - lon0) / (lon1 - lon0));
            y = float(300.0 * (lat1 - p.lat) / (lat1 - lat0));
        };
        h.mark_show = [this, &c](float x, float y) {
            log(c, x == -1.0f ? "hide" : "mark " + std::to_string(int(x)) + " " + std::to_string(int(y)));
        };
        h.pan_mode = [this, &c] { log(c, "pan_mode"); };
        h.view_span = [this](int32_t& dlat, int32_t& dlon) {
            dlat = lat1 - lat0;
            dlon = lon1 - lon0;
        };
        h.view_set = [this, &c](int32_t a, int32_t b, int32_t d, int32_t e) {
            lat0 = a, lon0 = b, lat1 = d, lon1 = e;
            log(c, "view " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d) + " " +
                       std::to_string(e));
        };
        h.redraw = [this, &c] { log(c, "redraw"); };
        h.track_line = [this, &c](float, float, int prev) { log(c, "line " + std::to_string(prev)); };
        h.akt_pos_check = [this, &c](bool on) { log(c, on ? "check on" : "check off"); };
        h.zeich_pos_show = [this, &c](bool on) { log(c, on ? "frame on" : "frame off"); };
        h.pos_text = [this, &c](const std::string& s) {
            texts.push_back(s);
            text_times.push_back(c.t);
        };
        h.pos_colour = [this](int col) { colours.push_back(col); };
        h.auto_pan = [this] { return follow; };
        h.quer_auto = [this] { return quer_auto; };
        h.quer = [this, &c](int v) { log(c, "quer " + std::to_string(v)); };
        h.zeigen_t = [this, &c](int v) { log(c, "zeigen_t " + std::to_string(v)); };
        h.punkt_index = [this, &c](int m, int v) { log(c, "punkt " + std::to_string(m) + " " + std::to_string(v)); };
        h.auswert = [this, &c] { log(c, "auswert"); };
        h.schliess_pu = [this, &c] { log(c, "schliess_pu"); };
        h.track_titel_show = [this, &c] { log(c, "titel"); };
    }
};

class LiveTest : public test::LinkTest {
protected:
    MapSide map;
    double t0 = 0;

    void SetUp() override
    {
        test::LinkTest::SetUp();
        geo::geo_reset();
        core::datum_file_read();   // the position texts: decimal degrees on WGS 84
        geo::datum_select_start();
        core::track_resize(-1);
        core::track_changed = false;
        core::track_sel_from = core::track_sel_to = 0;
        map.install(clock);
        sim->set_time(date_time(2000, 1, 1, 0, 0, 0));
        t0 = clock.t;
    }
    void TearDown() override
    {
        core::track_resize(-1);
        core::track_changed = false;
        geo::geo_reset();
        test::LinkTest::TearDown();
    }
    // A receiver moving north-east by 10 semicircles per request from the view's centre
    // (2000, 2000), as D700 records in radians: request i (counted from `from`) at 2000 + 10 i.
    static std::vector<std::string> moving(int n, int from = 0)
    {
        std::vector<std::string> v;
        for (int i = from; i < from + n; ++i) v.push_back(at(2000 + 10.0 * i, 2000 + 10.0 * i));
        return v;
    }
    static std::string at(double lat_semis, double lon_semis)
    {
        const double r = M_PI / 2147483648.0;
        return position(lat_semis * r, lon_semis * r);
    }
    // Runs the display and stops it with "Stop" just before cycle n would start.
    void run_cycles(int n)
    {
        clock.at(t0 + 2.0 * n - 0.5, [] { rlink::pos_ok_Click(); });
        rlink::akt_pos_Click();
    }
};

TEST_F(LiveTest, ThePositionRefreshesEveryTwoSecondsWithTheMarkerBlinkingAndTheViewFollowing)
{
    // east by 200 semicircles (20 px) per request: x = 100, 120, ... reaches 300 (0.75 of the
    // width) at the 11th request and goes past it at the 12th
    std::vector<std::string> p;
    for (int i = 0; i < 12; ++i) p.push_back(at(2000, 1000 + 200.0 * i));
    sim->set_positions(p);
    sim->set_resend_timeout(0.5);   // a unit that is quick to send an unacknowledged packet again
    run_cycles(12);

    ASSERT_EQ(map.text_times.size(), 12u);
    // the first cycle starts once the receiver is identified
    EXPECT_GT(map.text_times[0], t0);
    EXPECT_LT(map.text_times[0], t0 + 0.5);
    for (size_t i = 0; i < map.text_times.size(); ++i)
        EXPECT_DOUBLE_EQ(map.text_times[i], map.text_times[0] + 2.0 * double(i));
    EXPECT_EQ(sim->position_requests(), 12);
    // each marker goes off 1 s after it was set
    int marks = 0;
    for (size_t i = 0; i + 1 < map.calls.size(); ++i)
        if (map.calls[i].what.rfind("mark", 0) == 0) {
            ++marks;
            EXPECT_EQ(map.calls[i + 1].what, "hide");
            EXPECT_DOUBLE_EQ(map.calls[i + 1].t - map.calls[i].t, 1.0);
        }
    EXPECT_EQ(marks, 12);
    // only the 12th position (x = 320 > 300) moves the view: centred on it, same extent
    ASSERT_EQ(map.count("view"), 1);
    EXPECT_EQ(map.count("pan_mode"), 1);
    EXPECT_EQ(map.count("redraw"), 1);
    const int32_t lon12 = 1000 + 200 * 11;
    std::vector<std::string> seen;
    for (const auto& c : map.calls) seen.push_back(c.what);
    auto v = std::find(seen.begin(), seen.end(),
                       "view 0 " + std::to_string(lon12 - 2000) + " 4000 " + std::to_string(lon12 + 2000));
    ASSERT_NE(v, seen.end());
    EXPECT_EQ(v[1], "redraw");
    EXPECT_EQ(v[2], "mark 200 150");   // the marker at the new centre
    // not recording: the track stays as it was
    EXPECT_EQ(core::track_anz, -1);
    EXPECT_FALSE(core::track_changed);
    // the stop
    EXPECT_FALSE(rlink::pos_mode);
    EXPECT_FALSE(rlink::garmin().PortOpen());
    EXPECT_EQ(map.calls.front().what, "check on");
    EXPECT_EQ(map.count("frame off"), 1);
    EXPECT_EQ(map.count("check off"), 1);
    EXPECT_EQ(map.calls.back().what, "titel");
    // every position and time of day was acknowledged: none came again
    EXPECT_EQ(sim->resent(), 0);
}

TEST_F(LiveTest, TheMenuEntryClickedAgainEndsTheRunAtTheNextCycle)
{
    sim->set_positions(moving(10));
    clock.at(t0 + 5, [] { rlink::akt_pos_Click(); });
    rlink::akt_pos_Click();
    EXPECT_EQ(map.text_times.size(), 3u);   // cycles at 0, 2 and 4 s
    EXPECT_FALSE(rlink::pos_mode);
    EXPECT_FALSE(rlink::garmin().PortOpen());
}

struct IntervalCase {
    const char* text;
    int cycles;
    int points;
    bool map_shown;
};

class LiveInterval : public LiveTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(LiveInterval, PointsAreRecordedAtTheChosenInterval)
{
    const IntervalCase& k = GetParam();
    map.shown = k.map_shown;
    if (!k.map_shown) map.lon0 = 3000;   // the positions off the view: an open map would follow them
    sim->set_positions(moving(k.cycles));
    rlink::rec_interv_Click(k.text);
    run_cycles(k.cycles);

    ASSERT_EQ(core::track_anz, k.points - 1);
    ASSERT_EQ(core::track_pts.size(), size_t(k.points));
    EXPECT_TRUE(core::track_changed);
    const int every = rlink::rec_seconds / 2;
    for (int i = 0; i < k.points; ++i) {
        const core::track_rec& q = core::track_pts[size_t(i)];
        const int cycle = every * (i + 1) - 1;   // 0-based cycle that recorded point i
        EXPECT_EQ(q.pos.lat, 2000 + 10 * cycle) << i;
        EXPECT_EQ(q.pos.lon, 2000 + 10 * cycle) << i;
        EXPECT_EQ(q.time, sim_time);
        EXPECT_EQ(q.pause, i == 0);
        EXPECT_EQ(q.section_col, i == 0 ? 2 : 0);
        EXPECT_EQ(q.alt, -32768);
        EXPECT_EQ(q.eff_col, 1);
        EXPECT_EQ(q.draw_x, 0.0f);
        EXPECT_TRUE(q.text.empty());
    }
    // the line to the previous point for every point but the first, only with the map open
    EXPECT_EQ(map.count("line"), k.map_shown ? k.points - 1 : 0);
    EXPECT_EQ(map.count("view"), 0);
    EXPECT_EQ(map.count("auswert"), 1);
    EXPECT_EQ(map.count("punkt " + std::to_string(k.points - 1) + " " + std::to_string(k.points - 1)), 1);
    EXPECT_EQ(map.count("punkt " + std::to_string(k.points - 1) + " -1"), 1);   // at the stop
    EXPECT_EQ(map.count("zeigen_t 1"), 2);   // at the start and, a track existing, at the stop
}

INSTANTIATE_TEST_SUITE_P(Intervals, LiveInterval,
                         ::testing::Values(IntervalCase{"2 s", 6, 6, true}, IntervalCase{"10 s", 12, 2, true},
                                           IntervalCase{"1 min", 31, 1, true}, IntervalCase{"4 s", 6, 3, false}));

TEST(LiveIntervalText, SecondsOfTheListEntries)
{
    const std::pair<const char*, int> cases[] = {
        {"2 s", 2},
        {"30 s", 30},
        {"1 min", 60},
        {"5 min", 300},
        {"30 min", 1800},
        {"1 h", 3600},
        {"nicht aufzeichnen", 0},
        {"do not record", 0},
        {"", 0},
    };
    for (const auto& [text, s] : cases) EXPECT_EQ(rlink::rec_interval_seconds(text), s) << text;
}

TEST_F(LiveTest, AReceiverStandingStillFromTheStartIsFlaggedAtTheSecondCycleAndRecordsNothingUntilItMoves)
{
    std::vector<std::string> p(6, at(5000, 6000));
    for (const auto& m : moving(6, 100)) p.push_back(m);
    sim->set_positions(p);
    rlink::rec_interv_Click("10 s");
    run_cycles(12);

    const std::string flag = core::lang_text(6270, "");
    ASSERT_EQ(map.texts.size(), 12u);
    EXPECT_EQ(map.texts[0].find(flag), std::string::npos);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(map.texts[size_t(i)].rfind(flag, 0), 0u) << i;
    EXPECT_EQ(map.texts[6].find(flag), std::string::npos);
    // the first recording time (cycle 5) falls into the standstill; the second (cycle 10) records
    // the moving receiver, with the pause flag
    ASSERT_EQ(core::track_anz, 0);
    EXPECT_EQ(core::track_pts[0].pos.lat, 2000 + 10 * 103);
    EXPECT_TRUE(core::track_pts[0].pause);
    EXPECT_EQ(core::track_pts[0].section_col, 2);
}

TEST_F(LiveTest, AStandstillInARunHoldsPointsBackAndTheNextPointStartsAPause)
{
    std::vector<std::string> p = moving(3);
    for (int i = 0; i < 17; ++i) p.push_back(p.back());   // cycles 4..20 at the third position
    for (const auto& m : moving(3, 50)) p.push_back(m);
    sim->set_positions(p);
    rlink::rec_interv_Click("2 s");
    run_cycles(23);

    // counted from the last move, the 15th equal position (cycle 18) is a standstill: cycles 18
    // to 20 record nothing
    ASSERT_EQ(core::track_anz, 3 + 14 + 3 - 1);
    for (int i = 0; i <= core::track_anz; ++i) EXPECT_EQ(core::track_pts[size_t(i)].pause, i == 0 || i == 17) << i;
    EXPECT_EQ(core::track_pts[17].section_col, 0);
    EXPECT_EQ(core::track_pts[17].pos.lat, 2000 + 10 * 50);
    // yellow from the standstill on, white after each recorded point
    EXPECT_EQ(map.texts[17].rfind(core::lang_text(6270, ""), 0), 0u);
    EXPECT_EQ(map.texts[16].find(core::lang_text(6270, "")), std::string::npos);
    // no line across the pause
    EXPECT_EQ(map.count("line"), 19 - 1);
}

TEST_F(LiveTest, SwitchingRecordingOnDuringARunAsksWhetherToAddAndNoStartsANewTrack)
{
    core::track_resize(4);
    for (auto& q : core::track_pts) q.pos.lat = 77;
    sim->set_positions(moving(20));
    test::Scripted ui;
    ui.box_text(1290, platform::vbNo);
    clock.at(t0 + 3, [] { rlink::rec_interv_Click("30 s"); });
    run_cycles(18);

    // the question came once; cycles 2 .. 16 make 30 s: one point, the first of a new track
    ASSERT_EQ(core::track_anz, 0);
    EXPECT_EQ(core::track_pts[0].section_col, 2);
    EXPECT_TRUE(core::track_pts[0].pause);
    EXPECT_EQ(core::track_pts[0].pos.lat, 2000 + 10 * 16);
}

// A new track started by recording is in no file yet, as a received one: the old track read from
// a file is not changed, so nothing is asked, and a later plain save asks where to write the
// recorded points (here cancelled) instead of writing them over the old track's file.
TEST_F(LiveTest, ANewTrackStartedByRecordingIsNotSavedIntoTheOldTracksFile)
{
    const std::string golden = test::read_fixture("formats/golden203.t");
    dir.write("old.t", golden);
    core::track_resize(4);
    core::track_file = dir.file("old.t").string();
    core::track_fmt = "Track";
    core::track_changed = false;
    int dialogs_shown = 0;
    core::hooks.selfil_show = [&](int, const std::string&) {
        ++dialogs_shown;
        core::selfil_name.clear();   // Cancel
        return core::SelfilChoice{};
    };
    sim->set_positions(moving(20));
    {
        test::Scripted ui;
        ui.box_text(1290, platform::vbNo);
        clock.at(t0 + 3, [] { rlink::rec_interv_Click("30 s"); });
        run_cycles(18);
        EXPECT_TRUE(ui.done());
    }
    ASSERT_EQ(core::track_anz, 0);
    EXPECT_TRUE(core::track_changed);
    EXPECT_EQ(core::track_file, "");
    EXPECT_FALSE(core::track_datei_speichern(0));
    EXPECT_EQ(dialogs_shown, 1);
    EXPECT_EQ(dir.read("old.t"), golden);
    core::hooks.selfil_show = nullptr;
    core::track_file.clear();
}

TEST_F(LiveTest, AFullTrackEndsTheRunWithTheMessageAndIsLeftUnchanged)
{
    core::track_resize(core::track_max_index);
    sim->set_positions(moving(5));
    rlink::rec_interv_Click("2 s");
    test::Scripted ui;
    ui.box_text(1290, platform::vbYes);   // recording on at the start with a track present: add to it
    ui.box_text(2400);
    rlink::akt_pos_Click();   // no stop needed: the first recording time ends it
    EXPECT_EQ(core::track_anz, core::track_max_index);
    EXPECT_EQ(core::track_pts.size(), size_t(core::track_max_index + 1));
    EXPECT_FALSE(core::track_changed);
    EXPECT_FALSE(rlink::pos_mode);
    EXPECT_FALSE(rlink::garmin().PortOpen());
    EXPECT_EQ(map.texts.size(), 1u);
}

TEST_F(LiveTest, AHandLaidPositionRecordIsReadAsLatitudeThenLongitude)
{
    // D700: latitude 0.5 rad (double 3F E0 00 00 00 00 00 00), longitude -0.25 rad
    // (BF D0 00 00 00 00 00 00), little-endian. Semicircles from python3:
    // round(0.5 * 2**31 / math.pi) = 341782638, round(-0.25 * 2**31 / math.pi) = -170891319.
    sim->set_position(rlink::hex_to_bin("00 00 00 00 00 00 E0 3F 00 00 00 00 00 00 D0 BF"));
    rlink::rec_interv_Click("2 s");
    run_cycles(1);
    ASSERT_EQ(core::track_anz, 0);
    EXPECT_EQ(core::track_pts[0].pos.lat, 341782638);
    EXPECT_EQ(core::track_pts[0].pos.lon, -170891319);
}

// The host's packets other than ACK and NAK, ids as on the wire.
std::vector<test::SimPacket> host_packets(const test::ReceiverSim& sim)
{
    std::vector<test::SimPacket> v;
    for (const auto& p : sim.received())
        if (p.id != 6 && p.id != 21) v.push_back(p);
    return v;
}

TEST_F(LiveTest, TheReceiverIsIdentifiedFirstAndAskedInItsOwnPacketIdsAndCommandNumbers)
{
    // Command_Data is packet 10 under L001 and 11 under L002; the position command is 2 and the
    // time command 5 under A010, and A011 has no position command (the receiver maker's protocol
    // tables). Product_Rqst is 254 under both.
    const std::vector<std::string> l001_a010 = {"P000", "L001", "A010", "A100", "D108"};
    const std::vector<std::string> l002_a010 = {"P000", "L002", "A010", "A100", "D108"};
    const std::vector<std::string> l001_a011 = {"P000", "L001", "A011", "A100", "D108"};
    struct Case {
        const char* name;
        std::vector<std::string> unit;
        std::vector<std::string> before;   // a unit identified earlier in the run (empty: none)
        bool silent;
        int cmd_pid;   // the packet id of the polls (0: no command may go out)
        int box;       // the text told when the display cannot start
        std::string box_value;
    };
    const Case cases[] = {
        {"L001/A010", l001_a010, {}, false, 10, 0, ""},
        {"L002/A010", l002_a010, {}, false, 11, 0, ""},
        {"L002/A010 after an L001/A011 unit", l002_a010, l001_a011, false, 11, 0, ""},
        {"L001/A011", l001_a011, {}, false, 0, 9152, "011"},
        {"silent", l001_a010, {}, true, 0, 1110, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        rlink::gar_prot.clear();
        core::track_resize(-1);
        core::track_changed = false;
        map.texts.clear();
        sim->set_silent(false);
        if (!k.before.empty()) {
            sim->set_protocols(k.before);
            ASSERT_TRUE(rlink::gar_product(false).has_value());
            rlink::gar_port_close();
        }
        sim->set_protocols(k.unit);
        sim->set_silent(k.silent);
        sim->clear_record();
        sim->set_positions(moving(3));
        rlink::rec_interv_Click("2 s");
        t0 = clock.t;
        {
            test::Scripted ui;
            if (k.box != 0) ui.box(core::lang_text(k.box, k.box_value));
            run_cycles(3);
            EXPECT_TRUE(ui.done());
        }
        const std::vector<test::SimPacket> got = host_packets(*sim);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front().id, 254);   // the identification comes first
        EXPECT_FALSE(rlink::pos_mode);
        EXPECT_FALSE(rlink::garmin().PortOpen());
        if (k.cmd_pid == 0) {
            // nothing but the identification went out; nothing is shown or recorded
            for (const auto& p : got) EXPECT_EQ(p.id, 254);
            EXPECT_TRUE(map.texts.empty());
            EXPECT_EQ(core::track_anz, -1);
            EXPECT_FALSE(core::track_changed);
            continue;
        }
        // after the identification, each cycle: the position, then the time, in the unit's numbers
        size_t first_cmd = 0;
        while (first_cmd < got.size() && got[first_cmd].id == 254) ++first_cmd;
        ASSERT_EQ(got.size() - first_cmd, 6u);
        for (size_t i = first_cmd; i < got.size(); i += 2) {
            EXPECT_EQ(got[i], (test::SimPacket{k.cmd_pid, u16(2)}));
            EXPECT_EQ(got[i + 1], (test::SimPacket{k.cmd_pid, u16(5)}));
        }
        EXPECT_EQ(sim->position_requests(), 3);
        ASSERT_EQ(core::track_anz, 2);
        for (int i = 0; i <= 2; ++i) EXPECT_EQ(core::track_pts[size_t(i)].pos.lat, 2000 + 10 * i);
    }
}

TEST_F(LiveTest, APositionThatIsNoPlaceIsNeitherShownNorRecordedAndIsTold)
{
    // D700 records laid out by hand: two IEEE doubles, radians, little-endian, from python3
    // struct.pack('<d', v): 3 pi / 4 (135 degrees) D2 21 33 7F 7C D9 02 40, 3 pi / 2
    // (270 degrees) D2 21 33 7F 7C D9 12 40, pi (180 degrees, the date line: a place)
    // 18 2D 44 54 FB 21 09 40, 0.5 00 .. E0 3F, -0.25 00 .. D0 BF; a quiet NaN 00 .. F8 7F.
    const std::string half = "00 00 00 00 00 00 E0 3F", quarter_w = "00 00 00 00 00 00 D0 BF";
    const std::string n135 = "D2 21 33 7F 7C D9 02 40", e270 = "D2 21 33 7F 7C D9 12 40";
    const std::string e180 = "18 2D 44 54 FB 21 09 40", nan = "00 00 00 00 00 00 F8 7F";
    auto d700 = [](const std::string& lat, const std::string& lon) { return rlink::hex_to_bin(lat + " " + lon); };
    const std::vector<std::string> moved = moving(2);
    sim->set_positions(
        {moved[0], d700(n135, quarter_w), moved[1], d700(half, e270), d700(nan, quarter_w), d700(half, e180)});
    map.follow = false;   // the view stays: centring it at the date line is not this test's matter
    rlink::rec_interv_Click("2 s");
    run_cycles(6);

    ASSERT_EQ(map.texts.size(), 6u);
    for (size_t i : {1u, 3u, 4u}) EXPECT_EQ(map.texts[i], core::lang_text(9151)) << i;
    for (size_t i : {0u, 2u, 5u}) EXPECT_NE(map.texts[i], core::lang_text(9151)) << i;
    // no marker where there is no place
    for (size_t i : {1u, 3u, 4u})
        for (const auto& c : map.calls)
            if (c.t >= map.text_times[i] && c.t < map.text_times[i] + 2) {
                EXPECT_NE(c.what.rfind("mark", 0), 0u) << i;
            }
    // the three places recorded, nothing else
    ASSERT_EQ(core::track_anz, 2);
    EXPECT_EQ(core::track_pts[0].pos.lat, 2000);
    EXPECT_EQ(core::track_pts[1].pos.lat, 2010);
    EXPECT_EQ(core::track_pts[2].pos.lat, 341782638);   // round(0.5 * 2**31 / math.pi)
    for (int i = 0; i <= core::track_anz; ++i) EXPECT_LE(std::abs(core::track_pts[size_t(i)].pos.lat), 1073741824) << i;
}

// The pole and the date line as a unit sends them: the double nearest to pi / 2 (or pi), or the
// single nearest to it widened to a double (a unit that works in single precision). In single
// precision both lie a little past the pole (the date line); each is a place, recorded at the
// pole. The next single beyond is no place.
TEST_F(LiveTest, APositionAtThePoleOrTheDateLineAsAUnitSendsItIsAPlace)
{
    // D700 records laid out by hand: two IEEE doubles, radians, little-endian, from python3
    // struct.pack('<d', v) with v = math.pi / 2, -math.pi / 2, math.pi, -math.pi, the singles
    // struct.unpack('<f', struct.pack('<f', math.pi / 2))[0] (and of math.pi), and the next
    // single above each (its bit pattern plus one): 90.0000093 and 180.0000187 degrees.
    const std::string n90 = "18 2D 44 54 FB 21 F9 3F", s90 = "18 2D 44 54 FB 21 F9 BF";
    const std::string n90_single = "00 00 00 60 FB 21 F9 3F", s90_single = "00 00 00 60 FB 21 F9 BF";
    const std::string n90_past = "00 00 00 80 FB 21 F9 3F";
    const std::string e180 = "18 2D 44 54 FB 21 09 40", w180 = "18 2D 44 54 FB 21 09 C0";
    const std::string e180_single = "00 00 00 60 FB 21 09 40", e180_past = "00 00 00 80 FB 21 09 40";
    const std::string half = "00 00 00 00 00 00 E0 3F", quarter_w = "00 00 00 00 00 00 D0 BF";
    auto d700 = [](const std::string& lat, const std::string& lon) { return rlink::hex_to_bin(lat + " " + lon); };
    sim->set_positions({d700(n90, half), d700(s90, quarter_w), d700(n90_single, e180), d700(s90_single, w180),
                        d700(half, e180_single), d700(n90_past, half), d700(half, e180_past)});
    map.follow = false;   // the view stays where it is
    rlink::rec_interv_Click("2 s");
    run_cycles(7);

    ASSERT_EQ(map.texts.size(), 7u);
    for (size_t i = 0; i < 5; ++i) EXPECT_NE(map.texts[i], core::lang_text(9151)) << i;
    for (size_t i : {5u, 6u}) EXPECT_EQ(map.texts[i], core::lang_text(9151)) << i;
    // the five places recorded: 2^30 semicircles are 90 degrees; round(0.5 * 2**31 / math.pi) =
    // 341782638, round(-0.25 * 2**31 / math.pi) = -170891319; the date line within the single's
    // rounding (2^31 semicircles, 60 of them 0.6 m)
    ASSERT_EQ(core::track_anz, 4);
    const int32_t lat[] = {1073741824, -1073741824, 1073741824, -1073741824, 341782638};
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(core::track_pts[size_t(i)].pos.lat, lat[i]) << i;
    EXPECT_EQ(core::track_pts[0].pos.lon, 341782638);
    EXPECT_EQ(core::track_pts[1].pos.lon, -170891319);
    for (int i : {2, 3, 4}) EXPECT_GE(std::abs(int64_t(core::track_pts[size_t(i)].pos.lon)), 2147483648LL - 64) << i;
}

TEST_F(LiveTest, PullingTheCableEndsTheLiveModeWithTheMessageKeepingThePoints)
{
    sim->set_positions(moving(50));
    rlink::rec_interv_Click("2 s");
    clock.at(t0 + 7, [this] { sim->hang_up(); });
    test::HangUpBoxes ui;
    ui.box_text(6280);
    const double start = clock.t;
    rlink::akt_pos_Click();   // returns by itself: nothing stops it but the lost receiver
    EXPECT_LE(clock.t - start, 12.0);
    EXPECT_LE(ui.link_reports, 1);
    EXPECT_EQ(core::track_anz, 3);   // the points of 0, 2, 4 and 6 s
    EXPECT_TRUE(core::track_changed);
    EXPECT_FALSE(rlink::pos_mode);
    EXPECT_FALSE(rlink::garmin().PortOpen());
    EXPECT_EQ(map.texts.back(), core::lang_text(6280));
    EXPECT_EQ(map.count("frame off"), 1);
    EXPECT_EQ(map.count("check off"), 1);
}

TEST_F(LiveTest, ALostPositionCostsOneCycleAndTheDisplayGoesOn)
{
    sim->set_positions(moving(10));
    sim->fault(test::ReceiverSim::Fault::Drop, Pid_Position, 2);
    rlink::rec_interv_Click("2 s");
    run_cycles(5);
    ASSERT_EQ(map.texts.size(), 5u);
    EXPECT_EQ(map.texts[1], core::lang_text(6280));
    EXPECT_NE(map.texts[2], core::lang_text(6280));
    EXPECT_EQ(core::track_anz, 3);   // every cycle but the lost one
}

TEST_F(LiveTest, AReceiverThatFallsSilentEndsTheLiveModeAfterThreeCycles)
{
    sim->set_positions(moving(50));
    rlink::rec_interv_Click("2 s");
    clock.at(t0 + 3, [this] { sim->set_silent(true); });
    test::Scripted ui;
    ui.box_text(6280);
    rlink::akt_pos_Click();
    EXPECT_EQ(core::track_anz, 1);
    EXPECT_EQ(std::count(map.texts.begin(), map.texts.end(), core::lang_text(6280)), rlink::live_silent_cycles);
    EXPECT_FALSE(rlink::pos_mode);
    EXPECT_FALSE(rlink::garmin().PortOpen());
}

// A protocol array that comes damaged every time leaves the receiver unidentified: the live
// position tells that and asks it nothing (product 29 v2.00 has a row in the product table, 130
// none); the time request sends nothing either.
TEST_F(LiveTest, AReceiverWhoseProtocolArrayComesDamagedIsAskedNothing)
{
    struct Product {
        int id, version;
        const char* description;
        const char* name;
    };
    const Product products[] = {{29, 200, "GPSMAP 29 Software Version 2.00", "GPSMAP 29"},
                                {130, 250, "GPS KIND Software Version 2.50", "GPS KIND"}};
    for (const Product& pr : products) {
        SCOPED_TRACE(pr.id);
        rlink::gar_prot.clear();
        rlink::gar_retry = true;
        core::track_resize(-1);
        map.texts.clear();
        sim->set_product(pr.id, pr.version, pr.description);
        sim->set_protocols({"P000", "L001", "A010", "A100", "D108"});
        sim->set_array_damaged(true);
        sim->clear_record();
        sim->set_positions(moving(3));
        rlink::rec_interv_Click("2 s");
        t0 = clock.t;
        {
            test::Scripted ui;
            ui.box(core::lang_text(9112, pr.name));
            run_cycles(3);
            EXPECT_TRUE(ui.done());
        }
        for (const auto& p : host_packets(*sim)) EXPECT_EQ(p.id, 254);
        EXPECT_TRUE(map.texts.empty());
        EXPECT_EQ(core::track_anz, -1);
        EXPECT_EQ(sim->position_requests(), 0);
        EXPECT_GT(sim->damaged_frames().size(), 1u);   // the array came more than once
        // the time request
        rlink::gar_prot.clear();
        sim->clear_record();
        rlink::clock_checked = false;
        EXPECT_EQ(rlink::gar_time_sync(), "");
        for (const auto& p : host_packets(*sim)) EXPECT_EQ(p.id, 254);
        EXPECT_FALSE(rlink::clock_checked);
    }
}

}   // namespace
