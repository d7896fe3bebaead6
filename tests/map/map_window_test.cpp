// The map window, the panel frame and the drawing routine's frame and set-up layers, offscreen.
#include "window_fixture.h"

#include "app/shell.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/routes.h"
#include "core/wayp_box.h"
#include "map/render/drawing.h"
#include "map/render/labels.h"
#include "map/render/transform.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "support/scripted.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

using maptest::pos;

class MapWindowTest : public maptest::MapWindowBase {
protected:
    void waypoints(std::initializer_list<core::pos_rec> ps)
    {
        core::wayp.resize(ps.size());
        int i = 0;
        for (const auto& p : ps) core::wayp[i++].set_pos(p);
        core::wayp_anz = i - 1;
    }
    // The panel's draw button with waypoints shown and framed, in landscape.
    map::zeich_st& panel(int scale_mode = 0, const std::string& scale = "1 : 50 000")
    {
        map::zeich_st& p = map::zeich_st::instance();
        map::panel.zeigen_w = 1, map::panel.zeigen_t = 0, map::panel.zeigen_r = 0, map::panel.zeigen_k = 0;
        map::panel.massstab_akt = scale_mode;
        map::panel.massstab_feld = scale;
        core::map_opts.quer = 1;
        p.panel_put();
        return p;
    }
    map::zeich& window()
    {
        map::zeich& w = map::zeich::instance();
        w.resize(600, 300);
        return w;
    }
};

TEST_F(MapWindowTest, OpensFromStoredPlaceWithTheSheetShape)
{
    // 9000 twips wide; the height is 0.707 of it.
    core::ini_put("Main", "pos_map", "300.0 150.0 9000.0");
    map::zeich& w = map::zeich::instance();
    EXPECT_EQ(w.width(), platform::twips_to_px_x(9000));
    EXPECT_EQ(w.height(), platform::twips_to_px_y(9000 * 0.707));
    EXPECT_EQ(w.objectName(), "zeich");
    EXPECT_TRUE(map::zeich_loaded);
    EXPECT_EQ(map::wp_hit, -1);
}

TEST_F(MapWindowTest, SizeWithoutOrBelowAStoredOneIsTheScreenHeight)
{
    const int sh = platform::screen_height_twips();
    for (const char* stored : {"", "0 0 10"}) {
        core::ini_put("Main", "pos_map", std::string(stored));
        map::zeich& w = map::zeich::instance();
        const double size = std::min(double(sh), double(platform::screen_width_twips()));
        EXPECT_EQ(w.width(), platform::twips_to_px_x(size)) << stored;
        map::zeich::unload();
    }
}

TEST_F(MapWindowTest, ClosingMinimisesAndTheWindowStaysLoaded)
{
    map::zeich& w = window();
    w.show();
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isMinimized());
    EXPECT_TRUE(map::zeich::loaded());
}

TEST_F(MapWindowTest, NormalResizeKeepsTheSheetRatio)
{
    map::zeich& w = window();
    w.show();
    core::map_opts.quer = 1;
    w.resize(500, 100);
    EXPECT_EQ(w.height(), std::lround(500 * 0.707));
    core::map_opts.quer = 0;
    w.resize(300, 100);
    EXPECT_EQ(w.height(), std::lround(300 / 0.707));
    core::map_opts.quer = 2;   // grey: the user's shape stays
    w.resize(300, 111);
    EXPECT_EQ(w.height(), 111);
}

TEST_F(MapWindowTest, DrawRunsTheFrameWithThePanelBusy)
{
    waypoints({pos(47.0, 8.0), pos(47.1, 8.2)});
    map::zeich_st& p = panel();
    window();
    bool busy_seen = false;
    map::draw_layers[map::layer_objects] = [&](map::DrawRun&) {
        busy_seen = map::zeich_busy && p.Abbr->isVisibleTo(&p) && !p.OK[0]->isVisibleTo(&p) && !p.datei->isEnabled();
    };
    p.OK_Click(0);
    EXPECT_TRUE(busy_seen);
    EXPECT_FALSE(map::zeich_busy);
    EXPECT_FALSE(p.Abbr->isVisibleTo(&p));
    EXPECT_TRUE(p.OK[0]->isVisibleTo(&p));
    EXPECT_TRUE(p.datei->isEnabled());
    EXPECT_EQ(app::zeich_state, 2);
    EXPECT_EQ(map::maus_x, -1.0f);
    // The frame-by box of the shown waypoints was ticked automatically.
    EXPECT_TRUE(p.gesamt_w->isChecked());
}

