// The end of a drawing: track diagram, title, the screen's empty-view question, stop and error
// paths with the printed sheet, and the small texts of the track labels.
#include "window_fixture.h"

#include "app/shell.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "formats/listwin.h"
#include "map/render/diagram.h"
#include "map/window/track_tools.h"
#include "map/render/drawing.h"
#include "map/render/labels.h"
#include "map/render/transform.h"
#include "map/render/finish.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/cp1252.h"
#include "platform/printer.h"
#include "platform/vb.h"
#include "support/scripted.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

using maptest::pos;

// Ten points a minute and about 110 m apart, climbing 10 m each, with diagram places left over
// from an earlier diagram.
void ten_point_track()
{
    core::track_resize(9);
    for (int i = 0; i <= 9; ++i) {
        core::track_rec& p = core::track_pts[size_t(i)];
        p.pos = pos(47.0 + 0.001 * i, 8.0);
        p.time = 1000000 + 60 * i;
        p.alt = int16_t(400 + 10 * i);
        p.diag_x = 123;
    }
}

TEST(TrackTexts, PointTextsWrapNearCharacterTwenty)
{
    const struct {
        std::string in, out;
    } cases[] = {
        // character 20 a letter, 21 a blank (43 characters): the break is at 21
        {"Abzweigung zum Bergx Gasthaus am Waldrand 1", "Abzweigung zum Bergx\tGasthaus am Waldrand 1"},
        // the nearer blank before 20 wins over a later one
        {"Rast an der Muehle am Bach", "Rast an der Muehle\tam Bach"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "ABCDEFGHIJKLMNOPQRST\tUVWXYZ0123"},   // no blank: cut after 20
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},                         // exactly 20
        {"ABCDEFGHIJ\tKLMNOPQRSTUVWXYZ", "ABCDEFGHIJ\tKLMNOPQRSTUVWXYZ"},         // its own break stays
    };
    for (const auto& c : cases) EXPECT_EQ(map::point_text_wrap(c.in), c.out) << c.in;
}

TEST(DrawingFinish, PrintedTitleCarriesTheScaleInGroupsOfThree)
{
    EXPECT_EQ(map::title_caption("Tour", 50000), "Tour   1 : 50 000");
    EXPECT_EQ(map::title_caption("Tour", 500), "Tour   1 : 500");
    EXPECT_EQ(map::title_caption("", 1234567), "   1 : 1 234 567");
}

TEST(TrackTexts, MilestoneIsTheLastMultipleOfTheStep)
{
    EXPECT_EQ(map::milestone_floor(0, 1), 0.0f);
    EXPECT_EQ(map::milestone_floor(2.7f, 1), 2.0f);
    EXPECT_EQ(map::milestone_floor(3.0f, 1), 3.0f);
    EXPECT_FLOAT_EQ(map::milestone_floor(1.3f, 0.5f), 1.0f);
    // A step far below the distance is found at once, not by counting up to it.
    EXPECT_LE(map::milestone_floor(40000.0f, 1e-7f), 40000.0f);
    EXPECT_GT(map::milestone_floor(40000.0f, 1e-7f), 39999.9f);
}

