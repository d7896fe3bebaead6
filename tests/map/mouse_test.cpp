// The mouse on the map window, offscreen, with synthetic Qt mouse events: right drags zoom and
// pan, view commands and "back", track point picking, waypoint clicks, moves and new waypoints.
#include "map_util.h"

#include "app/shell.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/times.h"
#include "core/wayp_box.h"
#include "core/waypoints.h"
#include "edit/waypoint.h"
#include "map/render/drawing.h"
#include "map/render/labels.h"
#include "map/render/transform.h"
#include "map/window/mouse.h"
#include "map/window/popups.h"
#include "map/window/track_eval.h"
#include "map/window/track_mark.h"
#include "map/window/track_tools.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "support/fake_clock.h"
#include "support/scripted.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using maptest::pos;

class MouseTest : public maptest::MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        map::drawing_reset();
        map::mouse_reset();
        map::popups_reset();
        map::track_mark_reset();
        map::track_eval_reset();
        map::tool_hooks = map::TrackToolHooks{};
        map::track_cur = 0;
        core::wayp_box.reset();
        core::wayp_akt = -1, core::wp_sel_anz = 0, core::wayp_changed = false, core::mid_name.clear();
        app::zeich_state = 0;
        map::map_window_install();
        // Every view of these tests counts as showing something: zooming into an empty part
        // would otherwise offer the overview (the drawing's finish tests cover that question).
        map::draw_layers[map::layer_objects] = [objects = map::draw_layers[map::layer_objects]](map::DrawRun& r) {
            if (objects) objects(r);
            map::drawn_any = 1;
        };
        clock = std::make_unique<test::FakeClock>();
        // A box or menu that a test does not script fails it instead of waiting for a user.
        unexpected = std::make_unique<test::Scripted>();
    }
    void TearDown() override
    {
        unexpected.reset();
        maptest::map_window_uninstall();
        edit::waypoint_reset();
        map::popups_reset();
        map::mouse_reset();
        map::track_mark_reset();
        map::track_eval_reset();
        map::tool_hooks = map::TrackToolHooks{};
        core::wayp_box.reset();
        core::wayp_akt = -1, core::wp_sel_anz = 0, core::wayp_changed = false, core::mid_name.clear();
        map::hook_panel_put = nullptr;
        map::hook_overlay_changed = nullptr;
        clock.reset();
        MapTest::TearDown();
    }

    // Two waypoints framed by the overview at the panel's draw button, in landscape.
    void draw(bool track_shown = false, core::pos_rec a = pos(47.0, 8.0), core::pos_rec b = pos(47.1, 8.3))
    {
        core::wayp.resize(2);
        core::wayp[0].set_pos(a);
        core::wayp[0].set_name("ALPHA");
        core::wayp[1].set_pos(b);
        core::wayp[1].set_name("BRAVO");
        core::wayp_anz = 1;
        if (track_shown) make_track_line();
        map::zeich_st& p = map::zeich_st::instance();
        map::panel.zeigen_w = track_shown ? 0 : 1, map::panel.zeigen_t = track_shown ? 1 : 0;
        map::panel.zeigen_r = 0;
        map::panel.massstab_akt = 0;
        core::map_opts.quer = 1;
        p.panel_put();
        map::zeich& w = map::zeich::instance();
        w.resize(600, 300);
        p.OK_Click(0);
        ASSERT_GT(map::zeich_scale, 0);
    }
    // The waypoints in the hit grid and in the main list, as the drawing and the main window
    // would leave them.
    void waypoints_placed()
    {
        for (int i = 0; i <= core::wayp_anz; ++i) {
            float x = 0, y = 0;
            map::wp_xy(i, x, y);
            map::hit_grid_set(int(std::lround(x)), int(std::lround(y)), int16_t(i + 1));
            core::wayp_box.add_item(core::wayp[i].name(), i);
        }
    }
    // A track whose points lie at the given drawing positions (taken back to positions through
    // the drawn view), one minute apart.
    void track_at(const std::vector<std::pair<float, float>>& xy)
    {
        map::track_resize(int(xy.size()) - 1);
        for (size_t i = 0; i < xy.size(); ++i) {
            map::track_rec& r = map::track_pts[i];
            map::xy_to_wgs(xy[i].first, xy[i].second, r.pos);
            r.time = 1000000 + int32_t(i) * 60;
            r.eff_col = 1;
            r.draw_x = 0;
        }
        map::track_pts[0].pause = true;
        map::track_pts[0].section_col = 1;
    }
    // A placeholder track for the overview (replaced once the view is drawn).
    static void make_track_line()
    {
        map::track_resize(1);
        map::track_pts[0].pos = pos(47.0, 8.0);
        map::track_pts[1].pos = pos(47.1, 8.3);
    }

    void send(QEvent::Type type, Qt::MouseButton b, Qt::MouseButtons held, Qt::KeyboardModifiers m, float x, float y)
    {
        map::zeich& w = map::zeich::instance();
        const QPointF px(x * map::scale_ratio_x, y * map::scale_ratio_y);
        QMouseEvent e(type, px, w.mapToGlobal(px), b, held, m);
        QCoreApplication::sendEvent(&w, &e);
    }
    void press(Qt::MouseButton b, float x, float y, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, b, b, m, x, y);
    }
    void move(Qt::MouseButtons held, float x, float y, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        send(QEvent::MouseMove, Qt::NoButton, held, m, x, y);
    }
    void release(Qt::MouseButton b, float x, float y, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        send(QEvent::MouseButtonRelease, b, Qt::NoButton, m, x, y);
    }
    void drag(Qt::MouseButton b, float x0, float y0, float x1, float y1, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(b, x0, y0, m);
        move(b, (x0 + x1) / 2, (y0 + y1) / 2, m);
        move(b, x1, y1, m);
        release(b, x1, y1, m);
    }
    // The frame's centre in drawing units.
    static float mid_x() { return map::sheet_off_x + map::sheet_scroll_x / 2.0f; }
    static float mid_y() { return map::draw_h - map::sheet_off_y - map::sheet_scroll_y / 2.0f; }

    static std::vector<std::string> visible_entries(QWidget* menu)
    {
        std::vector<std::string> r;
        for (QAction* a : static_cast<QMenu*>(menu)->actions())
            if (a->isVisible()) r.push_back(a->objectName().toStdString());
        return r;
    }

    std::unique_ptr<test::FakeClock> clock;
    std::unique_ptr<test::Scripted> unexpected;
};