TEST_F(MapWindowTest, AbortStopsTheRunAndRestoresThePanel)
{
    waypoints({pos(47.0, 8.0), pos(47.1, 8.2)});
    map::zeich_st& p = panel();
    window();
    int later = 0;
    map::draw_layers[map::layer_grid] = [&](map::DrawRun&) { p.Abbr->click(); };
    map::draw_layers[map::layer_objects] = [&](map::DrawRun&) { ++later; };
    p.OK_Click(0);
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(map::zeich_busy);
    EXPECT_EQ(p.aktion->text().toStdString(), platform::to_q(core::lang_text(2656)).toStdString());
    EXPECT_TRUE(p.OK[0]->isVisibleTo(&p));
    EXPECT_FALSE(p.Abbr->isVisibleTo(&p));
}

TEST_F(MapWindowTest, ThreeRequestsDuringARunGiveOneRestart)
{
    waypoints({pos(47.0, 8.0), pos(47.1, 8.2)});
    map::zeich_st& p = panel();
    window();
    int runs = 0;
    map::draw_layers[map::layer_grid] = [&](map::DrawRun&) {
        if (++runs == 1)
            for (int i = 0; i < 3; ++i) map::zeich_zeichnen0();
    };
    p.OK_Click(0);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(map::zeich_busy);
    EXPECT_EQ(map::abbruch, 0);
    EXPECT_TRUE(p.OK[0]->isVisibleTo(&p));
}

TEST_F(MapWindowTest, AResizeDuringADrawingRestartsItOnce)
{
    waypoints({pos(47.0, 8.0), pos(47.1, 8.2)});
    map::zeich_st& p = panel();
    map::zeich& w = window();
    w.show();
    int runs = 0;
    map::draw_layers[map::layer_grid] = [&](map::DrawRun&) {
        if (++runs == 1) {
            w.resize(w.width() + 40, w.height() + 40);
            w.resize(w.width() + 40, w.height() + 40);
        }
    };
    p.OK_Click(0);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(map::zeich_busy);
}

TEST_F(MapWindowTest, AnErrorInsideTheRoutineIsReportedAndThePanelComesBack)
{
    waypoints({pos(47.0, 8.0), pos(47.1, 8.2)});
    map::zeich_st& p = panel();
    window();
    map::draw_layers[map::layer_objects] = [](map::DrawRun&) { throw std::runtime_error("Division by zero"); };
    test::Scripted s;
    s.box("Division by zero in zeich_zeichnen", platform::vbOK, true);
    p.OK_Click(0);
    EXPECT_TRUE(s.done());
    EXPECT_FALSE(map::zeich_busy);
    EXPECT_TRUE(p.OK[0]->isVisibleTo(&p));
    EXPECT_TRUE(p.schliess->isVisibleTo(&p));
    EXPECT_FALSE(p.Abbr->isVisibleTo(&p));
}

TEST_F(MapWindowTest, NothingToShowClosesTheWindowWithItsText)
{
    map::zeich_st& p = panel();
    map::zeich& w = window();
    p.OK_Click(0);
    EXPECT_EQ(app::zeich_state, 0);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(p.aktion->text(), platform::to_q(core::lang_text(4950)));
    EXPECT_TRUE(p.OK[0]->isVisibleTo(&p));
}

TEST_F(MapWindowTest, MinimisedOrClosedWindowDrawsNothing)
{
    waypoints({pos(47.0, 8.0)});
    panel();
    map::zeich& w = window();
    int runs = 0;
    map::draw_layers[map::layer_grid] = [&](map::DrawRun&) { ++runs; };
    app::zeich_state = 0;
    w.show();
    map::zeich_zeichnen0();
    app::zeich_state = 2;
    w.showMinimized();
    map::zeich_zeichnen0();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(map::zeich_scale, 0);
}

