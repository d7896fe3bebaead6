// The map panel's commands on the current point and the marked range, and track playback on the
// fake clock.
#include "panel_cmds_fixture.h"

#include "app/op.h"
#include "app/op2.h"
#include "core/lang.h"
#include "formats/formats.h"
#include "formats/trackfile.h"
#include "formats/trackjobs.h"
#include "formats/selfil.h"
#include "map/window/track_delete.h"
#include "map/render/transform.h"
#include "platform/cp1252.h"
#include "support/scripted.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

#include <cmath>
#include <ostream>

namespace {

using paneltest::PanelTest;

// ---- range items --------------------------------------------------------------------------------

struct MarkCase {
    const char* what;
    int from0, to0;   // range before
    int cur;          // current point
    int index;        // item mark(index)
    int from, to;     // range after
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.what; }

// A track of 12 points (0 .. 11) with pauses before points 4 and 8 and a section from point 6.
class MarkRange : public PanelTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkRange, SetsTheMarkedRange)
{
    const MarkCase& c = GetParam();
    make_track(12);
    core::track_pts[4].pause = core::track_pts[8].pause = true;
    core::track_pts[6].section_col = 3;
    core::track_sel_from = c.from0;
    core::track_sel_to = c.to0;
    current(c.cur);
    map::mark_Click(c.index);
    EXPECT_EQ(core::track_sel_from, c.from) << c.what;
    EXPECT_EQ(core::track_sel_to, c.to) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Items, MarkRange,
    ::testing::Values(MarkCase{"start without a range runs to the last point", 0, 0, 3, 0, 3, 11},
                      MarkCase{"end before the range start: start becomes 0", 5, 9, 2, 1, 0, 2},
                      MarkCase{"start after the range end: end becomes the last point", 2, 5, 8, 0, 8, 11},
                      MarkCase{"start and end on one point: no range", 2, 5, 5, 0, 0, 0},
                      MarkCase{"between pauses on a pause point", 0, 0, 4, 2, 4, 7},
                      MarkCase{"between pauses inside the last stretch", 0, 0, 10, 2, 8, 11},
                      MarkCase{"between pauses before the range moves only the start", 6, 10, 2, 2, 0, 10},
                      MarkCase{"between pauses after the range moves only the end", 1, 2, 5, 2, 1, 7},
                      MarkCase{"section", 0, 0, 9, 3, 6, 11}, MarkCase{"section from the start", 0, 0, 2, 3, 0, 5},
                      MarkCase{"whole track", 3, 4, 7, 4, 0, 11},
                      MarkCase{"show hides a shown range", 3, 7, 0, 5, -3, -7},
                      MarkCase{"show shows a hidden range", -3, -7, 0, 5, 3, 7},
                      MarkCase{"a hidden end beyond a shorter track is cut", -3, -20, 0, 5, 3, 11},
                      MarkCase{"a hidden range wholly beyond a shorter track is none", -15, -20, 0, 5, 0, 0}));

TEST_F(PanelTest, BetweenPausesOnATrackWithoutPausesMarksTheWholeTrack)
{
    make_track(6);
    core::track_pts[0].pause = false;
    current(2);
    map::mark_Click(2);
    EXPECT_EQ(core::track_sel_from, 0);
    EXPECT_EQ(core::track_sel_to, 5);
}

// The marked range at the track's end deleted, then "show the range": its end would now lie
// before its start, which is no range. The save dialog offers no "marked section only", and the
// save writes the whole track.
TEST_F(PanelTest, ARangeWhoseEndFellBeforeItsStartIsNoRange)
{
    formats::formats_register();
    make_track(101);
    map::track_edit_enter();
    current(95);
    p->mark[0]->trigger();   // from the current point to the end
    ASSERT_EQ(core::track_sel_from, 95);
    ASSERT_EQ(core::track_sel_to, 100);
    {
        test::Scripted s;
        s.box_text(4810, platform::vbOK);   // "6 points deleted"
        p->loesch[map::del_range]->trigger();
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(core::track_anz, 94);
    p->mark[5]->trigger();
    EXPECT_EQ(core::track_sel_from, 0);
    EXPECT_EQ(core::track_sel_to, 0);
    EXPECT_FALSE(core::track_range_shown());

    const std::string out = dir->file("run.t").string();
    core::track_file.clear();
    test::Scripted s;
    s.modal("selfil", [&](QWidget* w) {
        w->show();
        auto& d = *static_cast<formats::selfil*>(w);
        EXPECT_EQ(d.akt_text(), "T_C");
        EXPECT_FALSE(d.ausw_b->isEnabled());
        d.set_filnam_text(out);
        d.OK_Click(0);
        return platform::ModalAccepted;
    });
    s.modal("op", app::Op::run_shown);
    map::panel_ctl.Track_Datei_speich[1]->trigger();
    EXPECT_TRUE(s.done());
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2490, 95));
    EXPECT_FALSE(core::track_changed);
}

