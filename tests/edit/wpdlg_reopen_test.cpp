// The waypoint dialog opened again after the duplicate-name question, with the desktop's own
// dialogs: every window is shown and answered as a user answers it, so that the window system's
// activation events reach the dialogs as they do on the screen.
#include "wpdlg_answer.h"
#include "wpdlg_fixture.h"

#include "app/form1.h"
#include "geo/select.h"

#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace wpt;
using edit::WAYPOINT;

namespace {

class WpReopen : public WpDlgTest {
public:
    void SetUp() override
    {
        WpDlgTest::SetUp();
        platform::set_dialogs(nullptr);   // the desktop: real windows, real exec
        core::gar_prox = true;
        core::gar_symb = 1;
        core::alt_zeig = true;
    }
    void TearDown() override
    {
        platform::set_dialogs(nullptr);
        WpDlgTest::TearDown();
    }
};

// What an opening showed once its window had come up.
struct Shown {
    std::string name, dist, bear, zone_hint, nearest0, t_lat;
    bool zone_hint_visible = false, symb = false, prox = false, alt = false;
};

Shown open_and_look(int i)
{
    Shown s;
    WAYPOINT& d = WAYPOINT::instance();
    d.fill(i);
    answer_windows(
        [&s](WAYPOINT& d) {
            // Let the activation and anything queued behind it run first.
            for (int k = 0; k < 5; ++k) QApplication::processEvents();
            s.name = WAYPOINT::text(d.nam);
            s.dist = WAYPOINT::text(d.dist);
            s.bear = WAYPOINT::text(d.bear);
            s.zone_hint = platform::from_q(d.zone_halt->text());
            s.zone_hint_visible = d.zone_halt->isVisibleTo(&d);
            s.nearest0 = d.naechst_key[0];
            s.t_lat = platform::from_q(d.T_lat->text());
            s.symb = d.symb_r->isVisibleTo(&d);
            s.prox = d.prox->isVisibleTo(&d);
            s.alt = d.alt->isVisibleTo(&d);
            d.Abbr->click();
        },
        0);
    platform::show_modal(&d);
    return s;
}

}   // namespace

TEST_F(WpReopen, EveryOpeningAfterTheDuplicateQuestionShowsTheWaypointItOpens)
{
    // An edited and a new waypoint (as the map's "new waypoint" opens it) named like another;
    // 0 keep the old waypoint, 1 take the new one, 2 keep both under a new name; then the next
    // opening, first in the same format, then after a change to Gauss-Krueger.
    for (bool is_new : {false, true})
        for (int answer = 0; answer < 3; ++answer) {
            for (bool to_gk : {false, true}) {
                SCOPED_TRACE(testing::Message() << (is_new ? "new" : "edited") << ", answer " << answer
                                                << (to_gk ? ", then Gauss-Krueger" : ""));
                TearDown();
                SetUp();
                add_wp("TWIN", pos(47, 8));
                const int other = add_wp("OTHER", pos(47.2, 8.2));
                add_wp("FAR", pos(50, 10));
                add_wp("FARNB", pos(50.01, 10.01));
                core::refp.name = "TWIN";
                core::refp_pos = pos(47, 8);
                add_route("R", "OTHER $TWIN  $");

                WAYPOINT& d = WAYPOINT::instance();
                if (is_new) {
                    const core::pos_rec p = pos(47.5, 8.5);
                    d.fill_new(&p);
                } else {
                    d.fill(other);
                }
                answer_windows(
                    [](WAYPOINT& d) {
                        d.nam->selectAll();
                        keys(d.nam, "TWIN");
                        d.OK->click();
                    },
                    answer);
                platform::show_modal(&d);
                ASSERT_FALSE(d.isVisible());
                // A window manager hands the activation back to the dialog the question box came
                // from; on a real screen that can arrive after the dialog has already closed.
                QApplication::setActiveWindow(&d);
                for (int k = 0; k < 10; ++k) QApplication::processEvents();
                QApplication::setActiveWindow(nullptr);

                if (to_gk) geo::posform_sel = 5;
                int far = -1;
                for (int i = 0; i <= core::wayp_anz; ++i)
                    if (core::wayp[i].name() == "FAR   ") far = i;
                ASSERT_GE(far, 0);
                const Shown s = open_and_look(far);
                EXPECT_EQ(s.name, "FAR");
                EXPECT_EQ(s.nearest0, "FARNB ");
                EXPECT_FALSE(s.dist.empty());
                EXPECT_FALSE(s.bear.empty());
                EXPECT_TRUE(s.symb);
                EXPECT_TRUE(s.prox);
                EXPECT_TRUE(s.alt);
                if (to_gk) {
                    EXPECT_EQ(s.t_lat, core::lang_text(2320));
                    EXPECT_TRUE(s.zone_hint_visible);
                    EXPECT_EQ(s.zone_hint.substr(0, core::lang_text(4240).size()), core::lang_text(4240));
                } else {
                    EXPECT_EQ(s.t_lat, core::lang_text(940));
                    EXPECT_FALSE(s.zone_hint_visible);
                }
            }
        }
}
