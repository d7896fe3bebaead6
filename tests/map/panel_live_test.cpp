// The live position through the map panel against the receiver simulator on the fake clock: the
// panel's interval list, menu entry and Stop button drive the loop; the position text, the
// recorded points, the point bar and the view follow it; a receiver that is unplugged ends it.
#include "panel_cmds_fixture.h"

#include "app/shell.h"
#include "core/lang.h"
#include "link/link_fixture.h"
#include "link/link.h"
#include "link/transfers.h"
#include "map/render/transform.h"
#include "platform/comm.h"
#include "platform/cp1252.h"
#include "support/garmin_records.h"
#include "support/receiver_sim.h"
#include "support/scripted.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

#include <cmath>
#include <memory>

namespace {

using namespace test::rec;

class PanelLive : public paneltest::PanelTest {
protected:
    std::unique_ptr<test::ReceiverSim> sim;
    double t0 = 0;
    std::vector<std::pair<double, std::string>> texts;   // position label after each cycle

    void SetUp() override
    {
        PanelTest::SetUp();
        sim = test::link_with_sim(clock);
        sim->set_time(date_time(2000, 1, 1, 0, 0, 0));
        map::map_window_install();   // after the link's reset of the hooks
        t0 = clock.t;
    }
    void TearDown() override
    {
        test::link_clean();
        sim.reset();
        PanelTest::TearDown();
    }
    // Request i at (50 + i * step) degrees north, 8 degrees east, as D700 records in radians.
    static std::vector<std::string> north(int n, double step_deg = 0.0001)
    {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back(position((50 + i * step_deg) * M_PI / 180, 8 * M_PI / 180));
        return v;
    }
    // Every half second: the position label as the user sees it.
    void watch(double until)
    {
        for (double s = 0.5; s < until; s += 2)
            clock.at(t0 + s, [this, s] { texts.emplace_back(s, platform::from_q(map::panel_ctl.pos_pos->text())); });
    }
    // Starts the display from the menu and presses Stop just before cycle n would start.
    void run_cycles(int n)
    {
        bool frame_seen = false, checked_seen = false;
        clock.at(t0 + 0.5, [&] {
            frame_seen = p->zeich_pos->isVisibleTo(p);
            checked_seen = map::panel_ctl.akt_pos->isChecked();
        });
        clock.at(t0 + 2.0 * n - 0.5, [this] { map::panel_ctl.pos_ok->click(); });
        map::panel_ctl.akt_pos->trigger();
        EXPECT_TRUE(frame_seen);
        EXPECT_TRUE(checked_seen);
    }
};

TEST_F(PanelLive, ThePositionRefreshesEveryTwoSecondsAndStopEndsTheDisplay)
{
    sim->set_positions(north(5));
    watch(10);
    run_cycles(5);
    ASSERT_EQ(texts.size(), 5u);
    for (size_t i = 1; i < texts.size(); ++i) EXPECT_NE(texts[i].second, texts[i - 1].second);
    EXPECT_NE(texts[0].second.find("50"), std::string::npos);
    EXPECT_EQ(sim->position_requests(), 5);
    EXPECT_EQ(core::track_anz, -1);   // not recording
    // the stop
    EXPECT_FALSE(rlink::pos_mode);
    EXPECT_FALSE(map::pos_mode);
    EXPECT_FALSE(rlink::garmin().PortOpen());
    EXPECT_FALSE(p->zeich_pos->isVisibleTo(p));
    EXPECT_FALSE(map::panel_ctl.akt_pos->isChecked());
    EXPECT_FALSE(map::edit_mode);   // the track edit frame it opened is closed again
}

TEST_F(PanelLive, RecordingAppendsAPointAtTheChosenIntervalAndTheBarFollows)
{
    sim->set_positions(north(12));
    p->rec_interv->setCurrentIndex(2);   // "4 s"
    EXPECT_EQ(rlink::rec_seconds, 4);
    run_cycles(12);
    // a point every second cycle: after 4, 8, ... 24 s of cycles
    EXPECT_EQ(core::track_anz, 5);
    EXPECT_TRUE(core::track_changed);
    EXPECT_EQ(core::track_pts[0].section_col, 2);
    EXPECT_TRUE(core::track_pts[0].pause);
    EXPECT_FALSE(core::track_pts[1].pause);
    EXPECT_LT(core::track_pts[0].pos.lat, core::track_pts[5].pos.lat);
    EXPECT_EQ(p->punkt_index->maximum(), 5);
    EXPECT_EQ(p->punkt_index->value(), 5);
    EXPECT_TRUE(p->zeigen_t->isChecked());
    EXPECT_TRUE(p->track_titel->isVisibleTo(p));
}

TEST_F(PanelLive, SwitchingRecordingOnDuringTheRunAsksAboutTheTrack)
{
    make_track(3);
    sim->set_positions(north(10));
    test::Scripted ui;
    ui.box_text(1290, platform::vbNo);                                 // a new track
    clock.at(t0 + 1, [this] { p->rec_interv->setCurrentIndex(1); });   // "2 s"
    run_cycles(4);
    EXPECT_EQ(core::track_anz, 2);   // the cycles of 2, 4 and 6 s on a new track
    EXPECT_EQ(core::track_pts[0].section_col, 2);
}

TEST_F(PanelLive, UndoAfterRecordingKeepsTheRecordedPoints)
{
    // Track edit removes points 2..6 of ten, which keeps an undo copy of the ten.
    edit_and_delete(10, 2, 6);
    // Live recording appends to that track.
    sim->set_positions(north(3));
    p->rec_interv->setCurrentIndex(1);   // "2 s"
    t0 = clock.t;
    {
        test::Scripted ui;
        ui.box_text(1290, platform::vbYes);   // add to the present track
        run_cycles(3);
    }
    const int recorded = core::track_anz;
    ASSERT_GT(recorded, 4);
    const core::track_rec last = core::track_pts[size_t(recorded)];
    EXPECT_GT(last.pos.lat, maptest::semi(50.0));
    EXPECT_EQ(core::track_undo_anz, -1);
    // "undo" now has nothing to put back: it is grey, and the recorded points stay.
    EXPECT_FALSE(p->loesch[6]->isEnabled());
    p->Edit_t->click();
    {
        test::Scripted ui;
        p->loesch[6]->trigger();
    }
    EXPECT_EQ(core::track_anz, recorded);
    EXPECT_EQ(core::track_pts[size_t(recorded)].pos.lat, last.pos.lat);
    EXPECT_FALSE(p->loesch[6]->isEnabled());
}

TEST_F(PanelLive, TheViewFollowsThePositionNearTheEdge)
{
    view(50, 8, 50.01, 8.01);
    app::zeich_state = 1;
    p->auto_pan->setChecked(true);
    // northwards, 0.01 degrees per request: a sheet of this scale is about 0.05 degrees high, so
    // every second position is a quarter of the height from the edge
    std::vector<std::string> v;
    for (int i = 0; i < 5; ++i) v.push_back(position((50.005 + 0.01 * i) * M_PI / 180, 8.005 * M_PI / 180));
    sim->set_positions(v);
    const int32_t lat0 = map::view_lat0;
    run_cycles(5);
    EXPECT_GT(map::view_lat0, lat0);
    EXPECT_TRUE(p->Massstab_akt[2]->isChecked());   // zoom and pan by mouse
    // the last position stands in the middle of the view
    const double mid = (double(map::view_lat0) + map::view_lat1) / 2;
    EXPECT_NEAR(mid, maptest::semi(50.005 + 0.01 * 4), 200.0);
}

TEST_F(PanelLive, PullingTheCableEndsTheLiveModeKeepingThePoints)
{
    sim->set_positions(north(50));
    p->rec_interv->setCurrentIndex(1);   // "2 s"
    clock.at(t0 + 7, [this] { sim->hang_up(); });
    test::HangUpBoxes ui;
    ui.box_text(6280);
    map::panel_ctl.akt_pos->trigger();   // returns by itself
    EXPECT_LE(clock.t - t0, 12.0);
    EXPECT_EQ(core::track_anz, 3);   // the points of 0, 2, 4 and 6 s
    EXPECT_TRUE(core::track_changed);
    EXPECT_FALSE(rlink::pos_mode);
    EXPECT_FALSE(rlink::garmin().PortOpen());
    EXPECT_FALSE(p->zeich_pos->isVisibleTo(p));
    EXPECT_FALSE(map::panel_ctl.akt_pos->isChecked());
    EXPECT_EQ(p->punkt_index->maximum(), 3);
}

TEST_F(PanelLive, ReadingTheTrackEndsTheLiveDisplay)
{
    sim->set_positions(north(20));
    test::Scripted ui;
    // the file menu during the run: its command sets the stop request before its dialog
    clock.at(t0 + 3, [] { map::Track_datei_lesen_Click(); });
    map::panel_ctl.akt_pos->trigger();
    EXPECT_LT(clock.t - t0, 6.0);
    EXPECT_FALSE(rlink::pos_mode);
}

// With a track read and Edit Track open, the live position takes the frames' place alone: the
// Edit Track frame and its controls are hidden while it runs, and after Stop the selection frame
// returns (the run closes track edit as it ends).
TEST_F(PanelLive, TheLiveFrameTakesThePlaceOfTheEditTrackFrame)
{
    make_track(5);
    p->show();
    p->Edit_t->click();
    ASSERT_TRUE(p->zeich_pu->isVisible());
    sim->set_positions(north(4));
    std::vector<std::string> during;
    clock.at(t0 + 1.5, [&] {
        QCoreApplication::processEvents();
        if (!p->zeich_pos->isVisible()) during.push_back("live frame hidden");
        if (p->zeich_pu->isVisible()) during.push_back("Edit Track frame shown");
        for (QWidget* c : {static_cast<QWidget*>(p->Bearb[0]), static_cast<QWidget*>(p->handz),
                           static_cast<QWidget*>(p->Pause), static_cast<QWidget*>(p->ausw)})
            if (c->isVisible()) during.push_back(c->objectName().toStdString() + " shown");
        if (p->Rahmen1->isVisible()) during.push_back("selection frame shown");
        // The live frame's own controls do not lie over others.
        const QRect label = QRect(p->zeich_pos->findChild<QLabel*>("rec_label")->mapTo(p, QPoint()),
                                  p->zeich_pos->findChild<QLabel*>("rec_label")->size());
        QWidget* at = p->childAt(label.center());
        if (at != p->zeich_pos->findChild<QLabel*>("rec_label")) during.push_back("label covered");
    });
    run_cycles(3);
    EXPECT_EQ(during, std::vector<std::string>{});
    EXPECT_FALSE(p->zeich_pos->isVisible());
    EXPECT_FALSE(p->zeich_pu->isVisible());
    EXPECT_TRUE(p->Rahmen1->isVisible());
    EXPECT_FALSE(map::edit_mode);
}

// A changed track (read from the receiver and not saved) that the live display would replace:
// "Nein" to text 1290 first offers it for saving (text 1060). Cancel there, as Escape answers,
// keeps the track and starts nothing; "Nein" there replaces it, and recording starts a new track.
TEST_F(PanelLive, ReplacingAnUnsavedTrackForRecordingAsksToSaveItFirst)
{
    make_track(5);
    core::track_changed = true;
    sim->set_positions(north(3));
    p->rec_interv->setCurrentIndex(1);   // "2 s"
    {
        test::Scripted ui;
        ui.box_text(1290, platform::vbNo);
        ui.box_text(1060, platform::vbCancel);
        map::panel_ctl.akt_pos->trigger();   // returns at once
    }
    EXPECT_EQ(core::track_anz, 4);
    EXPECT_TRUE(core::track_changed);
    EXPECT_EQ(sim->position_requests(), 0);
    EXPECT_FALSE(rlink::pos_mode);
    EXPECT_FALSE(map::panel_ctl.akt_pos->isChecked());
    EXPECT_FALSE(p->zeich_pos->isVisibleTo(p));

    t0 = clock.t;
    {
        test::Scripted ui;
        ui.box_text(1290, platform::vbNo);
        ui.box_text(1060, platform::vbNo);   // not saved: the track goes
        run_cycles(3);
    }
    EXPECT_EQ(core::track_anz, 2);   // the points of the three cycles on a new track
    EXPECT_EQ(core::track_pts[0].section_col, 2);
    EXPECT_GT(core::track_pts[0].pos.lat, maptest::semi(49.9));
}

// The same question when recording is switched on during the run: Cancel keeps the track
// unchanged and leaves recording off, the interval list saying so.
TEST_F(PanelLive, SwitchingRecordingOnKeepsAnUnsavedTrackWhenTheSaveQuestionIsCancelled)
{
    make_track(4);
    core::track_changed = true;
    sim->set_positions(north(10));
    test::Scripted ui;
    ui.box_text(1290, platform::vbNo);
    ui.box_text(1060, platform::vbCancel);
    clock.at(t0 + 1, [this] { p->rec_interv->setCurrentIndex(1); });   // "2 s"
    run_cycles(4);
    EXPECT_EQ(core::track_anz, 3);
    EXPECT_EQ(core::track_pts[3].pos.lon, maptest::semi(8.0 + 0.001 * 3));
    EXPECT_EQ(rlink::rec_seconds, 0);
    EXPECT_EQ(p->rec_interv->currentIndex(), 0);
}

// "aktuelle Position" cancelled at the track question (No, then Cancel to saving the track):
// nothing runs, and the panel and the map are left as they were. The marker that the display's
// start placed on the current track point blinks no more (the blink timer shows nothing until
// the next drawing), and "Trackpunkt folgen" stays in the panel. The same after a run.
TEST_F(PanelLive, AfterTheLiveDisplayNoMarkerBlinksAndFollowStaysInThePanel)
{
    view(50, 8, 50.01, 8.01);
    map::zeich& w = map::zeich::instance();
    w.show();
    app::zeich_state = 1;
    p->show();
    map::edit_mode = false;
    ASSERT_TRUE(p->auto_pan->isVisibleTo(p));
    const auto marker_seen = [&w] {
        bool seen = false;
        for (int tick = 0; tick < 4; ++tick) {
            w.blink_Timer();
            for (const auto& l : map::marker.l) seen = seen || l.visible;
        }
        return seen;
    };
    for (bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "run");
        make_track(5);
        core::track_changed = true;
        sim->set_positions(north(3));
        t0 = clock.t;
        if (cancelled) {
            p->rec_interv->setCurrentIndex(1);   // "2 s": the track question comes first
            test::Scripted ui;
            ui.box_text(1290, platform::vbNo);
            ui.box_text(1060, platform::vbCancel);
            map::panel_ctl.akt_pos->trigger();   // returns at once
            EXPECT_TRUE(ui.done());
            EXPECT_EQ(sim->position_requests(), 0);
        } else {
            p->rec_interv->setCurrentIndex(0);
            run_cycles(2);
        }
        EXPECT_FALSE(rlink::pos_mode);
        EXPECT_FALSE(marker_seen());
        EXPECT_TRUE(p->auto_pan->isVisibleTo(p));
        EXPECT_EQ(core::track_anz, 4);
    }
}