TEST_F(MapWindowTest, OverviewFramesTheWaypoints)
{
    const core::pos_rec a = pos(47.0, 8.0), b = pos(47.1, 8.3);
    waypoints({a, b});
    map::zeich_st& p = panel();
    window();
    p.OK_Click(0);
    EXPECT_LE(map::view_lat0, a.lat);
    EXPECT_LE(map::view_lon0, a.lon);
    EXPECT_GE(map::view_lat1, b.lat);
    EXPECT_GE(map::view_lon1, b.lon);
    // Both lie inside the sheet's inner area at the chosen scale.
    for (int i = 0; i <= 1; ++i) {
        float x = 0, y = 0;
        map::wgs_to_xy(core::wayp[i].pos(), x, y, 0);
        EXPECT_GE(x, map::sheet_off_x - 0.01f);
        EXPECT_LE(x, map::sheet_off_x + map::sheet_scroll_x + 0.01f);
        EXPECT_LE(y, map::draw_h - map::sheet_off_y + 0.01f);
        EXPECT_GE(y, map::draw_h - map::sheet_off_y - map::sheet_scroll_y - 0.01f);
    }
    EXPECT_EQ(map::zeich_scale % 500, 0);
    EXPECT_EQ(map::draw_w, 278.9f);
    EXPECT_EQ(map::draw_h, 197.4f);
}

TEST_F(MapWindowTest, TypedScaleShowsInTheCaption)
{
    waypoints({pos(47.0, 8.0), pos(47.1, 8.3)});
    map::zeich_st& p = panel(1, "1 : 25 000");
    map::zeich& w = window();
    map::view_lat0 = maptest::semi(47.0), map::view_lon0 = maptest::semi(8.0);
    map::view_lat1 = maptest::semi(47.1), map::view_lon1 = maptest::semi(8.3);
    map::draw_layers[map::layer_objects] = [](map::DrawRun&) { map::drawn_any = 1; };
    p.OK_Click(0);
    EXPECT_EQ(map::zeich_scale, 25000);
    EXPECT_EQ(w.windowTitle(), "1 : 25 000");
    // A finer typed scale than the overview shows the sheet bars with ten steps per sheet.
    EXPECT_TRUE(p.blatt_x->isVisibleTo(&p));
    EXPECT_EQ(p.blatt_x->maximum(), int(map::massstab_auto / 25000) * 10);
}

// The sheet bars on the keyboard: Tab reaches them; the arrows step them, PageUp/PageDown a
// page, Home and End to the ends, as the mouse on their arrows, track and ends; the sheet shown
// follows.
TEST_F(MapWindowTest, TheSheetBarsTakeTheKeyboard)
{
    waypoints({pos(47.0, 8.0), pos(47.1, 8.3)});
    map::zeich_st& p = panel(1, "1 : 25 000");
    window();
    map::view_lat0 = maptest::semi(47.0), map::view_lon0 = maptest::semi(8.0);
    map::view_lat1 = maptest::semi(47.1), map::view_lon1 = maptest::semi(8.3);
    map::draw_layers[map::layer_objects] = [](map::DrawRun&) { map::drawn_any = 1; };
    p.OK_Click(0);
    for (QScrollBar* bar : {p.blatt_x, p.blatt_y}) {
        SCOPED_TRACE(bar->objectName().toStdString());
        ASSERT_TRUE(bar->isVisibleTo(&p));
        EXPECT_TRUE(bar->focusPolicy() & Qt::TabFocus);
        const int hi = bar->maximum(), page = bar->pageStep();
        ASSERT_GE(hi, 2 * page);
        const bool vertical = bar->orientation() == Qt::Vertical;
        const struct {
            Qt::Key key;
            int from, want;
        } keys[] = {{Qt::Key_Right, 1, 2},
                    {Qt::Key_Left, 1, 0},
                    {vertical ? Qt::Key_Down : Qt::Key_Right, 1, 2},
                    {vertical ? Qt::Key_Up : Qt::Key_Left, 1, 0},
                    {Qt::Key_PageDown, 0, page},
                    {Qt::Key_PageUp, page + 1, 1},
                    {Qt::Key_Home, 1, 0},
                    {Qt::Key_End, 1, hi}};
        for (const auto& k : keys) {
            bar->setValue(k.from);
            QTest::keyClick(bar, k.key);
            EXPECT_EQ(bar->value(), k.want) << QKeySequence(k.key).toString().toStdString();
            EXPECT_EQ(map::blatt_x.value, p.blatt_x->value());
            EXPECT_EQ(map::blatt_y.value, p.blatt_y->value());
        }
    }
}

