// Behaviours that cross windows through hooks, run through the program's own wiring (the real
// start-up of wiring_env.h): nothing here replaces a hook. Where a case counts the calls of a hook
// it wraps the program's own filling, which still runs.
#include "wiring_env.h"

#include "geo/degtext.h"
#include "geo/geo_util.h"

#include "app/op.h"
#include "app/op2.h"
#include "app/zorder.h"
#include "app/vbcombo.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/track.h"
#include "core/wayp_box.h"
#include "edit/choosers.h"
#include "edit/routen.h"
#include "platform/colors.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "map/render/calfile.h"
#include "map/render/transform.h"
#include "map/window/cal_state.h"
#include "link/link.h"
#include "support/garmin_records.h"
#include "support/receiver_sim.h"
#include "map/window/map_wire.h"
#include "platform/cp1252.h"
#include "platform/vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class CrossWindow : public WiringTest {
protected:
    // The map panel and the map window opened and drawn with the panel's draw button.
    map::zeich_st& draw(bool waypoints, bool track, bool routes = false)
    {
        map::zeich_st& p = map::zeich_st::instance();
        p.show();
        map::zeich& w = map::zeich::instance();
        w.resize(600, 420);
        map::check_set(p.zeigen_w, waypoints ? 1 : 0);
        map::check_set(p.zeigen_t, track ? 1 : 0);
        map::check_set(p.zeigen_r, routes ? 1 : 0);
        map::check_set(p.zeigen_k, 0);
        p.OK_Click(0);
        EXPECT_GT(map::zeich_scale, 0);
        EXPECT_GE(app::zeich_state, 1);
        return p;
    }
    static const QImage& store() { return map::zeich::instance().store(); }
    // Not-white pixels (or pixels of the colour `bgr`) of the store in the square of half side
    // `r` pixels around a drawing point.
    static int ink(float x, float y, int r, int bgr = -1)
    {
        const QRgb want = bgr < 0 ? 0 : platform::bgr(bgr).rgb() & 0xFFFFFF;
        const QImage& img = store();
        const int cx = int(std::lround(x * map::scale_ratio_x)), cy = int(std::lround(y * map::scale_ratio_y));
        int n = 0;
        for (int py = cy - r; py <= cy + r; ++py)
            for (int px = cx - r; px <= cx + r; ++px)
                if (img.valid(px, py) &&
                    (bgr < 0 ? (img.pixel(px, py) & 0xFFFFFF) != 0xFFFFFF : (img.pixel(px, py) & 0xFFFFFF) == want))
                    ++n;
        return n;
    }
    // Not-white pixels in the store's pixel column through the middle of the segment i..i+1, up
    // to 5 pixels above and below it: the segment's line width there.
    static int width_at(int i)
    {
        float x0, y0, x1, y1;
        map::track_pt_xy(i, x0, y0);
        map::track_pt_xy(i + 1, x1, y1);
        const QImage& img = store();
        const int cx = int(std::lround((x0 + x1) / 2 * map::scale_ratio_x));
        const int cy = int(std::lround((y0 + y1) / 2 * map::scale_ratio_y));
        int n = 0;
        for (int py = cy - 5; py <= cy + 5; ++py)
            if (img.valid(cx, py) && (img.pixel(cx, py) & 0xFFFFFF) != 0xFFFFFF) ++n;
        return n;
    }
    // A track of n points one minute apart, 0.01 degree steps east (about 740 m, 3 km/h... 44 km/h).
    static void make_track(int n)
    {
        core::track_resize(n - 1);
        for (int i = 0; i < n; ++i) {
            core::track_rec& r = core::track_pts[size_t(i)];
            r.pos = {geotest::semi(48.1), geotest::semi(11.5 + 0.01 * i)};
            r.time = 1000 + 60 * i;
            r.section_col = i == 0 ? 1 : 0;
            r.alt = -32768;
        }
        core::track_changed = false;
    }
    // A receiver on port 3 whose waypoints (D108) carry symbols and routes come as A201.
    std::unique_ptr<test::ReceiverSim> receiver_with_symbols()
    {
        auto sim = std::make_unique<test::ReceiverSim>();
        unit_on_port(*sim);
        sim->set_protocols({"P000", "L001", "A010", "A100", "D108", "A201", "D201", "D108", "D210", "A300", "D300"});
        return sim;
    }
    // Route 0 in red from `a` to `b`, as the only route.
    static void red_route(const std::string& name, int a, int b)
    {
        core::rou_rec r;
        r.name = name;
        r.keys = core::wayp_name(a) + "$" + core::wayp_name(b) + "$";
        r.colour = 4;
        core::rou_add(r);
        ASSERT_EQ(core::rou_anz, 0);
    }
    // Waypoints a and b with the red route "ROUTE" between them and c beside it, all routes drawn
    // with or without their names.
    struct Three {
        int a, b, c;
    };
    Three route_and_spare(bool names)
    {
        const Three t{add_wp("AAAAAA", 48.10, 11.50), add_wp("BBBBBB", 48.10, 11.60), add_wp("CCCCCC", 48.16, 11.55)};
        red_route("ROUTE", t.a, t.b);
        map::zeich_st& p = draw(false, false, true);
        map::check_set(p.zeigen_rm, 0);
        map::check_set(p.zeigen_rn, names ? 1 : 0);
        p.OK_Click(0);
        return t;
    }
};

}   // namespace