// A replacing track open whose file gives no point leaves the track as it was and says that
// nothing was taken (text 9367), also when a notice about the file's datum or position format
// came first: an own waypoint list read as a Fugawi track, a Garlink track file of text only, an
// own track text whose title names no position format. The track keeps its points, title, file
// name, format, label and changed mark. (The panel tests choose no datum in the main window, so the
// datum question 3000, not answered Yes, stands where the main window shows the notice 2990.)
TEST_F(PanelTest, AnOpenThatTakesNoPointLeavesTheTrackAndSaysSoAfterANotice)
{
    formats::formats_register();
    make_track(4);
    const std::string walk = dir->file("walk.t").string();
    std::string chosen, format_text;
    core::hooks.selfil_show = [&](int, const std::string&) {
        core::selfil_name = chosen;
        return core::SelfilChoice{format_text, ""};
    };
    const struct Case {
        const char *what, *word, *file;
        std::string bytes;
        std::vector<int> before;   // the boxes before the one that says nothing was taken
    } cases[] = {
        {"own waypoint list as a Fugawi track",
         "Fugawi",
         "list.txt",
         "Waypoints hddd.ddddd\xB0 WGS 84\r\nAAA;first;N47.5;E8.25\r\n",
         {3000, 2535}},
        {"Garlink track file of text only", "Garlink", "text.twp", "this is no track of any kind\r\n", {2470, 3000}},
        {"own track text whose title names no position format",
         "Roamkit",
         "title.txt",
         "Track of mine\r\n",
         {2440, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir->write(c.file, c.bytes);
        core::track_file = walk;
        core::track_fmt = "Track";
        formats::track_titel_set("Walk");
        p->filnam->setText("walk.t label");
        core::track_changed = true;
        const std::vector<core::track_rec> before(core::track_pts.begin(), core::track_pts.begin() + 4);
        chosen = dir->file(c.file).string();
        format_text = std::string("IMPORT ") + c.word + " *.x";
        {
            test::Scripted s;
            s.box_text(1060, platform::vbNo).box_text(1290, platform::vbNo);
            s.modal("op", app::Op::run_shown);
            for (int b : c.before) s.box_text(b);
            s.box(core::lang_text(9367, chosen), platform::vbOK, true);
            map::panel_ctl.Track_datei_lesen->trigger();
            EXPECT_TRUE(s.done());
        }
        ASSERT_EQ(core::track_anz, 3);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(core::track_pts[size_t(i)].pos, before[size_t(i)].pos);
            EXPECT_EQ(core::track_pts[size_t(i)].time, before[size_t(i)].time);
        }
        EXPECT_EQ(formats::track_titel(), "Walk");
        EXPECT_EQ(core::track_file, walk);
        EXPECT_EQ(core::track_fmt, "Track");
        EXPECT_EQ(platform::from_q(p->filnam->text()), "walk.t label");
        EXPECT_TRUE(core::track_changed);
        EXPECT_EQ(dir->read(c.file), c.bytes);
    }
}

// Answers the boxes of a track open: the question to save the changed track No, the question to
// add to the track Yes or No; every other box is kept (what the read told).
struct OpenAnswers : platform::Dialogs {
    platform::Dialogs* prev;
    std::vector<std::string> told;
    bool add = false;
    OpenAnswers() : prev(&platform::dialogs()) { platform::set_dialogs(this); }
    ~OpenAnswers() override { platform::set_dialogs(prev); }
    int msgbox(const std::string& text, int, const std::string&) override
    {
        if (test::matches_text(1060, text)) return platform::vbNo;
        if (test::matches_text(1290, text)) return add ? platform::vbYes : platform::vbNo;
        told.push_back(text);
        return platform::vbOK;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string& def) override { return def; }
    void beep() override {}
    int show_modal(QWidget* w) override
    {
        if (w->objectName() == "op") return app::Op::run_shown(w);
        ADD_FAILURE() << "unexpected window " << w->objectName().toStdString();
        return platform::ModalAccepted;
    }
    [[noreturn]] void end_program(int code) override { throw test::ProgramEnded(code); }
};

// A track open of a file that gives no point, added to the track or replacing it, in the formats
// whose files name a title or have one of their own (an OziExplorer track head naming T1 with no
// point lines, blank ones or damaged ones; an empty or blank Garlink track file; the program's own
// track file of a head naming T1 and no point) and in the others:
// the track keeps its points, its title, file, format, label and changed mark, and the last box
// says that nothing was taken (or that the file could not be read).
TEST_F(PanelTest, ATrackOpenThatTakesNoPointKeepsTheTitleAddedOrReplacing)
{
    formats::formats_register();
    const std::string walk = dir->file("walk.t").string();
    std::string chosen, format_text;
    core::hooks.selfil_show = [&](int, const std::string&) {
        core::selfil_name = chosen;
        return core::SelfilChoice{format_text, ""};
    };
    const std::string blanks = "\r\n   \r\n\t\r\n";
    const std::string plt_head = "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\n"
                                 "Reserved 3\r\n0,2,255,T1,0,0,2,8421376\r\n0\r\n";
    const struct {
        const char *word, *file;
        std::string bytes;
    } cases[] = {
        {"OziExplorer", "h.plt", plt_head},
        {"OziExplorer", "h2.plt", plt_head + blanks},
        {"OziExplorer", "d.plt", plt_head + "abc,def,1,-777.0,39934.4166667,,\r\n"},
        {"Garlink", "e.twp", ""},
        {"Garlink", "b.twp", blanks},
        {"Waypoint+", "h.txt", "Datum,WGS 84,WGS 84,0,0,0,0,0\r\n"},
        {"Gardown", "h.gd", "D  100   WGS 84\r\n"},
        {"Fugawi", "b.txt", blanks},
        {"StreetAtlas", "d.txt", "abc,def,ghi\r\n"},
        {"Roamkit", "b.txt", blanks},
        {"Track", "h.t", formats::track_head_bytes("T1")},   // the program's own track file, its head only
    };
    for (bool add : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.word << " " << c.file << (add ? " added" : " replacing"));
            make_track(4);
            dir->write(c.file, c.bytes);
            core::track_file = walk;
            core::track_fmt = "Track";
            formats::track_titel_set("Walk");
            p->filnam->setText("walk.t label");
            core::track_changed = !add;
            const std::vector<core::track_rec> before(core::track_pts.begin(), core::track_pts.begin() + 4);
            chosen = dir->file(c.file).string();
            format_text = c.word == std::string("Track") ? "Roamkit Track *.t" : std::string("IMPORT ") + c.word + " *.x";
            OpenAnswers b;
            b.add = add;
            map::panel_ctl.Track_datei_lesen->trigger();
            ASSERT_FALSE(b.told.empty());
            EXPECT_TRUE(test::matches_text(9367, b.told.back()) || test::matches_text(2430, b.told.back()))
                << b.told.back();
            ASSERT_EQ(core::track_anz, 3);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(core::track_pts[size_t(i)].pos, before[size_t(i)].pos);
                EXPECT_EQ(core::track_pts[size_t(i)].time, before[size_t(i)].time);
            }
            EXPECT_EQ(formats::track_titel(), "Walk");
            EXPECT_EQ(platform::from_q(p->track_titel->text()), "Walk");
            EXPECT_EQ(core::track_file, walk);
            EXPECT_EQ(core::track_fmt, "Track");
            EXPECT_EQ(platform::from_q(p->filnam->text()), "walk.t label");
            EXPECT_EQ(core::track_changed, !add);
            EXPECT_EQ(dir->read(c.file), c.bytes);
        }
}