// A maximised window draws a landscape sheet and ticks "Querformat" (and offers no other choice).
TEST_F(MapWindowTest, AMaximisedWindowTicksQuerformat)
{
    waypoints({pos(47.0, 8.0), pos(47.3, 8.1)});   // higher than wide: the automatic choice is portrait
    map::zeich_st& p = panel();
    for (const int quer : {0, 2}) {
        core::map_opts.quer = quer;
        p.panel_put();
        map::zeich& w = window();
        w.showMaximized();
        ASSERT_TRUE(w.isMaximized());
        p.OK_Click(0);
        EXPECT_EQ(p.quer->checkState(), Qt::Checked) << quer;
        EXPECT_EQ(core::map_opts.quer, 1) << quer;
        EXPECT_FALSE(p.quer->isEnabled()) << quer;
        EXPECT_FLOAT_EQ(map::draw_w, 278.9f) << quer;
        w.showNormal();
    }
}

// A lone waypoint framed alone gets a box of 200000 units; at the east end of the longitudes the
// box grows westward instead of past the largest longitude: no question, no overflow, and the
// waypoint is on the sheet. (Longitudes: 179.9832 E is 2147483647 - 200000 units.)
TEST_F(MapWindowTest, ALoneWaypointAtTheEndOfTheLongitudesIsFramedWithoutAQuestion)
{
    struct Clean {
        ~Clean() { core::wayp_box.reset(); }
    } clean;
    for (const double lon : {8.0, 179.983, 179.99, 179.9999999, -180.0}) {
        waypoints({pos(47.0, lon)});
        core::wayp_box.reset();
        core::wayp_box.add_item("LONE", 0);
        map::zeich_st& p = panel();
        map::zeich& w = window();
        test::Scripted none;   // any box fails
        p.OK_Click(0);
        const int32_t at = core::wayp[0].pos().lon;
        EXPECT_LE(map::view_lon0, at) << lon;
        EXPECT_GE(map::view_lon1, at) << lon;
        EXPECT_GE(int64_t(map::view_lon1) - map::view_lon0, 200000) << lon;
        EXPECT_LE(int64_t(map::view_lon1) - map::view_lon0, 400000) << lon;
        float x = 0, y = 0;
        map::wp_xy(0, x, y);
        EXPECT_GE(x, map::sheet_off_x - 0.01f) << lon;
        EXPECT_LE(x, map::sheet_off_x + map::sheet_scroll_x + 0.01f) << lon;
        EXPECT_EQ(w.store().pixel(int(std::lround(x * map::scale_ratio_x)), int(std::lround(y * map::scale_ratio_y))),
                  qRgb(0, 0, 0))
            << lon;
        EXPECT_NE(p.aktion->text(), platform::to_q(core::lang_text(2656))) << lon;
    }
}

// The sheet inside its label margins, from a printable size in the profile whose halves fall on
// a whole millimetre: rounded as the runtime rounds, halves to the even number (280.5 - 2 m is an
// even number and a half, 281.5 - 2 m an odd one; likewise the heights).
TEST_F(MapWindowTest, SheetSizesRoundHalvesToEven)
{
    waypoints({pos(47.0, 8.0), pos(47.1, 8.2)});
    map::zeich_st& p = panel();
    window();
    const struct {
        const char* printer;
        int w_even, h_even;   // the even whole number the half rounds to, before the margins
    } cases[] = {{"280.5 196.5", 280, 196}, {"281.5 197.5", 282, 198}};
    for (const auto& c : cases) {
        core::ini_put(core::profil_akt, "Printer", c.printer);
        p.OK_Click(0);
        EXPECT_EQ(map::sheet_scroll_x, c.w_even - 2 * map::sheet_off_x) << c.printer;
        EXPECT_EQ(map::sheet_scroll_y, c.h_even - 2 * map::sheet_off_y) << c.printer;
    }
}