// A marked range is highlighted again after a full drawing (here the draw button after the
// mark): the drawing forgets the old highlight while it paints and marks the range at its end.
TEST_F(CrossWindow, MarkedRangeStaysHighlightedAfterARedraw)
{
    make_track(12);
    map::zeich_st& p = draw(false, true);
    ASSERT_GT(width_at(7), 0);   // the track is drawn
    const int plain = width_at(7);
    p.Edit_t->click();   // Edit Track, where ranges are marked
    core::track_sel_from = 2;
    core::track_sel_to = 5;
    map::mark_bereich(1, 2, 5);   // as the mark menu does
    EXPECT_TRUE(map::sel_drawn);
    const int marked = width_at(3);
    EXPECT_GE(marked, plain + 2);   // three times the track's width

    p.OK_Click(0);   // drawn anew, as a zoom or pan does
    EXPECT_TRUE(map::sel_drawn);
    EXPECT_EQ(map::sel_drawn_from, 2);
    EXPECT_EQ(map::sel_drawn_to, 5);
    EXPECT_EQ(width_at(3), marked);   // the highlight is there on the fresh picture
    EXPECT_EQ(width_at(7), plain);    // outside the range the track keeps its width

    // The next marking takes the old highlight away: the stretch gets its plain width back and is
    // not left white.
    core::track_sel_from = 6;
    core::track_sel_to = 9;
    map::mark_bereich(1, 6, 9);
    EXPECT_EQ(width_at(3), plain);
    EXPECT_EQ(width_at(7), marked);
}

// Range colouring by the speed limit colours each segment by the track's speed at its end: red
// above the limit, blue below, as the full drawing does. Each step is 0.01 degree of longitude
// at 48.1 degrees north in 60 s: GeodSolve -i -p 9 <<< "48.1 11.5 48.1 11.51" gives
// 743.870 m, so 44.6 km/h.
TEST_F(CrossWindow, SpeedLimitColoursTheMarkedRangeBySpeed)
{
    make_track(12);
    core::track_pts[8].time = core::track_pts[7].time + 600;   // ten minutes: 4.5 km/h at point 8
    for (int i = 9; i < 12; ++i) core::track_pts[size_t(i)].time = core::track_pts[size_t(i - 1)].time + 60;
    core::speed_filter = 0;   // the speed from the previous point
    map::zeich_st& p = draw(false, true);
    map::check_set(p.zeigen_gesch, 1);
    p.gesch_feld->setText("20");
    const std::vector<int> c = map::track_eff_colours();
    EXPECT_EQ(map::track_col_mode, 1);
    EXPECT_EQ(c[3], 4);   // 44.6 km/h > 20: red
    EXPECT_EQ(c[8], 3);   // 4.5 km/h: blue
    EXPECT_EQ(c[9], 4);
}

// The point evaluation of the Edit Track frame shows the speed at the current point.
TEST_F(CrossWindow, PointEvaluationShowsTheSpeed)
{
    make_track(12);
    core::speed_filter = 0;
    map::zeich_st& p = draw(false, true);
    p.Edit_t->click();
    p.punkt_index->setValue(3);
    const std::string box = platform::from_q(p.ausw->toPlainText());
    const std::string label = vb::trim(core::lang_text(4520));
    const size_t at = box.find(label);
    ASSERT_NE(at, std::string::npos) << box;
    const std::string line = box.substr(at, box.find('\n', at) - at);
    // 743.870 m in 60 s (GeodSolve above): 44.6 km/h, shown whole above 20.
    EXPECT_NE(line.find("45 " + core::speed_unit), std::string::npos) << line;
}