TEST_F(PanelTest, MarkingWithoutATrackChangesNothing)
{
    map::mark_Click(2);
    map::mark_Click(3);
    EXPECT_EQ(core::track_sel_from, 0);
    EXPECT_EQ(core::track_sel_to, 0);
}

TEST_F(PanelTest, EachTrackControlExistsOnce)
{
    for (const char* name : {"punkt_index", "Pause", "play", "play_stat", "track_titel", "pos_pos", "pos_ok"})
        EXPECT_EQ(p->findChildren<QWidget*>(name).size(), 1) << name;
    for (const char* name : {"Bereich", "loeschen", "nwp"}) EXPECT_EQ(p->findChildren<QMenu*>(name).size(), 1) << name;
    EXPECT_EQ(p->Bereich->actions().size(), 6);
    EXPECT_EQ(p->loeschen->actions().size(), 6);
    EXPECT_EQ(p->nwp->actions().size(), 3);
}

TEST_F(PanelTest, TheRangeMenuRunsItsItemsAndShowsWithTrackEdit)
{
    EXPECT_FALSE(p->Bereich->menuAction()->isVisible());
    EXPECT_FALSE(p->loeschen->menuAction()->isVisible());
    make_track(5);
    map::track_edit_enter();
    EXPECT_TRUE(p->Bereich->menuAction()->isVisible());
    EXPECT_TRUE(p->zeich_pu->isVisibleTo(p));
    EXPECT_EQ(p->punkt_index->maximum(), 4);
    EXPECT_EQ(p->mark[4]->shortcut(), QKeySequence(Qt::Key_F11));
    p->mark[4]->trigger();
    EXPECT_EQ(core::track_sel_to, 4);
    // the evaluation renews the menu: the whole track is marked
    EXPECT_TRUE(p->mark[4]->isChecked());
}

