// The track tools as the user reaches them: the map panel and the map window offscreen with the
// program's own install code, driven through their menus, boxes, keys and mouse events. The
// current point after a deletion, hand drawing with its evaluation, blinking after a deletion,
// the diagram cross-hair, the evaluation box's yellow bars, the Edit Track menus in the menu bar,
// a new route from the track shown on the map, and the waypoint dialog opened by a double click.
#include "panel_fixture.h"
#include "core/count_text.h"

#include "app/op.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/wayp_box.h"
#include "edit/waypoint.h"
#include "geo/postext.h"
#include "map/render/primitives.h"
#include "map/render/transform.h"
#include "map/window/mouse.h"
#include "map/window/popups.h"
#include "map/window/t_to_r.h"
#include "map/window/track_route.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/vb.h"
#include "support/fake_clock.h"
#include "support/scripted.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using map::check_set;
using maptest::PanelTest;
using test::Scripted;

namespace {

class TrackToolsWindow : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        map::mouse_reset();
        map::popups_reset();
        map::hook_routes_made = nullptr;
        map::hook_new_wp_drawn = nullptr;
        map::mark_mode = 0;
        map::map_reshow = false;
        core::wayp_box.reset();
        core::wayp_akt = -1, core::wp_sel_anz = 0, core::mid_name.clear();
        map::map_window_install();   // again after the resets, as the program has it
        map::track_route_install();
        clock = std::make_unique<test::FakeClock>();
        // A box or window that a test does not script fails it instead of waiting for a user.
        unexpected = std::make_unique<Scripted>();
    }
    void TearDown() override
    {
        unexpected.reset();
        edit::waypoint_reset();
        map::popups_reset();
        map::mouse_reset();
        map::hook_routes_made = nullptr;
        map::hook_new_wp_drawn = nullptr;
        app::jobs_clear();
        app::Op::unload();
        map::T_to_R::unload();
        core::wayp_box.reset();
        core::wayp_akt = -1, core::wp_sel_anz = 0, core::mid_name.clear();
        core::routes_reset();
        map::mark_mode = 0;
        map::map_reshow = false;
        map::edit_mode = false;
        clock.reset();
        PanelTest::TearDown();
    }

    // A track of n points opened in the Edit Track frame by its button.
    map::zeich_st& open(int points)
    {
        make_track(points);
        map::zeich_st& p = panel();
        p.Edit_t->click();
        return p;
    }
    static void go(map::zeich_st& p, int i) { p.punkt_index->setValue(i); }
    static int cur() { return panel().punkt_index->value(); }

    // The map window shown and drawn through the program's drawing over a view around the track
    // (a free view), with the track shown.
    map::zeich& draw_over_track()
    {
        map::zeich_st& p = panel();
        check_set(p.zeigen_t, 1);
        map::zeich& w = map::zeich::instance();
        w.resize(600, 424);
        w.show();
        app::zeich_state = 2;
        view(48.09, 11.49, 48.11, 11.53);
        p.Massstab_akt[2]->setChecked(true);
        map::zeich_zeichnen0();
        EXPECT_GT(map::zeich_scale, 0);
        return w;
    }

    void send(QEvent::Type type, Qt::MouseButton b, Qt::MouseButtons held, float x, float y)
    {
        map::zeich& w = map::zeich::instance();
        const QPointF px(x * map::scale_ratio_x, y * map::scale_ratio_y);
        QMouseEvent e(type, px, w.mapToGlobal(px), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &e);
    }
    void click(float x, float y)
    {
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, x, y);
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x, y);
    }
    // A key pressed in the active panel, delivered as the window system delivers it (shortcuts
    // of the panel's menus first).
    static void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : &panel();
        QKeyEvent press(QEvent::KeyPress, k, m);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, k, m);
        QApplication::sendEvent(to, &release);
    }

    std::unique_ptr<test::FakeClock> clock;
    std::unique_ptr<Scripted> unexpected;
};

// ---- the current point after the deletion's report ------------------------------------------------