// A waypoint inserted into a route shown on the map is drawn into the map at once: the old leg
// painted over in white, the two new legs in the route's colour.
TEST_F(CrossWindow, WaypointInsertedIntoARouteIsDrawnIntoTheMap)
{
    // Without the route's name on the map the change is drawn in place.
    const auto [a, b, c] = route_and_spare(false);
    float ax, ay, bx, by, cx, cy;
    map::wp_xy(a, ax, ay);
    map::wp_xy(b, bx, by);
    map::wp_xy(c, cx, cy);
    // Points along the legs, a quarter of the way from their first ends (clear of the symbols).
    const auto at = [](float x0, float y0, float x1, float y1) {
        return std::pair{x0 + (x1 - x0) / 4, y0 + (y1 - y0) / 4};
    };
    const auto [ox, oy] = at(ax, ay, bx, by);
    const auto [nx, ny] = at(ax, ay, cx, cy);
    ASSERT_GT(ink(ox, oy, 1), 0);   // the route is drawn
    ASSERT_EQ(ink(nx, ny, 1), 0);
    // The map is told the route and the new point's neighbours (the program's own drawing runs).
    std::vector<int> seen;
    auto own = core::hooks.route_map_insert;
    ASSERT_TRUE(own);
    core::hooks.route_map_insert = [&seen, own](int r, int prev, int wp, int next) {
        seen = {r, prev, wp, next};
        own(r, prev, wp, next);
    };

    // The route editor with the route, its second point selected: the new point goes before it.
    core::rou_akt = 0;
    app::Form1& f = app::Form1::instance();
    f.Routen_akt->click();   // the main window's route editor button
    QListWidget* list = edit::Routen::instance().W_Liste;
    ASSERT_GE(list->count(), 2);
    list->setCurrentRow(1);
    core::wayp_akt = c;
    f.R_W_einfueg->click();   // the main window's insert-into-route button
    EXPECT_EQ(core::rou[0].keys, core::wayp_name(a) + "$" + core::wayp_name(c) + "$" + core::wayp_name(b) + "$");
    EXPECT_EQ(seen, (std::vector<int>{0, a, c, b}));

    EXPECT_EQ(ink(ox, oy, 1), 0);                          // the old leg is gone
    EXPECT_GT(ink(nx, ny, 1, core::col_code_rgb(4)), 0);   // the new leg, in the route's colour
}

// With the route's name on the map, a point inserted into the named first leg moves the name
// along: the map then is what a fresh drawing of the route shows.
TEST_F(CrossWindow, TheRouteNameMovesWithAPointInsertedIntoItsFirstLeg)
{
    const auto [a, b, c] = route_and_spare(true);
    map::zeich_st& p = map::zeich_st::instance();
    const QImage before = store().copy();

    core::rou_akt = 0;
    app::Form1& f = app::Form1::instance();
    f.Routen_akt->click();
    edit::Routen::instance().W_Liste->setCurrentRow(1);
    core::wayp_akt = c;
    f.R_W_einfueg->click();
    ASSERT_EQ(core::rou[0].keys, core::wayp_name(a) + "$" + core::wayp_name(c) + "$" + core::wayp_name(b) + "$");
    const QImage inserted = store().copy();
    EXPECT_NE(inserted, before);
    p.OK_Click(0);   // a fresh drawing of the route as it now runs
    EXPECT_EQ(inserted, store());
}

