// The send chooser follows the routes the user picked, whichever way they were picked: a mouse
// click, Space after the arrow keys, or a choice the program made itself. Each way must give
// the same count, the same slot range and the same slot line.
#include "app/entries.h"
#include "app/form1.h"
#include "core/count_text.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "edit/choosers.h"
#include "edit/waypoint.h"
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
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using edit::selwp;

namespace {

// Each test gets a temporary program directory, a reset model and freshly installed and wired edit
// hooks.
class ChoiceWays : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::make_unique<test::ProgramDir>();
        // State from earlier tests is cleared before the install, so the choosers start from their
        // first showing.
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
        rlink::hooks.selwp_choice = nullptr;
        core::lang_reset();
        core::routes_reset();
        core::settings_reset();
        // The label's normal background is compared against back_col, so the test fixes back_col
        // to a known value.
        core::back_col = 0xC0C0C0;
    }
    // The route names get two leading spaces. Each route's key list holds one padded 6-character
    // name plus '$', so every route has a point and is listed.
    static void routes(int n)
    {
        core::rou.clear();
        for (int i = 0; i < n; ++i) {
            core::rou_rec r;
            r.name = "  R" + std::to_string(i);
            r.keys = "A" + std::to_string(i) + "    $";
            core::rou.push_back(r);
        }
        // rou_anz is the highest route index, one less than the count.
        core::rou_anz = n - 1;
    }
    std::unique_ptr<test::ProgramDir> dir_;
};

using Pick = std::function<void(QListWidget*)>;

// Clicks go to the viewport at each item's centre. Item 0 is preselected on the first showing and
// is expected to stay selected.
void mouse_pick(QListWidget* l)
{
    for (int i : {1, 2})
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(i)).center());
}
void keyboard_pick(QListWidget* l)
{
    l->setFocus();
    // NoUpdate moves the current item without touching the selection, so only the Space presses
    // toggle lines.
    l->setCurrentItem(l->item(0), QItemSelectionModel::NoUpdate);
    QTest::keyClick(l, Qt::Key_Down);
    QTest::keyClick(l, Qt::Key_Space);
    QTest::keyClick(l, Qt::Key_Down);
    QTest::keyClick(l, Qt::Key_Space);
}
void end_key_pick(QListWidget* l)
{
    l->setFocus();
    l->setCurrentItem(l->item(0), QItemSelectionModel::NoUpdate);
    // End moves to item 2, and Up then moves back to item 1, reaching the same two lines from the
    // other end.
    QTest::keyClick(l, Qt::Key_End);
    QTest::keyClick(l, Qt::Key_Space);
    QTest::keyClick(l, Qt::Key_Up);
    QTest::keyClick(l, Qt::Key_Space);
}
void program_pick(QListWidget* l)
{
    // Setting the selection directly sends no click. The chooser must still follow the change.
    l->item(1)->setSelected(true);
    l->item(2)->setSelected(true);
}

struct Way {
    const char* name;
    Pick pick;
};

}   // namespace

// Three routes chosen from a unit with 20 slots: "01 bis 03", slots 1..17; with 2 slots the
// yellow warning.
TEST_F(ChoiceWays, TheSlotLineFollowsTheRoutesPickedAnyWay)
{
    const Way ways[] = {{"mouse", mouse_pick},
                        {"arrows and Space", keyboard_pick},
                        {"End, Up and Space", end_key_pick},
                        {"program", program_pick}};
    for (const Way& w : ways) {
        for (int max_rou : {20, 2}) {
            SCOPED_TRACE(std::string(w.name) + " max_rou " + std::to_string(max_rou));
            // Every run starts from a clean state. Unloading selwp drops the dialog's remembered
            // choice, so item 0 is the only preselected route again.
            resets();
            edit::selwp::unload();
            edit::edit_install();
            app::edit_wire();
            routes(3);
            core::max_rou = max_rou;
            test::Scripted s;
            s.modal("selwp", [&](QWidget* wdg) {
                auto& d = *static_cast<selwp*>(wdg);
                d.show();
                d.activateWindow();
                // Events are processed so the window is shown and active before any input reaches
                // it.
                QApplication::processEvents();
                // Choosing "only marked" routes counts only the preselected first route.
                d.ausw_rm->click();
                EXPECT_EQ(d.count, 1);
                w.pick(d.Routen_m);
                QApplication::processEvents();
                EXPECT_TRUE(d.Routen_m->item(1)->isSelected());
                EXPECT_TRUE(d.Routen_m->item(2)->isSelected());
                EXPECT_EQ(d.count, 3);
                if (max_rou == 20) {
                    EXPECT_EQ(d.gar_v->minimum(), 1);
                    // With 20 slots and 3 routes, the highest first slot is 20 − 3 = 17. With 2
                    // routes it is 18.
                    EXPECT_EQ(d.gar_v->maximum(), 17);
                    // Text 3870 gets the first and last slot for the current value: slot 1 with 3
                    // routes gives "01" to "03".
                    EXPECT_EQ(platform::from_q(d.gar_t->text()), core::lang_text(3870, "01", "03"));
                    EXPECT_EQ(platform::back_color(d.gar_t).value_or(-1), core::back_col);
                } else {
                    EXPECT_EQ(platform::from_q(d.gar_t->text()), core::lang_text(core::count_text(core::unit_routes_only_texts, 2), 2));
                    // More routes than the unit holds gives the warning text and the 0xFFFF
                    // background.
                    EXPECT_EQ(platform::back_color(d.gar_t).value_or(-1), 0xFFFF);
                }
                d.OK->click();
                return platform::ModalAccepted;
            });
            // The scripted modal runs inside this call. Caption 1340 is the send caption.
            app::hooks.selwp_show(1340);
            const rlink::SendChoice c = rlink::send_choice();
            EXPECT_EQ(c.routes_m, (std::vector<bool>{true, true, true}));
            if (max_rou == 20) {
                // the first slot stays within the unit's slots for all three routes
                EXPECT_GE(c.gar_v, 1);
                EXPECT_LE(c.gar_v + 3 - 1, 20);
            }
        }
    }
}