// The deletion keeps the current point where it was: Cancel on the report undoes the deletion
// and leaves the point at the gap; a compression and "outside the range" leave its index as it
// was. None of them makes the last point the current one.
TEST_F(TrackToolsWindow, TheCurrentPointStaysWhereItWasAfterADeletion)
{
    struct Case {
        const char* what;
        int item;          // removal menu item
        int from, to;      // marked range (0, 0: none)
        int answer;        // to the report
        int points_left;   // highest index afterwards
    };
    const Case cases[] = {
        {"cancel undoes", 0, 0, 0, platform::vbCancel, 19},
        {"compression", 5, 0, 0, platform::vbOK, 9},
        {"outside the range", 1, 2, 12, platform::vbOK, 10},
    };
    for (const Case& c : cases) {
        map::zeich_st& p = open(20);
        go(p, 5);
        core::track_sel_from = c.from;
        core::track_sel_to = c.to;
        {
            Scripted s;
            s.box_text(c.item == 0 ? 4811 : 4810, c.answer);   // the current point alone: one point
            p.loesch[size_t(c.item)]->trigger();
            EXPECT_TRUE(s.done()) << c.what;
        }
        EXPECT_EQ(core::track_anz, c.points_left) << c.what;
        EXPECT_EQ(p.punkt_index->maximum(), c.points_left) << c.what;
        EXPECT_EQ(cur(), 5) << c.what;
        // the box evaluates that point
        EXPECT_TRUE(p.ausw->toPlainText().contains(platform::to_q(core::lang_text(4580, 6, c.points_left + 1))))
            << c.what;
        check_set(p.handz, 0);
        p.schliess_pu->click();
    }
}