// A route deleted in the route editor leaves the shown map at once.
TEST_F(CrossWindow, ARouteDeletedInTheRouteEditorLeavesTheMap)
{
    const int a = add_wp("AAAAAA", 48.10, 11.50);
    const int b = add_wp("BBBBBB", 48.10, 11.60);
    red_route("WEG", a, b);
    map::zeich_st& p = draw(true, false, true);   // the waypoints keep the view when the route goes
    map::check_set(p.zeigen_rm, 0);
    p.OK_Click(0);
    float ax, ay, bx, by;
    map::wp_xy(a, ax, ay);
    map::wp_xy(b, bx, by);
    const float mx = (ax + bx) / 2, my = (ay + by) / 2;
    ASSERT_GT(ink(mx, my, 1, core::col_code_rgb(4)), 0);   // the route's leg

    core::rou_akt = 0;
    app::Form1::instance().Routen_akt->click();
    {
        test::Scripted s;
        s.box_text(3340, platform::vbOK);
        edit::Routen::instance().R_loesch->click();
        EXPECT_TRUE(s.done());
    }
    for (int i = 0; i <= core::rou_anz; ++i) ASSERT_NE(core::rou[size_t(i)].name.str().substr(0, 3), "WEG");
    EXPECT_GE(app::zeich_state, 1);
    EXPECT_EQ(ink(mx, my, 1, core::col_code_rgb(4)), 0);   // gone without another drawing
}

// Deleting waypoints from the main list while the map is shown draws the map again without them.
TEST_F(CrossWindow, DeletedWaypointLeavesTheShownMap)
{
    const int a = add_wp("KEEP01", 48.10, 11.50);
    const int b = add_wp("GONE01", 48.12, 11.56);
    add_wp("KEEP02", 48.14, 11.62);
    draw(true, false);
    float ax, ay, bx, by;
    map::wp_xy(a, ax, ay);
    map::wp_xy(b, bx, by);
    ASSERT_GT(ink(bx, by, 2), 0);   // the waypoint's symbol
    ASSERT_GT(ink(ax, ay, 2), 0);
    // One redraw for the deletion, by the program's own redraw.
    int redraws = 0;
    auto own = core::hooks.map_redraw;
    ASSERT_TRUE(own);
    core::hooks.map_redraw = [&redraws, own] {
        ++redraws;
        own();
    };

    const int line = core::wayp_box.find_data(b);
    ASSERT_GE(line, 0);
    core::wayp_box.select_range(0, core::wayp_box.count() - 1, false);
    core::wayp_box.set_selected(line, true);
    test::Scripted s;
    s.box_text(2060, platform::vbOK);
    app::Form1::instance().B_loesch_Click();
    EXPECT_TRUE(s.done());
    ASSERT_EQ(core::wayp_anz, 1);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(ink(bx, by, 2), 0);   // drawn again without it
    EXPECT_GT(ink(ax, ay, 2), 0);
}

// After a route download the main list, sorted by the route key, is sorted again: the waypoints
// that the routes hold carry their route number and come first.
TEST_F(CrossWindow, RouteDownloadSortsTheListSortedByRoute)
{
    auto sim = receiver_with_symbols();
    add_wp("AAAAAA", 1.0, 1.0);
    add_wp("ZZZZZZ", 2.0, 2.0);
    app::Form1& f = app::Form1::instance();
    int key = -1;
    for (int i = 0; i < f.sort->ListCount(); ++i)
        if (f.sort->List(i) == core::lang_text(1450)) key = i;
    ASSERT_GE(key, 0);
    {
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        f.sort->set_ListIndex(key);
    }
    ASSERT_EQ(core::wayp_box.count(), 2);
    EXPECT_EQ(core::wayp_box.line(0).substr(0, 3), "n  ");

    test::rec::Wpt z;
    z.ident = "ZZZZZZ";
    z.lat = geotest::semi(2.0);
    z.lon = geotest::semi(2.0);
    z.smbl = 18;
    z.color = 255;
    sim->set_routes({{29, test::rec::rte_hdr(201, 1, "ONE")}, {30, test::rec::wpt(108, z)}});
    {
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        app::job_run("R_L");
    }
    ASSERT_EQ(core::rou_anz, 0);
    ASSERT_EQ(core::wayp_anz, 1);   // the route's point settled on the waypoint there
    ASSERT_EQ(core::wayp_box.count(), 2);
    EXPECT_EQ(core::wayp_box.line(0).substr(0, 3), "01 ");
    EXPECT_NE(core::wayp_box.line(0).find("ZZZZZZ"), std::string::npos);
    EXPECT_EQ(core::wayp_box.line(1).substr(0, 3), "n  ");
    rlink::gar_port_close();
}