core::pos_rec at(float x, float y)
{
    core::pos_rec p;
    map::xy_to_wgs(x, y, p);
    return p;
}

// ---- right button -------------------------------------------------------------------------------

TEST_F(MouseTest, RightDragZoomsToTheRectangleEitherWay)
{
    draw();
    // Lower left and upper right corner of the rectangle, in the view before the zoom.
    const float x0 = 60, y0 = 130, x1 = 140, y1 = 80;
    const core::pos_rec sw = at(x0, y0), ne = at(x1, y1);
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse);
        if (reverse) drag(Qt::RightButton, x1, y1, x0, y0);
        else drag(Qt::RightButton, x0, y0, x1, y1);
        EXPECT_EQ(map::panel.massstab_akt, 2);
        EXPECT_EQ(map::view_lat0, sw.lat);
        EXPECT_EQ(map::view_lon0, sw.lon);
        EXPECT_EQ(map::view_lat1, ne.lat);
        EXPECT_EQ(map::view_lon1, ne.lon);
        EXPECT_EQ(map::drag_mode, 0);
        EXPECT_EQ(map::maus_x, -1.0f);
        EXPECT_FALSE(map::rubber_rect.visible);
        // Back to the overview, for the second direction.
        map::panel.massstab_akt = 0;
        map::zeich_st::instance().panel_put();
        map::zeich_zeichnen0();
    }
}

TEST_F(MouseTest, ShiftHeldDuringARightDragPansThePressedPointUnderTheRelease)
{
    draw();
    const float x0 = 100, y0 = 100, x1 = 130, y1 = 90;
    const core::pos_rec a = at(x0, y0), b = at(x1, y1);
    const int32_t lat0 = map::view_lat0, lon0 = map::view_lon0, lat1 = map::view_lat1, lon1 = map::view_lon1;
    press(Qt::RightButton, x0, y0);
    EXPECT_EQ(map::drag_mode, 1);
    move(Qt::RightButton, x1, y1, Qt::ShiftModifier);
    EXPECT_EQ(map::drag_mode, 2);
    EXPECT_TRUE(map::rubber_line.visible);
    EXPECT_FALSE(map::rubber_rect.visible);
    release(Qt::RightButton, x1, y1, Qt::ShiftModifier);
    EXPECT_EQ(map::panel.massstab_akt, 2);
    EXPECT_EQ(map::view_lat0, lat0 - (b.lat - a.lat));
    EXPECT_EQ(map::view_lon0, lon0 - (b.lon - a.lon));
    EXPECT_EQ(map::view_lat1, lat1 - (b.lat - a.lat));
    EXPECT_EQ(map::view_lon1, lon1 - (b.lon - a.lon));
    // The pressed place now lies under the release (the free view takes its own rounded scale).
    float x = 0, y = 0;
    map::wgs_to_xy(a, x, y, -1);
    EXPECT_NEAR(x, x1, 1.0);
    EXPECT_NEAR(y, y1, 1.0);
}

TEST_F(MouseTest, ARightReleaseTwoUnitsAwayIsAClickAndOpensTheViewMenu)
{
    draw();
    test::Scripted s;
    s.modal("m_mitte", [](QWidget* m) {
        const auto v = visible_entries(m);
        EXPECT_EQ(std::count(v.begin(), v.end(), "cal_pan0"), 0);
        return platform::ModalRejected;
    });
    const int32_t lat0 = map::view_lat0;
    press(Qt::RightButton, 100, 100);
    release(Qt::RightButton, 102, 100);
    EXPECT_EQ(map::view_lat0, lat0);
    EXPECT_TRUE(s.done());
    // In the margin, the margin menu.
    s.modal("mm_rand", [](QWidget*) { return platform::ModalRejected; });
    press(Qt::RightButton, 2, 100);
    release(Qt::RightButton, 2, 100);
    EXPECT_TRUE(s.done());
}

TEST_F(MouseTest, ZoomInKeepsThePressedPointAndBackRestoresTheViewExactly)
{
    draw();
    map::panel.massstab_feld = "1 : 50 000";
    core::map_opts.quer = 1;
    map::zeich_st::instance().panel_put();
    const int32_t before[4] = {map::view_lat0, map::view_lon0, map::view_lat1, map::view_lon1};
    const float step_x = map::sheet_step_x, step_y = map::sheet_step_y;
    core::pos_rec span0;
    map::view_span(span0);
    const float px = 120, py = 90;
    const core::pos_rec p = at(px, py);

    // Shift and a right click: zoom in x2 about the pressed point.
    press(Qt::RightButton, px, py, Qt::ShiftModifier);
    release(Qt::RightButton, px, py, Qt::ShiftModifier);
    EXPECT_EQ(map::panel.massstab_akt, 2);
    EXPECT_EQ(map::view_lon0, vb::clng(p.lon - span0.lon / 4.0));
    EXPECT_EQ(map::view_lat1, vb::clng(p.lat + span0.lat / 4.0));
    float x = 0, y = 0;
    map::wgs_to_xy(p, x, y, -1);
    EXPECT_NEAR(x, mid_x(), 0.5);
    EXPECT_NEAR(y, mid_y(), 0.5);
    core::pos_rec span1;
    map::view_span(span1);
    EXPECT_NEAR(double(span1.lon) / span0.lon, 0.5, 0.03);

    // "back" from the view menu restores corners, sheet position, scale mode and landscape.
    test::Scripted s;
    s.modal("m_mitte", [](QWidget*) {
        map::MapMenus& m = map::map_menus();
        EXPECT_TRUE(m.m_zoom[5]->isEnabled());
        m.m_zoom[5]->trigger();
        return platform::ModalAccepted;
    });
    press(Qt::RightButton, px, py);
    release(Qt::RightButton, px, py);
    EXPECT_EQ(map::view_lat0, before[0]);
    EXPECT_EQ(map::view_lon0, before[1]);
    EXPECT_EQ(map::view_lat1, before[2]);
    EXPECT_EQ(map::view_lon1, before[3]);
    EXPECT_EQ(map::sheet_step_x, step_x);
    EXPECT_EQ(map::sheet_step_y, step_y);
    EXPECT_EQ(map::panel.massstab_akt, 0);
    EXPECT_EQ(core::map_opts.quer, 1);
    EXPECT_FALSE(map::map_menus().m_zoom[5]->isEnabled());   // one step only
}

