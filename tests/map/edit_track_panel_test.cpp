// The Edit Track frame of the map panel driven through its controls, offscreen: opening it,
// section start and colour, point text, stepping, hand drawing, and the evaluation filling it.
#include "panel_fixture.h"

#include "app/form1.h"
#include "core/lang.h"
#include "link/live.h"
#include "map/window/track_route.h"
#include "platform/colors.h"
#include "support/scripted.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextEdit>

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using map::check_set;
using maptest::PanelTest;
using test::Scripted;

namespace {

class EditTrackPanel : public PanelTest {
protected:
    map::zeich_st& open(int points)
    {
        make_track(points);
        map::zeich_st& p = panel();
        p.Edit_t->click();
        return p;
    }
    static void go(map::zeich_st& p, int i) { p.punkt_index->setValue(i); }
    // The map window shown over a view around the track, with a white picture at 2 px per unit.
    map::zeich& window_over_track()
    {
        view(48.09, 11.49, 48.11, 11.53);
        map::zeich& w = map::zeich::instance();
        w.show();
        w.store() = QImage(800, 600, QImage::Format_RGB32);
        w.store().fill(Qt::white);
        map::scale_ratio_x = map::scale_ratio_y = 2;
        return w;
    }
};

}   // namespace

TEST_F(EditTrackPanel, OpeningShowsTheFrameFilledFromTheCurrentPoint)
{
    map::zeich_st& p = open(20);
    EXPECT_FALSE(p.zeich_pu->isHidden());
    EXPECT_TRUE(p.Rahmen1->isHidden());   // the frames share one place
    EXPECT_TRUE(map::edit_mode);
    EXPECT_EQ(p.punkt_index->maximum(), 19);
    EXPECT_FALSE(p.auto_pan->isHidden());
    EXPECT_FALSE(p.ausw->toPlainText().isEmpty());
    EXPECT_TRUE(p.Bereich->menuAction()->isVisible());
    // Point 0: pause and section grey, no stepping back.
    EXPECT_EQ(v(p.Pause), 2);
    EXPECT_EQ(v(p.Abschnitt), 2);
    EXPECT_FALSE(p.first[0]->isEnabled());
    EXPECT_TRUE(p.first[1]->isEnabled());
    // The texts pass repaints cyan backgrounds; the option of colour 5 keeps its cyan.
    EXPECT_EQ(platform::back_color(p.Farbe[5]).value_or(-1), 0xFFFF00);
    EXPECT_EQ(platform::back_color(p.Farbe[3]).value_or(-1), 0xFF0000);
}

// A language switch from the main window's menu while Edit Track is open: the evaluation of the
// current point and of a marked range (the track summary), and the removal menu's captions it
// gives, follow in the new language at once. They stayed in the language left until the point
// changed.
TEST_F(EditTrackPanel, ALanguageSwitchRetextsTheOpenEvaluation)
{
    map::zeich_st& p = open(20);
    struct Main {
        ~Main() { app::Form1::unload(); }
    } main_window;
    app::Form1& f = app::Form1::instance();
    f.m_lang_sel_add(0, "Deutsch");   // as the start-up fills the menu from the language file
    f.m_lang_sel_add(1, "English");
    const auto now = [&p] { return std::make_pair(p.ausw->toPlainText(), p.loesch[3]->text()); };
    const auto evaluated_afresh = [&] {
        const auto shown = now();
        map::auswert_renew();
        return std::make_pair(shown, now());
    };
    for (const bool range : {false, true}) {
        SCOPED_TRACE(range ? "range" : "point");
        go(p, 5);
        if (range) {
            p.mark[4]->trigger();   // "Bereich: ganzer Track"
            map::auswert();
        }
        const auto german = now();
        Scripted s;
        f.m_lang_sel[1]->trigger();
        ASSERT_EQ(core::lang_akt, 1);
        const auto [english, afresh] = evaluated_afresh();
        EXPECT_NE(english.first, german.first);
        EXPECT_EQ(english, afresh);
        f.m_lang_sel[0]->trigger();
        ASSERT_EQ(core::lang_akt, 0);
        const auto [back, afresh_de] = evaluated_afresh();
        EXPECT_EQ(back, german);
        EXPECT_EQ(back, afresh_de);
        EXPECT_TRUE(s.done());
    }
}