// The sort keys follow the receiver's capabilities as soon as it reports them: a receiver with
// waypoint symbols adds the symbol key (second place) at its first transfer.
TEST_F(CrossWindow, TheSymbolSortKeyComesWithTheReceiversSymbols)
{
    auto sim = receiver_with_symbols();
    add_wp("AAAAAA", 1.0, 1.0);
    app::Form1& f = app::Form1::instance();
    ASSERT_EQ(core::gar_symb, 0);
    const auto keys = [&] {
        std::vector<std::string> v;
        for (int i = 0; i < f.sort->ListCount(); ++i) v.push_back(f.sort->List(i));
        return v;
    };
    const std::string symbol = core::lang_text(2330);
    const std::vector<std::string> before = keys();
    ASSERT_EQ(std::count(before.begin(), before.end(), symbol), 0);
    test::rec::Wpt z;
    z.ident = "AAAAAA";
    z.lat = geotest::semi(1.0);
    z.lon = geotest::semi(1.0);
    sim->set_routes({{29, test::rec::rte_hdr(201, 1, "ONE")}, {30, test::rec::wpt(108, z)}});
    {
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        app::job_run("R_L");
    }
    rlink::gar_port_close();
    EXPECT_EQ(core::gar_symb, 2);
    const std::vector<std::string> after = keys();
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[1], symbol);
}

// An open evaluation shows the new units at once when the distance unit changes.
TEST_F(CrossWindow, TheOpenEvaluationFollowsTheDistanceUnit)
{
    make_track(10);
    map::zeich_st& p = draw(false, true);
    p.Edit_t->click();
    core::track_sel_from = 0, core::track_sel_to = 9;
    map::auswert();
    const auto box = [&] { return p.ausw->toPlainText().toStdString(); };
    ASSERT_NE(box().find(" km "), std::string::npos) << box();
    ASSERT_NE(box().find(" km/h"), std::string::npos) << box();
    {
        test::Scripted s;
        s.box_text(746, platform::vbYes);   // the speed in mph as well
        app::Form1::instance().einh_Click(1);
    }
    EXPECT_EQ(box().find("km"), std::string::npos) << box();
    EXPECT_NE(box().find(" mi "), std::string::npos) << box();
    EXPECT_NE(box().find(" mph"), std::string::npos) << box();
    EXPECT_EQ(p.meil_e->text().toStdString(), "mi");
    // The current point's evaluation too.
    core::track_sel_from = -1, core::track_sel_to = -1;
    map::auswert();
    {
        test::Scripted s;
        s.box_text(745, platform::vbYes);
        app::Form1::instance().einh_s_Click(0);
    }
    EXPECT_NE(box().find(" km/h"), std::string::npos) << box();
}

// The panel's map title: empty while no map was ever opened (not the program folder), and after
// a calibration file was read for the current map its file name and title (the calibration
// frame's title box the title).
TEST_F(CrossWindow, PanelShowsTheTitleOfTheMapRead)
{
    map::zeich_st& p = map::zeich_st::instance();
    EXPECT_EQ(platform::from_q(p.karte_titel2->text()), "");
    map::check_set(p.zeigen_k_best, 0);
    core::map_opts.zeigen_k_best = 0;
    // Laid out by hand: signature, version, title, picture size, two points, stretch, dpi, edges.
    dir.write("alps.cal",
              "Roamkit cal\r\n201\r\nAlpine Pass\r\n400 300\r\n0.0 0.0 592000000 107000000 A     \r\n"
              "400.0 300.0 592100000 107100000 B     \r\n35.0\r\n120\r\n 0   0   0   0  \r\n");
    map::karte_dir = dir.file("alps.jpg").string();
    map::cal_file = dir.file("alps.cal").string();
    map::cal_read("", 0);
    EXPECT_EQ(platform::from_q(p.karte_titel2->text()), "alps\r\nAlpine Pass");
    if (map::CalFrame* f = map::CalFrame::get()) {
        EXPECT_EQ(platform::from_q(f->karte_titel->text()), "Alpine Pass");
    }
}

// The delayed bring-to-front of the map: the panel follows the map window 1.5 s later, but not
// while a mouse button is held down on the map window (maus_x above -1, as the press sets it).
TEST_F(CrossWindow, PanelWaitsWhileAButtonIsHeldOnTheMap)
{
    app::hooks.map_panel();
    app::hooks.map_window();
    const double t0 = clock.t;
    clock.at(t0 + 1.0, [] { map::maus_x = 10; });
    clock.at(t0 + 3.0, [] { map::maus_x = -1; });
    app::zorder_wait(1, 0.5);
    EXPECT_GE(clock.t, t0 + 3.0 + 1.5 - clock.step - 1e-9);   // 1.5 s after the release
    EXPECT_LE(clock.t, t0 + 3.0 + 1.5 + clock.step + 1e-9);
}