TEST_F(MouseTest, BackRestoresTheLandscapeBoxChangedSinceTheZoom)
{
    draw();
    map::zeich_st& p = map::zeich_st::instance();
    core::map_opts.quer_auto = 0;
    core::map_opts.quer = 1;
    p.panel_put();
    map::check_set(p.quer_auto, 0);
    ASSERT_EQ(map::check_value(p.quer), 1);
    const float px = 120, py = 90;
    press(Qt::RightButton, px, py, Qt::ShiftModifier);   // zoom in: the view is remembered
    release(Qt::RightButton, px, py, Qt::ShiftModifier);
    map::check_set(p.quer, 0);   // then the user switches to portrait
    test::Scripted s;
    s.modal("m_mitte", [](QWidget*) {
        map::map_menus().m_zoom[5]->trigger();
        return platform::ModalAccepted;
    });
    press(Qt::RightButton, px, py);
    release(Qt::RightButton, px, py);
    EXPECT_TRUE(s.done());
    EXPECT_EQ(map::panel.massstab_akt, 0);
    EXPECT_EQ(map::check_value(p.quer), 1);
    EXPECT_EQ(core::map_opts.quer, 1);
}

TEST_F(MouseTest, ZoomOutTwiceDoublesTheExtentTwice)
{
    draw();
    map::zeich_st::instance().panel_put();
    core::pos_rec e0, e2;
    map::view_span(e0);
    for (int k = 0; k < 2; ++k) {
        map::maus_x = mid_x(), map::maus_y = mid_y();
        map::m_zoom_Click(1);
    }
    map::view_span(e2);
    EXPECT_NEAR(double(e2.lat) / e0.lat, 4.0, 0.05);
    EXPECT_NEAR(double(e2.lon) / e0.lon, 4.0, 0.05);
}

TEST_F(MouseTest, MarginStepsInFixedScaleModeAreBroughtToTenths)
{
    draw();
    map::panel.massstab_akt = 1;
    map::panel.massstab_feld = "1 : 25 000";
    map::zeich_st::instance().panel_put();
    map::zeich_zeichnen0();
    const float sx = map::sheet_step_x;
    for (int k = 0; k < 3; ++k) {
        map::maus_x = map::sheet_off_x + map::sheet_scroll_x + 2.0f;   // right of the frame
        map::maus_y = mid_y();
        map::m_rand_Click(2);
    }
    EXPECT_FLOAT_EQ(map::sheet_step_x, sx + 0.3f);
}

TEST_F(MouseTest, ViewCommandsAtTheTypedScaleMoveTheSheetPosition)
{
    draw();
    map::panel.massstab_akt = 1;
    map::panel.massstab_feld = "1 : 25 000";
    map::zeich_st::instance().panel_put();
    map::zeich_zeichnen0();
    ASSERT_EQ(map::zeich_scale, 25000);
    // "Zoom: scale" 60 % across the frame at the typed scale: a = 0.6, floor(0.7) / 2 = 0.
    map::maus_x = map::sheet_off_x + 0.6f * map::sheet_scroll_x, map::maus_y = mid_y();
    map::m_zoom_Click(2);
    EXPECT_EQ(map::sheet_step_x, 0.0f);
    // Centring on the pressed point at the frame's centre leaves the position.
    map::sheet_step_x = 1.5f, map::sheet_step_y = 0.5f;
    map::maus_x = map::sheet_off_x + map::sheet_scroll_x / 2.0f;
    map::maus_y = map::sheet_off_y + map::sheet_scroll_y / 2.0f;
    map::m_pan_Click(3);
    EXPECT_EQ(map::sheet_step_x, 1.5f);
    EXPECT_EQ(map::sheet_step_y, 0.5f);
    EXPECT_EQ(map::panel.massstab_akt, 1);
}

TEST_F(MouseTest, AMarginStepFromInsideTheFrameMovesNothingButSwitchesToTheFreeView)
{
    draw();
    const int32_t lat0 = map::view_lat0, lon0 = map::view_lon0;
    map::maus_x = mid_x(), map::maus_y = mid_y();
    map::m_rand_Click(0);
    EXPECT_EQ(map::panel.massstab_akt, 2);
    EXPECT_EQ(map::view_lat0, lat0);
    EXPECT_EQ(map::view_lon0, lon0);
    EXPECT_TRUE(map::map_menus().m_zoom[5]->isEnabled());
}

TEST_F(MouseTest, ARightPressOnTheDiagramBandStartsNoDragAndItsReleaseOpensNothing)
{
    draw();
    map::diag_mode = 1;
    map::diag_rect = {map::draw_h - 30, map::draw_h - 5, 20, 200};
    press(Qt::RightButton, 100, map::draw_h - 20);
    EXPECT_EQ(map::drag_mode, 0);
    release(Qt::RightButton, 100, map::draw_h - 20);   // no menu is expected
    EXPECT_EQ(map::maus_x, -1.0f);
}

