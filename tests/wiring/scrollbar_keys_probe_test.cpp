// The scroll bars the user sets values with (the send dialog's first route slot, the Edit Track
// point bar, the sheet bars of the map panel, the font size bars) reached with the keyboard:
// Tab through the window lands on each, and an arrow key then moves it, with its handler
// following, as for every other control of those windows.
#include "wiring_env.h"

#include "app/form1.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/track.h"
#include "core/waypoints.h"
#include "edit/choosers.h"
#include "platform/cp1252.h"
#include "platform/vb.h"
#include "print/selfont.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>

#include <set>

#include <gtest/gtest.h>

namespace {

class ScrollBarKeys : public WiringTest {
protected:
    void TearDown() override
    {
        edit::selwp::unload();
        print::selfont::unload();
        WiringTest::TearDown();
    }
    // The widgets that Tab, pressed again and again from `start`, gives the focus to (one round).
    static std::set<QWidget*> tab_round(QWidget* start)
    {
        std::set<QWidget*> seen;
        start->setFocus();
        QApplication::processEvents();
        for (int i = 0; i < 400; ++i) {
            QWidget* f = QApplication::focusWidget();
            if (!f || !seen.insert(f).second) break;
            QTest::keyClick(f, Qt::Key_Tab);
        }
        return seen;
    }
    // Tab until `bar` has the focus (at most one round); true when it got it.
    static bool tab_to(QWidget* start, QWidget* bar)
    {
        start->setFocus();
        QApplication::processEvents();
        std::set<QWidget*> seen;
        for (int i = 0; i < 400; ++i) {
            QWidget* f = QApplication::focusWidget();
            if (f == bar) return true;
            if (!f || !seen.insert(f).second) return false;
            QTest::keyClick(f, Qt::Key_Tab);
        }
        return false;
    }
};

}   // namespace

// Garmin > schreiben..., routes: the first route slot is a control of the dialog like its boxes
// and its list; a user on the keyboard Tabs to it and moves it with the arrows, the slot line
// following.
TEST_F(ScrollBarKeys, TheSendDialogsFirstSlotIsReachedWithTab)
{
    add_wp("AAAAAA", 47.0, 8.0);
    add_wp("BBBBBB", 47.1, 8.1);
    for (const char* n : {"EINS", "ZWEI", "DREI"}) {
        core::rou_rec r;
        r.name = n;
        r.keys = core::wayp_name(0) + "$" + core::wayp_name(1) + "$";
        core::rou_add(r);
    }
    core::max_rou = 20;
    test::Scripted s;
    s.modal("selwp", [&](QWidget* w) {
        auto& d = *static_cast<edit::selwp*>(w);
        d.show();
        d.activateWindow();
        QApplication::processEvents();
        QTest::keyClick(d.ausw_r, Qt::Key_Space);
        EXPECT_TRUE(d.ausw_r->isChecked());
        EXPECT_TRUE(d.gar_v->isVisibleTo(&d));
        EXPECT_TRUE(tab_to(d.ausw_w, d.gar_v)) << "Tab never lands on the first route slot";
        if (QApplication::focusWidget() == d.gar_v) {
            const int v = d.gar_v->value();
            QTest::keyClick(d.gar_v, Qt::Key_Right);
            EXPECT_EQ(d.gar_v->value(), v + 1);
            EXPECT_EQ(platform::from_q(d.gar_t->text()).find(vb::format(v + 1, "00")) != std::string::npos, true);
        }
        d.Abbr->click();
        return platform::ModalAccepted;
    });
    s.modal("op", [](QWidget*) { return platform::ModalAccepted; });
    app::Form1::instance().Wayp_Garmin_Speichern->trigger();
    EXPECT_TRUE(s.done());
}

// The map panel: the Edit Track point bar (the current point) and the two sheet bars.
TEST_F(ScrollBarKeys, TheMapPanelsBarsAreReachedWithTab)
{
    core::track_resize(9);
    for (int i = 0; i <= 9; ++i) {
        core::track_pts[size_t(i)].pos = {geotest::semi(47.0 + 0.001 * i), geotest::semi(8.0)};
        core::track_pts[size_t(i)].time = 1000 + 10 * i;
        core::track_pts[size_t(i)].alt = -32768;
    }
    map::zeich_st& p = panel_opened();
    p.Edit_t->click();
    QApplication::processEvents();
    ASSERT_TRUE(p.punkt_index->isVisibleTo(&p));
    const std::set<QWidget*> edit_round = tab_round(p.Edit_t);
    EXPECT_TRUE(edit_round.count(p.punkt_index)) << "Tab never lands on the Edit Track point bar";
    if (tab_to(p.Edit_t, p.punkt_index)) {
        const int v = p.punkt_index->value();
        QTest::keyClick(p.punkt_index, Qt::Key_Right);
        EXPECT_EQ(p.punkt_index->value(), v + 1);
    }
    for (QScrollBar* bar : {p.blatt_x, p.blatt_y}) {
        SCOPED_TRACE(bar->objectName().toStdString());
        if (!bar->isVisibleTo(&p)) continue;
        EXPECT_TRUE(tab_round(p.schliess).count(bar)) << "Tab never lands on the sheet bar";
    }
}

// Optionen > Schriftgröße in Zeichnung...: the sixteen size bars.
TEST_F(ScrollBarKeys, TheFontSizeBarsAreReachedWithTab)
{
    test::Scripted s;
    s.modal("selfont", [&](QWidget* w) {
        auto& d = *static_cast<print::selfont*>(w);
        d.show();
        d.activateWindow();
        QApplication::processEvents();
        const std::set<QWidget*> round = tab_round(d.OK);
        int reached = 0;
        for (QScrollBar* b : d.ausw) reached += int(round.count(b));
        EXPECT_EQ(reached, int(d.ausw.size())) << "size bars Tab lands on";
        d.Abbr->click();
        return platform::ModalAccepted;
    });
    print::font_s_Click();
    EXPECT_TRUE(s.done());
}