TEST_F(EditTrackPanel, SectionStartAndColourThroughTheControls)
{
    map::zeich_st& p = open(20);
    core::track_pts[4].section_col = 5;
    go(p, 4);
    map::auswert();
    EXPECT_EQ(v(p.Abschnitt), 1);
    EXPECT_TRUE(p.Farbe[4]->isChecked());
    EXPECT_EQ(core::track_pts[4].section_col, 5);   // filling the frame changes nothing
    // Clearing and ticking "Abschnitt" again gives the alternating colour, not the old one.
    p.Abschnitt->click();
    EXPECT_EQ(core::track_pts[4].section_col, 0);
    p.Abschnitt->click();
    EXPECT_EQ(core::track_pts[4].section_col, 1);
    EXPECT_TRUE(core::track_changed);
    // Colour option 2 (green) gives colour number 2, stored as 3.
    map::auswert();
    p.Farbe[2]->click();
    EXPECT_EQ(core::track_pts[4].section_col, 3);
    // Clearing "Abschnitt" on point 0 keeps its section start.
    go(p, 0);
    map::auswert();
    p.Abschnitt->click();
    EXPECT_EQ(core::track_pts[0].section_col, 1);
}

// A colour from a file beyond the six options shows as the last option and stays as it was.
TEST_F(EditTrackPanel, ColourBeyondTheOptionsIsShownNotChanged)
{
    map::zeich_st& p = open(10);
    core::track_pts[3].section_col = 12;
    go(p, 3);
    map::auswert();
    EXPECT_TRUE(p.Farbe[6]->isChecked());
    EXPECT_EQ(core::track_pts[3].section_col, 12);
    EXPECT_FALSE(map::pt_fill_busy);
    EXPECT_FALSE(core::track_changed);
    // The user's choice is stored.
    p.Farbe[1]->click();
    EXPECT_EQ(core::track_pts[3].section_col, 2);
}

TEST_F(EditTrackPanel, PointText)
{
    map::zeich_st& p = open(10);
    go(p, 5);
    map::auswert();
    p.beschr->click();
    const std::string placeholder = core::lang_text(6290);
    EXPECT_FALSE(p.beschr_feld->isHidden());
    EXPECT_EQ(text(p.beschr_feld), placeholder);
    EXPECT_EQ(p.beschr_feld->selectedText().size(), qsizetype(placeholder.size()));
    EXPECT_TRUE(core::track_pts[5].text.empty());   // the placeholder is never stored
    EXPECT_FALSE(core::track_changed);
    p.beschr_feld->setText("  Hut ");
    EXPECT_EQ(core::track_pts[5].text, "Hut");
    EXPECT_TRUE(core::track_changed);   // a changed text is a changed track
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(p.beschr_feld, &key);
    EXPECT_EQ(core::track_pts[5].text, "Hut x");
    p.beschr->click();
    EXPECT_TRUE(p.beschr_feld->isHidden());
    EXPECT_TRUE(core::track_pts[5].text.empty());
}

