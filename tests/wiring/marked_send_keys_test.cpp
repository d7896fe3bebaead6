// Waypoints marked in the main list with the keyboard (Shift+Down, Ctrl+arrows and Ctrl+Space)
// and sent with "nur markierte" ticked by Space in the send dialog: the unit receives exactly the
// marked waypoints, in list order, and of the proximity waypoints exactly the marked ones.
#include "wiring_env.h"

#include "app/form1.h"
#include "app/op.h"
#include "app/wayplist.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "edit/choosers.h"
#include "link/link.h"
#include "platform/vb.h"
#include "support/garmin_records.h"
#include "support/receiver_sim.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class MarkedSendKeys : public WiringTest {
protected:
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
};

}   // namespace

TEST_F(MarkedSendKeys, TheUnitGetsTheWaypointsMarkedWithTheKeyboard)
{
    for (const char* n : {"AAAAAA", "BBBBBB", "CCCCCC", "DDDDDD", "EEEEEE"}) add_wp(n, 47.0 + n[0] * 0.001, 8.0);
    core::wayp[1].prox = 5;   // BBBBBB
    core::wayp[3].prox = 7;   // DDDDDD
    core::wayp[4].prox = 9;   // EEEEEE, not marked
    core::max_wp = 500;
    core::max_prox = 100;
    test::ReceiverSim sim;
    unit_on_port(sim);
    sim.set_protocols({"P000", "L001", "A010", "A100", "D108", "A201", "D201", "D108", "D210", "A300", "D300",
                       "A400", "D403"});
    app::Form1& f = app::Form1::instance();
    f.show();
    QApplication::processEvents();
    app::WaypListView* list = f.wayp;
    // B by the pointer, C with Shift+Down, D with Ctrl+Down and Ctrl+Space
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    key(list, Qt::Key_Down, Qt::ShiftModifier);
    key(list, Qt::Key_Down, Qt::ControlModifier);
    key(list, Qt::Key_Space, Qt::ControlModifier);
    std::vector<int> marked;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (list->selectionModel()->isRowSelected(r, {})) marked.push_back(r);
    ASSERT_EQ(marked, (std::vector<int>{1, 2, 3}));

    test::Scripted s;
    s.modal("selwp", [&](QWidget* w) {
        auto& d = *static_cast<edit::selwp*>(w);
        d.show();
        d.activateWindow();
        QApplication::processEvents();
        if (d.ausw_r->isChecked()) key(d.ausw_r, Qt::Key_Space);
        key(d.ausw_wm, Qt::Key_Space);
        EXPECT_TRUE(d.ausw_w->isChecked());
        EXPECT_TRUE(d.ausw_wm->isChecked());
        key(d.OK, Qt::Key_Space);
        return platform::ModalAccepted;
    });
    s.modal("op", app::Op::run_shown);
    f.Wayp_Garmin_Speichern->trigger();
    EXPECT_TRUE(s.done());
    rlink::gar_port_close();
    std::vector<std::string> wpts, prox;
    for (const test::SimPacket& p : sim.uploads()) {
        if (p.id == 35) wpts.push_back(vb::trim(test::rec::wpt_ident(108, p.data)));
        if (p.id == 19) prox.push_back(vb::trim(test::rec::wpt_ident(403, p.data)));
    }
    EXPECT_EQ(wpts, (std::vector<std::string>{"BBBBBB", "CCCCCC", "DDDDDD"}));
    EXPECT_EQ(prox, (std::vector<std::string>{"BBBBBB", "DDDDDD"}));
}