TEST_F(MouseTest, CursorPositionShowsInsideTheFrameOnly)
{
    draw();
    core::map_opts.pos_zeig_on = 1;
    QLabel* label = map::zeich::instance().pos;
    // With a reference point: its name, the distance and the bearing in front of the position.
    core::refp.name = "HOME  ";
    core::refp_pos = core::wayp[0].pos();
    move(Qt::NoButton, mid_x(), mid_y());
    EXPECT_TRUE(label->isVisibleTo(&map::zeich::instance()));
    std::string text = platform::from_q(label->text());
    EXPECT_EQ(text.rfind(core::lang_text(2610, "HOME  ") + " ", 0), 0u) << text;
    EXPECT_NE(text.find(" " + core::dist_unit + " "), std::string::npos) << text;
    // Without one (a new list's "??????", an emptied list's blanks) the label measures from
    // nowhere (not from 0 N 0 E): the position alone.
    for (const char* none : {"??????", "      "}) {
        core::refp.name = none;
        core::refp_pos = core::pos_rec{};
        move(Qt::NoButton, mid_x() + 2, mid_y());
        move(Qt::NoButton, mid_x(), mid_y());
        text = platform::from_q(label->text());
        EXPECT_EQ(text.find(vb::trim(core::lang_text(2610, ""))), std::string::npos) << text;
        EXPECT_EQ(text.find(" " + core::dist_unit + " "), std::string::npos) << text;
        EXPECT_NE(text.find_first_of("0123456789"), std::string::npos) << text;
        EXPECT_NE(text[0], ' ') << text;
    }
    move(Qt::NoButton, 1, 1);
    EXPECT_FALSE(label->isVisibleTo(&map::zeich::instance()));
    // Movements of less than a unit are not handled.
    move(Qt::NoButton, 1.5f, 1.5f);
    EXPECT_EQ(map::mouse_local.last_move_x, 1.0f);
}

// The overview of two waypoints 110 degrees of longitude apart south of the equator (70 S 10 W,
// 20 N 100 E): the box is cut to 90 degrees (question 4960, "Ja") and then widened so that its
// projected outline fits, which moves its north edge some 40 degrees north; the view stays
// within the poles, also at the frame's edges under the cursor.
TEST_F(MouseTest, TheOverviewOfAWideBoxStaysWithinThePoles)
{
    test::Scripted s;
    s.box_text(4960, platform::vbYes);
    draw(false, pos(-70.0, -10.0), pos(20.0, 100.0));
    using maptest::semi;
    EXPECT_GT(map::view_lat1, semi(50.0));
    EXPECT_LE(map::view_lat1, semi(90.0));
    EXPECT_GE(map::view_lat0, semi(-90.0));
    // the frame's two edges, just inside
    for (const float y : {map::draw_h - map::sheet_off_y - map::sheet_scroll_y + 1, map::draw_h - map::sheet_off_y - 1}) {
        const core::pos_rec p = at(mid_x(), y);
        EXPECT_LE(p.lat, semi(90.0)) << y;
        EXPECT_GE(p.lat, semi(-90.0)) << y;
    }
}

// Overviews of wide boxes (cut to 90 degrees, question 4960, "Ja") near either pole, in the
// three degree formats: the frame, whose height at the overview's scale shows more latitude
// than the flat box holds, stays within the poles at its top and bottom edges (a box of
// 70 .. 85 N, 10 W .. 100 E, must not show 91.8 N at the frame's top edge).
TEST_F(MouseTest, TheOverviewOfAWideBoxNearAPoleStaysWithinThePoles)
{
    const struct {
        double lat0, lon0, lat1, lon1;
    } boxes[] = {
        {70, -10, 85, 100}, {80, -60, 89.9, 60}, {60, 0, 89, 170},     {10, -50, 85, 50},
        {-85, -10, -70, 100}, {-89.9, -60, -80, 60}, {-89, 0, -60, 170}, {-85, -50, -10, 50},
    };
    for (const int format : {0, 1, 2}) {
        for (const auto& b : boxes) {
            SCOPED_TRACE("format " + std::to_string(format) + ", " + std::to_string(b.lat0) + " .. " +
                         std::to_string(b.lat1));
            use(format);
            test::Scripted s;
            s.box_text(4960, platform::vbYes);
            draw(false, pos(b.lat0, b.lon0), pos(b.lat1, b.lon1));
            using maptest::semi;
            for (const float y :
                 {map::draw_h - map::sheet_off_y - map::sheet_scroll_y + 1, map::draw_h - map::sheet_off_y - 1}) {
                const core::pos_rec p = at(mid_x(), y);
                EXPECT_LE(p.lat, semi(90.0)) << y;
                EXPECT_GE(p.lat, semi(-90.0)) << y;
            }
            // the waypoint of the box's west end is drawn in the frame
            float x = 0, y = 0;
            map::wgs_to_xy(core::wayp[0].pos(), x, y, 0);
            EXPECT_GE(x, map::sheet_off_x - 0.5f);
            EXPECT_LE(y, map::draw_h - map::sheet_off_y + 0.5f);
            EXPECT_GE(y, map::draw_h - map::sheet_off_y - map::sheet_scroll_y - 0.5f);
        }
    }
}

TEST_F(MouseTest, HandDrawingAppendsPointsAndStartsASectionOnce)
{
    draw();
    int handz = 1;
    map::mouse_hooks.handz = [&] { return handz; };
    map::mouse_hooks.handz_set = [&](int v) { handz = v; };
    press(Qt::LeftButton, 100, 100);
    release(Qt::LeftButton, 100, 100);
    press(Qt::LeftButton, 110, 100);
    press(Qt::LeftButton, 500, 100);   // beyond the surface: stored, no line
    ASSERT_EQ(map::track_anz, 2);
    EXPECT_TRUE(map::track_pts[0].pause);
    EXPECT_EQ(map::track_pts[0].section_col, 2);
    EXPECT_FALSE(map::track_pts[1].pause);
    EXPECT_EQ(map::track_pts[1].section_col, 0);
    EXPECT_EQ(map::track_pts[1].alt, -32768);
    EXPECT_EQ(map::track_pts[1].pos, at(110, 100));
    EXPECT_EQ(handz, 2);
    EXPECT_EQ(map::current_point(), 2);
    EXPECT_TRUE(map::track_changed);
    // A full table takes no more points.
    map::track_resize(core::track_max_index);
    test::Scripted s;
    s.box_text(2400);
    press(Qt::LeftButton, 120, 100);
    EXPECT_EQ(map::track_anz, core::track_max_index);
}