// Compressing the whole track from the removal menu merges pairs of points, but the track still
// starts and ends where it did: a track of one point stays, an odd last point is kept, and a
// pair holding the first or the last point keeps that point's place and time.
TEST_F(TrackToolsWindow, CompressionKeepsTheTracksFirstAndLastPoint)
{
    struct Case {
        int points, left;
    } const cases[] = {{1, 1}, {2, 2}, {3, 2}, {5, 3}, {6, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        map::zeich_st& p = open(c.points);
        const core::track_rec first = core::track_pts.front(), last = core::track_pts[size_t(c.points - 1)];
        {
            Scripted s;
            s.box(core::lang_text(core::count_text(core::points_deleted_texts, c.points - c.left), c.points - c.left), platform::vbOK, true);
            p.loesch[5]->trigger();
            EXPECT_TRUE(s.done());
        }
        ASSERT_EQ(core::track_anz + 1, c.left);
        EXPECT_EQ(core::track_pts[0].pos, first.pos);
        EXPECT_EQ(core::track_pts[0].time, first.time);
        EXPECT_EQ(core::track_pts[size_t(core::track_anz)].pos, last.pos);
        EXPECT_EQ(core::track_pts[size_t(core::track_anz)].time, last.time);
        EXPECT_EQ(p.punkt_index->maximum(), core::track_anz);
        check_set(p.handz, 0);
        p.schliess_pu->click();
    }
}

// A marked range that starts on point 1 merges point 0 with point 1 into their midpoint while
// point 0 stays as it was (the track's ends are kept only when the whole track is compressed):
// 10 points, range 1..6, give 0, mid(0,1), mid(2,3), mid(4,5), 7, 8, 9; no point twice.
TEST_F(TrackToolsWindow, CompressingARangeFromPointOneMergesTheFirstPairToItsMidpoint)
{
    map::zeich_st& p = open(10);
    const std::vector<core::track_rec> before(core::track_pts.begin(), core::track_pts.begin() + 10);
    core::track_sel_from = 1;
    core::track_sel_to = 6;
    {
        Scripted s;
        s.box(core::lang_text(core::count_text(core::points_deleted_texts, 3), 3), platform::vbOK, true);
        p.loesch[5]->trigger();
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(core::track_anz, 6);
    // make_track: longitudes 137200344 + 11930 i, times 1000 + 60 i; midpoints by hand
    // (halves to even: 5965 is whole, 1030 is whole).
    const int32_t lon[] = {137200344,
                           137200344 + 5965,
                           137200344 + 2 * 11930 + 5965,
                           137200344 + 4 * 11930 + 5965,
                           137200344 + 7 * 11930,
                           137200344 + 8 * 11930,
                           137200344 + 9 * 11930};
    const int32_t time[] = {1000, 1030, 1150, 1270, 1420, 1480, 1540};
    for (int i = 0; i <= 6; ++i) {
        EXPECT_EQ(core::track_pts[size_t(i)].pos.lon, lon[i]) << i;
        EXPECT_EQ(core::track_pts[size_t(i)].pos.lat, before[0].pos.lat) << i;
        EXPECT_EQ(core::track_pts[size_t(i)].time, time[i]) << i;
    }
    check_set(p.handz, 0);
    p.schliess_pu->click();
}

// Without a reference point (a new list's "??????", an emptied list's blanks) the point's
// evaluation measures from nowhere, not from 0 N 0 E; with one it names it and gives the distance.
TEST_F(TrackToolsWindow, ThePointEvaluationShowsADistanceOnlyFromAReferencePoint)
{
    const std::string from_none = vb::trim(core::lang_text(4610, ""));
    for (const char* none : {"??????", "      "}) {
        SCOPED_TRACE(none);
        core::refp.name = none;
        core::refp_pos = core::pos_rec{};
        map::zeich_st& p = open(5);
        go(p, 2);
        const QString box = p.ausw->toPlainText();
        EXPECT_TRUE(box.contains(platform::to_q(core::lang_text(4580, 3, 5)))) << box.toStdString();
        EXPECT_FALSE(box.contains(platform::to_q(from_none.substr(0, from_none.size() - 1)))) << box.toStdString();
        EXPECT_FALSE(box.contains(platform::to_q(" " + core::dist_unit + " "))) << box.toStdString();
        check_set(p.handz, 0);
        p.schliess_pu->click();
    }
    core::refp.name = "HOME  ";
    core::refp_pos = {573855353, 137200344};
    map::zeich_st& p = open(5);
    go(p, 2);
    const QString box = p.ausw->toPlainText();
    EXPECT_TRUE(box.contains(platform::to_q(core::lang_text(4610, "HOME")))) << box.toStdString();
    core::refp.name = "??????";
    core::refp_pos = core::pos_rec{};
    check_set(p.handz, 0);
    p.schliess_pu->click();
}

// ---- hand drawing ----------------------------------------------------------------------------------

// A point drawn by hand is evaluated as it was filled in: its position, no altitude; and with
// "follow the track point" the view stays where the user draws.
TEST_F(TrackToolsWindow, AHandDrawnPointIsEvaluatedWithItsPosition)
{
    map::zeich_st& p = open(1);
    draw_over_track();
    check_set(p.auto_pan, 1);
    {
        Scripted s;
        s.box_text(1290, platform::vbNo);   // a new track
        p.handz->click();
    }
    ASSERT_EQ(core::track_anz, -1);
    const int32_t lat0 = map::view_lat0, lon0 = map::view_lon0;
    const float x0 = map::sheet_off_x + 40.0f, y0 = map::draw_h / 2;
    click(x0, y0);
    click(x0 + 30, y0 + 10);
    ASSERT_EQ(core::track_anz, 1);
    EXPECT_EQ(cur(), 1);
    std::string zone, east, north;
    geo::pos_to_grid_text(core::track_pts[1].pos, zone, east, north, 0);
    const QString box = p.ausw->toPlainText();
    EXPECT_TRUE(box.contains(platform::to_q(north + "  " + east))) << box.toStdString();
    EXPECT_TRUE(box.contains(platform::to_q(core::lang_text(4580, 2, 2))));
    EXPECT_FALSE(box.contains(platform::to_q(core::lang_text(4538))));   // no altitude line
    EXPECT_EQ(map::view_lat0, lat0);
    EXPECT_EQ(map::view_lon0, lon0);
}

// ---- blinking --------------------------------------------------------------------------------------

// A deletion restarts blinking only where objects blink: with blinking off the blink timer
// leaves the objects over the map picture in view.
TEST_F(TrackToolsWindow, ADeletionMakesNothingBlinkWhenBlinkingIsOff)
{
    for (int blinking : {0, 1}) {
        map::zeich_st& p = open(10);
        map::zeich& w = map::zeich::instance();
        w.show();
        check_set(p.zeigen_k, 1);
        check_set(p.zeigen_k_b, blinking);
        map::map_reshow = true;   // a map picture lies under the objects
        ASSERT_EQ(map::mark_mode, blinking);
        w.karte_b_visible = false;
        go(p, 4);
        {
            Scripted s;
            s.box_text(4811, platform::vbOK);   // the current point: one point
            p.loesch[0]->trigger();
        }
        ASSERT_EQ(core::track_anz, 8);
        std::vector<bool> picture_over_objects;
        for (int tick = 0; tick < 4; ++tick) {
            w.blink_Timer();
            picture_over_objects.push_back(w.karte_b_visible);
        }
        if (blinking) {
            EXPECT_NE(std::find(picture_over_objects.begin(), picture_over_objects.end(), true),
                      picture_over_objects.end());
        } else {
            EXPECT_EQ(map::mark_mode, 0);
            EXPECT_EQ(picture_over_objects, std::vector<bool>(4, false));
        }
        check_set(p.zeigen_k_b, 0);
        check_set(p.zeigen_k, 0);
        map::map_reshow = false;
        p.schliess_pu->click();
    }
}

// ---- the diagram cross-hair ------------------------------------------------------------------------

// The cross-hair stands at the current point's place in the diagram, and a point that is not in
// the diagram (zoomed on another range) hides it instead of leaving it at the point before.
TEST_F(TrackToolsWindow, TheCrossHairHidesOnAPointOutsideTheDiagram)
{
    map::zeich_st& p = open(10);
    map::zeich& w = map::zeich::instance();
    w.show();
    view(48.09, 11.49, 48.11, 11.53);
    // the diagram as the drawing leaves it, zoomed on points 2..6
    map::diag_mode = 1;
    map::diag_rect.top = 100;
    for (int i = 0; i <= core::track_anz; ++i)
        core::track_pts[size_t(i)].diag_x = i >= 2 && i <= 6 ? float(20 + 10 * i) : -1.0f;
    go(p, 4);
    EXPECT_TRUE(map::mark_d.visible);
    EXPECT_EQ(map::mark_d.x1, 60.0f);
    go(p, 8);
    EXPECT_FALSE(map::mark_d.visible);
    go(p, 3);
    EXPECT_TRUE(map::mark_d.visible);
    EXPECT_EQ(map::mark_d.x1, 50.0f);
}

// ---- the evaluation box ----------------------------------------------------------------------------

namespace {

// The lines of the box and whether each lies on a yellow bar; and, from the box as drawn, whether
// the bar reaches the box's right edge on that line.
struct BoxLine {
    std::string text;
    bool yellow = false;
    bool yellow_at_right = false;
};
std::vector<BoxLine> box_lines(QTextEdit& box)
{
    box.resize(420, 600);
    const QImage img = box.viewport()->grab().toImage();
    std::vector<BoxLine> out;
    for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next()) {
        BoxLine l;
        l.text = platform::from_q(b.text());
        l.yellow = b.blockFormat().background().color() == QColor(255, 255, 0) &&
                   b.blockFormat().background().style() != Qt::NoBrush;
        const QRect r = box.cursorRect(QTextCursor(b));
        const int y = r.center().y();
        l.yellow_at_right = y >= 0 && y < img.height() && QColor(img.pixel(img.width() - 2, y)) == QColor(255, 255, 0);
        out.push_back(l);
    }
    return out;
}

const BoxLine* line_with(const std::vector<BoxLine>& lines, const std::string& text)
{
    for (const BoxLine& l : lines)
        if (l.text.find(text) != std::string::npos) return &l;
    return nullptr;
}

}   // namespace

// Pause, section start, the last point and the hand-drawing notice stand on yellow bars that
// run over the box's full width; the other lines do not.
TEST_F(TrackToolsWindow, TheEvaluationBoxPutsItsNoticesOnYellowBars)
{
    map::zeich_st& p = open(10);
    p.show();
    core::track_pts[0].pause = true;      // as a read track has it
    core::track_pts[4].pause = true;      // a break of a minute
    core::track_pts[6].section_col = 1;   // a section starts
    const std::string pause0 = core::lang_text(4630, "#"), pause = pause0.substr(0, pause0.find('#'));
    const struct {
        int point;
        std::string notice;
    } cases[] = {
        {4, vb::trim(pause)},
        {6, core::lang_text(4660)},
        {9, core::lang_text(4650)},
        {0, core::lang_text(4620)},
    };
    for (const auto& c : cases) {
        go(p, c.point);
        map::auswert();
        const std::vector<BoxLine> lines = box_lines(*p.ausw);
        const BoxLine* n = line_with(lines, c.notice);
        ASSERT_TRUE(n) << c.point;
        EXPECT_TRUE(n->yellow) << c.point;
        EXPECT_TRUE(n->yellow_at_right) << c.point;
        const BoxLine* head = line_with(lines, core::lang_text(4570));
        ASSERT_TRUE(head);
        EXPECT_FALSE(head->yellow);
        EXPECT_FALSE(head->yellow_at_right);
    }
    // Hand drawing on: on the last point the notice stands on the bar in place of the end text.
    {
        Scripted s;
        s.box_text(1290, platform::vbYes);
        p.handz->click();
    }
    const std::vector<BoxLine> lines = box_lines(*p.ausw);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, core::lang_text(4690));
    EXPECT_TRUE(lines.back().yellow);
    EXPECT_TRUE(lines.back().yellow_at_right);
    EXPECT_FALSE(line_with(lines, core::lang_text(4650)));
}

