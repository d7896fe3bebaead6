// The send dialog's route list worked with Ctrl+A, which chooses every route, and End and Space,
// which take the last back. The count, the first slot's range, the slot line and the warning follow each time, and
// the unit receives the routes chosen in the slots the line showed.
#include "wiring_env.h"

#include "app/form1.h"
#include "app/op.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "edit/choosers.h"
#include "link/link.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/vb.h"
#include "support/garmin_records.h"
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

class SendListMoreKeys : public WiringTest {
protected:
    void SetUp() override
    {
        WiringTest::SetUp();
        add_wp("AAAAAA", 47.0, 8.0);
        add_wp("BBBBBB", 47.1, 8.1);
        for (const char* n : {"EINS", "ZWEI", "DREI", "VIER"}) {
            core::rou_rec r;
            r.name = n;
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
    static void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        w->setFocus();
        QApplication::processEvents();
        QTest::keyClick(w, k, m);
    }
    static std::string label(const edit::selwp& d) { return platform::from_q(d.gar_t->text()); }
    static int row_of(QListWidget* l, const char* name)
    {
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->text() == name) return i;
        return -1;
    }
};

}   // namespace

TEST_F(SendListMoreKeys, CtrlAChoosesEveryRouteAndTheSlotsFollow)
{
    edit::selwp::unload();
    core::max_rou = 20;
    test::ReceiverSim sim;
    unit_on_port(sim);
    sim.set_protocols({"P000", "L001", "A010", "A100", "D108", "A201", "D201", "D108", "D210"});
    std::vector<std::string> chosen;
    test::Scripted s;
    s.modal("selwp", [&](QWidget* w) {
        auto& d = *static_cast<edit::selwp*>(w);
        d.show();
        d.activateWindow();
        QApplication::processEvents();
        QListWidget* l = d.Routen_m;
        key(d.ausw_w, Qt::Key_Space);    // no waypoints
        key(d.ausw_rm, Qt::Key_Space);   // only the chosen routes: the first so far
        EXPECT_EQ(d.count, 1);
        // every route
        key(l, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(d.count, 4);
        EXPECT_EQ(d.gar_v->maximum(), 16);
        EXPECT_EQ(label(d), core::lang_text(3870, "01", "04"));
        // VIER taken back: End goes to it, Space takes it back
        key(l, Qt::Key_End);
        EXPECT_EQ(l->currentRow(), row_of(l, "VIER"));
        EXPECT_EQ(d.count, 4);
        key(l, Qt::Key_Space);
        EXPECT_EQ(d.count, 3);
        EXPECT_EQ(d.gar_v->maximum(), 17);
        // the last slot for three routes
        d.gar_v->setValue(d.gar_v->maximum());
        EXPECT_EQ(label(d), core::lang_text(3870, "17", "19"));
        EXPECT_EQ(platform::back_color(d.gar_t).value_or(-1), core::back_col);
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->isSelected()) chosen.push_back(platform::from_q(l->item(i)->text()));
        d.OK->click();
        return platform::ModalAccepted;
    });
    s.modal("op", app::Op::run_shown);
    app::Form1::instance().Wayp_Garmin_Speichern->trigger();
    EXPECT_TRUE(s.done());
    rlink::gar_port_close();
    std::vector<int> numbers;
    std::vector<std::string> names;
    for (const test::SimPacket& p : sim.routes())
        if (p.id == 29) {
            numbers.push_back(static_cast<unsigned char>(p.data[0]));
            names.push_back(vb::trim(std::string(p.data.c_str() + 1)));
        }
    EXPECT_EQ(numbers, (std::vector<int>{17, 18, 19}));
    EXPECT_EQ(names, chosen);
    EXPECT_EQ(chosen.size(), 3u);
}