// ---- track point picking ------------------------------------------------------------------------

class TrackPickTest : public MouseTest {
protected:
    void SetUp() override
    {
        MouseTest::SetUp();
        draw(true);
        map::edit_mode = true;
        // 20 points along a line, 5 units apart.
        std::vector<std::pair<float, float>> xy;
        for (int i = 0; i < 20; ++i) xy.push_back({40.0f + 5 * i, 100});
        track_at(xy);
    }
    static std::pair<float, float> pt(int i)
    {
        float x = 0, y = 0;
        map::track_pt_xy(i, x, y);
        return {x, y};
    }
};

TEST_F(TrackPickTest, DragFromPointSevenToTwelveMarksSevenToTwelveEitherWay)
{
    for (auto [a, b] : {std::pair{7, 12}, std::pair{12, 7}}) {
        map::track_sel_from = map::track_sel_to = 0;
        drag(Qt::LeftButton, pt(a).first, pt(a).second, pt(b).first + 0.5f, pt(b).second);
        EXPECT_EQ(map::track_sel_from, 7);
        EXPECT_EQ(map::track_sel_to, 12);
        EXPECT_EQ(map::tp_hit, -1);
        EXPECT_FALSE(map::rubber_line.visible);
    }
}

TEST_F(TrackPickTest, AClickOnAPointMakesItCurrentAndADragToPointOneMarksNothing)
{
    map::track_sel_from = 3, map::track_sel_to = 5;
    press(Qt::LeftButton, pt(9).first, pt(9).second);
    release(Qt::LeftButton, pt(9).first, pt(9).second);
    EXPECT_EQ(map::current_point(), 9);
    EXPECT_EQ(map::track_sel_from, 3);
    drag(Qt::LeftButton, pt(7).first, pt(7).second, pt(1).first, pt(1).second);
    EXPECT_EQ(map::current_point(), 1);
    EXPECT_EQ(map::track_sel_from, 3);
    EXPECT_EQ(map::track_sel_to, 5);
}

TEST_F(TrackPickTest, PointHitToleranceGrowsWithTheSpacingOfTheNeighbours)
{
    EXPECT_EQ(map::track_pt_hit(pt(4).first + 1.9f, pt(4).second), 4);
    // Neighbours 10 units apart: up to 10 / sqrt(8) = 3.5 units away.
    EXPECT_EQ(map::track_pt_hit(pt(4).first, pt(4).second + 3.4f), 4);
    EXPECT_EQ(map::track_pt_hit(pt(4).first, pt(4).second + 3.6f), -1);
    map::track_resize(0);
    EXPECT_EQ(map::track_pt_hit(pt(0).first + 2.0f, pt(0).second), 0);
    EXPECT_EQ(map::track_pt_hit(pt(0).first + 2.1f, pt(0).second), -1);
    map::track_resize(-1);
    EXPECT_EQ(map::track_pt_hit(50, 50), -1);
}

TEST_F(TrackPickTest, ARectangleCrossingTheTrackThreeTimesAsksRunByRun)
{
    // Three rows: east along y 100, back west along y 80, east again along y 60.
    std::vector<std::pair<float, float>> xy;
    for (int i = 0; i < 10; ++i) xy.push_back({40.0f + 10 * i, 100});
    for (int i = 0; i < 10; ++i) xy.push_back({130.0f - 10 * i, 80});
    for (int i = 0; i < 10; ++i) xy.push_back({40.0f + 10 * i, 60});
    track_at(xy);
    // x 75..105 holds points 4..6, 13..15 and 24..26.
    test::Scripted s;
    s.box(core::lang_text(5523, 1), platform::vbNo).box(core::lang_text(5523, 2), platform::vbNo);
    drag(Qt::LeftButton, 75, 50, 105, 110);
    ASSERT_EQ(s.shown.size(), 2u);
    const std::string& q = s.shown[0];
    EXPECT_NE(q.find(core::lang_text(5521)), std::string::npos);
    EXPECT_NE(q.find(core::lang_text(5522, 1, "0:02", core::time_text(1000000 + 4 * 60))), std::string::npos);
    EXPECT_NE(q.find(core::lang_text(5522, 2, "0:02", core::time_text(1000000 + 13 * 60))), std::string::npos);
    EXPECT_NE(q.find(core::lang_text(5522, 3, "0:02", core::time_text(1000000 + 24 * 60))), std::string::npos);
    EXPECT_NE(q.find(core::lang_text(5523, 1)), std::string::npos);
    EXPECT_NE(s.shown[1].find(core::lang_text(5523, 2)), std::string::npos);
    EXPECT_EQ(map::track_sel_from, 24);
    EXPECT_EQ(map::track_sel_to, 26);

    // Yes keeps the first run.
    test::Scripted yes;
    yes.box(core::lang_text(5523, 1), platform::vbYes);
    drag(Qt::LeftButton, 75, 50, 105, 110);
    EXPECT_EQ(map::track_sel_from, 4);
    EXPECT_EQ(map::track_sel_to, 6);
}

TEST_F(TrackPickTest, RectangleRunsCloseAtTheLastPointAndASmallOneIsAClick)
{
    drag(Qt::LeftButton, 120, 95, 150, 105);   // points 16..19
    EXPECT_EQ(map::track_sel_from, 16);
    EXPECT_EQ(map::track_sel_to, 19);
    drag(Qt::LeftButton, 20, 20, 30, 30);   // nothing inside
    EXPECT_EQ(map::track_sel_from, -1);
    EXPECT_EQ(map::track_sel_to, -1);
    // 3.9 by 3.9 units: a click, which offers leaving track edit.
    test::Scripted s;
    s.modal("mm_wayp", [](QWidget* m) {
        const auto v = visible_entries(m);
        EXPECT_EQ(v, (std::vector<std::string>{"m_edit1", "m_edit2", "abbr_1"}));
        return platform::ModalRejected;
    });
    drag(Qt::LeftButton, 20, 20, 23.9f, 23.9f);
    EXPECT_TRUE(s.done());
}

