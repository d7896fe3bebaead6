// A route from the marked track section: the corner search as a pure function (a table of
// track shapes and waypoint situations), the split and the enlargement, the job "T_R" with its
// dialogs and the panel commands that make waypoints and routes from track points.
#include "app/entries.h"
#include "app/form1.h"
#include "app/op.h"
#include "app/op2.h"
#include "core/globals.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/wayp_box.h"
#include "core/waypoints.h"
#include "geo/postext.h"
#include "geo/datum.h"
#include "map/window/t_to_r.h"
#include "core/track.h"
#include "core/datum_file.h"
#include "map/window/track_route.h"
#include "platform/cp1252.h"
#include "platform/vb.h"
#include "support/progdir.h"
#include "support/scripted.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

using namespace map;

namespace {

int32_t semi(double deg) { return int32_t(std::nearbyint(deg / 180.0 * 2147483648.0)); }
core::pos_rec pos(double lat, double lon) { return {semi(lat), semi(lon)}; }

const int32_t t0 = 1000000000;   // a receiver time with a time of day (remainder 6400)

// Track points at the given positions, 10 s apart from t0, altitude 100 + index.
void set_track(const std::vector<core::pos_rec>& pts, int32_t start = t0)
{
    core::track_resize(int(pts.size()) - 1);
    for (size_t i = 0; i < pts.size(); ++i) {
        core::track_pts[i].pos = pts[i];
        core::track_pts[i].time = start == 0 ? 0 : start + int32_t(10 * i);
        core::track_pts[i].alt = int16_t(100 + i);
    }
    core::track_sel_from = 0;
    core::track_sel_to = int(pts.size()) - 1;
}

// The L of tests/fixtures/map/track_route_L.txt: east to the corner (point 10), then north.
std::vector<core::pos_rec> l_shape()
{
    std::vector<core::pos_rec> v;
    for (int i = 0; i <= 10; ++i) v.push_back(pos(50, 8 + 0.001 * i));
    for (int i = 1; i <= 10; ++i) v.push_back(pos(50 + 0.001 * i, 8.01));
    return v;
}

// Leg lengths (m) and durations (s) of the fixture.
std::vector<std::pair<double, double>> l_legs()
{
    std::vector<std::pair<double, double>> out;
    std::istringstream is(test::read_fixture("map/track_route_L.txt"));
    std::string line;
    while (std::getline(is, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        int leg;
        double m, s;
        ls >> leg >> m >> s;
        out.emplace_back(m, s);
    }
    return out;
}

int add_wp(const std::string& name, core::pos_rec p, int32_t time = 0)
{
    const int i = core::wayp_anz + 1;
    core::wayp.resize(i + 1);
    core::wayp[i].set_name(name);
    core::wayp[i].set_pos(p);
    core::wayp[i].time = time;
    core::wayp[i].alt = -32768;
    core::wayp_anz = i;
    return i;
}

std::vector<std::string> tokens(const std::string& list)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : list) {
        if (c == '$') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    return out;
}

void reset()
{
    core::track_reset();
    core::model_reset();
    core::wayp_box_reset();
    core::settings_reset();
    core::routes_reset();
    geo::geo_reset();
    app::Op::unload();
    app::Op2::unload();
    app::Form1::unload();   // the job window placed itself at the main window
    T_to_R::unload();
    T_to_R2::unload();
    app::hooks.wp_dialog_show = nullptr;
    app::jobs_clear();
    hook_new_wp_drawn = nullptr;
    hook_routes_made = nullptr;
    tr_params = {};
    core::op_abort = false;
    core::einh_fak = 1000;
}

class TrackRoute : public ::testing::Test {
protected:
    test::ProgramDir dir;
    void SetUp() override
    {
        reset();
        core::profil_akt = "Test";
        track_route_install();
        core::datum_file_read();
        geo::datum_select_start();
    }
    void TearDown() override { reset(); }

