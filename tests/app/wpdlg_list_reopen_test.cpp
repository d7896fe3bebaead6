// The waypoint dialog opened from the main list's buttons after the duplicate-name question,
// with the desktop's own dialogs: the next opening shows the waypoint it opens.
#include "cmds_support.h"
#include "edit/wpdlg_answer.h"

#include "core/lang.h"
#include "edit/einfueg_q.h"
#include "edit/waypoint.h"
#include "geo/select.h"
#include "platform/cp1252.h"
#include "platform/ui.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <functional>

using namespace cmdstest;
using edit::WAYPOINT;
using wpt::answer_windows;

namespace {

// Each case of the test calls TearDown then SetUp, so the settings set here and a freshly built
// waypoint dialog hold for every opening pair.
class WpListReopen : public CmdsTest {
protected:
    void SetUp() override
    {
        CmdsTest::SetUp();
        app::edit_wire();
        platform::set_dialogs(nullptr);
        core::gar_prox = true;
        core::gar_symb = 1;
        core::alt_zeig = true;
    }
    void TearDown() override
    {
        platform::set_dialogs(nullptr);
        // The check skips the unload when no case has built the dialog yet.
        if (WAYPOINT::loaded()) WAYPOINT::unload();
        CmdsTest::TearDown();
    }
};

// Sends one key press per byte of `s`, with key code 0 and only the text set and no release event,
// so the field receives typed text as a keyboard would deliver it.
void keys(QLineEdit* f, const std::string& s)
{
    for (char c : s) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, platform::to_q(std::string(1, c)));
        QApplication::sendEvent(f, &press);
    }
}

}   // namespace

TEST_F(WpListReopen, TheListsEditButtonAfterTheDuplicateQuestionShowsTheWaypointItOpens)
{
    // Two first openings times three answers times two position forms gives twelve cases.
    for (int first : {0, 1})   // the first opening edits the current waypoint, or makes a new one
        for (int answer = 0; answer < 3; ++answer)
            for (bool to_gk : {false, true}) {
                SCOPED_TRACE(testing::Message() << (first ? "new" : "edited") << ", answer " << answer
                                                << (to_gk ? ", then Gauss-Krueger" : ""));
                TearDown();
                SetUp();
                // FARNB lies 0.01 degree from FAR in each direction, so it is expected as the
                // first nearest waypoint when FAR is shown.
                wp("TWIN", deg(47, 8));
                const int other = wp("OTHER", deg(47.2, 8.2));
                wp("FAR", deg(50, 10));
                wp("FARNB", deg(50.01, 10.01));
                core::refp.name = "TWIN";
                core::refp_pos = deg(47, 8);
                geo::wp_default_lat = "47.5", geo::wp_default_lon = "8.5";
                current(other);
                // The first opening types the name TWIN, which already exists, and forces OK on;
                // the second argument picks which answer the question raised by that name
                // receives.
                answer_windows(
                    [](WAYPOINT& d) {
                        d.nam->selectAll();
                        keys(d.nam, "TWIN");
                        if (!d.OK->isEnabled()) d.OK->setEnabled(true);
                        d.OK->click();
                    },
                    answer);
                f->Edit_w_Click(first);
                ASSERT_FALSE(WAYPOINT::instance().isVisible());
                // Activating the hidden dialog and running pending events lets whatever the first
                // opening left queued take effect before the second opening.
                QApplication::setActiveWindow(&WAYPOINT::instance());
                for (int k = 0; k < 10; ++k) QApplication::processEvents();
                QApplication::setActiveWindow(nullptr);

                // Setting 5 selects the form whose latitude caption is text 2320 rather than 940,
                // and with it the zone hint.
                if (to_gk) geo::posform_sel = 5;
                int far = -1;
                // The bound is inclusive; stored names are padded to six characters, hence "FAR
                // ".
                for (int i = 0; i <= core::wayp_anz; ++i)
                    if (core::wayp[i].name() == "FAR   ") far = i;
                ASSERT_GE(far, 0);
                current(far);
                std::string name, dist, bear, nearest0, t_lat;
                bool zone_hint = false, symb = false, prox = false, alt = false;
                // The second opening only records what it shows and is left with Abbr.
                answer_windows(
                    [&](WAYPOINT& d) {
                        for (int k = 0; k < 5; ++k) QApplication::processEvents();
                        name = WAYPOINT::text(d.nam);
                        dist = WAYPOINT::text(d.dist);
                        bear = WAYPOINT::text(d.bear);
                        nearest0 = d.naechst_key[0];
                        t_lat = platform::from_q(d.T_lat->text());
                        zone_hint = d.zone_halt->isVisibleTo(&d);
                        symb = d.symb_r->isVisibleTo(&d);
                        prox = d.prox->isVisibleTo(&d);
                        alt = d.alt->isVisibleTo(&d);
                        d.Abbr->click();
                    },
                    0);
                f->Edit_w_Click(0);
                // WAYPOINT::text returns the name without padding, while naechst_key keeps it, as
                // in "FARNB ".
                EXPECT_EQ(name, "FAR");
                EXPECT_EQ(nearest0, "FARNB ");
                EXPECT_FALSE(dist.empty());
                EXPECT_FALSE(bear.empty());
                EXPECT_TRUE(symb);
                EXPECT_TRUE(prox);
                EXPECT_TRUE(alt);
                EXPECT_EQ(t_lat, core::lang_text(to_gk ? 2320 : 940));
                EXPECT_EQ(zone_hint, to_gk);
            }
}
