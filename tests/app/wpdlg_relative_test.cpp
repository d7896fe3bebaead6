// The waypoint dialog's two-part position entry as a new user reaches it: the main window's
// "neuer Waypoint" opens the dialog on the desktop, the user types a position, presses the shown
// button "Vorgabe setzen", sees "Vorgabe zeigen" ticked with the second-part fields and types a
// second part that moves the position. Clicks go to the widgets on the screen, keys to the
// widget that has the focus.
#include "cmds_support.h"
#include "edit/wpdlg_answer.h"

#include "core/lang.h"
#include "edit/waypoint.h"
#include "geo/datum.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "platform/cp1252.h"
#include "platform/ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>

using namespace cmdstest;
using edit::WAYPOINT;
using wpt::answer_windows;

namespace {

class WpRelative : public CmdsTest {
protected:
    void SetUp() override
    {
        CmdsTest::SetUp();
        app::edit_wire();
        platform::set_dialogs(nullptr);
        geo::format_select(0);   // hddd.ddddd°
        geo::wp_default_zone.clear();
        geo::wp_default_lat.clear();
        geo::wp_default_lon.clear();
        edit::wp_relativ_keep = false;
    }
    void TearDown() override
    {
        platform::set_dialogs(nullptr);
        if (WAYPOINT::loaded()) WAYPOINT::unload();
        geo::wp_default_zone.clear();
        geo::wp_default_lat.clear();
        geo::wp_default_lon.clear();
        edit::wp_relativ_keep = false;
        CmdsTest::TearDown();
    }
    // Opens the dialog for a new waypoint with the main window's button; `act` works it.
    void new_waypoint(const std::function<void(WAYPOINT&)>& act)
    {
        answer_windows(
            [act](WAYPOINT& d) {
                act(d);
                // a step that failed leaves the dialog open: it is cancelled
                if (d.isVisible()) QTest::mouseClick(d.Abbr, Qt::LeftButton);
            },
            0);
        ASSERT_TRUE(f->Edit_w[1]->isVisible());
        QTest::mouseClick(f->Edit_w[1], Qt::LeftButton);
        ASSERT_FALSE(WAYPOINT::instance().isVisible());
    }
    static std::string txt(const QLineEdit* e) { return platform::from_q(e->text()); }
    // A click into a shown field, then keys to the widget with the focus.
    static void type_into(QLineEdit* e, const char* keys)
    {
        ASSERT_TRUE(e->isVisible());
        QTest::mouseClick(e, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), e);
        QTest::keyClicks(QApplication::focusWidget(), keys);
    }
    static void click(QAbstractButton* b)
    {
        ASSERT_TRUE(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static int find(const std::string& name)
    {
        for (int i = 0; i <= core::wayp_anz; ++i)
            if (core::wayp[i].name() == core::pad_right(name, 6)) return i;
        return -1;
    }
};

double lat_of(int i) { return core::wayp[i].pos().lat / 2147483648.0 * 180.0; }
double lon_of(int i) { return core::wayp[i].pos().lon / 2147483648.0 * 180.0; }

}   // namespace

TEST_F(WpRelative, TheDefaultIsSetWithItsButtonAndASecondPartMovesThePosition)
{
    bool ran = false;
    new_waypoint([&](WAYPOINT& d) {
        ran = true;
        QApplication::processEvents();
        // no default yet: the check box is hidden, the button that sets the default is shown
        EXPECT_FALSE(d.relativ->isVisible());
        EXPECT_TRUE(d.Vorgabe->isVisible());
        EXPECT_FALSE(d.lat_rel->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), d.nam);
        QTest::keyClicks(d.nam, "REL");
        type_into(d.lat, "n47.5");
        type_into(d.lon, "e8.25");
        EXPECT_EQ(txt(d.lat), "N47.5");
        EXPECT_EQ(txt(d.lon), "E8.25");
        click(d.Vorgabe);
        EXPECT_EQ(geo::wp_default_lat, "N47.5");
        EXPECT_EQ(geo::wp_default_lon, "E8.25");
        // relative entry is on: the default stands in the main fields, the second parts beside
        EXPECT_TRUE(d.relativ->isVisible());
        EXPECT_TRUE(d.relativ->isChecked());
        EXPECT_TRUE(d.lat_rel->isVisible());
        EXPECT_TRUE(d.lon_rel->isVisible());
        // 20 mm north on the map of 1 : 50 000: 1000 m, typed over the second part shown
        type_into(d.lat_rel, "");
        QTest::keyClick(d.lat_rel, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d.lat_rel, "20");
        EXPECT_EQ(txt(d.lat_rel), "+20");
        click(d.OK);
    });
    ASSERT_TRUE(ran);
    const int i = find("REL");
    ASSERT_GE(i, 0);
    // 1000 m north of N47.5 E8.25 on WGS 84: "echo 47.5 8.25 0 1000 | GeodSolve" gives
    // 47.50899437 8.25; 0.0002 degrees are 22 m, 1 mm on the map 50 m
    EXPECT_NEAR(lat_of(i), 47.50899437, 0.0002);
    EXPECT_NEAR(lon_of(i), 8.25, 0.00001);
}

// Alt with a letter that no shown button takes types nothing: with relative entry off, the
// button "Vorgabe setzen" is hidden and Alt+V in the latitude field leaves it as it was.
TEST_F(WpRelative, AnAltChordWithoutAShownAcceleratorTypesNothing)
{
    geo::wp_default_lat = "N47.5";
    geo::wp_default_lon = "E8.25";
    bool ran = false;
    new_waypoint([&](WAYPOINT& d) {
        ran = true;
        QApplication::processEvents();
        ASSERT_TRUE(d.relativ->isVisible());
        EXPECT_FALSE(d.relativ->isChecked());
        EXPECT_FALSE(d.Vorgabe->isVisible());
        type_into(d.lat, "1");
        EXPECT_EQ(txt(d.lat), "N47.51");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::AltModifier);
        EXPECT_EQ(txt(d.lat), "N47.51");
        // ticking "Vorgabe zeigen" shows the button
        click(d.relativ);
        EXPECT_TRUE(d.Vorgabe->isVisible());
        click(d.Abbr);
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(find("N47.51"), -1);
}
