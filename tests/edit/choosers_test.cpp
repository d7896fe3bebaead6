// The choosers of a transfer: what the send job, the sort by routes and the track download see
// after the user worked the real dialogs, and the route choice that comes back next time.
#include "app/entries.h"
#include "app/form1.h"
#include "core/count_text.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "edit/choosers.h"
#include "edit/waypoint.h"
#include "link/track_xfer.h"
#include "link/transfers.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "support/progdir.h"
#include "support/scripted.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <memory>

using edit::selrou;
using edit::SelTrack;
using edit::selwp;

namespace {

class Choosers : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::make_unique<test::ProgramDir>();
        resets();
        edit::edit_install();
        app::edit_wire();
    }
    void TearDown() override
    {
        resets();
        dir_.reset();
    }
    static void resets()
    {
        edit::choosers_reset();
        app::cmds_reset();
        // The selrou and track hooks are cleared as well, because these tests call both.
        app::hooks.hook_selrou_choose = nullptr;
        rlink::hooks.selwp_choice = nullptr;
        rlink::hooks.seltrack_choose = nullptr;
        core::lang_reset();
        core::routes_reset();
        core::settings_reset();
        core::back_col = 0xC0C0C0;
    }
    // Routes named R0.. with the given key lists.
    static void routes(const std::vector<std::string>& keys)
    {
        core::rou.clear();
        for (size_t i = 0; i < keys.size(); ++i) {
            core::rou_rec r;
            r.name = "  R" + std::to_string(i);
            r.keys = keys[i];
            core::rou.push_back(r);
        }
        // rou_anz is the highest route index.
        core::rou_anz = int(keys.size()) - 1;
    }
    // Returns one flag per list line, in list order.
    static std::vector<bool> selection(QListWidget* l)
    {
        std::vector<bool> v;
        for (int i = 0; i < l->count(); ++i) v.push_back(l->item(i)->isSelected());
        return v;
    }
    static std::string label(const selwp& d) { return platform::from_q(d.gar_t->text()); }
    // Shows selwp with a caption; `act` works the dialog, then it is closed with OK (or as it left it).
    static void show(int caption, const std::function<void(selwp&)>& act, bool ok = true)
    {
        test::Scripted s;
        s.modal("selwp", [&](QWidget* w) {
            auto& d = *static_cast<selwp*>(w);
            act(d);
            // With ok false, act must close the dialog itself, for example with Abbr. The scripted
            // runner reports acceptance either way.
            if (ok) d.OK->click();
            return platform::ModalAccepted;
        });
        app::hooks.selwp_show(caption);
    }
    std::unique_ptr<test::ProgramDir> dir_;
};

}   // namespace