TEST(TrackDiagram, TickSteps)
{
    const struct {
        double total;
        int axis;
        double step;
    } cases[] = {{1.2, 1, 0.2},  {3.7, 1, 0.5}, {7, 1, 1},          {12, 1, 2},        {45, 1, 5},
                 {2700, 2, 300}, {59, 2, 10},   {172799, 2, 14400}, {172800, 2, 86400}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(map::diag_tick_step(c.total, c.axis), c.step) << c.total;
}

// The time axis's labels over the ticks the span gives: seconds where the ticks fall between
// whole minutes (a ride of 2.5 minutes), hours and minutes where they do not.
TEST(TrackDiagram, TimeTicksCarryTheSecondsTheSpanNeeds)
{
    const struct {
        double total;
        std::vector<std::string> labels;
    } cases[] = {
        {150, {"0:00:00", "0:00:30", "0:01:00", "0:01:30", "0:02:00", "0:02:30"}},
        {45, {"0:00:00", "0:00:10", "0:00:20", "0:00:30", "0:00:40"}},
        {1500, {"0:00", "0:02", "0:04", "0:06", "0:08", "0:10", "0:12", "0:14", "0:16", "0:18", "0:20", "0:22", "0:24"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        const double step = map::diag_tick_step(c.total, 2);
        std::vector<std::string> got;
        for (long k = 0; k * step <= c.total; ++k) got.push_back(map::diag_time_text(double(k) * step, step));
        EXPECT_EQ(got, c.labels);
    }
}

// The diagram on a bare surface: 278.9 x 197.4 mm at 4 pixels per mm, the band at the bottom.
class DiagramTest : public maptest::MapTest {
protected:
    QImage img{1116, 790, QImage::Format_RGB32};
    QPainter painter;
    map::DrawRun r;
    void SetUp() override
    {
        MapTest::SetUp();
        map::drawing_reset();
        img.fill(Qt::white);
        painter.begin(&img);
        r.painter = &painter;
        r.screen.emplace(painter, 4, 4);
        map::scale_ratio_x = map::scale_ratio_y = 4;
        map::draw_w = 278.9f;
        map::diag_band_h = 197.4f / 5;
        map::draw_h = 197.4f - map::diag_band_h;
        map::sheet_off_x = 14, map::sheet_off_y = 8;
        map::diag_mode = 2, map::diag_axis = 1;
        ten_point_track();
    }
    void TearDown() override
    {
        r.screen.reset();
        painter.end();
        map::drawing_reset();
        map::diag_mode = 0;
        MapTest::TearDown();
    }
    bool blue_near(float x_mm, float y_mm) const
    {
        for (int dx = -1; dx <= 1; ++dx)
            if (img.pixelColor(int(x_mm * 4) + dx, int(y_mm * 4)) == QColor(0, 0, 255)) return true;
        return false;
    }
};

TEST_F(DiagramTest, PointsSpreadOverThePlotAreaAndTheAxisHasTicks)
{
    map::diag_draw(r, 0);
    const map::DiagRect d = map::diag_rect;
    EXPECT_FLOAT_EQ(d.left, 14);
    EXPECT_FLOAT_EQ(d.right, 278.9f - 14);
    EXPECT_FLOAT_EQ(d.bottom, 197.4f - 4);
    EXPECT_FLOAT_EQ(d.top, map::draw_h + 4);
    EXPECT_FLOAT_EQ(core::track_pts[0].diag_x, d.left);
    EXPECT_FLOAT_EQ(core::track_pts[9].diag_x, d.right);
    for (int i = 1; i <= 9; ++i) EXPECT_GT(core::track_pts[size_t(i)].diag_x, core::track_pts[size_t(i - 1)].diag_x);
    // The tick at 0 hangs below the plot's bottom edge, blue.
    EXPECT_TRUE(blue_near(d.left, d.bottom + 0.5f));
}

// Each point's column runs from the previous point's place to its own and rises from the bottom
// edge in proportion to its altitude between the lowest (400 m) and the highest (490 m): equal
// steps along the track put point i at i / 9 of the plot's width (within a pixel: the steps are
// the program's own distances, equal to a few tenths of a percent) and 10 i / 90 of its height.
TEST_F(DiagramTest, ColumnsRiseWithTheAltitudeFromTheBottomEdge)
{
    for (auto& p : core::track_pts) p.eff_col = 3;   // blue
    map::diag_draw(r, 0);
    const map::DiagRect d = map::diag_rect;
    const QColor blue(0, 0, 255), white(255, 255, 255);
    const auto px = [&](double x, double y) { return img.pixelColor(int(x * 4), int(y * 4)); };
    for (int i = 1; i <= 8; ++i) {
        const double x = d.left + (d.right - d.left) * (i - 0.5) / 9;
        const double y = d.bottom + (d.top - d.bottom) * i / 9;
        EXPECT_NEAR(core::track_pts[size_t(i)].diag_x, d.left + (d.right - d.left) * i / 9, 0.25) << i;
        EXPECT_EQ(px(x, y + 0.5), blue) << i;
        EXPECT_EQ(px(x, d.bottom - 0.5), blue) << i;
        EXPECT_EQ(px(x, y - 0.5), white) << i;
    }
}

TEST_F(DiagramTest, ZoomedToTheMarkedRangeLeavesTheOthersOutside)
{
    core::map_opts.zeigen_diag_zoom = 1;
    core::track_sel_from = 3, core::track_sel_to = 6;
    map::diag_draw(r, 0);
    for (int i : {0, 2, 7, 9}) EXPECT_EQ(core::track_pts[size_t(i)].diag_x, -1.0f) << i;
    EXPECT_FLOAT_EQ(core::track_pts[3].diag_x, map::diag_rect.left);
    EXPECT_FLOAT_EQ(core::track_pts[6].diag_x, map::diag_rect.right);
}

TEST_F(DiagramTest, AnEmptyDiagramLeavesNoPointAPlaceInIt)
{
    for (auto& p : core::track_pts) p.alt = 500;   // no altitude range
    map::diag_draw(r, 0);
    for (const auto& p : core::track_pts) EXPECT_EQ(p.diag_x, -1.0f);
    // Altitudes again, but over time without any times.
    for (int i = 0; i <= 9; ++i) {
        core::track_rec& p = core::track_pts[size_t(i)];
        p.alt = int16_t(400 + i), p.time = 0, p.diag_x = 5;
    }
    map::diag_axis = 2;
    map::diag_draw(r, 0);
    for (const auto& p : core::track_pts) EXPECT_EQ(p.diag_x, -1.0f);
}

// Drawings through the map window and its panel.
class FinishTest : public maptest::MapWindowBase {
protected:
    formats::ListState list;
    void SetUp() override
    {
        MapWindowBase::SetUp();
        formats::set_list_window(&list);
        core::wayp.resize(2);
        core::wayp[0].set_pos(pos(47.0, 8.0));
        core::wayp[1].set_pos(pos(47.1, 8.3));
        core::wayp_anz = 1;
        map::zeich_st& p = map::zeich_st::instance();
        map::panel.zeigen_w = 1, map::panel.zeigen_t = 0, map::panel.zeigen_r = 0, map::panel.zeigen_k = 0;
        core::map_opts.quer = 1;
        p.panel_put();
        map::zeich::instance().resize(600, 300);
    }
    void TearDown() override
    {
        formats::set_list_window(nullptr);
        platform::printer_reset();
        MapWindowBase::TearDown();
    }
    map::zeich_st& panel() { return map::zeich_st::instance(); }
};

// A time-mark interval that is no number of minutes the drawing can use (empty, "2,5" pasted,
// "abc", beyond 32767, below 1) is refused in its field, which takes its last good value again;
// a drawing made while such a text stands leaves the time marks out and draws the rest.
TEST_F(FinishTest, ATimeMarkIntervalThatIsNoNumberIsRefusedAndTheMapDrawsOn)
{
    map::zeich_st& p = panel();
    QLineEdit* field = p.zeit_feld;
    field->setText("15");
    for (const char* bad : {"", "2,5", "abc", "99999", "0", "-5"}) {
        SCOPED_TRACE(bad);
        field->setText(bad);
        test::Scripted s;
        s.box(core::lang_text(8700, core::lang_text(5990), "1", "32767"), platform::vbOK, true);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        EXPECT_TRUE(s.done());
        EXPECT_EQ(platform::from_q(field->text()), "15");
        EXPECT_EQ(core::map_opts.vals_text[0], "15");
    }
    {
        field->setText("2.5");   // whole minutes: 2
        test::Scripted s;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
    }
    EXPECT_EQ(platform::from_q(field->text()), "2.5");

    ten_point_track();
    map::check_set(p.zeigen_w, 0);
    map::check_set(p.zeigen_t, 1);
    map::check_set(p.zeigen_zeit, 1);
    map::check_set(p.zeigen_meil, 1);
    p.meil_feld->setText("0.2");
    // What the map shows without time marks; a text that gives none draws just that.
    map::check_set(p.zeigen_zeit, 0);
    p.OK_Click(0);
    const QImage without = map::zeich::instance().store().copy();
    map::check_set(p.zeigen_zeit, 1);
    for (const char* text : {"abc", "99999", "2,5", ""}) {
        SCOPED_TRACE(text);
        core::map_opts.vals_text[0] = text;   // as a stored profile or a redraw while typing has it
        test::Scripted s;                     // no box: the drawing goes on
        p.OK_Click(0);
        EXPECT_FALSE(map::zeich_busy);
        EXPECT_TRUE(map::zeich::instance().store() == without);
    }
    core::map_opts.vals_text[0] = "15";
    p.OK_Click(0);
    EXPECT_FALSE(map::zeich::instance().store() == without);   // the marks themselves
}

TEST_F(FinishTest, TitleIsCentredAtTheTopOfTheSheet)
{
    list.set_title("Wanderung am Bodensee");
    panel().OK_Click(0);
    const QImage& img = map::zeich::instance().store();
    const int rows = int(4 * map::scale_ratio_y);   // the title's line lies within the top 4 mm
    int lo = img.width(), hi = -1;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < 200) lo = std::min(lo, x), hi = std::max(hi, x);
        }
    ASSERT_GT(hi, lo);
    EXPECT_NEAR((lo + hi) / 2.0, img.width() / 2.0, img.width() * 0.02);
}

TEST_F(FinishTest, NothingDrawnAtATypedScaleOffersTheOverview)
{
    map::panel.massstab_akt = 1;
    map::panel.massstab_feld = "1 : 25 000";
    panel().panel_put();
    map::view_lat0 = maptest::semi(30.0), map::view_lon0 = maptest::semi(30.0);
    map::view_lat1 = maptest::semi(30.1), map::view_lon1 = maptest::semi(30.3);
    int runs = 0;
    map::draw_layers[map::layer_objects] = [&](map::DrawRun&) {
        ++runs;
        map::drawn_any = map::panel.massstab_akt == 0 ? 1 : 0;
    };
    test::Scripted s;
    s.box_text(5185, platform::vbYes);
    panel().OK_Click(0);
    EXPECT_TRUE(s.done());
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(map::panel.massstab_akt, 0);
    EXPECT_FALSE(map::zeich_busy);
    EXPECT_TRUE(panel().OK[0]->isVisibleTo(&panel()));
}

TEST_F(FinishTest, AStopDuringTheTrackLabelsEndsWithItsTextAndCaption)
{
    map::draw_layers[map::layer_track_texts] = [](map::DrawRun&) {
        map::abbruch = -1;
        map::draw_yield();
    };
    panel().OK_Click(0);
    EXPECT_EQ(panel().aktion->text(), platform::to_q(core::lang_text(2656)));
    EXPECT_TRUE(map::zeich::instance().windowTitle().endsWith(" " + platform::to_q(core::lang_text(7100))));
    EXPECT_FALSE(panel().Abbr->isVisibleTo(&panel()));
    EXPECT_FALSE(map::zeich_busy);
    EXPECT_FALSE(panel().ueber->isVisibleTo(&panel()));
}

// Outside a drawing the diagram is drawn again through the track tools' hook (after a deletion,
// say): the points get their places in it; a drawing asked for meanwhile runs afterwards.
TEST_F(FinishTest, TheDiagramIsRedrawnOnTheWindowAfterATrackChange)
{
    panel().OK_Click(0);
    ASSERT_GT(map::zeich_scale, 0);
    ten_point_track();
    map::diag_mode = 2, map::diag_axis = 1;
    map::diag_band_h = map::draw_h / 5;
    ASSERT_TRUE(map::tool_hooks.diag_redraw);
    map::tool_hooks.diag_redraw();
    EXPECT_FALSE(map::zeich_busy);
    for (int i = 1; i <= 9; ++i) EXPECT_GT(core::track_pts[size_t(i)].diag_x, core::track_pts[size_t(i - 1)].diag_x);
    EXPECT_NE(core::track_pts[0].diag_x, 123.0f);

    int runs = 0;
    map::draw_layers[map::layer_objects] = [&runs](map::DrawRun&) { ++runs, map::drawn_any = 1; };
    map::abbruch = -2;   // a drawing was asked for while the diagram was drawn
    map::tool_hooks.diag_redraw();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(map::abbruch, 0);
    map::diag_mode = 0;
}

// The cross-hair of the diagram, placed on a point after a drawing as the evaluation places it:
// from the top of the plot down to the bottom of the window's drawing area, through the band.
TEST_F(FinishTest, TheDiagramsCursorLineRunsThroughTheBandToTheWindowsBottom)
{
    struct Clean {
        ~Clean()
        {
            map::diag_mode = 0;
            map::mark_d = {};
        }
    } clean;
    ten_point_track();
    map::panel.zeigen_t = 1;
    core::map_opts.zeigen_diag = 1;
    core::map_opts.zeigen_diag_alt = 1;
    panel().panel_put();
    map::zeich& w = map::zeich::instance();
    w.show();
    panel().OK_Click(0);
    ASSERT_EQ(map::diag_mode, 2);
    const float x = core::track_pts[5].diag_x;
    ASSERT_GT(x, map::diag_rect.left);
    map::diag_cursor(x, 0xFF00FF, false);
    // The window's drawing area in millimetres: its pixels over the pixels per millimetre.
    const double bottom = w.inner().height() / double(map::scale_ratio_y);
    EXPECT_TRUE(map::mark_d.visible);
    EXPECT_FLOAT_EQ(map::mark_d.y1, map::diag_rect.top);
    EXPECT_NEAR(map::mark_d.y2, bottom, 0.01);
    EXPECT_GT(map::diag_rect.top, map::draw_h);   // the plot lies in the band below the map
    const QImage shown = w.grab().toImage();
    const auto magenta_at = [&](double y_mm) {
        const int cx = int(x * map::scale_ratio_x), cy = int(y_mm * map::scale_ratio_y);
        for (int dx = -1; dx <= 1; ++dx)
            if (shown.pixel(cx + dx, cy) == qRgb(255, 0, 255)) return true;
        return false;
    };
    const map::DiagRect d = map::diag_rect;
    for (double y : {d.top + 1.0, (d.top + d.bottom) / 2.0, d.bottom - 1.0, bottom - 0.5})
        EXPECT_TRUE(magenta_at(y)) << y;
    EXPECT_FALSE(magenta_at(d.top - 2.0));   // nothing above the plot
}

// The printed sheet is discarded on every way out but its end: an error while drawing it, or a
// stop request, leaves no page and no half-written document.
TEST_F(FinishTest, AFailedOrStoppedSheetIsDiscarded)
{
    map::hook_printer_setup = [](bool landscape, bool) {
        platform::printer_select(platform::pdf_target_name());
        platform::printer_set_landscape(landscape);
        return true;
    };
    const auto temp_docs = [] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
            n += e.path().filename().string().rfind("roamkit-print-" + std::to_string(::getpid()) + "-", 0) == 0;
        return n;
    };
    bool page_open = false;
    map::draw_layers[map::layer_objects] = [&](map::DrawRun& r) {
        page_open = r.doc && r.doc->open();
        throw std::runtime_error("Overflow");
    };
    {
        test::Scripted s;   // no file dialog: nothing is handed on
        s.box("Overflow in zeich_zeichnen", platform::vbOK, true);
        panel().OK_Click(1);
        EXPECT_TRUE(s.done());
    }
    EXPECT_TRUE(page_open);
    EXPECT_EQ(temp_docs(), 0);
    map::draw_layers[map::layer_objects] = [](map::DrawRun&) {
        map::abbruch = -1;
        map::draw_yield();
    };
    {
        test::Scripted s;
        panel().OK_Click(1);
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(temp_docs(), 0);
    EXPECT_FALSE(map::zeich_busy);
}

}   // namespace