// ---- the Edit Track menus --------------------------------------------------------------------------

// The range and removal menus stand in the panel's menu bar while the track is edited, also after
// a drawing, and their keys work then: F11 marks the whole track, F9 the stretch between pauses.
TEST_F(TrackToolsWindow, TheEditTrackMenusAndTheirKeysComeWithTrackEdit)
{
    make_track(20);
    core::track_pts[8].pause = true;
    map::zeich_st& p = panel();
    p.show();
    p.activateWindow();
    QApplication::processEvents();
    const QList<QAction*> bar = p.menus->actions();
    ASSERT_TRUE(bar.contains(p.Bereich->menuAction()));
    ASSERT_TRUE(bar.contains(p.loeschen->menuAction()));
    EXPECT_FALSE(p.Bereich->menuAction()->isVisible());
    key(Qt::Key_F11);
    EXPECT_EQ(core::track_sel_to, 0);   // not while the track is not edited

    p.Edit_t->click();
    EXPECT_TRUE(p.Bereich->menuAction()->isVisible());
    EXPECT_TRUE(p.loeschen->menuAction()->isVisible());
    draw_over_track();
    EXPECT_TRUE(p.Bereich->menuAction()->isVisible());
    EXPECT_TRUE(p.loeschen->menuAction()->isVisible());
    p.activateWindow();
    QApplication::processEvents();
    key(Qt::Key_F11);
    EXPECT_EQ(core::track_sel_from, 0);
    EXPECT_EQ(core::track_sel_to, 19);
    go(p, 3);
    key(Qt::Key_F9);
    EXPECT_EQ(core::track_sel_from, 0);
    EXPECT_EQ(core::track_sel_to, 7);

    p.schliess_pu->click();
    EXPECT_FALSE(p.Bereich->menuAction()->isVisible());
    EXPECT_FALSE(p.loeschen->menuAction()->isVisible());
}

