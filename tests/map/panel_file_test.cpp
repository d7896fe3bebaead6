// The map panel's track file and receiver menus, the title field, closing the map and the Edit
// Track frame, and the route list.
#include "panel_cmds_fixture.h"

#include "app/op.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/settings.h"
#include "edit/routen.h"
#include "formats/trackjobs.h"
#include "map/window/cal_state.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "support/scripted.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include <functional>

namespace {

using paneltest::PanelTest;

// The file dialog as the commands see it: what it was shown with, and the answer it gives.
struct FileDialog {
    std::vector<int> captions;
    std::vector<std::string> proposals;
    std::vector<std::string> formats_before;
    std::string answer;   // "" = Cancel
    std::string format_text = "Roamkit Track (*.t)";

    void install()
    {
        core::hooks.selfil_show = [this](int caption, const std::string& job) {
            EXPECT_EQ(job, "T_O");
            captions.push_back(caption);
            proposals.push_back(core::selfil_name);
            formats_before.push_back(core::track_fmt);
            core::selfil_name = answer;
            return core::SelfilChoice{format_text, ""};
        };
    }
};

class PanelFile : public PanelTest {
protected:
    FileDialog dlg;
    std::vector<std::string> jobs;   // jobs run, with the track size each found

    void SetUp() override
    {
        PanelTest::SetUp();
        dlg.install();
        // The jobs stand in for the readers and the transfer: each appends two points, the
        // second one with an altitude (a replacing read empties the track at its first point).
        for (const char* code : {"T_O", "T_L", "T_S"})
            app::job_register(code, [this, code](const std::string&) {
                // the transfer's first point comes at once: a replacing receive has emptied the
                // track when the count is taken
                if (std::string(code) == "T_L" && formats::track_replace_pending) {
                    auto replace = std::move(formats::track_replace_pending);
                    formats::track_replace_pending = nullptr;
                    replace();
                }
                jobs.push_back(std::string(code) + " " + std::to_string(core::track_anz));
                if (std::string(code) == "T_S") return;
                if (std::string(code) == "T_O") {
                    if (formats::track_replace_pending) {
                        auto replace = std::move(formats::track_replace_pending);
                        formats::track_replace_pending = nullptr;
                        replace();
                    }
                    core::read_took = true;
                }
                const int n = core::track_anz;
                core::track_resize(n + 2);
                core::track_pts[size_t(n + 1)].alt = -32768;
                core::track_pts[size_t(n + 2)].alt = 250;
            });
    }
    void TearDown() override
    {
        app::jobs_clear();
        PanelTest::TearDown();
    }
    static void job_window(test::Scripted& s) { s.modal("op", app::Op::run_shown); }
};

TEST_F(PanelFile, OpenWithoutATrackGoesStraightToTheDialogAndCancelChangesNothing)
{
    core::track_file = "";
    dlg.answer = "";
    test::Scripted ui;
    map::panel_ctl.Track_datei_lesen->trigger();
    EXPECT_EQ(dlg.captions, std::vector<int>{6410});
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(core::track_anz, -1);
    EXPECT_TRUE(rlink::pos_stop);   // a running live display would end
}

TEST_F(PanelFile, TheLastTrackFileIsProposedWithItsFormat)
{
    core::ini_put("Main", "Last_T0", "/data/tour.plt|OziExplorer");
    test::Scripted ui;
    map::Track_datei_lesen_Click();
    ASSERT_EQ(dlg.proposals.size(), 1u);
    EXPECT_EQ(dlg.proposals[0], "/data/tour.plt");
    EXPECT_EQ(dlg.formats_before[0], "OziExplorer");
}

TEST_F(PanelFile, OpenAsksTheSaveQuestionBeforeTheAddQuestionAndReplaces)
{
    make_track(4);
    core::track_changed = true;
    core::track_file = "/old/walk.t";
    dlg.answer = "/new/ride.t";
    test::Scripted ui;
    ui.box_text(1060, platform::vbNo).box_text(1290, platform::vbNo);
    job_window(ui);
    map::Track_datei_lesen_Click();
    EXPECT_EQ(dlg.captions, std::vector<int>{6410});
    // the old track goes when the file gives its first point
    EXPECT_EQ(jobs, std::vector<std::string>{"T_O 3"});
    EXPECT_EQ(core::track_anz, 1);
    EXPECT_EQ(core::track_file, "/new/ride.t");
    EXPECT_EQ(core::track_fmt, "Track");
    EXPECT_EQ(platform::from_q(p->filnam->text()), core::lang_text(1820, "ride.t"));
    ASSERT_EQ(ui.styles.size(), 2u);
    EXPECT_TRUE(ui.styles[1] & platform::vbDefaultButton2);   // No is the default
}

// A replacing open whose read takes nothing (the format refused the file, as the read jobs end
// with core::read_took false) leaves the track, its file name, its format and the label as they
// were, and the track still changed: the next save writes the track's own file in its own format.
// The file dialog's recent files are as they were before.
TEST_F(PanelFile, AnOpenThatTakesNothingLeavesTheTrackItsFileAndFormat)
{
    app::job_register("T_O", [this](const std::string&) {
        jobs.push_back("T_O " + std::to_string(core::track_anz));
        core::read_took = false;   // refused: the replacement never runs
    });
    make_track(4);
    core::track_changed = true;
    core::track_file = "/old/walk.plt";
    core::track_fmt = "OziExplorer";
    p->filnam->setText("walk.plt label");
    dlg.answer = "/new/other.t";
    // the dialog's OK puts the chosen file first in its recent files
    core::ini_put("Main", "Last_T0", "/old/walk.plt|OziExplorer");
    core::hooks.selfil_show = [stand_in = core::hooks.selfil_show](int caption, const std::string& job) {
        core::ini_put("Main", "Last_T1", core::ini_get("Main", "Last_T0"));
        core::ini_put("Main", "Last_T0", "/new/other.t|Track");
        return stand_in(caption, job);
    };
    test::Scripted ui;
    ui.box_text(1060, platform::vbNo).box_text(1290, platform::vbNo);
    job_window(ui);
    map::Track_datei_lesen_Click();
    EXPECT_TRUE(ui.done());
    // only a file read is proposed as the last one
    EXPECT_EQ(core::ini_get("Main", "Last_T0"), "/old/walk.plt|OziExplorer");
    EXPECT_EQ(core::ini_get("Main", "Last_T1"), "");
    EXPECT_EQ(jobs, std::vector<std::string>{"T_O 3"});
    EXPECT_EQ(core::track_anz, 3);
    EXPECT_TRUE(core::track_changed);
    EXPECT_EQ(core::track_file, "/old/walk.plt");
    EXPECT_EQ(core::track_fmt, "OziExplorer");
    EXPECT_EQ(platform::from_q(p->filnam->text()), "walk.plt label");
    EXPECT_FALSE(formats::track_replace_pending);
}

TEST_F(PanelFile, CancelInTheSaveQuestionEndsTheCommand)
{
    make_track(4);
    core::track_changed = true;
    test::Scripted ui;
    ui.box_text(1060, platform::vbCancel);
    map::Track_datei_lesen_Click();
    EXPECT_TRUE(dlg.captions.empty());
    EXPECT_EQ(core::track_anz, 3);
}

TEST_F(PanelFile, AddingAFileKeepsTheTrackAndLeavesOnlyTheFolder)
{
    make_track(4);   // unchanged: no save question
    dlg.answer = "/trips/day2.t";
    test::Scripted ui;
    ui.box_text(1290, platform::vbYes);
    job_window(ui);
    map::Track_datei_lesen_Click();
    EXPECT_EQ(dlg.captions, std::vector<int>{6420});
    EXPECT_EQ(jobs, std::vector<std::string>{"T_O 3"});
    EXPECT_EQ(core::track_anz, 5);
    EXPECT_EQ(core::track_file, "/trips/");
    EXPECT_EQ(platform::from_q(p->filnam->text()), core::lang_text(1820, ""));
}

TEST_F(PanelFile, ReceiveAsksTheAddQuestionFirstAndKeepsTheTrackOnYes)
{
    make_track(4);
    core::track_changed = true;
    test::Scripted ui;
    ui.box_text(1290, platform::vbYes);
    job_window(ui);
    map::panel_ctl.Track_Garmin_lesen->trigger();
    EXPECT_EQ(jobs, std::vector<std::string>{"T_L 3"});
    EXPECT_EQ(core::track_anz, 5);
}

TEST_F(PanelFile, ReceiveReplacingAChangedTrackOffersToSaveItFirst)
{
    make_track(4);
    core::track_changed = true;
    core::track_file = "/old/walk.t";
    p->filnam->setText("x");
    p->track_titel->setText("Walk");
    test::Scripted ui;
    ui.box_text(1290, platform::vbNo).box_text(1060, platform::vbCancel);
    map::Track_Garmin_lesen_Click();
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(core::track_anz, 3);

    test::Scripted ui2;
    ui2.box_text(1290, platform::vbNo).box_text(1060, platform::vbNo);
    job_window(ui2);
    map::Track_Garmin_lesen_Click();
    EXPECT_EQ(jobs, std::vector<std::string>{"T_L -1"});
    EXPECT_EQ(core::track_file, "");
    EXPECT_EQ(platform::from_q(p->filnam->text()), core::lang_text(3730));
    EXPECT_EQ(p->track_titel->text(), "");
    EXPECT_FALSE(map::edit_mode);   // the Edit Track frame was closed
}

// Text 1290 ("add? No: replaced") can be backed out of: its Cancel, which Escape gives in the
// box, replaces nothing (a saved track is replaced without a save question) and goes no further,
// from opening a file, receiving and hand drawing alike.
TEST_F(PanelFile, EscapeInTheAddQuestionBacksOut)
{
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"open", [] { map::Track_datei_lesen_Click(); }},
        {"receive", [] { map::Track_Garmin_lesen_Click(); }},
        {"hand drawing", [this] { map::check_set(p->handz, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make_track(4);   // saved: no save question
        p->Edit_t->click();
        core::track_file = "/old/walk.t";
        p->filnam->setText("walk");
        dlg.answer = "/new/ride.t";
        test::Scripted ui;
        ui.box_text(1290, platform::vbCancel);
        c.act();
        EXPECT_TRUE(ui.done());
        EXPECT_EQ(core::track_anz, 3);
        EXPECT_TRUE(jobs.empty());
        EXPECT_TRUE(dlg.captions.empty());
        EXPECT_EQ(core::track_file, "/old/walk.t");
        EXPECT_EQ(p->filnam->text(), "walk");
        EXPECT_EQ(map::check_value(p->handz), 0);
        // Escape in the box as the desktop shows it answers Cancel
        ASSERT_EQ(ui.styles.size(), 1u);
        auto box = platform::msgbox_build(core::lang_text(1290), ui.styles[0], "", nullptr);
        box->show();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box.get(), &escape);
        ASSERT_NE(box->clickedButton(), nullptr);
        EXPECT_EQ(box->clickedButton()->property("vb_result").toInt(), platform::vbCancel);
        map::schliess_pu_Click();
    }
}

// The status "Kein Track vorhanden" of a drawing that showed tracks without one goes as soon as
// a track is read, not at the next drawing.
TEST_F(PanelFile, TheNoTrackStatusGoesWhenATrackIsRead)
{
    core::wayp.resize(2);
    core::wayp[0].set_pos(maptest::pos(47.0, 8.0));
    core::wayp[1].set_pos(maptest::pos(47.1, 8.1));
    core::wayp_anz = 1;
    map::zeich& w = map::zeich::instance();
    w.resize(600, 424);
    w.show();
    map::panel.zeigen_w = 1, map::panel.zeigen_r = 0, map::panel.zeigen_k = 0, map::panel.zeigen_t = 1;
    map::panel.massstab_akt = 0;   // the whole extent: the waypoints
    {
        test::Scripted ui;   // ticking "Tracks" without a track offers to read one: not now
        ui.box_text(6430, platform::vbNo);
        p->panel_put();
        p->OK_Click(0);
    }
    ASSERT_EQ(platform::from_q(p->aktion->text()), core::lang_text(4400));
    dlg.answer = "/trips/day1.t";
    test::Scripted ui;
    job_window(ui);
    map::Track_datei_lesen_Click();
    EXPECT_EQ(core::track_anz, 1);
    EXPECT_EQ(p->aktion->text(), "");
}

TEST_F(PanelFile, ReceiveWithoutATrackAsksNothingAndLeavesTheLabels)
{
    p->filnam->setText("keep");
    test::Scripted ui;
    job_window(ui);
    map::Track_Garmin_lesen_Click();
    EXPECT_EQ(jobs, std::vector<std::string>{"T_L -1"});
    EXPECT_EQ(p->filnam->text(), "keep");
}

TEST_F(PanelFile, SendRunsTheJobWithoutAQuestion)
{
    make_track(2);
    test::Scripted ui;
    job_window(ui);
    map::panel_ctl.Track_Garmin_Speichern->trigger();
    EXPECT_EQ(jobs, std::vector<std::string>{"T_S 1"});
    EXPECT_TRUE(rlink::pos_stop);
}

TEST_F(PanelFile, TheAltitudeOptionsFollowTheTrack)
{
    make_track(3);
    p->zeigen_diag_alt->setChecked(true);
    map::check_set(p->zeigen_alt, 1);
    map::alt_options_set();
    EXPECT_FALSE(p->zeigen_alt->isVisibleTo(p));
    EXPECT_FALSE(p->zeigen_diag_alt->isEnabled());
    EXPECT_FALSE(p->zeigen_diag_alt->isChecked());   // the diagram falls back to the speed
    EXPECT_FALSE(p->alt_feld->isVisibleTo(p));
    // a single point with an altitude shows the box again
    core::track_pts[2].alt = 12;
    map::alt_options_set();
    EXPECT_FALSE(p->zeigen_alt->isHidden());
    EXPECT_TRUE(p->zeigen_diag_alt->isEnabled());
    EXPECT_FALSE(p->alt_feld->isHidden());
}

TEST_F(PanelFile, ThePlaceholderTitleIsSelectedOnFocus)
{
    QLineEdit* t = p->track_titel;
    t->setText("<new text> rest");
    map::track_titel_GotFocus();
    EXPECT_EQ(t->selectedText(), "<new text>");
    t->setText("Tour <1>");
    t->deselect();
    map::track_titel_GotFocus();
    EXPECT_EQ(t->selectedText(), "");
    map::track_titel_KeyPress();
    EXPECT_TRUE(core::track_changed);
}

TEST_F(PanelFile, TheTrackJobsReachTheTitleField)
{
    formats::track_titel_set("Rhine");
    EXPECT_EQ(formats::track_titel(), "Rhine");
    EXPECT_EQ(p->track_titel->text(), "Rhine");
}

// A track read while the print button shows locks printing until the next drawing: the panel's
// refresh after a pass over the track does not bring the button back.
TEST_F(PanelFile, AReadTrackLocksPrintingUntilTheNextDrawing)
{
    make_track(3);
    map::panel.zeigen_t = 1;   // tracks shown already: the box does not change when it is read
    p->panel_put();
    map::panel.print_ok = true;   // as a drawing leaves it
    p->panel_put();
    ASSERT_FALSE(p->OK[1]->isHidden());
    formats::track_read_closing(1, true);
    EXPECT_TRUE(p->OK[1]->isHidden());
    EXPECT_FALSE(map::panel.print_ok);
    p->panel_put();
    EXPECT_TRUE(p->OK[1]->isHidden());
}

// ---- closing --------------------------------------------------------------------------------------

// The undo item is grey when there is nothing to undo: before any change, and again once a new
// track has been read over the changed one.
TEST_F(PanelFile, AReadTrackLeavesNothingToUndo)
{
    make_track(10);
    p->Edit_t->click();
    EXPECT_FALSE(p->loesch[6]->isEnabled());
    edit_and_delete(10, 2, 6);
    // A new track of 3 points read as the readers end.
    core::track_resize(2);
    formats::track_read_closing(0, true);
    EXPECT_FALSE(p->loesch[6]->isEnabled());
}

TEST_F(PanelTest, ClosingTheMapWhileItIsNotShownStillEndsEverything)
{
    p->show();
    core::map_open = true;
    core::profil_akt = "Test";
    map::track_edit_enter();
    test::Scripted ui;
    p->schliess->click();
    EXPECT_FALSE(p->isVisible());
    EXPECT_FALSE(map::edit_mode);
    EXPECT_FALSE(core::map_open);
    EXPECT_TRUE(rlink::pos_stop);
    EXPECT_FALSE(p->Bereich->menuAction()->isVisible());
    EXPECT_FALSE(core::ini_get("Test", "Map_w").empty());   // the settings were written
}

// Closing the map during an unchanged calibration leaves it without a box (nothing is lost);
// with unsaved changes the question of the calibration's own cancel comes first (the calibration
// window tests take both answers).
TEST_F(PanelTest, ClosingTheMapDuringCalibrationLeavesIt)
{
    map::cal_mode = true;
    p->zeich_cal->show();
    {
        test::Scripted ui;
        map::panel_close();
    }
    EXPECT_FALSE(map::cal_mode);
    EXPECT_FALSE(p->zeich_cal->isVisibleTo(p));
    map::cal_mode = true;
    map::cal_changed = 1;
    p->zeich_cal->show();
    {
        test::Scripted ui;
        ui.box_text(7200, platform::vbOK);
        map::panel_close();
        EXPECT_EQ(ui.styles.at(0) & platform::vbCritical, platform::vbCritical);
    }
    EXPECT_FALSE(map::cal_mode);
    EXPECT_EQ(map::cal_changed, 0);
}

TEST_F(PanelTest, ClosingTheEditFramePutsTheRangeAside)
{
    make_track(30);
    map::track_edit_enter();
    core::track_sel_from = 5;
    core::track_sel_to = 20;
    map::schliess_pu_Click();
    EXPECT_EQ(core::track_sel_from, -5);
    EXPECT_EQ(core::track_sel_to, -20);
    EXPECT_FALSE(map::edit_mode);
    EXPECT_FALSE(p->zeich_pu->isVisibleTo(p));
    EXPECT_FALSE(p->auto_pan->isVisibleTo(p));
    // no range: nothing to put aside
    core::track_sel_from = core::track_sel_to = 0;
    map::schliess_pu_Click();
    EXPECT_EQ(core::track_sel_from, 0);
    EXPECT_EQ(core::track_sel_to, 0);
}

TEST_F(PanelTest, ADoubleClickOnTheRouteListOpensThatRoute)
{
    for (const char* n : {"ONE", "TWO", "THREE"}) core::rou[size_t(core::rou_append())].name = n;
    p->Routen_m->addItems({"ONE", "TWO", "THREE"});
    map::Routen_m_DblClick(2);
    EXPECT_TRUE(core::rou_win_open);
    EXPECT_EQ(core::rou_akt, 2);
    EXPECT_TRUE(edit::Routen::instance().isVisible());
    map::Routen_m_DblClick(0);   // the editor is open already
    EXPECT_EQ(core::rou_akt, 0);
    edit::Routen::unload();
    core::routes_reset();
}

}   // namespace