    TrPass pass(bool wmode, float limit, const std::string& first = "TR-001")
    {
        TrInput in;
        in.track = &core::track_pts;
        in.from = core::track_sel_from;
        in.to = core::track_sel_to;
        in.wayp = &core::wayp;
        in.wayp_hi = core::wayp_anz;
        in.wmode = wmode;
        in.limit = limit;
        in.first_name = first;
        return track_route_pass(in);
    }
    static std::vector<int> tracks(const TrPass& p)
    {
        std::vector<int> v;
        for (const auto& w : p.new_wps) v.push_back(w.track);
        return v;
    }
};

}   // namespace

// ---- the corner search ------------------------------------------------------------------------

TEST_F(TrackRoute, TheLShapeGivesItsCornersAndTheLegSpeedsFromTheFixture)
{
    set_track(l_shape());
    const TrPass p = pass(false, 0.05f);
    EXPECT_EQ(p.keys, "TR-001$TR-002$TR-003$");
    EXPECT_EQ(tracks(p), (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(p.new_wps[1].alt, 110);   // the track point's altitude
    const auto legs = l_legs();
    ASSERT_EQ(legs.size(), 2u);
    const auto sp = tokens(p.speeds);
    ASSERT_EQ(sp.size(), 3u);
    EXPECT_EQ(sp[0], "");
    for (int k = 0; k < 2; ++k) {
        const double kmh = legs[size_t(k)].first / legs[size_t(k)].second * 3.6;
        EXPECT_NEAR(vb::val(sp[size_t(k) + 1]), kmh, 0.011) << sp[size_t(k) + 1];
        EXPECT_NE(sp[size_t(k) + 1].find('.'), std::string::npos);
    }
}

struct ShapeCase {
    const char* what;
    std::vector<core::pos_rec> track;
    int32_t start;                                            // time of the first point, 0 = none
    std::vector<std::pair<const char*, core::pos_rec>> wps;   // waypoints in the table
    bool wmode;
    const char* keys;
    std::vector<int> new_at;   // track points of the new waypoints
    std::vector<bool> speed;   // which speed tokens hold a value
};

TEST_F(TrackRoute, ShapesAndWaypointsGiveTheirRoutes)
{
    std::vector<core::pos_rec> line, zig;
    for (int i = 0; i <= 20; ++i) line.push_back(pos(50, 8 + 0.001 * i));
    // +-0.0003 degrees of latitude (33 m) around the line from the first to the last point
    for (int i = 0; i <= 20; ++i)
        zig.push_back(pos(50 + ((i == 0 || i == 20) ? 0 : (i % 2 ? 0.0003 : -0.0003)), 8 + 0.001 * i));
    const core::pos_rec corner_off = pos(50.0001, 8.0101);   // about 13 m from the corner
    const core::pos_rec start_off = pos(49.99995, 8.0);      // about 6 m from the start
    const core::pos_rec far = pos(50.02, 8.03);              // kilometres away

    const std::vector<ShapeCase> cases = {
        {"straight line", line, t0, {}, false, "TR-001$TR-002$", {0, 20}, {false, true}},
        {"L-shape", l_shape(), t0, {}, false, "TR-001$TR-002$TR-003$", {0, 10, 20}, {false, true, true}},
        {"zig-zag below the limit", zig, t0, {}, false, "TR-001$TR-002$", {0, 20}, {false, true}},
        {"waypoint mode, none nearby",
         l_shape(),
         t0,
         {{"FAR", far}},
         true,
         "TR-001$TR-002$TR-003$",
         {0, 10, 20},
         {false, true, true}},
        {"waypoint mode, one nearby",
         l_shape(),
         t0,
         {{"FAR", far}, {"CORNER", corner_off}},
         true,
         "TR-001$CORNER$TR-002$",
         {0, 20},
         {false, false, false}},
        {"waypoint mode, two nearby",
         l_shape(),
         t0,
         {{"START", start_off}, {"CORNER", corner_off}},
         true,
         "START $CORNER$TR-001$",
         {20},
         {false, false, false}},
        {"missing times", l_shape(), 0, {}, false, "TR-001$TR-002$TR-003$", {0, 10, 20}, {false, false, false}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        set_track(c.track, c.start);
        for (const auto& [n, p] : c.wps) add_wp(n, p);
        const TrPass p = pass(c.wmode, 0.05f);
        EXPECT_EQ(p.keys, c.keys);
        EXPECT_EQ(tracks(p), c.new_at);
        const auto sp = tokens(p.speeds);
        ASSERT_EQ(sp.size(), c.speed.size());
        for (size_t k = 0; k < sp.size(); ++k) EXPECT_EQ(!sp[k].empty(), c.speed[k]) << k << " " << sp[k];
    }
}

TEST_F(TrackRoute, DayOnlyTimesAtTheLegEndsGiveNoSpeed)
{
    set_track(l_shape());
    core::track_pts[10].time = 86400 * 11575 + 1;   // remainder 1: a date without a time of day
    const auto sp = tokens(pass(false, 0.05f).speeds);
    EXPECT_EQ(sp, (std::vector<std::string>{"", "", ""}));
}

TEST_F(TrackRoute, AOnePointSectionGivesOneNewWaypointWithoutFailing)
{
    set_track(l_shape());
    core::track_sel_from = core::track_sel_to = 5;
    const TrPass p = pass(false, 0.05f);
    EXPECT_EQ(p.keys, "TR-001$");
    EXPECT_EQ(tracks(p), (std::vector<int>{5}));
    bool called = false;
    TrInput in;
    in.track = &core::track_pts;
    in.from = in.to = 5;
    in.wayp = &core::wayp;
    in.first_name = "TR-001";
    track_route_pass(in, [&](int, double frac, const TrPass&) {
        called = true;
        EXPECT_TRUE(std::isfinite(frac));
        return true;
    });
    EXPECT_TRUE(called);
}

TEST_F(TrackRoute, ANegativeLimitCountsAsZeroAndTheWalkEnds)
{
    set_track(l_shape());
    TrInput in;
    in.track = &core::track_pts;
    in.from = 0;
    in.to = core::track_sel_to;
    in.wayp = &core::wayp;
    in.limit = -1.0f;   // typed as "-1"
    in.first_name = "TR-001";
    // Stops a walk that stands still instead of hanging the test.
    const TrPass p = track_route_pass(in, [](int, double, const TrPass& sofar) { return sofar.n <= 100; });
    EXPECT_FALSE(p.cancelled);
    // As with 0: the corners only, the legs between them being straight.
    EXPECT_EQ(tracks(p), (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(p.keys, pass(false, 0.0f).keys);
}

TEST_F(TrackRoute, NewNamesSkipTheTableAndEachOther)
{
    set_track(l_shape());
    add_wp("TR-002", pos(10, 10));
    const TrPass p = pass(false, 0.05f);
    EXPECT_EQ(p.keys, "TR-001$TR-003$TR-004$");
}

TEST_F(TrackRoute, WaypointsAreFoundAcross180Degrees)
{
    // A track along the equator over 180 degrees and a waypoint 11 m beside its middle on the
    // other side of the date line.
    std::vector<core::pos_rec> v;
    for (int i = -5; i <= 5; ++i)
        v.push_back({0, int32_t(i < 0 ? 2147483648LL + i * 11930 : -2147483648LL + i * 11930)});
    set_track(v);
    add_wp("DATE", {semi(0.0001), 2147483647 - 100});
    const TrPass p = pass(true, 0.05f);
    EXPECT_NE(p.keys.find("DATE  $"), std::string::npos) << p.keys;
}

TEST_F(TrackRoute, TheCellWalkFindsWhatAScanFinds)
{
    // Waypoints on a grid around both signs of longitude and latitude; every box query gives
    // exactly the waypoints whose cells lie in the box.
    for (int a = -3; a <= 3; ++a)
        for (int b = -3; b <= 3; ++b) add_wp("W", {a * 1500, b * 1500 + (b < 0 ? -1 : 0)});
    add_wp("HIGH", {0, 0});
    const int hi = core::wayp_anz - 1;   // the last one lies above the bound
    for (int32_t lo_lat : {-5, -2, 0})
        for (int32_t lo_lon : {-5, -1, 0, 2})
            for (int32_t span : {0, 1, 3, 8}) {
                std::set<int> got, want;
                core::wayp.for_each_in_cells(lo_lat, lo_lat + span, lo_lon, lo_lon + span, hi,
                                             [&](int i) { got.insert(i); });
                for (int i = 0; i <= hi; ++i) {
                    const int32_t la = core::wayp[i].pos().lat >> 10, lo = core::wayp[i].pos().lon >> 10;
                    if (la >= lo_lat && la <= lo_lat + span && lo >= lo_lon && lo <= lo_lon + span) want.insert(i);
                }
                EXPECT_EQ(got, want) << lo_lat << " " << lo_lon << " " << span;
            }
}

// ---- split and enlargement ----------------------------------------------------------------------

TEST_F(TrackRoute, SplitNamesAndCarriedPoints)
{
    const auto r = track_route_split("TR-1", "A$B$C$D$E$", "$1$2$3$4$", 3);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].name, "TR-1");
    EXPECT_EQ(r[0].keys, "A$B$C$");
    EXPECT_EQ(r[0].speeds, "$1$2$");
    EXPECT_EQ(r[1].name, "TR-1-2");
    EXPECT_EQ(r[1].keys, "C$D$E$");
    EXPECT_EQ(r[1].speeds, "$3$4$");
    EXPECT_EQ(track_route_split_count(5, 3), 2);
    // exactly max points: one route
    EXPECT_EQ(track_route_split("R", "A$B$C$", "$1$2$", 3).size(), 1u);
    EXPECT_EQ(track_route_split_count(3, 3), 1);
    // a 16-character name loses the suffix
    const auto l = track_route_split("ABCDEFGHIJKLMNOP", "A$B$C$", "$$$", 2);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1].name, "ABCDEFGHIJKLMNOP");
    // one point per route: every point after the first starts a route of two
    EXPECT_EQ(track_route_split_count(4, 1), 4);
    EXPECT_EQ(track_route_split("R", "A$B$C$D$", "$$$$", 1).size(), 4u);
    // a receiver limit of 0 (a memory size typed or stored as 0) splits as 1 does: no empty
    // first route, one speed token per point
    const auto z = track_route_split("R", "A$B$C$", "$1$2$", 0);
    ASSERT_EQ(z.size(), 3u);
    EXPECT_EQ(z[0].keys, "A$");
    EXPECT_EQ(z[0].speeds, "$");
    EXPECT_EQ(z[2].keys, "B$C$");
    EXPECT_EQ(z[2].speeds, "$2$");
    EXPECT_EQ(int(z.size()), track_route_split_count(3, 0));
}

// Too many points: the distance limit grows by the square root of the overshoot when the
// points are more than twice the receiver's room, else by a fifth; from the 20th pass it doubles.
TEST_F(TrackRoute, TheLimitGrowsByTheOvershootsRootOrAFifthAndDoublesFromThe20thPass)
{
    EXPECT_FLOAT_EQ(track_route_enlarge(1.0f, 100, 30, 1), float(std::sqrt(100.0 / 30)));
    EXPECT_FLOAT_EQ(track_route_enlarge(1.0f, 40, 30, 5), 1.2f);
    EXPECT_FLOAT_EQ(track_route_enlarge(1.0f, 100, 30, 20), 2.0f);
}

// ---- the job and the panel command ------------------------------------------------------------

namespace {

// Answers the dialog T_to_R: waypoint option, limit, route name, first name; then the job window.
void answer_dialog(test::Scripted& s, bool wmode, const std::string& limit, const std::string& route,
                   const std::string& first)
{
    s.modal("T_to_R", [=](QWidget* w) {
        auto* d = static_cast<class T_to_R*>(w);
        d->erzeug[wmode ? 0 : 1]->setChecked(true);
        d->set_text(d->limit, limit);
        d->set_text(d->Rounam, route);
        d->set_text(d->nam, first);
        d->OK_Click();
        return platform::ModalAccepted;
    });
}

}   // namespace

TEST_F(TrackRoute, TheRouteCommandBuildsTR1WritesTrackDistAndMarksTheNewWaypoints)
{
    set_track(l_shape());
    add_wp("OLD", pos(10, 10));
    core::wayp_box.add_item(core::wayp_line(0, true), 0, true);
    core::rou_akt = -1;
    test::Scripted s;
    bool filled = false;
    s.modal("T_to_R", [&](QWidget* w) {
        auto* d = static_cast<class T_to_R*>(w);
        EXPECT_EQ(d->text(d->limit), "0.5");   // a first use offers 0.5
        EXPECT_EQ(d->text(d->Rounam), "TR-1");
        EXPECT_EQ(d->text(d->nam), "TR-001");
        EXPECT_EQ(platform::from_q(d->einh->text()), "km");
        d->erzeug[1]->setChecked(true);
        d->set_text(d->limit, " 0,05 ");
        d->OK_Click();
        filled = true;
        return platform::ModalAccepted;
    });
    s.modal("op", app::Op::run_shown);
    neu_WP_run(2, 0);
    EXPECT_TRUE(filled);
    EXPECT_TRUE(s.done());
    EXPECT_EQ(core::ini_get("Test", "Track_dist"), "0.05");
    ASSERT_EQ(core::rou_anz, 0);
    EXPECT_EQ(core::rou_akt, 0);
    EXPECT_EQ(vb::trim(core::rou[0].name.str()), "TR-1");
    EXPECT_EQ(core::rou[0].keys, "TR-001$TR-002$TR-003$");
    EXPECT_EQ(tokens(core::rou[0].speeds).size(), 3u);
    EXPECT_EQ(core::wayp_anz, 3);
    EXPECT_EQ(core::wayp[2].name(), "TR-002");
    EXPECT_EQ(core::wayp[2].pos(), core::track_pts[10].pos);
    EXPECT_EQ(core::wayp[2].alt, 110);
    EXPECT_TRUE(core::wayp_changed);
    // the old line unmarked, the three new ones marked
    EXPECT_EQ(core::wayp_box.sel_count(), 3);
    EXPECT_FALSE(core::wayp_box.selected(core::wayp_box.find_data(0)));
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(3040, 3));

    // The next use offers the limit kept and the next route number.
    test::Scripted s2;
    s2.modal("T_to_R", [&](QWidget* w) {
        auto* d = static_cast<class T_to_R*>(w);
        EXPECT_EQ(d->text(d->limit), "0.05");
        EXPECT_EQ(d->text(d->Rounam), "TR-2");
        EXPECT_EQ(d->text(d->nam), "TR-004");
        d->Abbr_Click();
        return platform::ModalRejected;
    });
    neu_WP_run(2, 0);
    EXPECT_EQ(core::rou_anz, 0);
}