TEST_F(TrackPickTest, LeavingTrackEditHidesTheMarkedRange)
{
    map::track_sel_from = 10, map::track_sel_to = 20;
    map::m_edit_Click(1);
    EXPECT_FALSE(map::edit_mode);
    EXPECT_EQ(map::track_sel_from, -10);
    EXPECT_EQ(map::track_sel_to, -20);
}

// ---- waypoints ----------------------------------------------------------------------------------

class WaypointMouseTest : public MouseTest {
protected:
    void SetUp() override
    {
        MouseTest::SetUp();
        draw();
        waypoints_placed();
    }
    static std::pair<float, float> wp(int i)
    {
        float x = 0, y = 0;
        map::wp_xy(i, x, y);
        return {x, y};
    }
};

TEST_F(WaypointMouseTest, AClickOnAWaypointOpensItsPopupAfterHalfASecond)
{
    test::Scripted s;
    const double t0 = clock->t;
    s.modal("mm_wayp", [&](QWidget* m) {
        EXPECT_GE(clock->t - t0, 0.5);
        const auto v = visible_entries(m);
        for (const char* e : {"m_wayp0", "m_wayp1", "m_wayp2", "m_wayp3", "m_wayp6", "m_wayp7", "m_nwp"})
            EXPECT_NE(std::find(v.begin(), v.end(), e), v.end()) << e;
        EXPECT_EQ(std::find(v.begin(), v.end(), "m_edit0"), v.end());   // the track is not shown
        EXPECT_EQ(std::find(v.begin(), v.end(), "m_wayp4"), v.end());   // nothing marked
        EXPECT_EQ(platform::from_q(map::map_menus().m_wayp[6]->text()), core::lang_text(5260));
        EXPECT_FALSE(map::map_menus().m_wayp[7]->isEnabled());
        return platform::ModalRejected;
    });
    press(Qt::LeftButton, wp(1).first + 1, wp(1).second);
    release(Qt::LeftButton, wp(1).first + 1, wp(1).second);
    EXPECT_TRUE(s.done());
    EXPECT_EQ(core::wayp_akt, 1);
    EXPECT_EQ(map::maus_x, -1.0f);
}

TEST_F(WaypointMouseTest, ADoubleClickOpensTheWaypointAndTheNextClickActs)
{
    // The double click's own release goes to the modal dialog and never reaches the window; on
    // some systems it comes late, after the dialog. Either way it ends nothing, and the next
    // click on a waypoint opens that waypoint's popup.
    for (const bool late_release : {false, true}) {
        SCOPED_TRACE(late_release ? "release after the dialog" : "release swallowed by the dialog");
        test::Scripted s;
        s.modal("WAYPOINT", [&](QWidget* w) {
            EXPECT_EQ(vb::trim(edit::WAYPOINT::text(static_cast<edit::WAYPOINT*>(w)->nam)), "BRAVO");
            clock->t += 2;   // the user reads the dialog
            return platform::ModalRejected;
        });
        clock->at(clock->t + 0.2, [&] {
            send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {}, wp(1).first, wp(1).second);
        });
        press(Qt::LeftButton, wp(1).first, wp(1).second);
        release(Qt::LeftButton, wp(1).first, wp(1).second);
        if (late_release) release(Qt::LeftButton, wp(1).first, wp(1).second);
        EXPECT_TRUE(s.done());
        EXPECT_FALSE(map::mouse_local.dbl_pending);

        test::Scripted next;
        next.modal("mm_wayp", [&](QWidget*) {
            EXPECT_EQ(core::wayp_akt, 0);
            return platform::ModalRejected;
        });
        press(Qt::LeftButton, wp(0).first, wp(0).second);
        release(Qt::LeftButton, wp(0).first, wp(0).second);
        EXPECT_TRUE(next.done());
    }
}

TEST_F(WaypointMouseTest, TheTooltipNamesTheWaypointUnderTheRestingCursor)
{
    core::wayp[1].set_comment(std::string(50, 'c'));
    core::wayp[1].alt = 500;
    move(Qt::NoButton, wp(1).first + 1, wp(1).second + 1);
    EXPECT_TRUE(map::mouse_local.hover);
    map::tooltip_show();
    auto* tip = map::zeich::instance().findChild<QLabel*>("wp_popup");
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisibleTo(&map::zeich::instance()));
    const std::string text = platform::from_q(tip->text());
    EXPECT_EQ(text.substr(0, 7), "BRAVO\r\n");
    EXPECT_EQ(text.substr(7, 42), std::string(40, 'c') + "\r\n");   // the altitude is cut off
    EXPECT_EQ(map::wp_hit, 1);
    // Away from every waypoint the tip goes.
    move(Qt::NoButton, 20, 20);
    map::tooltip_show();
    EXPECT_FALSE(tip->isVisibleTo(&map::zeich::instance()));
    EXPECT_EQ(map::wp_hit, -1);
}

TEST_F(WaypointMouseTest, OpeningFromTheMenuLeavesTheNextClickAlone)
{
    test::Scripted s;
    s.modal("mm_wayp", [](QWidget*) {
        map::map_menus().m_wayp[0]->trigger();
        return platform::ModalAccepted;
    });
    s.modal("WAYPOINT", [](QWidget*) { return platform::ModalRejected; });
    s.modal("mm_wayp", [](QWidget*) { return platform::ModalRejected; });
    for (int k = 0; k < 2; ++k) {
        press(Qt::LeftButton, wp(0).first, wp(0).second);
        release(Qt::LeftButton, wp(0).first, wp(0).second);
    }
    EXPECT_TRUE(s.done());
}