// ---- a new route from the track --------------------------------------------------------------------

// With the map shown, the new route is drawn however the routes were shown before: routes on,
// only the marked ones, and the new route the only one marked. The waypoint names go on from the
// last one the route made.
TEST_F(TrackToolsWindow, ANewRouteFromTheTrackIsDrawnOnTheMap)
{
    map::zeich_st& p = open(3);
    // an L: east, then north, far above the limit at each corner
    core::track_pts[0].pos = {maptest::semi(48.095), maptest::semi(11.50)};
    core::track_pts[1].pos = {maptest::semi(48.095), maptest::semi(11.52)};
    core::track_pts[2].pos = {maptest::semi(48.105), maptest::semi(11.52)};
    // an older route, marked in the panel's list
    core::rou.resize(1);
    core::rou_anz = 0;
    core::rou[0].name = "OLD";
    core::rou[0].colour = 2;
    core::route_list_map_fill();
    ASSERT_EQ(p.Routen_m->count(), 1);
    p.Routen_m->item(0)->setSelected(true);
    check_set(p.zeigen_r, 0);
    draw_over_track();
    core::track_sel_from = 0;
    core::track_sel_to = 2;
    map::auswert();

    Scripted s;
    s.modal("T_to_R", [](QWidget* w) {
        auto* d = static_cast<class map::T_to_R*>(w);
        d->erzeug[1]->setChecked(true);
        d->set_text(d->limit, "0.05");
        d->set_text(d->Rounam, "TR-2");
        d->set_text(d->nam, "TR-001");
        d->OK_Click();
        return platform::ModalAccepted;
    });
    s.modal("op", app::Op::run_shown);
    p.neu_WP[2]->trigger();
    ASSERT_TRUE(s.done());
    ASSERT_EQ(core::rou_anz, 1);
    EXPECT_EQ(core::rou[1].keys, "TR-001$TR-002$TR-003$");
    EXPECT_EQ(core::mid_name, "TR-003");

    EXPECT_EQ(map::check_value(p.zeigen_r), 1);
    EXPECT_EQ(map::check_value(p.zeigen_rm), 1);
    ASSERT_EQ(p.Routen_m->count(), 2);
    EXPECT_FALSE(p.Routen_m->item(0)->isSelected());
    EXPECT_TRUE(p.Routen_m->item(1)->isSelected());
    // the redrawing saw the routes on
    EXPECT_EQ(map::panel.zeigen_r, 1);
    EXPECT_EQ(core::map_opts.zeigen_rm, 1);
}