// Bringing the main window to the front from an editing dialog (Ctrl+F6 in the route editor)
// shows it again when it was minimised.
TEST_F(CrossWindow, MainWindowComesToTheFrontFromTheRouteEditor)
{
    app::Form1& f = app::Form1::instance();
    f.showMinimized();
    ASSERT_TRUE(f.isMinimized());
    ASSERT_TRUE(edit::hooks.main_to_front);
    edit::hooks.main_to_front();
    EXPECT_FALSE(f.isMinimized());
    EXPECT_TRUE(f.isVisible());
}

// The send command goes on only when the send dialog has waypoints or routes ticked; while the
// dialog was never loaded nothing is chosen.
TEST_F(CrossWindow, SendGoesOnOnlyWithWaypointsOrRoutesTickedInTheSendDialog)
{
    ASSERT_TRUE(app::hooks.send_chosen);
    edit::selwp::unload();
    EXPECT_FALSE(app::hooks.send_chosen());
    edit::selwp& d = edit::selwp::instance();
    const struct {
        bool waypoints, routes, chosen;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const auto& c : cases) {
        d.ausw_w->setChecked(c.waypoints);
        d.ausw_r->setChecked(c.routes);
        EXPECT_EQ(app::hooks.send_chosen(), c.chosen) << "waypoints " << c.waypoints << ", routes " << c.routes;
    }
    edit::selwp::unload();
}

// A change of the position format closes the shown map window and ends a calibration under way:
// the panel shows its display frame again instead of the calibration controls.
TEST_F(CrossWindow, AFormatChangeClosesTheMapWindowAndEndsTheCalibration)
{
    add_wp("AAAAAA", 48.10, 11.50);
    add_wp("BBBBBB", 48.12, 11.56);
    map::zeich_st& p = draw(true, false);
    map::zeich& w = map::zeich::instance();
    w.show();
    map::cal_mode = true;
    app::cal_mode = true;
    p.Rahmen1->hide();
    p.zeich_cal->show();
    test::Scripted s;
    s.box_text(1220);
    app::Form1::instance().posform->set_ListIndex(2);
    EXPECT_TRUE(s.done());
    EXPECT_EQ(app::zeich_state, 0);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(app::cal_mode);
    EXPECT_FALSE(map::cal_mode);
    EXPECT_TRUE(p.zeich_cal->isHidden());
    EXPECT_FALSE(p.Rahmen1->isHidden());
}

// The main window's send command opens the program's send dialog with the sending caption; with
// nothing ticked there the send reports text 2657 and sends nothing.
TEST_F(CrossWindow, SendCommandAsksTheSendDialogFirst)
{
    add_wp("AAAAAA", 1.0, 1.0);
    std::string caption;
    test::Scripted s;
    s.modal("selwp", [&](QWidget* w) {
        auto& d = *static_cast<edit::selwp*>(w);
        caption = platform::from_q(d.windowTitle());
        d.ausw_w->setChecked(false);
        d.ausw_r->setChecked(false);
        d.OK->click();
        return platform::ModalAccepted;
    });
    s.modal("op", app::Op::run_shown);
    app::Form1::instance().Wayp_Garmin_Speichern->trigger();
    EXPECT_TRUE(s.done());
    EXPECT_EQ(caption, core::lang_text(1340));
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2657));
    edit::selwp::unload();
}