// "Show range" carries a tick while a range is shown, whichever way the range came or went.
TEST_F(PanelTest, TheShowRangeItemIsTickedWhileARangeIsShown)
{
    make_track(5);
    map::track_edit_enter();
    EXPECT_FALSE(p->mark[5]->isChecked());
    EXPECT_FALSE(p->mark[5]->isEnabled());
    p->mark[4]->trigger();
    EXPECT_TRUE(p->mark[5]->isEnabled());
    EXPECT_TRUE(p->mark[5]->isChecked());
    p->mark[5]->trigger();   // hides it
    EXPECT_EQ(core::track_sel_to, -4);
    EXPECT_FALSE(p->mark[5]->isChecked());
    p->mark[5]->trigger();   // shows it again
    EXPECT_EQ(core::track_sel_to, 4);
    EXPECT_TRUE(p->mark[5]->isChecked());
}

// ---- pause box ----------------------------------------------------------------------------------

TEST_F(PanelTest, PauseBoxSetsAndClearsTheCurrentPointsFlag)
{
    make_track(10);
    core::track_sel_from = 3;
    core::track_sel_to = 7;
    current(5);
    p->Pause->setChecked(true);
    EXPECT_TRUE(core::track_pts[5].pause);
    EXPECT_TRUE(core::track_changed);
    // a shown range is put aside
    EXPECT_EQ(core::track_sel_from, -3);
    EXPECT_EQ(core::track_sel_to, -7);
    p->Pause->setChecked(false);
    EXPECT_FALSE(core::track_pts[5].pause);
}

TEST_F(PanelTest, TheFirstPointKeepsItsBreak)
{
    make_track(4);
    map::pt_fill_busy = true;   // as the evaluation shows the point's flag
    p->Pause->setChecked(true);
    map::pt_fill_busy = false;
    p->Pause->setChecked(false);
    EXPECT_TRUE(core::track_pts[0].pause);
    EXPECT_TRUE(core::track_changed);
}

TEST_F(PanelTest, PauseBoxOnAPointBeyondTheTrackBeeps)
{
    make_track(10);
    core::track_resize(3);   // the track became shorter under the bar
    p->punkt_index->setMaximum(9);
    current(6);
    test::Scripted ui;
    p->Pause->setChecked(true);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_FALSE(core::track_changed);
}