// The limit in the dialog takes the decimal separator of the panel's numbers (a comma in German):
// the first use offers "0,5", the next one the limit kept (with a point in the profile).
TEST_F(TrackRoute, TheLimitIsShownWithTheUsersDecimalSeparator)
{
    struct Reset {
        ~Reset() { QLocale::setDefault(QLocale::c()); }
    } reset;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    set_track(l_shape());
    std::vector<std::string> shown;
    const auto answer = [&](test::Scripted& s, const char* typed) {
        s.modal("T_to_R", [&shown, typed](QWidget* w) {
            auto* d = static_cast<class T_to_R*>(w);
            shown.push_back(d->text(d->limit));
            d->erzeug[1]->setChecked(true);
            d->set_text(d->limit, typed);
            d->OK_Click();
            return platform::ModalAccepted;
        });
        s.modal("op", app::Op::run_shown);
    };
    {
        test::Scripted s;
        answer(s, "0,05");
        neu_WP_run(2, 0);
    }
    EXPECT_EQ(core::ini_get("Test", "Track_dist"), "0.05");
    {
        test::Scripted s;
        answer(s, "0,05");
        neu_WP_run(2, 0);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"0,5", "0,05"}));
}

// A limit that is no number above 0 is refused in the dialog, naming its field: at 0 every track
// point would become a route point, and "build again larger" would stay at 0 for all its passes.
// Nothing is built and nothing is kept in the profile; a good limit then builds the route with
// the mode and the name as typed.
TEST_F(TrackRoute, TheLimitMustBeANumberAboveZero)
{
    set_track(l_shape());
    add_wp("CORNER", pos(50.0001, 8.0101));
    for (const char* bad : {"0", "abc", "", "-1", "W1", "0,0", "1.2.3"}) {
        SCOPED_TRACE(bad);
        test::Scripted s;
        s.modal("T_to_R", [&](QWidget* w) {
            auto* d = static_cast<class T_to_R*>(w);
            d->erzeug[1]->setChecked(true);
            d->set_text(d->limit, bad);
            d->OK_Click();   // refused: the dialog stays with the field marked
            EXPECT_NE(d->result(), QDialog::Accepted);
            EXPECT_EQ(d->text(d->nam), "TR-001");
            return platform::ModalRejected;
        });
        s.box(core::lang_text(9800, core::lang_text(4140)), platform::vbOK, true);
        neu_WP_run(2, 0);
        EXPECT_TRUE(s.done());
        EXPECT_EQ(core::rou_anz, -1);
        EXPECT_EQ(core::wayp_anz, 0);
        EXPECT_EQ(core::ini_get("Test", "Track_dist"), "");
    }
    test::Scripted s;
    answer_dialog(s, false, "0.05", "WEG 1 000", "TR-001");
    s.modal("op", app::Op::run_shown);
    neu_WP_run(2, 0);
    ASSERT_EQ(core::rou_anz, 0);
    EXPECT_EQ(vb::trim(core::rou[0].name.str()), "WEG 1 000");
    EXPECT_EQ(core::rou[0].keys, "TR-001$TR-002$TR-003$");   // no existing waypoint used
    EXPECT_FALSE(tr_params.wmode);
    EXPECT_EQ(core::ini_get("Test", "Track_dist"), "0.05");
}

