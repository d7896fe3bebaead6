// Typing a line's first letter in the choosers' lists (the send dialog's routes, the route chooser,
// the track chooser) goes to that line, as the arrows do, and leaves what is chosen as it was:
// the user looks a route up, and chooses it with Space. A letter that toggles the line it finds
// changes the choice behind the user's back (the send dialog then sends a route fewer or more).
#include "wiring_env.h"

#include "core/routes.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "edit/choosers.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

class TypeAhead : public WiringTest {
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
    }
    void TearDown() override
    {
        edit::choosers_reset();
        WiringTest::TearDown();
    }
    static std::vector<bool> chosen(QListWidget* l)
    {
        std::vector<bool> v;
        for (int i = 0; i < l->count(); ++i) v.push_back(l->item(i)->isSelected());
        return v;
    }
    // Types `letter` into the list; the line it goes to and the choice before and after.
    static void look_up(QListWidget* l, const char* letter, int want_row)
    {
        l->setFocus();
        QApplication::processEvents();
        const std::vector<bool> before = chosen(l);
        QTest::keyClicks(l, letter);
        EXPECT_EQ(l->currentRow(), want_row);
        EXPECT_EQ(chosen(l), before) << "typing " << letter << " changed the choice";
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
    }
};

}   // namespace

TEST_F(TypeAhead, ALetterGoesToTheLineAndLeavesTheChoice)
{
    {
        SCOPED_TRACE("send dialog");
        core::max_rou = 20;
        edit::selwp& d = edit::selwp::instance();
        d.set_caption(1340);
        d.Form_Activate();
        d.show();
        QApplication::processEvents();
        d.ausw_rm->setChecked(true);
        const int before = d.count;
        look_up(d.Routen_m, "V", 3);   // VIER, not chosen
        look_up(d.Routen_m, "E", 0);   // EINS, chosen
        EXPECT_EQ(d.count, before);
        d.hide();
    }
    {
        SCOPED_TRACE("route chooser");
        edit::selrou& d = edit::selrou::instance();
        d.Form_Activate();
        d.show();
        QApplication::processEvents();
        look_up(d.Routen_m, "Z", 1);
        d.hide();
    }
    {
        SCOPED_TRACE("track chooser");
        edit::SelTrack& d = edit::SelTrack::instance();
        d.Tracklist->clear();
        for (const char* t : {"MORNING", "NOON", "EVENING"}) d.Tracklist->addItem(t);
        d.Tracklist->item(2)->setSelected(true);
        d.show();
        QApplication::processEvents();
        look_up(d.Tracklist, "N", 1);
        look_up(d.Tracklist, "E", 2);
        d.hide();
    }
}