TEST_F(WaypointMouseTest, AWaypointRemovedSinceTheDrawingIsNoHit)
{
    // BRAVO goes from the list; the window (minimised, say) still shows it and its hit cells.
    const auto [x, y] = wp(1);
    core::wayp.resize(1);
    core::wayp_anz = 0;
    core::wayp_box.reset();
    core::wayp_box.add_item("ALPHA", 0);
    test::Scripted s;
    s.modal("mm_wayp", [&](QWidget* m) {
        // The menu of a click on the empty map: no entries for a waypoint.
        const auto v = visible_entries(m);
        EXPECT_EQ(std::find(v.begin(), v.end(), "m_wayp2"), v.end());
        EXPECT_NE(std::find(v.begin(), v.end(), "m_nwp"), v.end());
        return platform::ModalRejected;
    });
    press(Qt::LeftButton, x, y);
    EXPECT_EQ(map::wp_hit, -2);
    release(Qt::LeftButton, x, y);
    EXPECT_TRUE(s.done());
    EXPECT_EQ(core::wayp_akt, -1);
}

TEST_F(WaypointMouseTest, ShiftClickMarksAndCtrlClickToggles)
{
    const int line = core::wayp_box.find_data(0);
    for (auto [mods, expect] : {std::pair{Qt::KeyboardModifiers(Qt::ShiftModifier), true},
                                std::pair{Qt::KeyboardModifiers(Qt::ShiftModifier), true},
                                std::pair{Qt::KeyboardModifiers(Qt::ControlModifier), false},
                                std::pair{Qt::KeyboardModifiers(Qt::ControlModifier), true}}) {
        press(Qt::LeftButton, wp(0).first, wp(0).second, mods);
        release(Qt::LeftButton, wp(0).first, wp(0).second, mods);
        EXPECT_EQ(core::wayp_box.selected(line), expect);
    }
}

TEST_F(WaypointMouseTest, MarkingPaintsTheWaypointsDotRedAndUnmarkingBlack)
{
    // The dot lies at the waypoint's drawing position times the scale ratio, in window pixels.
    const auto [x, y] = wp(0);
    const QPoint px(int(std::lround(x * map::scale_ratio_x)), int(std::lround(y * map::scale_ratio_y)));
    const QImage& store = map::zeich::instance().store();
    for (auto [mods, colour] : {std::pair{Qt::KeyboardModifiers(Qt::ShiftModifier), qRgb(255, 0, 0)},
                                std::pair{Qt::KeyboardModifiers(Qt::ControlModifier), qRgb(0, 0, 0)}}) {
        press(Qt::LeftButton, x, y, mods);
        release(Qt::LeftButton, x, y, mods);
        EXPECT_EQ(store.pixel(px), colour);
    }
}

TEST_F(WaypointMouseTest, ARectangleMarksTheWaypointsInside)
{
    core::wayp_box.set_selected(core::wayp_box.find_data(1), true);
    const auto [x, y] = wp(0);
    drag(Qt::LeftButton, x - 5, y - 5, x + 5, y + 5);
    EXPECT_TRUE(core::wayp_box.selected(core::wayp_box.find_data(0)));
    EXPECT_FALSE(core::wayp_box.selected(core::wayp_box.find_data(1)));   // no key: replaced
    EXPECT_EQ(core::wp_sel_anz, 1);
    EXPECT_FALSE(map::rubber_rect.visible);
}

TEST_F(WaypointMouseTest, ADragMovesTheWaypointAfterTheQuestionAndTheMarkedOnesWithIt)
{
    // Local time two hours ahead of UTC: stored times count from UTC.
    clock->utc_offset_hours = 2;
    map::drag_line(-1, 0);
    core::wayp.resize(3);
    core::wayp[2].set_pos(at(150, 120));
    core::wayp[2].set_name("CHARLY");
    core::wayp_anz = 2;
    core::wayp_box.add_item("CHARLY", 2);
    core::wayp_box.set_selected(core::wayp_box.find_data(2), true);
    const auto [sx, sy] = wp(0);
    const auto [cx, cy] = wp(2);
    const float tx = sx + 30, ty = sy - 20;
    test::Scripted s;
    s.box_text(5500, platform::vbYes).box_text(5520, platform::vbYes);
    drag(Qt::LeftButton, sx, sy, tx, ty);
    EXPECT_TRUE(s.done());
    EXPECT_EQ(core::wayp[0].pos(), at(tx, ty));
    const float nx = wp(0).first, ny = wp(0).second;
    EXPECT_NEAR(wp(2).first, cx + (nx - sx), 0.05);
    EXPECT_NEAR(wp(2).second, cy + (ny - sy), 0.05);
    const int32_t utc_now = vb::clng((clock->utc_date() - core::time_base) * 86400.0);
    EXPECT_EQ(core::wayp[0].time, utc_now);
    EXPECT_EQ(core::wayp[2].time, utc_now);
    EXPECT_EQ(core::time_text(core::wayp[0].time), core::time_text(utc_now));
    EXPECT_TRUE(core::wayp_changed);
    EXPECT_EQ(core::wayp_akt, -1);
}