// ---- the waypoint dialog from the map -------------------------------------------------------------

// A double click on a waypoint opens it in the waypoint dialog with its name without the blanks
// that pad it to six characters.
TEST_F(TrackToolsWindow, ADoubleClickFillsTheWaypointsNameTrimmed)
{
    make_track(3);
    map::zeich_st& p = panel();
    check_set(p.zeigen_w, 1);
    core::wayp.resize(1);
    core::wayp[0].set_pos({maptest::semi(48.10), maptest::semi(11.51)});
    core::wayp[0].set_name("AB");
    core::wayp[0].set_comment("  Hut  ");
    core::wayp_anz = 0;
    core::wayp_box.add_item(core::wayp[0].name(), 0);
    draw_over_track();
    float x = 0, y = 0;
    map::wp_xy(0, x, y);
    map::hit_grid_set(int(std::lround(x)), int(std::lround(y)), 1);
    Scripted s;
    s.modal("WAYPOINT", [&](QWidget* w) {
        auto* d = static_cast<edit::WAYPOINT*>(w);
        EXPECT_EQ(edit::WAYPOINT::text(d->nam), "AB");
        EXPECT_EQ(edit::WAYPOINT::text(d->kom), "Hut");
        clock->t += 2;   // the user reads the dialog
        return platform::ModalRejected;
    });
    clock->at(clock->t + 0.2, [&] { send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, x, y); });
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, x, y);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x, y);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x, y);   // the double click's own
    EXPECT_TRUE(s.done());
}

}   // namespace