// Points recorded by the live display into the empty track that hand drawing started make a
// recorded track: the file label no longer names it a hand-drawn one ("Man").
TEST_F(PanelLive, ARecordedTrackIsNoLongerNamedHandDrawn)
{
    make_track(3);
    p->show();
    p->Edit_t->click();
    {
        test::Scripted ui;
        ui.box_text(1290, platform::vbNo);   // a new track, drawn by hand
        map::check_set(p->handz, 1);
        EXPECT_TRUE(ui.done());
    }
    ASSERT_EQ(core::track_anz, -1);
    ASSERT_EQ(platform::from_q(p->filnam->text()), "Man");
    map::check_set(p->handz, 0);
    sim->set_positions(north(4));
    p->rec_interv->setCurrentIndex(1);   // "2 s"
    run_cycles(3);
    EXPECT_GE(core::track_anz, 0);
    EXPECT_EQ(platform::from_q(p->filnam->text()), core::lang_text(3730));
}

// While the live display records into the track, the range and removal menus of Edit Track are
// closed, their keys included; after Stop they are open again.
TEST_F(PanelLive, TheRangeAndRemovalMenusRestWhileTheDisplayRuns)
{
    make_track(6);
    sim->set_positions(north(3));
    bool menus_open = true;
    int sel_to = -1;
    clock.at(t0 + 1.5, [&] {
        menus_open = p->Bereich->menuAction()->isEnabled() || p->loeschen->menuAction()->isEnabled();
        p->mark[4]->trigger();   // "whole track" by its key
        sel_to = core::track_sel_to;
    });
    run_cycles(2);
    EXPECT_FALSE(menus_open);
    EXPECT_EQ(sel_to, 0);
    p->Edit_t->click();   // Edit Track again: its menus in the bar, open
    EXPECT_TRUE(p->Bereich->menuAction()->isVisible());
    EXPECT_TRUE(p->Bereich->menuAction()->isEnabled());
    EXPECT_TRUE(p->loeschen->menuAction()->isEnabled());
}

}   // namespace