// Existing waypoints at the start of the section: the route starts there and still walks the
// whole section, never back to the start for a new waypoint. A section of two points gives the
// waypoint and the section's end; two waypoints beside the first point give both, then the track.
TEST_F(TrackRoute, WaypointsAtTheStartKeepTheSectionsEnd)
{
    struct Case {
        const char* what;
        int to;
        std::vector<std::pair<const char*, core::pos_rec>> wps;
        const char* keys;
    } const cases[] = {
        {"two points, one waypoint", 1, {{"START", pos(49.99995, 8.0)}}, "START $TR-001$"},
        {"two waypoints beside the first point",
         20,
         {{"AAA", pos(49.99995, 8.0)}, {"BBB", pos(50.00005, 8.0)}},
         "AAA   $BBB   $TR-001$TR-002$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        core::profil_akt = "Test";
        track_route_install();
        core::datum_file_read();
        geo::datum_select_start();
        set_track(l_shape());
        core::track_sel_to = c.to;
        for (const auto& [n, p] : c.wps) add_wp(n, p);
        test::Scripted s;
        answer_dialog(s, true, "0.05", "R", "TR-001");
        s.modal("op", app::Op::run_shown);
        neu_WP_run(2, 0);
        EXPECT_TRUE(s.done());
        ASSERT_EQ(core::rou_anz, 0);
        EXPECT_EQ(core::rou[0].keys, c.keys);
        // No new waypoint stands on the first track point.
        for (int i = int(c.wps.size()); i <= core::wayp_anz; ++i)
            EXPECT_NE(core::wayp[i].pos(), core::track_pts[0].pos) << core::wayp[i].name();
    }
}

TEST_F(TrackRoute, TooManyPointsSplitIntoTheDesignedRouteNames)
{
    // A zig-zag far above the limit: every track point becomes a route point.
    std::vector<core::pos_rec> v;
    for (int i = 0; i < 5; ++i) v.push_back(pos(50 + (i % 2) * 0.01, 8 + 0.01 * i));
    set_track(v);
    core::max_wp_rou = 3;
    core::mid_name = "TR-001";
    test::Scripted s;
    s.modal("T_to_R2", [](QWidget* w) {
        auto* d = static_cast<T_to_R2*>(w);
        EXPECT_EQ(platform::from_q(d->anw->text()), core::lang_text(3080, 5, 3));
        EXPECT_EQ(platform::from_q(d->akt[1]->text()), core::lang_text(3090, 2));
        d->akt[1]->setChecked(true);
        d->OK_Click();
        return platform::ModalAccepted;
    });
    T_to_R(TrParams{false, 0.05f, "TR-1"});
    EXPECT_TRUE(s.done());
    ASSERT_EQ(core::rou_anz, 1);
    EXPECT_EQ(vb::trim(core::rou[0].name.str()), "TR-1");
    EXPECT_EQ(vb::trim(core::rou[1].name.str()), "TR-1-2");
    EXPECT_EQ(core::rou[0].keys, "TR-001$TR-002$TR-003$");
    EXPECT_EQ(core::rou[1].keys, "TR-003$TR-004$TR-005$");
    EXPECT_EQ(tokens(core::rou[1].speeds)[0], "");
    EXPECT_EQ(core::rou[0].colour, core::rou[1].colour);
    EXPECT_EQ(core::rou_akt, 0);
}

TEST_F(TrackRoute, DiscardAndCancelLeaveTheTablesAndAValidCurrentRoute)
{
    std::vector<core::pos_rec> v;
    for (int i = 0; i < 5; ++i) v.push_back(pos(50 + (i % 2) * 0.01, 8 + 0.01 * i));
    set_track(v);
    core::max_wp_rou = 3;
    core::rou_anz = 0;
    core::rou.resize(1);
    core::rou_akt = 0;
    {
        test::Scripted s;
        s.modal("T_to_R2", [](QWidget* w) {
            auto* d = static_cast<T_to_R2*>(w);
            d->akt[3]->setChecked(true);
            d->OK_Click();
            return platform::ModalAccepted;
        });
        T_to_R(TrParams{false, 0.05f, "X"});
    }
    EXPECT_EQ(core::rou_anz, 0);
    EXPECT_EQ(core::rou_akt, 0);
    EXPECT_EQ(core::wayp_anz, -1);
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2656));

    // The option chosen last time is preselected; a cancel while the points are walked.
    core::op_abort = false;
    core::rou_akt = 5;   // past the table (left so by an earlier run)
    core::max_wp_rou = 30;
    EXPECT_TRUE(T_to_R2::instance().akt[3]->isChecked());
    int calls = 0;
    hook_routes_made = [&](int, int) { ++calls; };
    QObject::connect(app::Op::instance().anz, &QLineEdit::textChanged, [] { core::op_abort = true; });
    T_to_R(TrParams{false, 0.05f, "X"});
    EXPECT_EQ(core::rou_anz, 0);
    EXPECT_LE(core::rou_akt, core::rou_anz);
    EXPECT_EQ(core::wayp_anz, -1);
    EXPECT_EQ(calls, 1);
}