// Every way the point's text changes marks the track changed, not only typed keys: unticking
// "Text" (the text is deleted), pasting through the context menu's Paste or the mouse; a key
// that changes nothing and the evaluation filling the field from the stored text mark nothing.
TEST_F(EditTrackPanel, EveryChangeOfThePointTextMarksTheTrackChanged)
{
    struct Case {
        const char* what;
        std::string stored;
        std::function<void(map::zeich_st&)> act;
        std::string after;
        bool changed;
    };
    const Case cases[] = {
        {"unticking Text", "Hut", [](map::zeich_st& p) { p.beschr->click(); }, "", true},
        {"pasting", "",
         [](map::zeich_st& p) {
             p.beschr->click();   // ticked: the placeholder, selected
             QGuiApplication::clipboard()->setText("Gipfel");
             p.beschr_feld->paste();
         },
         "Gipfel", true},
        {"a key that types nothing", "Hut",
         [](map::zeich_st& p) {
             p.beschr_feld->setFocus();
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
             QApplication::sendEvent(p.beschr_feld, &key);
         },
         "Hut", false},
        {"stepping to the next point and back", "Hut",
         [](map::zeich_st& p) {
             go(p, 6);
             go(p, 5);
         },
         "Hut", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map::zeich_st& p = open(10);
        core::track_pts[5].text = c.stored;
        go(p, 5);
        map::auswert();
        core::track_changed = false;
        EXPECT_EQ(v(p.beschr), c.stored.empty() ? 0 : 1);
        c.act(p);
        EXPECT_EQ(core::track_pts[5].text, c.after);
        EXPECT_EQ(core::track_changed, c.changed);
        check_set(p.handz, 0);
        p.schliess_pu->click();
    }
}

// Every path of the Edit Track frame that changes the stored track marks it changed, so that
// Open (and Exit) offer it for saving: a section colour chosen while a drawing runs as well
// as one chosen at rest. Choosing the colour the point has already, and the evaluation
// filling the frame, change nothing and mark nothing.
TEST_F(EditTrackPanel, EveryChangeOfTheStoredTrackMarksItChanged)
{
    struct Case {
        const char* what;
        std::function<void(map::zeich_st&, Scripted&)> act;
        bool changed;
    };
    // Points 2 and 3 deleted through the removal menu.
    const auto delete_range = [](map::zeich_st& p, Scripted& s) {
        core::track_sel_from = 2;
        core::track_sel_to = 3;
        s.box_text(4810, platform::vbOK);
        p.loesch[0]->trigger();
        EXPECT_EQ(core::track_anz, 7);
    };
    const Case cases[] = {
        {"section start", [](map::zeich_st& p, Scripted&) { p.Abschnitt->click(); }, true},
        {"section colour", [](map::zeich_st& p, Scripted&) { p.Farbe[3]->click(); }, true},
        {"section colour while a drawing runs",
         [](map::zeich_st& p, Scripted&) {
             map::zeich_busy = true;
             p.Farbe[3]->click();
             map::zeich_busy = false;
             EXPECT_EQ(core::track_pts[4].section_col, 4);
         },
         true},
        {"the colour the point has, while a drawing runs",
         [](map::zeich_st&, Scripted&) {
             map::zeich_busy = true;
             map::Farbe_Click(4);
             map::zeich_busy = false;
         },
         false},
        {"pause", [](map::zeich_st& p, Scripted&) { p.Pause->click(); }, true},
        {"point text", [](map::zeich_st& p, Scripted&) { p.beschr_feld->setText("Hut"); }, true},
        {"the evaluation filling the frame", [](map::zeich_st&, Scripted&) { map::auswert(); }, false},
        {"deleting the range", delete_range, true},
        {"undoing the deletion",
         [&](map::zeich_st& p, Scripted& s) {
             delete_range(p, s);
             core::track_changed = false;
             p.loesch[6]->trigger();
             EXPECT_EQ(core::track_anz, 9);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map::zeich_st& p = open(10);
        core::track_pts[4].section_col = 5;   // colour option 4
        go(p, 4);
        map::auswert();
        core::track_changed = false;
        Scripted s;
        c.act(p, s);
        EXPECT_TRUE(s.done());
        EXPECT_EQ(core::track_changed, c.changed);
        // Open asks to save a changed track first; an unchanged one goes without a question.
        if (c.changed) s.box_text(1060, platform::vbNo);
        EXPECT_TRUE(core::track_save_before_replace());
        EXPECT_TRUE(s.done());
        check_set(p.handz, 0);
        p.schliess_pu->click();
    }
}

TEST_F(EditTrackPanel, SteppingButtonsMoveThePointScrollBar)
{
    map::zeich_st& p = open(20);
    core::track_pts[7].text = "A";
    core::track_pts[12].pause = true;
    go(p, 15);
    map::auswert();
    p.first[4]->click();   // back to the nearest text
    EXPECT_EQ(p.punkt_index->value(), 7);
    p.first[1]->click();   // forward to a pause or section
    EXPECT_EQ(p.punkt_index->value(), 12);
    p.first[3]->click();   // forward to a section: none, so the last point
    EXPECT_EQ(p.punkt_index->value(), 19);
    Scripted s;
    p.first_Click(1);   // past the last point
    EXPECT_EQ(s.beeps, 1);
    EXPECT_EQ(p.punkt_index->value(), 19);
}

TEST_F(EditTrackPanel, HandDrawingOnAsksToAddOrStartsANewTrack)
{
    map::zeich_st& p = open(10);
    {
        Scripted s;
        s.box_text(1290, platform::vbYes);
        p.handz->click();
    }
    EXPECT_EQ(core::track_anz, 9);
    EXPECT_EQ(p.punkt_index->value(), 9);
    check_set(p.handz, 0);
    {
        Scripted s;
        s.box_text(1290, platform::vbNo);
        p.handz->click();
    }
    EXPECT_EQ(core::track_anz, -1);
    EXPECT_EQ(text(p.track_titel), core::lang_text(1330));
    EXPECT_EQ(platform::from_q(p.filnam->text()), "Man");
}

// Switching hand drawing on over a changed track asks to save it first; Cancel keeps the track.
TEST_F(EditTrackPanel, HandDrawingKeepsAnUnsavedTrackOnCancel)
{
    map::zeich_st& p = open(10);
    core::track_changed = true;
    {
        Scripted s;
        s.box_text(1290, platform::vbNo);
        s.box_text(1060, platform::vbCancel);
        p.handz->click();
    }
    EXPECT_EQ(core::track_anz, 9);
    EXPECT_EQ(v(p.handz), 0);
}

TEST_F(EditTrackPanel, PopupButtonsAndMenus)
{
    map::zeich_st& p = open(10);
    p.Bearb[1]->click();
    EXPECT_TRUE(p.loeschen->isVisible());
    p.loeschen->hide();
    p.Bearb[2]->click();
    EXPECT_TRUE(p.nwp->isVisible());
    p.nwp->hide();
    // The evaluation sets the range menu: the whole track marked.
    core::track_sel_from = 0;
    core::track_sel_to = 9;
    map::auswert();
    EXPECT_TRUE(p.mark[4]->isChecked());
    EXPECT_TRUE(p.loesch[1]->isVisible());
    EXPECT_FALSE(p.loesch[6]->isEnabled());
}

// The range marking draws on the map window's picture: a stretch in the colour of its segment
// (colour numbers as the routes use them), and painted white before its points are deleted.
TEST_F(EditTrackPanel, StretchesAreDrawnOnTheMapWindow)
{
    map::zeich_st& p = open(3);
    map::zeich& w = window_over_track();
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(map::track_point_drawn_xy(0, x0, y0));
    ASSERT_TRUE(map::track_point_drawn_xy(1, x1, y1));
    const QPoint mid(int(std::lround((x0 + x1))), int(std::lround((y0 + y1))));   // half-way, at 2 px per unit
    map::mark_bereich(3, 0, 2);
    const int colour = map::track_eff_colours()[1];
    EXPECT_EQ(colour, 3);   // the first section of a track: blue
    EXPECT_EQ(w.store().pixelColor(mid), QColor(0, 0, 255));
    map::mark_bereich(2, 0, 2);
    EXPECT_EQ(w.store().pixelColor(mid), QColor(Qt::white));
    EXPECT_FALSE(map::panel.busy);   // the pass gave the panel back
    EXPECT_FALSE(p.Abbr->isVisibleTo(&p));
}

// A waypoint made from the track is ringed on the map window: a circle of radius 2 units about
// its drawing position, at 2 px per unit a ring 4 px about pixel (2x, 2y).
TEST_F(EditTrackPanel, ANewWaypointIsRingedAtItsPlace)
{
    open(3);
    map::zeich& w = window_over_track();
    core::wayp.resize(1);
    core::wayp_anz = 0;
    core::wayp[0].draw_x = 50;
    core::wayp[0].draw_y = 40;
    ASSERT_TRUE(map::hook_new_wp_drawn);
    map::hook_new_wp_drawn(0);
    const QImage& img = w.store();
    const auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 160; };
    // Somewhere within a pixel of the ring's radius on each of the four axes, and not inside.
    const auto ring_at = [&](int dx, int dy) {
        for (int d = 3; d <= 5; ++d)
            if (dark(100 + dx * d, 80 + dy * d)) return true;
        return false;
    };
    EXPECT_TRUE(ring_at(1, 0));
    EXPECT_TRUE(ring_at(-1, 0));
    EXPECT_TRUE(ring_at(0, 1));
    EXPECT_TRUE(ring_at(0, -1));
    EXPECT_FALSE(dark(100, 80));
    EXPECT_FALSE(dark(100 + 8, 80));   // nothing farther out
}

// The live position's recorded stretch: a black line from the new position to the last track
// point, in drawing units at 2 px per unit, one pixel wide (track line width 1).
TEST_F(EditTrackPanel, TheLiveStretchIsDrawnFromThePositionToTheLastPoint)
{
    open(3);
    map::zeich& w = window_over_track();
    core::track_pts[2].draw_x = 20;
    core::track_pts[2].draw_y = 30;
    ASSERT_TRUE(rlink::live_hooks.track_line);
    rlink::live_hooks.track_line(60, 30, 2);
    const QImage& img = w.store();
    for (int x : {42, 80, 118}) EXPECT_EQ(img.pixelColor(x, 60), QColor(Qt::black)) << x;
    for (int x : {36, 124}) EXPECT_EQ(img.pixelColor(x, 60), QColor(Qt::white)) << x;
    EXPECT_EQ(img.pixelColor(80, 62), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(80, 58), QColor(Qt::white));
}

// Whoever closes the Edit Track frame, the selection frame comes back in its place.
TEST_F(EditTrackPanel, SelectionFrameReturnsWhenTheFrameCloses)
{
    map::zeich_st& p = open(5);
    EXPECT_TRUE(p.Rahmen1->isHidden());
    p.zeich_pu->hide();
    EXPECT_FALSE(p.Rahmen1->isHidden());
    p.zeich_pos->show();
    EXPECT_TRUE(p.Rahmen1->isHidden());
    p.zeich_pos->hide();
    EXPECT_FALSE(p.Rahmen1->isHidden());
}

// "Follow track point": a current point outside the sheet's area moves the free view so that the
// point lies at its centre, and the view is drawn again.
TEST_F(EditTrackPanel, FollowCentresTheViewOnAPointOutsideTheSheet)
{
    map::zeich_st& p = open(3);
    map::zeich& w = map::zeich::instance();
    w.resize(600, 424);
    w.show();
    app::zeich_state = 1;
    view(48.0, 11.0, 48.02, 11.04);   // far from the track, drawn in the free view
    p.Massstab_akt[2]->setChecked(true);
    // No layer shows anything here: each drawing offers the overview, which is declined.
    Scripted s;
    s.box_text(5185, platform::vbNo).box_text(5185, platform::vbNo);
    map::zeich_zeichnen0();
    float x = 0, y = 0;
    ASSERT_TRUE(map::track_point_drawn_xy(1, x, y));
    ASSERT_FALSE(x >= map::sheet_off_x && x <= map::sheet_off_x + map::sheet_scroll_x);
    check_set(p.auto_pan, 1);   // runs the evaluation at once
    ASSERT_TRUE(map::track_point_drawn_xy(0, x, y));
    EXPECT_NEAR(x, map::sheet_off_x + map::sheet_scroll_x / 2.0, map::sheet_scroll_x / 20.0);
    EXPECT_NEAR(y, map::sheet_off_y + map::sheet_scroll_y / 2.0, map::sheet_scroll_y / 20.0);
    EXPECT_TRUE(p.punkt_index->isEnabled());
}

// Delete in the track title or the point text edits the text; elsewhere it deletes the range.
TEST_F(EditTrackPanel, DeleteKeyDeletesTheRangeOutsideTheTextFields)
{
    map::zeich_st& p = open(10);
    p.show();
    p.activateWindow();
    core::track_sel_from = 2;
    core::track_sel_to = 4;
    p.track_titel->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), p.track_titel);
    p.Form_KeyUp(46, 0);
    EXPECT_EQ(core::track_anz, 9);
    p.Pause->setFocus();
    QApplication::processEvents();
    Scripted s;
    s.box_text(4810, platform::vbOK);
    p.Form_KeyUp(46, 0);
    EXPECT_EQ(core::track_anz, 6);
    // The same key in the map window.
    core::track_sel_from = 1;
    core::track_sel_to = 2;
    s.box_text(4810, platform::vbOK);
    map::zeich::instance().Form_KeyDown(46, 0);
    EXPECT_EQ(core::track_anz, 4);
}

// A marking pass keeps the panel busy without touching its display options.
TEST_F(EditTrackPanel, MarkingPassLeavesTheDisplayOptionsAlone)
{
    map::zeich_st& p = open(5);
    window_over_track();
    check_set(p.zeigen_r, 1);   // not yet seen by any drawing
    bool busy_seen = false;
    map::mark_hooks.abort_clear = [&] { busy_seen = busy_seen || p.Abbr->isVisibleTo(&p); };
    map::mark_bereich(3, 0, 4);
    EXPECT_TRUE(busy_seen);
    EXPECT_EQ(v(p.zeigen_r), 1);
    EXPECT_FALSE(p.Abbr->isVisibleTo(&p));
    EXPECT_TRUE(p.OK[0]->isVisibleTo(&p));
}