TEST_F(PanelTest, DraggingTheBarWithFollowOnEvaluatesOnlyAtTheEnd)
{
    make_track(10);
    int evaluations = 0;
    map::eval_hooks.box = [&](const std::vector<map::EvalLine>&) { ++evaluations; };
    QScrollBar* bar = p->punkt_index;
    p->auto_pan->setChecked(true);
    evaluations = 0;   // (switching the box on may evaluate by itself)
    bar->setSliderDown(true);
    bar->setValue(3);
    bar->setValue(4);
    EXPECT_EQ(evaluations, 0);
    bar->setSliderDown(false);   // the drag ends
    EXPECT_EQ(evaluations, 1);
    p->auto_pan->setChecked(false);
    evaluations = 1;
    bar->setSliderDown(true);
    bar->setValue(5);
    EXPECT_EQ(evaluations, 2);
    bar->setSliderDown(false);
}

TEST_F(PanelTest, HandDrawingMenuTurnsOnTrackEditAndTheTrackDisplay)
{
    map::edit_mode = false;
    app::zeich_state = 1;   // the map window counts as shown: no drawing
    p->zeigen_t->setChecked(false);
    p->track_titel->hide();
    make_track(3);
    test::Scripted ui;
    ui.box_text(1290, platform::vbNo);   // a new track; the old one was not changed
    map::panel_ctl.m_hand->trigger();
    EXPECT_TRUE(map::edit_mode);
    EXPECT_TRUE(p->zeigen_t->isChecked());
    EXPECT_TRUE(p->track_titel->isVisibleTo(p));
    EXPECT_EQ(platform::from_q(p->track_titel->text()), core::lang_text(1330));
}

// "Handzeichnen" with the map window closed draws it first; when there is nothing to draw (no
// waypoint, route, track or map) the drawing gives up and the window stays closed, saying so.
// Hand drawing is then not switched on: the panel does not ask for clicks into a window that is
// not there.
TEST_F(PanelTest, HandDrawingWithNothingToDrawAsksForNoClicks)
{
    map::edit_mode = false;
    core::track_resize(-1);
    map::zeich::instance().resize(600, 424);
    map::panel.zeigen_w = 1, map::panel.zeigen_r = 0, map::panel.zeigen_t = 0, map::panel.zeigen_k = 0;
    map::panel.massstab_akt = 0;
    p->panel_put();
    ASSERT_EQ(app::zeich_state, 0);
    test::Scripted ui;
    map::panel_ctl.m_hand->trigger();
    EXPECT_EQ(app::zeich_state, 0);
    EXPECT_FALSE(map::zeich::instance().isVisible());
    EXPECT_EQ(platform::from_q(p->aktion->text()), core::lang_text(4950));
    EXPECT_EQ(map::check_value(p->handz), 0);
    EXPECT_FALSE(platform::from_q(p->ausw->toPlainText()).find(core::lang_text(4690)) != std::string::npos);
}

TEST_F(PanelTest, TheMeanWaypointOfAnEmptyRangeBeeps)
{
    make_track(4);
    core::track_sel_from = 3;
    core::track_sel_to = 2;
    test::Scripted ui;
    p->Edit_t->click();                        // the evaluation sets the menus
    EXPECT_FALSE(p->neu_WP[1]->isEnabled());   // no range: the menu offers it not
    map::neu_WP_Click(1);
    EXPECT_EQ(ui.beeps, 1);
}

// ---- playback -----------------------------------------------------------------------------------

class Playback : public PanelTest {
protected:
    std::vector<std::pair<double, int>> steps;   // (time since start, point made current)
    double t0 = 0;

    void SetUp() override
    {
        PanelTest::SetUp();
        QObject::connect(p->punkt_index, &QScrollBar::valueChanged, p,
                         [this](int v) { steps.emplace_back(clock.t - t0, v); });
    }
    void speed(int index) { p->play_speed->setCurrentIndex(index); }
    std::string stat() const { return platform::from_q(p->play_stat->text()); }
    void play()
    {
        steps.clear();
        t0 = clock.t;
        map::play_Click();
    }
};

