// The route editor window on the main window: opening with routes, choosing one, appending a new
// route from the last entry, copying (reversed), deleting, moving, colours and the point list.
#include "../app/mainwin_support.h"

#include "app/entries.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "edit/routen.h"
#include "edit/waypoint.h"
#include "platform/cp1252.h"
#include "platform/vb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using edit::Routen;

namespace {

class RoutenTest : public mainwin::MainWinTest {
protected:
    app::Form1* f = nullptr;
    void SetUp() override
    {
        MainWinTest::SetUp();
        edit::routen_reset();
        core::routes_reset();
        edit::edit_install();
        f = &app::Form1::instance();
        app::form1_hooks_install();
        app::sort_combo_fill();
        for (const char* n : {"A", "B", "C", "D"}) add_wp(n, std::string("Com ") + n, deg(47, 8 + (n[0] - 'A') * 0.1));
    }
    void TearDown() override
    {
        edit::routen_reset();
        edit::waypoint_reset();
        core::routes_reset();
        MainWinTest::TearDown();
    }
    static void routes(const std::vector<std::pair<std::string, std::string>>& r)
    {
        core::rou.clear();
        for (const auto& [name, keys] : r) {
            core::rou_rec rec;
            rec.name = name;
            rec.keys = keys;
            core::rou.push_back(rec);
        }
        core::rou_anz = int(r.size()) - 1;
        core::rou_akt = 0;
    }
    static Routen& w() { return Routen::instance(); }
    static std::vector<std::string> items(QComboBox* c)
    {
        std::vector<std::string> v;
        for (int i = 0; i < c->count(); ++i) v.push_back(platform::from_q(c->itemText(i)));
        return v;
    }
    static std::vector<std::string> lines()
    {
        std::vector<std::string> v;
        for (int i = 0; i < w().W_Liste->count(); ++i) v.push_back(platform::from_q(w().W_Liste->item(i)->text()));
        return v;
    }
    void open()
    {
        f->Routen_akt->click();
        ASSERT_TRUE(core::rou_win_open);
        ASSERT_TRUE(w().isVisible());
    }
    // `act` shows the box with text `n`, answered with `answer`.
    static void answered(int n, int answer, const std::function<void()>& act)
    {
        test::Scripted s;
        s.box_text(n, answer);
        act();
        EXPECT_TRUE(s.done());
    }
    static std::string name(int i) { return core::rou[size_t(i)].name.str(); }
};

}  // namespace

TEST_F(RoutenTest, OpensWithTheRoutesAndShowsTheChosenRoutesPoints)
{
    routes({{"  EINS", "A     $B     $C     $"}, {"ZWEI", "B     $D     $"}});
    open();
    EXPECT_EQ(items(w().Route), (std::vector<std::string>{"EINS", "ZWEI", core::lang_text(1700)}));
    EXPECT_EQ(name(0), "EINS            ");
    EXPECT_EQ(platform::from_q(w().Rahmen1->title()), core::lang_text(2651, "01"));
    EXPECT_EQ(lines().size(), 4u);   // three points and the limit line
    EXPECT_EQ(lines()[0].substr(0, 3), "01 ");
    EXPECT_EQ(lines()[0].substr(3, 10), "A         ");
    EXPECT_EQ(lines()[0].substr(16), "com a");
    EXPECT_EQ(platform::from_q(w().vonbis->text()), "A > C");
    EXPECT_EQ(w().W_Liste->currentRow(), 3);   // the last line
    EXPECT_TRUE(w().hoch->isHidden());
    EXPECT_EQ(platform::from_q(w().R_Kop->text()), core::lang_text(3360, "03"));
    EXPECT_EQ(core::rou[0].colour, 2);   // ((0 + 1) And 3) + 1
    EXPECT_TRUE(w().Farbe[2]->isChecked());
    EXPECT_FALSE(f->R_W_einfueg->isHidden());

    w().Route_Click(1);
    EXPECT_EQ(core::rou_akt, 1);
    EXPECT_EQ(platform::from_q(w().vonbis->text()), "B > D");
    EXPECT_FALSE(w().hoch->isHidden());
    EXPECT_EQ(platform::from_q(w().hoch->text()), core::lang_text(3350, "01"));
    EXPECT_EQ(core::hook_route_sel_point(), 2);

    // the display options: no speeds anywhere is reported, the list is rebuilt anyway
    answered(3300, platform::vbOK, [] { w().anz[2]->click(); });
    EXPECT_EQ(lines().size(), 3u);

    core::hook_route_edit_close();
    EXPECT_FALSE(core::rou_win_open);
    EXPECT_FALSE(w().isVisible());
    EXPECT_TRUE(f->R_W_einfueg->isHidden());
}

TEST_F(RoutenTest, TheLastEntryAppendsANewRouteInheritingTheLastSpeedAndCorrection)
{
    routes({{"EINS", "A     $B     $"}});
    core::rou[0].speeds = "$5$7$";
    core::rou[0].corrections = "$2$";
    open();
    w().Route_Click(1);
    EXPECT_EQ(core::rou_anz, 1);
    EXPECT_EQ(core::rou_akt, 1);
    EXPECT_EQ(vb::trim(name(1)), core::lang_text(1700));
    EXPECT_EQ(core::rou[1].keys, "");
    EXPECT_EQ(core::rou[1].speeds, "7$");
    EXPECT_EQ(core::rou[1].corrections, "2$");
    EXPECT_EQ(platform::from_q(w().vonbis->text()), " > ");
    EXPECT_EQ(lines().size(), 1u);   // only the limit line
}