TEST_F(Choosers, SendingTheChosenRoutesAndTheMarkedWaypoints)
{
    // Three routes, the first holding two points and the others one each.
    routes({"A     $B     $", "C     $", "D     $"});
    show(1340, [](selwp& d) {
        EXPECT_EQ(platform::from_q(d.windowTitle()), core::lang_text(1340));
        // first showing: waypoints, no routes, only the first route preselected
        EXPECT_TRUE(d.ausw_w->isChecked());
        EXPECT_FALSE(d.ausw_r->isChecked());
        EXPECT_EQ(selection(d.Routen_m), (std::vector<bool>{true, false, false}));
        // The slot controls stay hidden while no routes are checked.
        EXPECT_FALSE(d.gar_v->isVisibleTo(&d));
        d.ausw_wm->click();
        d.ausw_rm->click();   // checks the routes too; the slot controls appear, the list opens
        EXPECT_TRUE(d.ausw_r->isChecked());
        EXPECT_TRUE(d.gar_v->isVisibleTo(&d));
        // An open list is taller than the folded height of 615 twips.
        EXPECT_GT(d.Routen_m->height(), platform::twips_to_px_y(615));
        EXPECT_EQ(d.count, 1);
        EXPECT_EQ(label(d), core::lang_text(3860, "01"));
        d.Routen_m->item(2)->setSelected(true);
        // setSelected sends no click, so the handler is called to recount.
        d.Routen_m_Click();
        EXPECT_EQ(d.count, 2);
        EXPECT_EQ(d.gar_v->maximum(), 18);
        // With 2 routes, first slot 5 covers slots 5 and 6.
        d.gar_v->setValue(5);
        EXPECT_EQ(label(d), core::lang_text(3870, "05", "06"));
    });
    rlink::SendChoice c = rlink::send_choice();
    EXPECT_TRUE(c.ausw_w);
    EXPECT_TRUE(c.ausw_wm);
    EXPECT_TRUE(c.ausw_r);
    EXPECT_TRUE(c.ausw_rm);
    // The stored choice keeps one flag per route, in list order.
    EXPECT_EQ(c.routes_m, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(c.gar_v, 5);

    // the next showing brings the choice back, line by line
    show(1340, [](selwp& d) {
        EXPECT_EQ(selection(d.Routen_m), (std::vector<bool>{true, false, true}));
        EXPECT_TRUE(d.ausw_wm->isChecked());
        // unchecking the waypoints unchecks "only marked" as well
        d.ausw_w->click();
        EXPECT_FALSE(d.ausw_wm->isChecked());
        d.ausw_wm->click();
        EXPECT_TRUE(d.ausw_w->isChecked());
        // Unchecking "only marked" routes leaves all routes chosen and folds the list back to 615
        // twips.
        d.ausw_rm->click();   // all routes again; the list folds
        EXPECT_EQ(d.Routen_m->height(), platform::twips_to_px_y(615));
    });
    c = rlink::send_choice();
    EXPECT_FALSE(c.ausw_rm);
    EXPECT_TRUE(c.ausw_r);
}

TEST_F(Choosers, TheSlotRangeAndTheWarningWhenTheReceiverHasTooFewRoutes)
{
    routes({"A     $", "B     $", "C     $"});
    show(1340, [](selwp& d) {
        d.ausw_r->click();
        EXPECT_EQ(d.count, 3);
        EXPECT_EQ(d.gar_v->minimum(), 1);
        EXPECT_EQ(d.gar_v->maximum(), 17);
        EXPECT_EQ(label(d), core::lang_text(3870, "01", "03"));
        EXPECT_EQ(platform::back_color(d.gar_t).value_or(-1), core::back_col);
    });
    // The receiver's limit drops between showings. The remembered choice of all three routes now
    // exceeds it at once.
    core::max_rou = 2;
    show(1340, [](selwp& d) {
        EXPECT_EQ(label(d), core::lang_text(core::count_text(core::unit_routes_only_texts, 2), 2));
        EXPECT_EQ(platform::back_color(d.gar_t).value_or(-1), 0xFFFF);
        // choosing fewer routes takes the warning away
        d.ausw_rm->click();
        EXPECT_EQ(d.count, 1);
        EXPECT_EQ(label(d), core::lang_text(3860, "01"));
        EXPECT_EQ(platform::back_color(d.gar_t).value_or(-1), core::back_col);
    });
}

TEST_F(Choosers, CancelChoosesNothingAndPrintingShowsNoSlots)
{
    // The list ends before the empty route, so it holds one line.
    routes({"A     $", "", "C     $"});   // the list stops at the route without points
    show(970, [](selwp& d) {
        EXPECT_EQ(d.Routen_m->count(), 1);
        d.ausw_r->click();
        // With caption 970, both slot controls stay hidden even with routes checked.
        EXPECT_FALSE(d.gar_v->isVisibleTo(&d));
        EXPECT_FALSE(d.gar_t->isVisibleTo(&d));
    });
    EXPECT_TRUE(rlink::send_choice().ausw_r);
    show(
        1340,
        [](selwp& d) {
            EXPECT_TRUE(d.gar_v->isVisibleTo(&d));
            // Abbr closes the dialog without OK, and ok = false keeps show from clicking OK after
            // it.
            d.Abbr->click();
        },
        false);
    const rlink::SendChoice c = rlink::send_choice();
    // A cancel clears the choice of both waypoints and routes.
    EXPECT_FALSE(c.ausw_w);
    EXPECT_FALSE(c.ausw_r);
    // the names are kept trimmed and padded
    EXPECT_EQ(core::rou[0].name.str(), "R0              ");
}

TEST_F(Choosers, NothingIsChosenBeforeTheChooserWasShown)
{
    const rlink::SendChoice c = rlink::send_choice();
    // Before any showing, neither waypoints nor routes are chosen.
    EXPECT_FALSE(c.ausw_w || c.ausw_r);
}

TEST_F(Choosers, TheSortByRoutesTakesTheRoutesChosenInSelrou)
{
    // The fourth route has no points, so the list stops after three lines.
    routes({"A     $", "B     $", "C     $", ""});
    auto choose = [](const std::function<void(selrou&)>& act) {
        test::Scripted s;
        s.modal("selrou", [&](QWidget* w) {
            auto& d = *static_cast<selrou*>(w);
            act(d);
            d.OK->click();
            return platform::ModalAccepted;
        });
        // The result holds one '0' or '1' per route up to rou_anz. The unlisted fourth route reads
        // '0', so the first and third chosen give "1010".
        return app::hooks.hook_selrou_choose(core::lang_text(3840));
    };
    EXPECT_EQ(choose([](selrou& d) {
                  EXPECT_EQ(platform::from_q(d.windowTitle()), core::lang_text(3840));
                  EXPECT_EQ(selection(d.Routen_m), (std::vector<bool>{true, false, false}));
                  d.Routen_m->item(2)->setSelected(true);
              }),
              "1010");
    EXPECT_EQ(choose([](selrou& d) {
                  EXPECT_EQ(selection(d.Routen_m), (std::vector<bool>{true, false, true}));
                  d.Routen_m->item(0)->setSelected(false);
              }),
              "0010");
}

TEST_F(Choosers, TheTrackChooserKeepsTheSelectedSections)
{
    const std::vector<std::string> lines{"DAY1", "DAY2", "DAY3"};
    auto choose = [&](const std::function<void(SelTrack&)>& act) {
        test::Scripted s;
        s.modal("SelTrack", [&](QWidget* w) {
            act(*static_cast<SelTrack*>(w));
            return platform::ModalAccepted;
        });
        return rlink::hooks.seltrack_choose(lines);
    };
    // the download offers the last section; "Nur markierte" keeps what the user chose
    EXPECT_EQ(choose([](SelTrack& d) {
                  EXPECT_EQ(selection(d.Tracklist), (std::vector<bool>{false, false, true}));
                  d.Tracklist->item(0)->setSelected(true);
                  d.OK[1]->click();
              }),
              (std::vector<bool>{true, false, true}));
    // "Alle" keeps every section
    EXPECT_EQ(choose([](SelTrack& d) {
                  // OK[0] returns every section and closes the dialog.
                  d.OK[0]->click();
                  EXPECT_FALSE(d.isVisible());
              }),
              (std::vector<bool>{true, true, true}));
}

// A chooser closed with Escape or its close button chooses nothing: the sort by routes is told
// that it was dismissed, the track download keeps no section; the route list offers again what
// it offered.
TEST_F(Choosers, ADismissedChooserChoosesNothing)
{
    routes({"A     $", "B     $", "C     $"});
    // The user shows the chooser, ticks one more line and leaves it as `dismiss` does.
    const auto leave = [](QDialog& d, QListWidget* l, const std::function<void(QDialog&)>& dismiss) {
        d.show();
        d.activateWindow();
        QApplication::processEvents();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(1)).center());
        EXPECT_TRUE(l->item(1)->isSelected());
        dismiss(d);
        EXPECT_FALSE(d.isVisible());
        return platform::ModalRejected;
    };
    const std::function<void(QDialog&)> escape = [](QDialog& d) {
        QWidget* focused = QApplication::focusWidget();
        // Escape is sent to the focused widget, which must belong to the dialog so the key reaches
        // it.
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->window(), &d);
        QTest::keyClick(focused, Qt::Key_Escape);
    };
    const std::function<void(QDialog&)> close_button = [](QDialog& d) { d.close(); };
    for (const auto& dismiss : {escape, close_button}) {
        test::Scripted s;
        s.modal("selrou", [&](QWidget* w) {
            auto& d = *static_cast<selrou*>(w);
            // Both rounds start from the same preselection, so the line clicked in the first round
            // was not kept.
            EXPECT_EQ(selection(d.Routen_m), (std::vector<bool>{true, false, false}));
            return leave(d, d.Routen_m, dismiss);
        });
        // A dismissed route chooser returns an empty string rather than a string of zeros.
        EXPECT_EQ(app::hooks.hook_selrou_choose(core::lang_text(3840)), "");
        // done checks that every scripted modal was used.
        EXPECT_TRUE(s.done());
    }
    const std::vector<std::string> lines{"DAY1", "DAY2", "DAY3"};
    for (const auto& dismiss : {escape, close_button}) {
        test::Scripted s;
        s.modal("SelTrack", [&](QWidget* w) {
            auto& d = *static_cast<SelTrack*>(w);
            return leave(d, d.Tracklist, dismiss);
        });
        // A dismissed track chooser keeps no section, one false per line.
        EXPECT_EQ(rlink::hooks.seltrack_choose(lines), (std::vector<bool>{false, false, false}));
        EXPECT_TRUE(s.done());
    }
}

