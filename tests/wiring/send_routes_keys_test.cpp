// The send dialog's route choice, made with the keyboard, the pointer or by the program: the
// slot line, the range of the first slot and the warning for too many routes follow the routes
// chosen, and the unit receives them in the slots the line showed.
#include "wiring_env.h"

#include "app/form1.h"
#include "app/op.h"
#include "core/count_text.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "edit/choosers.h"
#include "link/link.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "support/receiver_sim.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// Each test runs once per way, because the slot line, the first slot's range and the warning must
// follow the choice whether it comes from keys, from the pointer or from the program.
enum class Way { Keys, Pointer, Program };

class SendRoutesKeys : public WiringTest {
protected:
    void SetUp() override
    {
        WiringTest::SetUp();
        add_wp("AAAAAA", 47.0, 8.0);
        add_wp("BBBBBB", 47.1, 8.1);
        add_wp("CCCCCC", 47.2, 8.2);
        for (const char* n : {"EINS", "ZWEI", "DREI", "VIER"}) {
            core::rou_rec r;
            r.name = n;
            // Every route lists waypoints 0 and 1, each name followed by "$"; only the routes'
            // count and names matter to the tests.
            r.keys = core::wayp_name(0) + "$" + core::wayp_name(1) + "$";
            core::rou_add(r);
        }
        ASSERT_EQ(core::rou_anz, 3);
    }
    void TearDown() override
    {
        edit::selwp::unload();
        WiringTest::TearDown();
    }
    // Focus is set and the event queue drained first, so the key goes to the widget meant; the
    // ASSERT stops just this helper when the focus landed elsewhere.
    static void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        w->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w);
        QTest::keyClick(QApplication::focusWidget(), k, m);
    }
    // Routes 1 to 3 chosen (route 1 is the one preselected on the first showing), the way the
    // user or the program does it.
    static void choose_three(edit::selwp& d, Way way)
    {
        QListWidget* l = d.Routen_m;
        switch (way) {
        // Home puts the current row on 0; Down and Space then toggle rows 1 and 2, adding them to
        // the preselected row 0.
        case Way::Keys:
            key(l, Qt::Key_Home);
            key(l, Qt::Key_Down);
            key(l, Qt::Key_Space);
            key(l, Qt::Key_Down);
            key(l, Qt::Key_Space);
            break;
        // Plain clicks on rows 1 and 2 must keep row 0 chosen for the count of 3 that both tests
        // expect.
        case Way::Pointer:
            for (int row : {1, 2})
                QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
            break;
        case Way::Program:
            l->item(1)->setSelected(true);
            l->item(2)->setSelected(true);
            break;
        }
    }
    static std::string label(const edit::selwp& d) { return platform::from_q(d.gar_t->text()); }
};

const char* way_name(Way w) { return w == Way::Keys ? "keys" : w == Way::Pointer ? "pointer" : "program"; }

}   // namespace

TEST_F(SendRoutesKeys, TheChosenRoutesSetTheSlotsAndGoThere)
{
    for (Way way : {Way::Keys, Way::Pointer, Way::Program}) {
        SCOPED_TRACE(way_name(way));
        // Unloading gives a first showing each round, so route 1 starts preselected whatever the
        // previous way left.
        edit::selwp::unload();   // a first showing each time
        // With 20 slots the first slot can be at most 20 minus the routes chosen: 19 for one
        // route, 17 for three, so the three land in 17, 18 and 19.
        core::max_rou = 20;
        test::ReceiverSim sim;
        unit_on_port(sim);
        sim.set_protocols({"P000", "L001", "A010", "A100", "D108", "A201", "D201", "D108", "D210"});
        test::Scripted s;
        s.modal("selwp", [&](QWidget* w) {
            auto& d = *static_cast<edit::selwp*>(w);
            d.show();
            d.activateWindow();
            QApplication::processEvents();
            key(d.ausw_w, Qt::Key_Space);    // no waypoints
            key(d.ausw_rm, Qt::Key_Space);   // only the chosen routes: route 1 so far
            EXPECT_TRUE(d.ausw_r->isChecked());
            // End takes the bar to its maximum, 19; after three routes are chosen the maximum
            // drops to 17 and the value must follow it down.
            key(d.gar_v, Qt::Key_End);       // the last slot for one route
            EXPECT_EQ(d.gar_v->value(), 19);
            EXPECT_EQ(label(d), core::lang_text(3860, "19"));
            choose_three(d, way);
            EXPECT_EQ(d.count, 3);
            EXPECT_EQ(d.gar_v->maximum(), 17);
            EXPECT_EQ(d.gar_v->value(), 17);
            EXPECT_EQ(label(d), core::lang_text(3870, "17", "19"));
            // The slot line keeping the main background means no warning is shown.
            EXPECT_EQ(platform::back_color(d.gar_t).value_or(-1), core::back_col);
            d.OK->click();
            return platform::ModalAccepted;
        });
        s.modal("op", app::Op::run_shown);
        app::Form1::instance().Wayp_Garmin_Speichern->trigger();
        EXPECT_TRUE(s.done());
        rlink::gar_port_close();
        std::vector<int> numbers;
        // Only packets with id 29 are read, and their first byte is taken as the route's slot
        // number.
        for (const test::SimPacket& p : sim.routes())
            if (p.id == 29) numbers.push_back(static_cast<unsigned char>(p.data[0]));
        EXPECT_EQ(numbers, (std::vector<int>{17, 18, 19}));
    }
}

TEST_F(SendRoutesKeys, TooManyRoutesChosenWarnWhateverChoseThem)
{
    for (Way way : {Way::Keys, Way::Pointer, Way::Program}) {
        SCOPED_TRACE(way_name(way));
        edit::selwp::unload();
        // Room for two routes only, so choosing three must trip the warning.
        core::max_rou = 2;
        test::Scripted s;
        s.modal("selwp", [&](QWidget* w) {
            auto& d = *static_cast<edit::selwp*>(w);
            d.show();
            d.activateWindow();
            QApplication::processEvents();
            // the program ticks "only the chosen routes": the routes box follows, one route counts
            d.ausw_rm->setChecked(true);
            EXPECT_TRUE(d.ausw_r->isChecked());
            EXPECT_TRUE(d.gar_t->isVisibleTo(&d));
            EXPECT_EQ(d.count, 1);
            EXPECT_EQ(label(d), core::lang_text(3860, "01"));
            choose_three(d, way);
            EXPECT_EQ(d.count, 3);
            // The first slot stays at 1 once too many routes are chosen, and the line shows the
            // text for the limit of 2 in place of a slot range.
            EXPECT_EQ(d.gar_v->value(), 1);
            EXPECT_EQ(label(d), core::lang_text(core::count_text(core::unit_routes_only_texts, 2), 2));
            EXPECT_EQ(platform::back_color(d.gar_t).value_or(-1), 0xFFFF);
            // Cancelling ends the dialog without sending anything, so this test needs no simulated
            // unit on the port.
            d.Abbr->click();
            return platform::ModalAccepted;
        });
        s.modal("op", app::Op::run_shown);
        app::Form1::instance().Wayp_Garmin_Speichern->trigger();
        EXPECT_TRUE(s.done());
    }
}