TEST(MapScaleCaption, GroupsOfThreeDigits)
{
    const struct {
        int32_t scale;
        const char* text;
    } cases[] = {{950, "1 : 950"}, {25000, "1 : 25 000"}, {1200000, "1 : 1 200 000"}, {100, "1 : 100"}};
    for (const auto& c : cases) EXPECT_EQ(map::scale_caption(c.scale), c.text);
}

TEST_F(MapWindowTest, SheetFrameIsADottedCyanLineOnTheStore)
{
    waypoints({pos(47.0, 8.0), pos(47.1, 8.3)});
    // A typed scale coarser than the view's: no print sheet division crosses the frame.
    map::zeich_st& p = panel(0, "1 : 5 000 000");
    map::zeich& w = window();
    p.OK_Click(0);
    const QImage& img = w.store();
    ASSERT_FALSE(img.isNull());
    const QRgb cyan = qRgb(0, 255, 255);
    // Column of the left border: cyan dots with gaps; a column beside it stays white.
    const int x = int(std::floor(map::sheet_off_x * map::scale_ratio_x));
    int on = 0, off = 0, beside = 0;
    for (int y = 0; y < img.height(); ++y) {
        (img.pixel(x, y) == cyan ? on : off)++;
        if (img.pixel(x + 5, y) == cyan) ++beside;
    }
    EXPECT_GT(on, img.height() / 5);
    EXPECT_GT(off, img.height() / 10);   // dotted, not solid
    EXPECT_EQ(beside, 0);
    // Bottom border row.
    const int yb = int(std::floor((map::draw_h - map::sheet_off_y) * map::scale_ratio_y));
    int row_on = 0;
    for (int xx = 0; xx < img.width(); ++xx) row_on += img.pixel(xx, yb) == cyan;
    EXPECT_GT(row_on, img.width() / 5);
}

TEST_F(MapWindowTest, BlinkTickSurvivesZeroSizesInTheCalibrationLabels)
{
    map::zeich& w = window();
    w.show();
    map::cal_mode = true;
    map::blink_phase = 2;   // the tick turns it to 1: point 1
    map::karte[0].corner1 = pos(47.0, 8.0);
    map::karte[0].corner2 = pos(47.0, 8.0);   // coinciding corners: zero differences
    map::karte[0].edge = {10, 10, 10, 10};
    view(47.0, 8.0, 47.1, 8.1);
    std::string x0 = "10/0", y0 = "5/0";
    map::hook_cal_x_label = [&](int) { return x0; };
    map::hook_cal_y_label = [&](int) { return y0; };
    w.blink_Timer();   // width 0: the tick ends
    EXPECT_FALSE(map::marker.l[0].visible);
    x0 = "10/100";
    w.blink_Timer();   // height 0: the tick ends
    EXPECT_FALSE(map::marker.l[0].visible);
    y0 = "5/50";
    w.blink_Timer();
    for (const auto& l : map::borderline) {
        EXPECT_TRUE(std::isfinite(l.x1) && std::isfinite(l.y1));
    }
    map::hook_cal_x_label = nullptr;
    map::hook_cal_y_label = nullptr;
}

TEST_F(MapWindowTest, WhileCalibratingTheTickPutsTheEdgesAtTheirPixelsAlongThePicture)
{
    map::zeich& w = window();
    w.show();
    map::cal_mode = true;
    map::blink_phase = 2;   // the tick turns it to 1: point 1
    view(47.0, 8.0, 47.1, 8.1);
    map::karte[0].corner1 = pos(47.02, 8.02);   // lower left
    map::karte[0].corner2 = pos(47.08, 8.07);   // upper right
    map::karte[0].edge = {80, 40, 20, 10};      // right, bottom, left, top in picture pixels
    map::hook_cal_x_label = [](int) { return std::string("25/100"); };
    map::hook_cal_y_label = [](int) { return std::string("10/50"); };
    float swx = 0, swy = 0, nex = 0, ney = 0;
    map::wgs_to_xy(map::karte[0].corner1, swx, swy, 0);
    map::wgs_to_xy(map::karte[0].corner2, nex, ney, 0);
    ASSERT_LT(ney, swy);   // north is up
    w.blink_Timer();
    // Pixels count from the lower left corner: x across to the right, y up.
    const auto& b = map::borderline;
    for (const auto& l : b) EXPECT_TRUE(l.visible);
    EXPECT_FLOAT_EQ(b[0].x1, swx + (nex - swx) * 0.8f);
    EXPECT_FLOAT_EQ(b[0].x2, b[0].x1);
    EXPECT_FLOAT_EQ(b[1].y1, swy + (ney - swy) * 0.8f);
    EXPECT_FLOAT_EQ(b[1].y2, b[1].y1);
    EXPECT_FLOAT_EQ(b[2].x1, swx + (nex - swx) * 0.2f);
    EXPECT_FLOAT_EQ(b[3].y1, swy + (ney - swy) * 0.2f);
    EXPECT_FLOAT_EQ(b[1].x2, map::draw_w);
    EXPECT_FLOAT_EQ(b[0].y2, map::draw_h);
    map::hook_cal_x_label = nullptr;
    map::hook_cal_y_label = nullptr;
}