TEST_F(TrackRoute, ARangeOutsideTheTrackBeeps)
{
    set_track(l_shape());
    for (auto [f, t] : std::vector<std::pair<int, int>>{{-1, 5}, {0, 0}, {20, 20}, {0, 21}, {8, 3}}) {
        core::track_sel_from = f;
        core::track_sel_to = t;
        test::Scripted s;
        T_to_R(TrParams{false, 0.05f, "X"});
        EXPECT_EQ(s.beeps, 1) << f << " " << t;
        EXPECT_EQ(core::rou_anz, -1);
    }
}

TEST_F(TrackRoute, TheMeanOfARangeAcross180DegreesStaysOnTheDateLine)
{
    // Two points 1000 semicircles on each side of 180 degrees, an hour apart on one day.
    set_track({{semi(10), 2147483647 - 999}, {semi(10), -2147483647 - 1 + 1000}});
    core::track_pts[0].time = 86400 * 11000 + 3600;
    core::track_pts[1].time = 86400 * 11000 + 3600 + 1500;   // a second visit
    app::WpDialogFields seen;
    app::hooks.wp_dialog_show = [&](app::WpDialogFields& d) {
        seen = d;
        const int i = core::wayp_anz + 1;
        core::wayp.resize(i + 1);
        core::wayp[i].set_name(d.nam);
        core::wayp_anz = i;
        core::wayp_akt = i;
    };
    test::Scripted s;
    neu_WP_run(1, 0);
    app::WpDialogFields want;
    geo::pos_to_grid_text({semi(10), int32_t(-2147483647 - 1)}, want.zone, want.lon, want.lat, 0);
    EXPECT_EQ(seen.lat, want.lat);
    EXPECT_EQ(seen.lon, want.lon);
    EXPECT_EQ(seen.nam, "TR-001");
    EXPECT_EQ(core::wayp[0].time, -(86400 * 11000) - 2);
    EXPECT_EQ(core::mid_name, "TR-001");
}