// Taking a route out again by keyboard brings the count down and the slot line back.
TEST_F(ChoiceWays, DeselectingByKeyboardCountsAgain)
{
    routes(3);
    test::Scripted s;
    s.modal("selwp", [&](QWidget* wdg) {
        auto& d = *static_cast<selwp*>(wdg);
        d.show();
        d.activateWindow();
        QApplication::processEvents();
        d.ausw_rm->click();
        program_pick(d.Routen_m);
        // program_pick sends no event, so the click handler is called by hand to recount.
        d.Routen_m_Click();
        EXPECT_EQ(d.count, 3);
        d.Routen_m->setFocus();
        d.Routen_m->setCurrentItem(d.Routen_m->item(0), QItemSelectionModel::NoUpdate);
        QTest::keyClick(d.Routen_m, Qt::Key_Space);   // route 0 out
        EXPECT_FALSE(d.Routen_m->item(0)->isSelected());
        EXPECT_EQ(d.count, 2);
        // With two routes left, the highest first slot rises by one, from 17 to 18.
        EXPECT_EQ(d.gar_v->maximum(), 18);
        EXPECT_EQ(platform::from_q(d.gar_t->text()), core::lang_text(3870, "01", "02"));
        d.OK->click();
        return platform::ModalAccepted;
    });
    app::hooks.selwp_show(1340);
}

// The check boxes worked with Space do what a click does: "only marked" routes checks the routes,
// opens the list and counts the chosen routes; the waypoints unchecked take "only marked" along.
TEST_F(ChoiceWays, CheckBoxesWorkedWithSpaceActAsAClick)
{
    routes(3);
    test::Scripted s;
    s.modal("selwp", [&](QWidget* wdg) {
        auto& d = *static_cast<selwp*>(wdg);
        d.show();
        d.activateWindow();
        QApplication::processEvents();
        d.ausw_rm->setFocus();
        QTest::keyClick(d.ausw_rm, Qt::Key_Space);
        EXPECT_TRUE(d.ausw_rm->isChecked());
        // Checking "only marked" routes also checks the routes box and shows the slot control.
        EXPECT_TRUE(d.ausw_r->isChecked());
        EXPECT_TRUE(d.gar_v->isVisibleTo(&d));
        EXPECT_EQ(d.count, 1);
        // With one route, text 3860 takes a single slot number.
        EXPECT_EQ(platform::from_q(d.gar_t->text()), core::lang_text(3860, "01"));
        d.ausw_wm->setFocus();
        QTest::keyClick(d.ausw_wm, Qt::Key_Space);
        EXPECT_TRUE(d.ausw_w->isChecked());
        d.ausw_w->setFocus();
        QTest::keyClick(d.ausw_w, Qt::Key_Space);
        // Unchecking the waypoints also takes "only marked" waypoints off.
        EXPECT_FALSE(d.ausw_w->isChecked());
        EXPECT_FALSE(d.ausw_wm->isChecked());
        d.OK->click();
        return platform::ModalAccepted;
    });
    app::hooks.selwp_show(1340);
}