TEST_F(MapWindowTest, BlinkAlternatesTheMarkerParts)
{
    map::zeich& w = window();
    w.show();
    map::draw_w = 200, map::draw_h = 100, map::scale_ratio_x = 2, map::scale_ratio_y = 2;
    map::mark_show(50, 50, true, std::nullopt, false);
    EXPECT_EQ(map::blink_phase, 1);
    w.blink_Timer();   // phase 2: cross and dot shown, frame hidden
    EXPECT_TRUE(map::marker.l[0].visible);
    EXPECT_FALSE(map::marker.k[0].visible);
    w.blink_Timer();   // phase 1: frame shown
    EXPECT_FALSE(map::marker.l[0].visible);
    EXPECT_TRUE(map::marker.k[0].visible);
    map::mark_show(-1, 0, false, std::nullopt, false);
    EXPECT_FALSE(map::marker.l[0].visible);
}

TEST_F(MapWindowTest, OverlaysArePaintedAtTheirDrawingPositionTimesTheScaleRatio)
{
    map::zeich& w = window();
    w.store() = QImage(w.size(), QImage::Format_RGB32);
    w.store().fill(Qt::white);
    // Different ratios across and down: a swapped axis lands elsewhere.
    map::scale_ratio_x = 2, map::scale_ratio_y = 1.5;
    map::draw_w = float(w.width()) / 2, map::draw_h = float(w.height()) / 1.5f;
    map::rubber_line = {true, 10, 20, 60, 20, 1, 0xFF0000};   // BGR: blue
    map::rubber_line_style = 0;
    map::rubber_rect = {true, 100, 40, 30, 20, 0x0000FF};   // red outline
    map::marker.q = {true, 150, 100, 10, 10, 0x00FF00};     // green dot
    map::borderline[0] = {true, 250, 0, 250, map::draw_h, 1, 0x0000FF};
    const QRgb white = qRgb(255, 255, 255), blue = qRgb(0, 0, 255), red = qRgb(255, 0, 0), green = qRgb(0, 255, 0);
    // The colour within one pixel of (x, y) window pixels, when one there has it.
    const auto near = [](const QImage& img, double x, double y, QRgb c) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (img.pixel(int(std::lround(x)) + dx, int(std::lround(y)) + dy) == c) return true;
        return false;
    };
    map::cal_mode = true;
    QImage img = w.grab().toImage();
    // Line: y 20 x 1.5 = 30, x 10..60 x 2 = 20..120.
    EXPECT_TRUE(near(img, 70, 30, blue));
    EXPECT_EQ(img.pixel(70, 36), white);
    EXPECT_EQ(img.pixel(130, 30), white);
    // Rectangle outline: x 200..260, y 60..90.
    EXPECT_TRUE(near(img, 200, 75, red));
    EXPECT_TRUE(near(img, 260, 75, red));
    EXPECT_TRUE(near(img, 230, 60, red));
    EXPECT_EQ(img.pixel(230, 75), white);
    // Dot: x 300..320, y 150..165, filled.
    EXPECT_EQ(img.pixel(310, 157), green);
    EXPECT_EQ(img.pixel(325, 157), white);
    // Map edge while calibrating: x 250 x 2 = 500, the whole height.
    EXPECT_TRUE(near(img, 500, 10, red));
    EXPECT_TRUE(near(img, 500, 150, red));
    // Once the calibration has ended the edge goes with it, whatever its flag says.
    map::cal_mode = false;
    img = w.grab().toImage();
    EXPECT_FALSE(near(img, 500, 10, red));
    EXPECT_TRUE(near(img, 70, 30, blue));
    map::rubber_line = {}, map::rubber_rect = {}, map::marker = {}, map::borderline = {};
}

