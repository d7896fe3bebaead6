// The main window's list commands: the copy buffer, deleting the marked waypoints, group and
// inverse marking, the mean waypoint, the list's double click and keys, the reference point, and
// the new and edit buttons.
#include "cmds_support.h"

#include "core/lang.h"
#include "core/settings.h"
#include "geo/select.h"
#include "geo/sphere.h"
#include "app/wayplist.h"
#include "edit/such.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>

using namespace cmdstest;

namespace {

class ListCmds : public CmdsTest {
protected:
    WpDialogStandIn dialog;

    static void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, k, m);
        QKeyEvent release(QEvent::KeyRelease, k, m);
        QCoreApplication::sendEvent(w, &press);
        QCoreApplication::sendEvent(w, &release);
    }
    static int32_t day(int d, int seconds = 0) { return d * 86400 + seconds; }
    // Waypoint ALPHA as the current one and an empty route TOUR as the route editor's route;
    // the waypoint dialog is cancelled.
    void alpha_and_route()
    {
        dialog.ok = false;
        dialog.install();
        current(wp("ALPHA", deg(1, 1)));
        core::rou.resize(1);
        core::rou_anz = 0;
        core::rou_akt = 0;
        core::rou[0].name = "TOUR";
    }
};

}   // namespace

TEST_F(ListCmds, CopyThreeMarkedWaypointsAndPasteThemIntoANewList)
{
    // copying with nothing marked copies nothing and leaves paste disabled
    wp("OTHER", deg(1, 1));
    {
        test::Scripted s;
        s.box(core::lang_text(920, 0), vbOK, true);
        f->B_kop_Click();
    }
    EXPECT_FALSE(f->B_einfueg->isEnabled());

    const int a = wp("ALPHA", deg(50, 8), day(9000, 3600), "  first one  ");
    const int b = wp("BRAVO", deg(51, 9), day(9001, 1));
    const int c = wp("CHARLY", deg(52, 10));
    core::wayp[a].alt = 123;
    core::wayp[a].symb = 7;
    core::wayp[a].disp_mode = 2;
    core::wayp[a].prox = 250;
    for (int i : {a, b, c}) mark(i);
    {
        test::Scripted s;
        s.box(core::lang_text(920, 3), vbOK, true);
        f->B_kop_Click();
    }
    EXPECT_TRUE(f->B_einfueg->isEnabled());
    ASSERT_EQ(f->copy_max, 2);

    // a new list; the paste inserts all three (the first one becomes the reference point) and
    // shows the summary of the insertion
    f->wayp_neu_Click();
    ASSERT_EQ(core::wayp_anz, -1);
    {
        test::Scripted s;
        s.box(core::lang_text(2000, vb::str(3)));
        f->B_einfueg_Click();
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(core::wayp_anz, 2);
    EXPECT_TRUE(core::wayp_changed);
    EXPECT_EQ(marked_items(), (std::vector<int>{0, 1, 2}));   // pasted lines are marked
    EXPECT_EQ(core::wayp_box.count_text(), vb::str(3) + " /" + vb::str(3));
    const core::wayp_rec& pa = core::wayp[0];
    EXPECT_EQ(pa.name(), "ALPHA ");
    EXPECT_EQ(pa.comment(), "first one");   // surrounding blanks are gone
    EXPECT_EQ(pa.pos(), deg(50, 8));
    EXPECT_EQ(pa.time, day(9000, 3600));
    EXPECT_EQ(pa.alt, 123);
    EXPECT_EQ(pa.symb, 7);
    EXPECT_EQ(pa.disp_mode, 2);
    EXPECT_EQ(pa.prox, 250);
    EXPECT_EQ(f->copy_buf[0].comment, "first one");   // the summary did not stay in the buffer

    // pasting the same three again: nothing new, the summary says they were skipped
    core::wayp_changed = false;
    {
        test::Scripted s;
        s.box(core::lang_text(2030, vb::str(3)));
        f->B_einfueg_Click();
    }
    EXPECT_EQ(core::wayp_anz, 2);
    EXPECT_TRUE(core::wayp_changed);
}

TEST_F(ListCmds, DeleteAndBackspaceOnTheListDeleteTheMarkedWaypointsAfterTheQuestions)
{
    const int a = wp("ALPHA", deg(1, 1));
    const int b = wp("BRAVO", deg(2, 2));
    wp("CHARLY", deg(3, 3));
    core::rou.resize(1);
    core::rou_anz = 0;
    core::rou[0].name = "TOUR";
    core::rou[0].keys = "ALPHA $CHARLY$";
    mark(a);
    mark(b);

    // Backspace: the route question is answered with Cancel, nothing goes
    {
        test::Scripted s;
        s.box_text(2060, vbOK).box_text(2070, vbCancel);
        key(f->wayp, Qt::Key_Backspace);
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(core::wayp_anz, 2);

    // Delete: both go, and the route loses its point
    {
        test::Scripted s;
        s.box(core::lang_text(2060, " ALPHA  BRAVO "), vbOK).box(core::lang_text(2070, vb::str(1)), vbOK);
        key(f->wayp, Qt::Key_Delete);
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(core::wayp_anz, 0);
    EXPECT_EQ(core::wayp[0].name(), "CHARLY");
    EXPECT_EQ(core::rou[0].keys, "CHARLY$");
    EXPECT_TRUE(core::wayp_changed);
}

TEST_F(ListCmds, EnterOnTheListPressesTheDefaultButton)
{
    dialog.ok = false;
    dialog.install();
    const int a = wp("ALPHA", deg(1, 1));
    current(a);
    key(f->wayp, Qt::Key_Return);
    ASSERT_EQ(dialog.seen.size(), 1u);
    EXPECT_EQ(dialog.seen[0].nam, "ALPHA");   // edit: the default at the start

    f->Edit_w_Click(1);   // a new waypoint makes "new" the default button
    ASSERT_EQ(dialog.seen.size(), 2u);
    EXPECT_TRUE(f->Edit_w[1]->isDefault());
    current(a);
    key(f->wayp, Qt::Key_Enter);
    ASSERT_EQ(dialog.seen.size(), 3u);
    EXPECT_EQ(dialog.seen[2].nam, "");
    EXPECT_EQ(dialog.seen[2].dat_type, core::lang_text(980));
}

TEST_F(ListCmds, GroupMarkingMarksFromTheCurrentLineAndUnmarksTheRest)
{
    for (int k = 0; k < 10; ++k) wp("WP" + std::to_string(k), deg(k, k));   // lines in index order
    mark(0);
    mark(3);
    current(8);   // the second-to-last line

    {
        test::Scripted s;
        s.input(core::lang_text(1170), "5");
        f->mark_g_Click();
    }
    EXPECT_EQ(marked_items(), (std::vector<int>{8, 9}));
    EXPECT_EQ(core::wayp_akt, 8);   // marking many lines does not move the current waypoint
    EXPECT_EQ(core::wayp_box.count_text(), vb::str(2) + " /" + vb::str(10));

    current(2);
    struct Case {
        const char* answer;
        std::vector<int> marked;
    };
    const Case cases[] = {
        {"3.4", {2, 3, 4}},                    // rounded to a whole number
        {"", {2, 3, 4}},                       // Cancel: nothing changes
        {"abc", {2, 3, 4}},                    // no number: nothing changes
        {"99999", {2, 3, 4, 5, 6, 7, 8, 9}},   // as far as the list goes
        {"-4", {}},                            // nothing
    };
    for (const Case& c : cases) {
        test::Scripted s;
        s.input(core::lang_text(1170), c.answer);
        f->mark_g_Click();
        EXPECT_EQ(marked_items(), c.marked) << c.answer;
    }

    // without a current waypoint: a beep, nothing changes
    core::wayp_akt = -1;
    test::Scripted s;
    s.input(core::lang_text(1170), "2");
    f->mark_g_Click();
    EXPECT_EQ(s.beeps, 1);
    EXPECT_TRUE(marked_items().empty());
    EXPECT_FALSE(core::wp_select_busy);
}

TEST_F(ListCmds, InverseMarkingTurnsEveryLineOverAndKeepsTheCurrentWaypoint)
{
    for (int k = 0; k < 7; ++k) wp("WP" + std::to_string(k), deg(k, k));
    for (int i : {0, 1, 4, 6}) mark(i);
    current(4);
    f->mark_inv_Click();
    EXPECT_EQ(marked_items(), (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(core::wayp_akt, 4);
    EXPECT_EQ(core::wayp_box.count_text(), vb::str(3) + " /" + vb::str(7));
    f->mark_inv_Click();
    EXPECT_EQ(marked_items(), (std::vector<int>{0, 1, 4, 6}));
}

TEST_F(ListCmds, TheMeanWaypointCarriesItsWeightAndDayInANegativeTime)
{
    dialog.install();
    const int a = wp("A", deg(10, 20), day(100, 3600));
    const int b = wp("B", deg(10.0001, 20.0003), day(200, 7200));
    mark(a);
    mark(b);
    f->neu_mitt_Click();

    ASSERT_EQ(dialog.seen.size(), 1u);
    const app::WpDialogFields& d = dialog.seen[0];
    const core::pos_rec& pa = core::wayp[a].pos();
    const core::pos_rec& pb = core::wayp[b].pos();
    const core::pos_rec mean{vb::clng((double(pa.lat) + pb.lat) / 2), vb::clng((double(pa.lon) + pb.lon) / 2)};
    EXPECT_EQ(d.nam, "MID-01");
    EXPECT_EQ(d.kom, "");
    EXPECT_EQ(d.zone, texts(mean)[0]);
    EXPECT_EQ(d.lon, texts(mean)[1]);
    EXPECT_EQ(d.lat, texts(mean)[2]);
    const int32_t t = -(2 + day(200));
    EXPECT_EQ(d.dat, core::time_text(t));
    EXPECT_EQ(d.dat_type, core::time_kind_text(t));
    EXPECT_TRUE(d.ok_enabled);
    EXPECT_FALSE(d.relativ_keep);
    EXPECT_FALSE(d.prox_on);
    EXPECT_EQ(d.symb_from, -1);

    const int m = core::wayp_akt;
    ASSERT_EQ(m, 2);
    EXPECT_EQ(core::wayp[m].name(), "MID-01");
    EXPECT_EQ(core::wayp[m].time, t);
    EXPECT_EQ(core::mid_name, "MID-01");

    // the mean and one more plain waypoint: the mean weighs 2, the next name is MID-02
    const int c = wp("C", deg(10.003, 20.003), day(150));
    mark(a, false);
    mark(b, false);
    mark(m);
    mark(c);
    f->neu_mitt_Click();
    ASSERT_EQ(dialog.seen.size(), 2u);
    const core::pos_rec& pm = core::wayp[m].pos();
    const core::pos_rec& pc = core::wayp[c].pos();
    const core::pos_rec mean2{vb::clng((2.0 * pm.lat + pc.lat) / 3), vb::clng((2.0 * pm.lon + pc.lon) / 3)};
    EXPECT_EQ(dialog.seen[1].nam, "MID-02");
    EXPECT_EQ(dialog.seen[1].lat, texts(mean2)[2]);
    EXPECT_EQ(dialog.seen[1].lon, texts(mean2)[1]);
    EXPECT_EQ(core::wayp[core::wayp_akt].time, -(3 + day(200)));
}

TEST_F(ListCmds, TheMeanWeightStopsAt86000AndAChangedPositionKeepsTheDialogsTime)
{
    dialog.install();
    const int x = wp("X", {0, 0}, -(day(5) + 86000));
    const int y = wp("Y", {95444, 0}, -(day(6) + 85000));   // 0.008 degrees north
    mark(x);
    mark(y);
    dialog.new_lat = "N10";   // the user moves the mean waypoint
    dialog.stored_time = 12345;
    f->neu_mitt_Click();
    ASSERT_EQ(dialog.seen.size(), 1u);
    EXPECT_EQ(dialog.seen[0].lat, texts({vb::clng(95444.0 * 85000 / 171000), 0})[2]);
    EXPECT_EQ(dialog.seen[0].dat, core::time_text(-(86000 + day(6))));
    EXPECT_EQ(core::wayp[core::wayp_akt].time, 12345);
}

TEST_F(ListCmds, TheMeanNeedsAWeightOfTwo)
{
    dialog.install();
    const int a = wp("A", deg(1, 1));
    const int m = wp("M", deg(2, 2), -(day(3) + 5));   // a mean of five counts as five
    mark(a);
    {
        test::Scripted s;
        s.box_text(1190);
        f->neu_mitt_Click();
        ASSERT_EQ(s.styles.size(), 1u);
        EXPECT_EQ(s.styles[0] & platform::vbCritical, platform::vbCritical);
    }
    EXPECT_EQ(core::wayp_akt, -1);
    EXPECT_TRUE(dialog.seen.empty());

    mark(a, false);
    mark(m);
    f->neu_mitt_Click();
    ASSERT_EQ(dialog.seen.size(), 1u);
    EXPECT_EQ(dialog.seen[0].lat, texts(deg(2, 2))[2]);

    // without the waypoint dialog nothing is stored
    app::hooks.wp_dialog_show = nullptr;
    const int before = core::wayp_anz;
    f->neu_mitt_Click();
    EXPECT_EQ(core::wayp_anz, before);
    EXPECT_EQ(core::wayp_akt, -1);
}

TEST_F(ListCmds, TheMeanAcross180DegreesLiesBetweenThePointsAndTheSpreadWarningStillWorks)
{
    dialog.ok = false;
    dialog.install();
    // 0.002 degrees apart on either side of 180 degrees: the mean is 180 degrees (stored as -180)
    const int p = wp("P", deg(0, 179.999));
    const int q = wp("Q", deg(0, -179.999));
    ASSERT_EQ(core::wayp[p].pos().lon, -core::wayp[q].pos().lon);
    mark(p);
    mark(q);
    f->neu_mitt_Click();   // no warning: they are close
    ASSERT_EQ(dialog.seen.size(), 1u);
    EXPECT_EQ(dialog.seen[0].lon, texts({0, INT32_MIN})[1]);

    // 0.15 degrees apart across 180: the mean is 179.975 degrees east, with the warning
    mark(p, false);
    mark(q, false);
    const int r = wp("R", deg(0, 179.9));
    const int s2 = wp("S", deg(0, -179.95));
    mark(r);
    mark(s2);
    const int64_t lr = core::wayp[r].pos().lon, ls = core::wayp[s2].pos().lon;
    const int32_t mean_lon = vb::clng(double(lr) + double(ls - lr + 4294967296LL) / 2);
    EXPECT_NEAR(mean_lon / 2147483648.0 * 180, 179.975, 1e-6);
    {
        test::Scripted s;
        s.box_text(1200);
        f->neu_mitt_Click();
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(dialog.seen.size(), 2u);
    EXPECT_EQ(dialog.seen[1].lon, texts({0, mean_lon})[1]);
}

TEST_F(ListCmds, DoubleClickWithTheRouteEditorOpenAsksOnceAndAfterNoAlwaysEdits)
{
    alpha_and_route();
    core::rou_win_open = true;
    {
        test::Scripted s;
        s.box_text(1320, vbNo);
        f->wayp_DblClick();
        f->wayp_DblClick();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(dialog.seen.size(), 2u);
    EXPECT_TRUE(core::rou[0].keys.empty());
}

TEST_F(ListCmds, DoubleClickAfterYesInsertsIntoTheRouteWhileTheEditorIsOpen)
{
    alpha_and_route();

    f->wayp_DblClick();   // the route editor is closed: no question, the dialog
    EXPECT_EQ(dialog.seen.size(), 1u);

    core::rou_win_open = true;
    {
        test::Scripted s;
        s.box_text(1320, vbYes);
        f->wayp_DblClick();
    }
    f->wayp_DblClick();
    EXPECT_EQ(core::rou[0].keys, "ALPHA $ALPHA $");
    EXPECT_EQ(dialog.seen.size(), 1u);
    core::rou_win_open = false;
    f->wayp_DblClick();
    EXPECT_EQ(dialog.seen.size(), 2u);
}

TEST_F(ListCmds, TheReferencePointBecomesTheCurrentWaypointAndRenewsTheDistances)
{
    const int a = wp("ALPHA", deg(10, 10));
    const int b = wp("BRAVO", deg(10, 11));
    const int c = wp("CHARLY", deg(10, 13));
    // without a current waypoint: the message, nothing else
    {
        test::Scripted s;
        s.box_text(2050);
        f->refp_GotFocus();
    }
    EXPECT_FALSE(core::wayp_changed);

    for (int i = 0; i < f->sort->ListCount(); ++i)
        if (f->sort->List(i) == core::lang_text(2220)) f->sort->set_ListIndex(i);   // by distance
    current(c);
    {
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        f->refp_GotFocus();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(f->refp->List(0), "CHARLY");
    EXPECT_EQ(core::refp.name, "CHARLY");
    EXPECT_EQ(core::refp.pos, deg(10, 13));
    EXPECT_TRUE(core::wayp_changed);
    for (int i : {a, b, c}) {
        float d = 0;
        int16_t bear = 0;
        geo::dist_dir_int(core::wayp[i].pos(), deg(10, 13), d, bear);
        EXPECT_EQ(core::wayp[i].dist, d);
        EXPECT_EQ(core::wayp[i].bear, bear);
    }
    EXPECT_EQ(items(), (std::vector<int>{c, b, a}));   // nearest first
    EXPECT_EQ(core::wayp_box.item_data(core::wayp_box.list_index()), c);

    // the same waypoint again changes nothing
    core::wayp_changed = false;
    test::Scripted s;
    f->refp_GotFocus();
    EXPECT_FALSE(core::wayp_changed);
}

TEST_F(ListCmds, EditFillsTheDialogFromTheWaypointAndNewFromThePresets)
{
    dialog.ok = false;
    dialog.install();
    core::alt_fak = 0.3048f;   // feet
    const int a = wp("ALPHA", deg(47.5, 8.25), day(9000, 3600), "  the comment ");
    core::wayp[a].prox = -125;   // switched off
    core::wayp[a].alt = 100;
    const int b = wp("BRAVO", deg(1, 2));
    core::wayp[b].prox = 30;

    // edit without a current waypoint: the message only
    {
        test::Scripted s;
        s.box_text(2050);
        f->Edit_w_Click(0);
    }
    EXPECT_TRUE(dialog.seen.empty());

    current(a);
    f->Edit_w_Click(0);
    ASSERT_EQ(dialog.seen.size(), 1u);
    const app::WpDialogFields& d = dialog.seen[0];
    EXPECT_EQ(d.nam, "ALPHA");
    EXPECT_EQ(d.kom, "the comment");
    EXPECT_EQ(d.lat, texts(deg(47.5, 8.25))[2]);
    EXPECT_EQ(d.lon, texts(deg(47.5, 8.25))[1]);
    EXPECT_FALSE(d.prox_on);
    EXPECT_EQ(d.prox, "12.5");
    EXPECT_EQ(d.alt, "328");   // 100 m in feet
    EXPECT_EQ(d.dat, core::time_text(day(9000, 3600)));
    EXPECT_EQ(d.dat_type, core::time_kind_text(day(9000, 3600)));
    EXPECT_FALSE(d.ok_enabled);
    EXPECT_EQ(d.symb_from, a);
    EXPECT_TRUE(f->Edit_w[0]->isDefault());

    current(b);
    f->Edit_w_Click(0);
    EXPECT_TRUE(dialog.seen[1].prox_on);
    EXPECT_EQ(dialog.seen[1].prox, "3.0");
    EXPECT_EQ(dialog.seen[1].alt, "");

    // new: the current line is unmarked, the presets stand in the position fields
    mark(b);
    geo::wp_default_zone = "";
    geo::wp_default_lat = "N47";
    geo::wp_default_lon = "";
    f->Edit_w_Click(1);
    ASSERT_EQ(dialog.seen.size(), 3u);
    const app::WpDialogFields& n = dialog.seen[2];
    EXPECT_TRUE(marked_items().empty());
    EXPECT_EQ(n.lat, "N47");
    EXPECT_TRUE(n.caret_at_end);
    EXPECT_FALSE(n.ok_enabled);   // both presets are needed
    EXPECT_FALSE(n.zone_hint);
    EXPECT_EQ(n.dat, "");
    EXPECT_EQ(n.symb_from, -1);
    EXPECT_EQ(core::wayp_akt, -1);   // cancelled
    geo::wp_default_lon = "E8";
    f->Edit_w_Click(1);
    EXPECT_TRUE(dialog.seen[3].ok_enabled);

    // OK on a new waypoint stores it as the current one
    dialog.ok = true;
    geo::wp_default_lat = texts(deg(3, 4))[2];
    geo::wp_default_lon = texts(deg(3, 4))[1];
    f->Edit_w_Click(1);
    EXPECT_EQ(core::wayp_anz, 2);
    EXPECT_EQ(core::wayp_akt, 2);
    geo::wp_default_lat = geo::wp_default_lon = "";
    core::alt_fak = 1;
}

TEST_F(ListCmds, SearchShowsTheSearchDialogAndTheRouteButtonInsertsTheCurrentWaypoint)
{
    // The program's own search dialog opening, watched: the dialog comes up (cancelled here).
    int shown = 0;
    app::edit_wire();
    auto own = app::hooks.such_show;
    ASSERT_TRUE(own);
    app::hooks.such_show = [&, own] {
        ++shown;
        own();
    };
    {
        test::Scripted s;
        s.modal("such", [](QWidget*) { return platform::ModalRejected; });
        f->suchen->trigger();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(shown, 1);
    edit::such::unload();

    alpha_and_route();
    f->R_W_einfueg->click();
    EXPECT_EQ(core::rou[0].keys, "ALPHA $");
    EXPECT_TRUE(core::wayp_changed);
}