TEST_F(Playback, TheSpeedListGivesTheRate)
{
    const std::pair<int, float> rates[] = {{0, 5}, {3, 0.5f}, {8, 0.01f}, {9, 0}, {10, -1}, {15, -50}, {19, -1000}};
    for (auto [i, r] : rates) {
        speed(i);
        EXPECT_FLOAT_EQ(map::play_rate, r) << i;
    }
}

TEST_F(Playback, FixedTimePerPointStepsAtThatPaceAndStopsOnTheLastPoint)
{
    make_track(6);
    speed(1);   // 2 s per point
    play();
    const std::vector<std::pair<double, int>> want = {{0, 1}, {2, 2}, {4, 3}, {6, 4}, {8, 5}};
    ASSERT_EQ(steps.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(steps[i].first, want[i].first, 0.06) << i;
        EXPECT_EQ(steps[i].second, want[i].second);
    }
    EXPECT_NEAR(clock.t - t0, 8, 0.06);   // no wait on the last point
    EXPECT_EQ(map::play_run, 0);
    EXPECT_EQ(p->play->text(), "Play");
    EXPECT_FALSE(p->play_stat->isHidden());
}

TEST_F(Playback, RealTimeGlidesTheMarkerCountsDownAndStopsOnStop)
{
    make_track(5);   // 10 s apart
    map::hook_map_window_visible = [] { return true; };
    map::draw_w = map::draw_h = 1000;
    map::scale_ratio_x = map::scale_ratio_y = 1;
    for (int i = 0; i < 5; ++i)
        core::track_pts[size_t(i)].draw_x = 100.0f + 100 * i, core::track_pts[size_t(i)].draw_y = 50;
    speed(10);   // 1 x real time
    std::vector<std::string> seen;
    float x_mid = 0;
    clock.at(clock.t + 5, [&] { x_mid = map::marker.l[1].x1; });
    for (double s : {0.5, 3.5, 9.5, 9.99}) clock.at(clock.t + s, [&] { seen.push_back(stat()); });
    clock.at(clock.t + 15, [] { map::play_Click(); });   // Stop
    play();
    EXPECT_NEAR(x_mid, 150, 1.0);   // half way from point 0 to point 1
    EXPECT_EQ(seen, (std::vector<std::string>{"9 s", "6 s", "", ""}));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[1].first, 10, 0.06);
    EXPECT_NEAR(clock.t - t0, 15, 0.06);   // Stop ends the step at once
    EXPECT_EQ(map::play_run, 0);
    EXPECT_EQ(p->play->text(), "Play");
}

TEST_F(Playback, IntoAPointAfterAPauseTheMarkerDoesNotGlideButTheStepLasts)
{
    make_track(3, 7200);   // two hours apart
    core::track_pts[1].pause = true;
    map::hook_map_window_visible = [] { return true; };
    map::draw_w = map::draw_h = 1000;
    map::scale_ratio_x = map::scale_ratio_y = 1;
    for (int i = 0; i < 3; ++i)
        core::track_pts[size_t(i)].draw_x = 100.0f + 100 * i, core::track_pts[size_t(i)].draw_y = 50;
    speed(13);   // 10 x: 720 s per step
    bool shown = true;
    clock.at(clock.t + 360, [&] { shown = map::marker.l[1].visible; });
    play();
    EXPECT_FALSE(shown);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[1].first, 720, 0.06);
}

TEST_F(Playback, StartingOnTheLastPointIsRefused)
{
    make_track(3);
    current(2);
    steps.clear();
    test::Scripted ui;
    ui.box_text(6380);
    play();
    EXPECT_EQ(map::play_run, 0);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(p->play->text(), "Play");
}

TEST_F(Playback, OnTheSecondToLastPointTheLastBecomesCurrentAtOnce)
{
    make_track(4);
    current(2);
    steps.clear();
    speed(0);   // 5 s per point: never waited for
    play();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].second, 3);
    EXPECT_EQ(clock.t, t0);
}

TEST_F(Playback, AsFastAsPossibleMakesEveryPointCurrentWithoutFallingBehind)
{
    make_track(50);
    speed(9);
    play();
    ASSERT_EQ(steps.size(), 49u);
    EXPECT_EQ(steps.back().second, 49);
    EXPECT_NE(stat(), core::lang_text(6390));
    EXPECT_LT(clock.t - t0, 1.0);
}