TEST_F(MapWindowTest, PanelOpensAtTheRightEdgeWithItsLists)
{
    map::zeich_st& p = map::zeich_st::instance();
    const QRect fg = p.frameGeometry();
    EXPECT_NEAR(platform::px_to_twips_x(fg.x() + fg.width()), platform::screen_width_twips(), 20);
    EXPECT_EQ(p.play_speed->count(), 20);
    EXPECT_EQ(p.play_speed->itemText(9), platform::to_q(core::lang_text(6310)));
    EXPECT_EQ(p.rec_interv->count(), 11);
    EXPECT_EQ(p.rec_interv->itemText(0), platform::to_q(core::lang_text(6330)));
    EXPECT_TRUE(map::zeich_st_loaded);
}

TEST_F(MapWindowTest, LabelSkippedWhenItRunsIntoThePreviousOne)
{
    map::DrawRun r;
    map::scale_ratio_x = map::scale_ratio_y = 4;
    map::draw_text_at_reset();
    EXPECT_TRUE(map::draw_text_at(r, "ABC", 10, 10, false));
    EXPECT_FALSE(map::draw_text_at(r, "ABC", 10, 10, false));   // same point
    const QSizeF s = map::text_size(" ABC");
    // Top-left beside and above, bottom-right inside: skipped.
    EXPECT_FALSE(map::draw_text_at(r, "ABC", 10 - float(s.width()) + 1, 10 - float(s.height()) + 1, false));
    // Well away: written.
    EXPECT_TRUE(map::draw_text_at(r, "ABC", 100, 100, false));
}

TEST_F(MapWindowTest, HitGridSetWritesTheFiveByFiveCells)
{
    map::hit_grid.create(20, 20);
    map::hit_grid_set(0, 0, 7);
    for (int x = -2; x <= 2; ++x)
        for (int y = -2; y <= 2; ++y) EXPECT_EQ(map::hit_grid.at(x, y, 1), 7);
    EXPECT_EQ(map::hit_grid.at(3, 0, 1), 0);
}

// The objects slot comes with the window: waypoints, a route and the track land on the backing
// store where the transform puts them.
TEST_F(MapWindowTest, ObjectsLandWhereTheTransformPutsThem)
{
    struct Clean {
        ~Clean()
        {
            core::routes_reset();
            core::wayp_box.reset();
            map::labels_reset();
        }
    } clean;
    waypoints({pos(47.0, 8.0), pos(47.05, 8.1)});
    core::wayp[0].set_name("AAA");
    core::wayp[1].set_name("BBB");
    core::wayp_box.add_item("AAA", 0);
    core::wayp_box.add_item("BBB", 1, true);
    core::rou_append();
    core::rou[0].keys = "AAA   $BBB   $";
    core::rou[0].colour = 2;
    core::track_resize(2);
    for (int i = 0; i < 3; ++i) core::track_pts[size_t(i)].pos = pos(47.02, 8.0 + 0.03 * i);
    core::track_pts[0].pause = true;
    map::zeich_st& p = panel();
    map::panel.zeigen_r = map::panel.zeigen_t = 1;
    p.panel_put();
    map::zeich& w = window();
    p.OK_Click(0);

    const QImage& img = w.store();
    ASSERT_FALSE(img.isNull());
    auto px = [&](float x, float y) {
        return img.pixel(int(std::lround(x * map::scale_ratio_x)), int(std::lround(y * map::scale_ratio_y)));
    };
    float x = 0, y = 0, x1 = 0, y1 = 0;
    map::wp_xy(0, x, y);
    map::wp_xy(1, x1, y1);
    EXPECT_EQ(px(x, y), qRgb(0, 0, 0));       // disc
    EXPECT_EQ(px(x1, y1), qRgb(255, 0, 0));   // marked in the main list
    EXPECT_EQ(map::hit_grid.at(int(std::lround(x)), int(std::lround(y)), 1), 1);
    EXPECT_EQ(px((x + x1) / 2, (y + y1) / 2), qRgb(0, 255, 0));   // the green route's leg
    map::track_pt_xy(1, x, y);
    map::track_pt_xy(2, x1, y1);
    EXPECT_EQ(px((x + x1) / 2, (y + y1) / 2), qRgb(255, 0, 0));   // the track's starting red
    EXPECT_EQ(map::drawn_any, 1);
}

}   // namespace