TEST_F(RoutenTest, CopyReversedKeepsTheLegValuesWithTheirLegs)
{
    routes({{"EINS", "A     $B     $C     $"}});
    core::rou[0].speeds = "$5$6$7$";
    open();
    core::wayp_changed = false;
    answered(3330, platform::vbYes, [] { w().R_Kop->click(); });
    EXPECT_EQ(core::rou_anz, 1);
    EXPECT_EQ(core::rou_akt, 1);
    EXPECT_EQ(core::rou[1].keys, "C     $B     $A     $");
    EXPECT_EQ(core::rou[1].speeds, "$6$5$$7$");
    EXPECT_EQ(vb::trim(name(1)), core::lang_text(3320, "02"));
    EXPECT_EQ(core::rou[0].keys, "A     $B     $C     $");
    EXPECT_TRUE(core::wayp_changed);
    EXPECT_EQ(w().Route->currentIndex(), 1);

    // a plain copy
    answered(3330, platform::vbNo, [] { w().R_Kop->click(); });
    EXPECT_EQ(core::rou[2].keys, "C     $B     $A     $");
    EXPECT_EQ(core::rou[2].speeds, "$6$5$$7$");
}

TEST_F(RoutenTest, CopyAndNewRouteStopAtTheTablesLimit)
{
    // The highest route index is 32767: a copy or a new route beyond it is an error, not a
    // route past the table.
    routes({{"EINS", "A     $B     $"}});
    core::rou.resize(core::RouTable::max_index + 1);
    core::rou_anz = core::RouTable::max_index;
    core::rou[core::rou_anz] = core::rou[0];
    // (the editor stays closed: its route box would list all 32768 routes)
    {
        test::Scripted s;
        s.box("Overflow in R_Kop_Click", platform::vbOK, true);
        w().R_Kop_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(core::rou_anz, core::RouTable::max_index);
    EXPECT_EQ(core::rou_akt, 0);
    {
        test::Scripted s;
        s.box("Overflow in Route_Click", platform::vbOK, true);
        w().Route_Click(core::rou_anz + 1);
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(core::rou_anz, core::RouTable::max_index);
    EXPECT_EQ(core::rou_akt, core::rou_anz);
    EXPECT_THROW(core::rou[core::rou_anz + 1], vb::Error);
}

TEST_F(RoutenTest, DeleteMovesTheLaterRoutesDownAndTheOnlyRouteMakesANewOne)
{
    routes({{"EINS", "A     $"}, {"ZWEI", "B     $"}, {"DREI", "C     $"}});
    open();
    w().Route_Click(1);
    answered(3340, platform::vbCancel, [] { w().R_loesch->click(); });
    EXPECT_EQ(core::rou_anz, 2);
    answered(3340, platform::vbOK, [] { w().R_loesch->click(); });
    EXPECT_EQ(core::rou_anz, 1);
    EXPECT_EQ(core::rou_akt, 1);
    EXPECT_EQ(vb::trim(name(1)), "DREI");
    EXPECT_EQ(items(w().Route), (std::vector<std::string>{"EINS", "DREI", core::lang_text(1700)}));

    routes({{"EINS", "A     $"}});
    w().route_combo_fill();
    w().Route_Click(0);
    answered(3340, platform::vbOK, [] { w().R_loesch->click(); });
    EXPECT_EQ(core::rou_anz, 0);
    EXPECT_EQ(vb::trim(name(0)), core::lang_text(1700));
    EXPECT_EQ(core::rou[0].keys, "");
}

TEST_F(RoutenTest, MoveColourRenameAndRebuildKeepSelection)
{
    routes({{"EINS", "A     $B     $C     $"}, {"ZWEI", "D     $"}});
    open();
    w().Route_Click(1);
    w().hoch->click();
    EXPECT_EQ(core::rou_akt, 0);
    EXPECT_EQ(vb::trim(name(0)), "ZWEI");
    EXPECT_EQ(vb::trim(name(1)), "EINS");
    EXPECT_TRUE(w().hoch->isHidden());

    w().Farbe[5]->click();
    EXPECT_EQ(core::rou[0].colour, 5);
    EXPECT_EQ(platform::from_q(w().Farbe_box->text()), core::lang_text(3310));

    // a typed name: upper case, only letters, digits, "-" and blanks, at most 16 with a beep
    QLineEdit* e = w().Route->lineEdit();
    e->setText("neu-name 1!");
    emit e->textEdited(e->text());
    EXPECT_EQ(name(0), "NEU-NAME 1      ");
    e->setText("ABCDEFGHIJKLMNOPQ");
    emit e->textEdited(e->text());
    EXPECT_EQ(name(0), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(platform::from_q(e->text()), "ABCDEFGHIJKLMNOP");

    // mode 3 keeps a multi-line selection across a change of the display option
    w().Route_Click(1);
    w().W_Liste->item(0)->setSelected(true);
    w().W_Liste->item(1)->setSelected(true);
    w().W_Liste->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    w().anz[1]->click();
    EXPECT_TRUE(w().W_Liste->item(0)->isSelected());
    EXPECT_TRUE(w().W_Liste->item(1)->isSelected());
    EXPECT_FALSE(w().W_Liste->item(2)->isSelected());
    EXPECT_EQ(w().W_Liste->currentRow(), 1);
    core::hook_route_set_w_liste(0);
    EXPECT_EQ(core::hook_route_sel_point(), -1);

    // Ctrl+F6 brings the main window to the front
    std::vector<QWidget*> fronts;
    app::bring_to_front = [&](QWidget* x) { fronts.push_back(x); };
    QKeyEvent k(QEvent::KeyPress, Qt::Key_F6, Qt::ControlModifier);
    QCoreApplication::sendEvent(&w(), &k);
    EXPECT_EQ(fronts, std::vector<QWidget*>{f});
}