// ---- through the main window ------------------------------------------------------------------

#include "../app/mainwin_support.h"
#include "app/op.h"
#include "app/shell.h"
#include "core/wayp_box.h"

namespace {

class ChoosersMain : public mainwin::MainWinTest {
protected:
    app::Form1* f = nullptr;
    void SetUp() override
    {
        MainWinTest::SetUp();
        edit::choosers_reset();
        // The link and edit modules are installed and wired before the main window's hooks, and
        // the sort combo is filled for the route sort.
        rlink::link_install();
        app::link_wire();
        edit::edit_install();
        app::edit_wire();
        f = &app::Form1::instance();
        app::form1_hooks_install();
        app::sort_combo_fill();
    }
    void TearDown() override
    {
        edit::choosers_reset();
        edit::waypoint_reset();
        MainWinTest::TearDown();
    }
};

}   // namespace

TEST_F(ChoosersMain, TheSendJobAndTheRouteSortKeySeeWhatWasChosen)
{
    const int a = add_wp("A", "", deg(47, 8)), b = add_wp("B", "", deg(47, 8.1));
    // Both waypoints are put into the main list box under their own indices.
    for (int i : {a, b}) core::wayp_box.add_item(core::wayp_line(i, false), i);
    core::rou.resize(2);
    core::rou[0].name = "EINS";
    core::rou[0].keys = "A     $B     $";
    core::rou[1].name = "ZWEI";
    core::rou[1].keys = "B     $";
    core::rou_anz = 1;

    std::vector<rlink::SendChoice> seen;
    // The registered send job records the choice as it stands when the job runs.
    app::job_register("W_S", [&](const std::string&) { seen.push_back(rlink::send_choice()); });
    {
        test::Scripted s;
        s.modal("selwp", [](QWidget* w) {
            auto& d = *static_cast<selwp*>(w);
            EXPECT_EQ(platform::from_q(d.windowTitle()), core::lang_text(1340));
            // Waypoints start checked on the first showing, so this click unchecks them.
            d.ausw_w->click();   // no waypoints
            d.ausw_r->click();
            d.gar_v->setValue(3);
            d.OK->click();
            return platform::ModalAccepted;
        });
        // The job window runs the job that is shown in it.
        s.modal("op", app::Op::run_shown);
        f->Wayp_Garmin_Speichern->trigger();
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].ausw_w);
    EXPECT_TRUE(seen[0].ausw_r);
    // "only marked" routes stays off, so all routes are sent, starting at slot 3.
    EXPECT_FALSE(seen[0].ausw_rm);
    EXPECT_EQ(seen[0].gar_v, 3);

    // cancelled: the job window says that nothing is sent, the send job does not run
    {
        test::Scripted s;
        s.modal("selwp", [](QWidget* w) {
            static_cast<selwp*>(w)->Abbr->click();
            return platform::ModalAccepted;
        });
        // The job window is still scripted and shown, but the send job must not run, so seen keeps
        // one entry.
        s.modal("op", app::Op::run_shown);
        f->Wayp_Garmin_Speichern->trigger();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(seen.size(), 1u);

    // the sort by the distance to routes takes the second route only
    for (int i = 0; i < f->sort->ListCount(); ++i)
        if (f->sort->List(i) == core::lang_text(1090)) {
            test::Scripted s;
            s.modal("selrou", [](QWidget* w) {
                auto& d = *static_cast<selrou*>(w);
                d.Routen_m->item(0)->setSelected(false);
                d.Routen_m->item(1)->setSelected(true);
                d.OK->click();
                return platform::ModalAccepted;
            });
            s.modal("op", app::Op::run_shown);
            f->sort->setCurrentIndex(i);
            // setCurrentIndex does not emit activated, so the signal a user choice would send is
            // emitted by hand.
            emit f->sort->activated(i);
            EXPECT_TRUE(s.done());
        }
    // rou_sel holds one flag per route: the first route is off and the second on.
    EXPECT_EQ(core::rou_sel, "01");
}