TEST_F(TrackRoute, AWaypointOnTheCurrentPointKeepsItsTimeAndACancelLeavesTheFirst)
{
    test::Scripted s;
    set_track(l_shape());
    app::hooks.wp_dialog_show = [&](app::WpDialogFields& d) {
        EXPECT_TRUE(d.alt.empty());
        const int i = core::wayp_anz + 1;
        core::wayp.resize(i + 1);
        core::wayp[i].set_name(d.nam);
        core::wayp_anz = i;
        core::wayp_akt = i;
    };
    neu_WP_run(0, 7);
    EXPECT_EQ(core::wayp[0].time, core::track_pts[7].time);
    app::hooks.wp_dialog_show = [](app::WpDialogFields&) { core::wayp_akt = -1; };
    neu_WP_run(0, 7);
    EXPECT_EQ(core::wayp_akt, 0);
    // an empty range beeps
    core::track_sel_from = 5;
    core::track_sel_to = 4;
    neu_WP_run(1, 0);
    EXPECT_EQ(s.beeps, 1);
}

TEST_F(TrackRoute, DialogKeysFollowTheNameRules)
{
    class T_to_R& d = T_to_R::instance();
    EXPECT_EQ(d.nam_KeyPress(" "), "-");
    EXPECT_EQ(d.Rounam_KeyPress(" "), " ");
    EXPECT_EQ(d.nam_KeyPress("a"), "A");
    EXPECT_EQ(d.Rounam_KeyPress("\xe4"), "AE");
    d.set_text(d.nam, "X");
    d.reject();   // Esc
    EXPECT_TRUE(d.text(d.nam).empty());
}