// The route key of the main list's sort asks the program's route chooser which routes count; the
// routes ticked there are the ones taken.
TEST_F(CrossWindow, TheRouteSortKeyTakesTheRoutesTickedInTheChooser)
{
    add_wp("AAAAAA", 1.0, 1.0);
    add_wp("BBBBBB", 2.0, 2.0);
    for (const char* n : {"ONE", "TWO", "THREE"}) {
        core::rou_rec r;
        r.name = n;
        r.keys = core::wayp_name(0) + "$";
        core::rou_add(r);
    }
    ASSERT_EQ(core::rou_anz, 2);
    app::Form1& f = app::Form1::instance();
    int key = -1;
    for (int i = 0; i < f.sort->ListCount(); ++i)
        if (f.sort->List(i) == core::lang_text(1090)) key = i;
    ASSERT_GE(key, 0);
    std::string caption;
    test::Scripted s;
    s.modal("selrou", [&](QWidget* w) {
        auto& d = *static_cast<edit::selrou*>(w);
        caption = platform::from_q(d.windowTitle());
        EXPECT_EQ(d.Routen_m->count(), 3);
        for (int i = 0; i < d.Routen_m->count(); ++i) d.Routen_m->item(i)->setSelected(i != 1);
        d.OK->click();
        return platform::ModalAccepted;
    });
    s.modal("op", app::Op::run_shown);
    f.sort->setCurrentIndex(key);
    emit f.sort->activated(key);
    EXPECT_TRUE(s.done());
    EXPECT_EQ(caption, core::lang_text(3840));
    EXPECT_EQ(core::rou_sel, "101");
    edit::selrou::unload();
}

// The main window's route editor button opens the program's route editor on the current route,
// or on the first route when the current one is the entry for a new route.
TEST_F(CrossWindow, RouteEditorButtonOpensTheEditorOnTheCurrentRoute)
{
    add_wp("AAAAAA", 1.0, 1.0);
    for (const char* n : {"ONE", "TWO"}) {
        core::rou_rec r;
        r.name = n;
        r.keys = core::wayp_name(0) + "$";
        core::rou_add(r);
    }
    ASSERT_EQ(core::rou_anz, 1);
    app::Form1& f = app::Form1::instance();
    edit::Routen& e = edit::Routen::instance();
    for (const auto& [current, shown] : {std::pair{1, 1}, std::pair{2, 0}}) {
        e.hide();
        core::rou_akt = current;
        f.Routen_akt->click();
        EXPECT_TRUE(core::rou_win_open);
        EXPECT_TRUE(e.isVisible());
        EXPECT_EQ(e.Route->currentIndex(), shown) << "current route " << current;
        EXPECT_EQ(platform::from_q(e.Route->currentText()), shown == 1 ? "TWO" : "ONE");
    }
}

// The main window's map panel button opens the program's panel with the scale in its scale field
// and only the current map left in the map table.
TEST_F(CrossWindow, MapPanelButtonShowsTheScaleAndCutsTheMapTable)
{
    ASSERT_FALSE(core::map_open);
    map::karte.resize(4);
    map::karte_anz = 3;
    app::Form1& f = app::Form1::instance();
    f.zeich_akt->click();
    EXPECT_TRUE(core::map_open);
    ASSERT_TRUE(map::zeich_st::loaded());
    EXPECT_TRUE(map::zeich_st::instance().isVisible());
    EXPECT_EQ(map::panel.massstab_feld, geo::scale_text(int32_t(core::massstab)));
    EXPECT_EQ(map::karte.size(), 1u);
    EXPECT_LE(map::karte_anz, 0);
    // With the panel open, a scale changed in the main window reaches the field on the next click.
    core::massstab = 25000;
    f.zeich_akt->click();
    EXPECT_EQ(map::panel.massstab_feld, geo::scale_text(25000));
    EXPECT_EQ(core::massstab, 25000);
}

// The track download from the main window opens the map panel and then receives the track; the
// window that tells its result ("200 Trackpunkte gelesen") is the one in front, not the panel. A
// second download, with that track held and the panel open, asks about the held track (No:
// replace it) and runs to its end.
TEST_F(CrossWindow, TheTrackDownloadsResultIsInFrontOfTheMapPanel)
{
    auto sim = receiver_with_symbols();
    sim->set_track(sim_track(200));
    app::Form1& f = app::Form1::instance();
    f.show();
    {
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        f.T_Garmin_Lesen->trigger();
        EXPECT_TRUE(s.done());
    }
    QApplication::processEvents();
    EXPECT_EQ(core::track_anz, 199);
    app::Op2& result = app::Op2::instance();
    EXPECT_EQ(result.anz_text().rfind(core::lang_text(2410, 200), 0), 0u) << result.anz_text();
    ASSERT_TRUE(map::zeich_st::loaded());
    EXPECT_TRUE(map::zeich_st::instance().isVisible());
    EXPECT_TRUE(result.isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &result);
    core::track_changed = false;   // as after a save: replacing it asks for nothing more
    {
        test::Scripted s;
        s.box_text(1290, platform::vbNo);
        s.modal("op", app::Op::run_shown);
        f.T_Garmin_Lesen->trigger();
        EXPECT_TRUE(s.done());
    }
    QApplication::processEvents();
    EXPECT_EQ(core::track_anz, 199);
    EXPECT_EQ(result.anz_text().rfind(core::lang_text(2410, 200), 0), 0u) << result.anz_text();
    rlink::gar_port_close();
}