TEST_F(Playback, TooFastForTheMachineResetsTheTimingAndSkipsNoPoint)
{
    make_track(20);
    speed(8);   // 0.01 s per point, but every look at the clock of this machine takes 0.01 s
    bool behind = false;
    clock.on_read = [&] {
        clock.t += 0.01;
        behind = behind || stat() == core::lang_text(6390);
    };
    play();
    clock.on_read = nullptr;
    ASSERT_EQ(steps.size(), 19u);
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].second, int(i) + 1);
    EXPECT_TRUE(behind);
}

TEST_F(Playback, RealTimeWithoutTimesEndsWithTheMessageKeptForASecond)
{
    make_track(5, 0);
    speed(10);
    play();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].second, 1);
    EXPECT_EQ(stat(), core::lang_text(6400));
    EXPECT_NEAR(clock.t - t0, 1, 0.06);   // the message stays readable for a second
    EXPECT_EQ(p->play->text(), "Play");
}

TEST_F(Playback, StopCutsTheEndWaitShort)
{
    make_track(5, 0);
    speed(10);
    clock.at(clock.t + 0.3, [] { map::play_Click(); });
    play();
    EXPECT_LT(clock.t - t0, 0.4);
    EXPECT_EQ(map::play_run, 0);
}

// Another speed chosen while a step waits ends that step at once: the next point becomes current
// then, and the step after it is measured from the change at the new speed, faster or slower. No
// wait is skipped and playback is not behind (text 6390 never shows).
TEST_F(Playback, AnotherSpeedTakesEffectFromTheMomentOfTheChange)
{
    const struct {
        const char* what;
        int from, to;   // list items: 0 is 5 s per point, 1 is 2 s, 2 is 1 s
        double change_at;
        std::vector<std::pair<double, int>> want;
    } cases[] = {
        {"5 s to 1 s at 1 s", 0, 2, 1.0, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
        {"2 s to 1 s at 0.5 s", 1, 2, 0.5, {{0, 1}, {0.5, 2}, {1.5, 3}, {2.5, 4}, {3.5, 5}}},
        {"1 s to 5 s at 0.5 s", 2, 0, 0.5, {{0, 1}, {0.5, 2}, {5.5, 3}, {10.5, 4}, {15.5, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make_track(6);
        current(0);
        speed(c.from);
        bool behind = false;
        clock.on_read = [&] { behind = behind || stat() == core::lang_text(6390); };
        clock.at(clock.t + c.change_at, [&] { speed(c.to); });
        play();
        clock.on_read = nullptr;
        ASSERT_EQ(steps.size(), c.want.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_NEAR(steps[i].first, c.want[i].first, 0.06) << i;
            EXPECT_EQ(steps[i].second, c.want[i].second) << i;
        }
        EXPECT_FALSE(behind);
    }
}

TEST_F(Playback, TimeRunningBackwardsShowsTheMessageAndTakesOneSecond)
{
    make_track(3);
    core::track_pts[1].time = 900;   // before point 0
    speed(11);
    play();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[1].first, 1, 0.06);
}

TEST_F(Playback, ClosingTheEditFrameStopsPlayback)
{
    make_track(10);
    speed(1);
    clock.at(clock.t + 3, [] { map::schliess_pu_Click(); });
    play();
    EXPECT_NEAR(clock.t - t0, 3, 0.06);
    EXPECT_FALSE(map::edit_mode);
    EXPECT_EQ(map::play_run, 0);
}

TEST_F(Playback, MovingTheBarDuringAStepGoesOnFromThere)
{
    make_track(10);
    speed(1);
    clock.at(clock.t + 1, [] { paneltest::PanelTest::current(6); });
    play();
    // 1 at 0 s, 6 set by hand at 1 s, then 7 at once and on every 2 s
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps[1].second, 6);
    EXPECT_EQ(steps[2].second, 7);
    EXPECT_NEAR(steps[2].first, 1, 0.06);
    EXPECT_EQ(steps.back().second, 9);
}

}   // namespace