namespace {

// A new 1000 x 500 picture being calibrated lies at the grid origin, 100 mm by 50 mm at
// 1 : 100 000 (10 km by 5 km in UTM: zone 31, easting 500000 + 10000, northing 0 + 5000).
TEST_F(MapWindowTest, APictureToCalibrateIsPlacedAtTheGridOrigin)
{
    use(3);
    const std::string pic = (dir->path() / "scan.png").string();
    QImage img(1000, 500, QImage::Format_RGB32);
    img.fill(Qt::gray);
    ASSERT_TRUE(img.save(QString::fromStdString(pic)));
    map::karte_dir = pic;
    map::cal_state = 1;
    map::zeich_st& p = panel(1, "1 : 25 000");
    map::panel.zeigen_k = 1;
    map::panel.gesamt_k = 1;
    p.panel_put();
    window();
    core::massstab = 30000;
    p.OK_Click(0);
    EXPECT_EQ(map::cal_state, 2);
    EXPECT_EQ(core::massstab, 30000);
    EXPECT_EQ(map::panel.massstab_akt, 0);   // overview chosen for state 1
    EXPECT_EQ(map::karte[0].pic_w, 1000);
    EXPECT_EQ(map::karte[0].pic_h, 500);
    std::string z, e, n;
    geo::pos_to_grid_text(map::karte[0].corner1, z, e, n, 1);
    EXPECT_NEAR(vb::val(e), 500000, 1);
    EXPECT_NEAR(vb::val(n), 0, 1);
    geo::pos_to_grid_text(map::karte[0].corner2, z, e, n, 1);
    EXPECT_NEAR(vb::val(e), 510000, 1);
    EXPECT_NEAR(vb::val(n), 5000, 1);
    EXPECT_EQ(map::zeich::instance().windowTitle(), platform::to_q(core::lang_text(4980)));
    EXPECT_FALSE(p.zeigen_w->isChecked());
}

// A picture to calibrate that is cut short and closed by an end marker (the JPEG with a restart
// marker after every second row of blocks, tests/fixtures/map/restart.jpg, with 3 bytes put before its
// first restart marker and cut halfway through its scan) is not placed: the box names it, and
// the window shows none of its grey (no picture placed and drawn grey below the cut with no
// word).
TEST_F(MapWindowTest, APictureToCalibrateCutShortIsNamedAndNotDrawn)
{
    use(3);
    std::ifstream in(std::filesystem::path(ROAMKIT_FIXTURES_DIR) / "map" / "restart.jpg", std::ios::binary);
    std::string jpg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t rst0 = jpg.find("\xFF\xD0");
    ASSERT_NE(rst0, std::string::npos);
    jpg.insert(rst0, "\x12\x34\x56");
    jpg = jpg.substr(0, (jpg.rfind("\xFF\xDA") + jpg.size()) / 2) + "\xFF\xD9";
    const std::string pic = (dir->path() / "scan.jpg").string();
    std::ofstream(pic, std::ios::binary) << jpg;
    map::karte_dir = pic;
    map::cal_state = 1;
    map::zeich_st& p = panel(1, "1 : 25 000");
    map::panel.zeigen_k = 1;
    map::panel.gesamt_k = 1;
    p.panel_put();
    map::zeich& w = window();
    {
        test::Scripted s;
        s.box(core::lang_text(9680, pic));
        p.OK_Click(0);
        EXPECT_TRUE(s.done());
    }
    EXPECT_FALSE(map::zeich_busy);
    const QImage shown = w.grab().toImage();
    int grey = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, y);
            grey += qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) > 100 && qRed(c) < 160;
        }
    EXPECT_EQ(grey, 0);
}

}   // namespace