// The route chooser of the sort by routes closed with Escape or its close button changes nothing:
// the list keeps its order and lines, the sort box shows the key it was sorted by again and the
// routes chosen for the sort stay (whichever key it was sorted by, the first or one further down);
// OK still sorts by the routes ticked.
TEST_F(CrossWindow, ADismissedRouteChooserLeavesTheListSortedAsItWas)
{
    add_wp("BBBBBB", 1.0, 1.0);
    add_wp("AAAAAA", 2.0, 2.0);
    add_wp("CCCCCC", 3.0, 3.0);
    core::rou_rec r;
    r.name = "ONE";
    r.keys = core::wayp_name(2) + "$";
    core::rou_add(r);
    app::Form1& f = app::Form1::instance();
    int key = -1;
    for (int i = 0; i < f.sort->ListCount(); ++i)
        if (f.sort->List(i) == core::lang_text(1090)) key = i;
    ASSERT_GE(key, 0);
    const auto lines = [] {
        std::vector<std::string> l;
        for (int i = 0; i < core::wayp_box.count(); ++i) l.push_back(core::wayp_box.line(i));
        return l;
    };
    const std::vector<std::string> before = lines();
    const std::string key_before = f.sort->Text(), sel_before = core::rou_sel;
    ASSERT_NE(key_before, core::lang_text(1090));
    // the list is sorted again (the sort job runs) only after OK
    const auto pick_routes_key = [&](const std::function<void(edit::selrou&)>& act, bool sorts) {
        test::Scripted s;
        s.modal("selrou", [&](QWidget* w) {
            auto& d = *static_cast<edit::selrou*>(w);
            d.show();
            QApplication::setActiveWindow(&d);   // the desktop activates the shown chooser
            QApplication::processEvents();
            act(d);
            EXPECT_FALSE(d.isVisible());
            return platform::ModalAccepted;
        });
        if (sorts) s.modal("op", app::Op::run_shown);
        f.sort->setCurrentIndex(key);
        emit f.sort->activated(key);
        EXPECT_TRUE(s.done());
    };
    const std::function<void(edit::selrou&)> escape = [](edit::selrou& d) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->window(), &d);
        QTest::keyClick(focused, Qt::Key_Escape);
    };
    const std::function<void(edit::selrou&)> close_button = [](edit::selrou& d) { EXPECT_TRUE(d.close()); };
    for (const auto& dismiss : {escape, close_button}) {
        pick_routes_key(dismiss, false);
        EXPECT_EQ(lines(), before);
        EXPECT_EQ(f.sort->Text(), key_before);
        EXPECT_EQ(core::rou_sel, sel_before);
    }
    // sorted by a key further down the box (the latitude): the dismissed chooser shows that one
    // again, not the first
    int latitude = -1;
    for (int i = 0; i < f.sort->ListCount(); ++i)
        if (f.sort->ItemData(i) == 940) latitude = i;
    ASSERT_GT(latitude, 0);
    {
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        f.sort->setCurrentIndex(latitude);
        emit f.sort->activated(latitude);
        EXPECT_TRUE(s.done());
    }
    const std::vector<std::string> by_latitude = lines();
    const std::string latitude_text = f.sort->Text();
    pick_routes_key(close_button, false);
    EXPECT_EQ(f.sort->ListIndex(), latitude);
    EXPECT_EQ(f.sort->Text(), latitude_text);
    EXPECT_EQ(lines(), by_latitude);
    pick_routes_key([](edit::selrou& d) { QTest::mouseClick(d.OK, Qt::LeftButton); }, true);
    EXPECT_EQ(f.sort->Text(), core::lang_text(1090));
    EXPECT_EQ(core::rou_sel, "1");
    EXPECT_NE(lines(), before);
    edit::selrou::unload();
}