// The list sorted by distance from the reference point, whose waypoint stands elsewhere than
// the reference position (a reference kept from before): moving the marked waypoints moves the
// reference point too, which sorts the list again. Every marked waypoint still moves once, by
// the same offset.
TEST_F(WaypointMouseTest, MarkedWaypointsMoveOnceWhenTheReferencePointSortsTheListAgain)
{
    const char* names[] = {"AA", "BB", "CC", "DD", "EE"};
    const float y = 40;
    core::wayp.resize(5);
    for (int i = 0; i < 5; ++i) {
        core::wayp[i].set_name(names[i]);
        core::wayp[i].set_pos(at(30 + 20.0f * i, y));
    }
    core::wayp_anz = 4;
    core::refp.name = core::wayp[2].name();   // CC, the reference point
    core::refp_pos = at(5, y);                // kept from elsewhere, west of them all
    const auto sort_by_distance = [] {
        std::vector<char> marked(5, 0);
        for (int i = 0; i < core::wayp_box.count(); ++i)
            marked[size_t(core::wayp_box.item_data(i))] = core::wayp_box.selected(i);
        std::vector<core::WaypListBox::Line> lines;
        for (int i = 0; i <= core::wayp_anz; ++i)
            lines.push_back(
                {vb::format(core::wayp[i].dist, "000000.000") + core::wayp[i].name(), i, marked[size_t(i)] != 0});
        core::wayp_box.assign(std::move(lines));
    };
    core::hooks.wayp_sort = sort_by_distance;
    core::wayp_box.reset();
    for (int i = 0; i <= core::wayp_anz; ++i) {
        const auto [x, wy] = wp(i);
        map::hit_grid_set(int(std::lround(x)), int(std::lround(wy)), int16_t(i + 1));
        core::wayp_box.add_item(core::wayp[i].name(), i, true);   // all marked
    }
    core::refp_dist_update();
    ASSERT_EQ(core::wayp_box.item_data(2), 2);   // CC in the middle of the list
    std::vector<std::pair<float, float>> before;
    for (int i = 0; i < 5; ++i) before.push_back(wp(i));
    map::drag_line(-1, 0);
    const auto [sx, sy] = wp(0);
    test::Scripted s;
    s.box_text(5500, platform::vbYes).box_text(5520, platform::vbYes);
    drag(Qt::LeftButton, sx, sy, sx + 6, sy);
    EXPECT_TRUE(s.done());
    core::hooks.wayp_sort = nullptr;
    const float dx = wp(0).first - before[0].first, dy = wp(0).second - before[0].second;
    EXPECT_NEAR(dx, 6, 0.2);
    for (int i = 1; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_NEAR(wp(i).first - before[size_t(i)].first, dx, 0.05);
        EXPECT_NEAR(wp(i).second - before[size_t(i)].second, dy, 0.05);
    }
    EXPECT_EQ(core::refp_pos, core::wayp[2].pos());
}

TEST_F(WaypointMouseTest, DecliningTheMoveKeepsThePositionButMarksTheListChanged)
{
    const core::pos_rec before = core::wayp[0].pos();
    test::Scripted s;
    s.box_text(5500, platform::vbNo);
    drag(Qt::LeftButton, wp(0).first, wp(0).second, wp(0).first + 2.1f, wp(0).second);
    EXPECT_TRUE(s.done());
    EXPECT_EQ(core::wayp[0].pos(), before);
    EXPECT_TRUE(core::wayp_changed);
}

TEST_F(WaypointMouseTest, NewWaypointAtTheCursorProposesTheNextFreeName)
{
    test::Scripted s;
    const float x = 100, y = 60;
    const core::pos_rec p = at(x, y);
    std::string proposed;
    s.modal("mm_wayp", [](QWidget*) {
        EXPECT_TRUE(map::map_menus().m_nwp->isVisible());
        map::map_menus().m_nwp->trigger();
        return platform::ModalAccepted;
    });
    s.modal("WAYPOINT", [&](QWidget* w) {
        auto* d = static_cast<edit::WAYPOINT*>(w);
        proposed = edit::WAYPOINT::text(d->nam);
        EXPECT_EQ(platform::from_q(d->dat_type->text()), core::lang_text(980));
        EXPECT_EQ(core::wayp_akt, 2);
        return platform::ModalRejected;
    });
    press(Qt::LeftButton, x, y);
    release(Qt::LeftButton, x, y);
    EXPECT_TRUE(s.done());
    EXPECT_EQ(proposed, "NEW-01");
    EXPECT_EQ(core::mid_name, "NEW-01");
    EXPECT_EQ(core::wayp_akt, 0);   // cancelled

    // With NEW-01 taken, the series goes on.
    core::wayp[1].set_name("NEW-01");
    map::maus_x = x, map::maus_y = y;
    s.modal("WAYPOINT", [&](QWidget* w) {
        proposed = edit::WAYPOINT::text(static_cast<edit::WAYPOINT*>(w)->nam);
        return platform::ModalRejected;
    });
    map::m_nwp_Click();
    EXPECT_EQ(proposed, "NEW-02");
    (void)p;
}

}   // namespace

// "Pan: centre the cursor position" and "Zoom: x2" put the pressed point in the middle of the
// frame at every scale: at coarse scales the meridians converge, and a view centred on the point
// in degrees put it east of the middle in the north (by 109 of 243 mm at 80 degrees of
// longitude) and west of it in the south. Geometry: the point's drawing position against the
// frame's middle, in millimetres of the sheet.
TEST_F(MouseTest, CentringCommandsPutThePointInTheFrameMiddleAtCoarseScales)
{
    struct Case {
        double lat, span;
    } cases[] = {{40, 0.3}, {40, 5}, {40, 20}, {40, 80}, {-60, 40}, {-10, 60}};
    for (const Case& c : cases) {
        draw(false, pos(c.lat, 0.0), pos(c.lat + c.span * 0.6, c.span));
        for (int command : {3, 0}) {
            SCOPED_TRACE(std::to_string(c.lat) + " " + std::to_string(c.span) + " command " + std::to_string(command));
            map::maus_x = map::sheet_off_x + 0.3f * map::sheet_scroll_x;
            map::maus_y = map::draw_h - map::sheet_off_y - 0.6f * map::sheet_scroll_y;
            core::pos_rec pressed;
            map::xy_to_wgs(map::maus_x, map::maus_y, pressed);
            if (command == 3) map::m_pan_Click(3);
            else map::m_zoom_Click(0);
            EXPECT_EQ(map::panel.massstab_akt, 2);
            float x = 0, y = 0;
            map::wgs_to_xy(pressed, x, y, -1);
            EXPECT_NEAR(x, map::sheet_off_x + map::sheet_scroll_x / 2.0f, 0.5f);
            EXPECT_NEAR(y, map::draw_h - map::sheet_off_y - map::sheet_scroll_y / 2.0f, 0.5f);
        }
    }
}

