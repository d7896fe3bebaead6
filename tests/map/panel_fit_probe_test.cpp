// The map panel on a 1280 x 800 screen in the states a user reaches by hovering each main box
// (its option frame shown), with long file names and titles, in both languages.
#include "panel_cmds_fixture.h"

#include "core/lang.h"
#include "core/track.h"
#include "map/window/edit_track.h"
#include "map/window/track_eval.h"
#include "map/render/mapstate.h"
#include "platform/cp1252.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <string>

namespace {

// Three rounds of posting layout requests and handling events let a layout change that posts
// further requests in its turn, such as a frame resizing the panel around it, finish before any
// geometry is read.
void settle()
{
    for (int k = 0; k < 3; ++k) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// Starts each test outside Edit Track and puts the language back to 0 afterwards, because the test
// below switches core::lang_akt.
class PanelFitProbe : public paneltest::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        map::edit_mode = false;
    }
    void TearDown() override
    {
        // The loop leaves the language at 1, so it is reset before the base teardown unloads the
        // panel and clears the shared state.
        core::lang_akt = 0;
        PanelTest::TearDown();
    }
    // Sends a mouse move at local point (2, 2) straight to the widget without moving the real
    // cursor; hovering a main box this way brings up its option frame.
    static void move_over(QWidget* w)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(PanelFitProbe, EveryOptionFrameWithLongNamesFitsASmallScreenInBothLanguages)
{
    // The panel passes only if its height plus 64 pixels for the task bar and title bar stays
    // within 800, and its width stays within 1280.
    constexpr int screen_w = 1280, screen_h = 800, bars = 64;
    // The folder name is 18 + 140 + 31 = 189 characters, longer than any label can show in full.
    const std::string long_dir = "/home/user/Karten/" + std::string(140, 'x') + "/Schweiz Landeskarte 1 zu 25000";
    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang);
        // The panel is unloaded and the language is set before instance() builds it again, so
        // every text on the new panel comes in that language.
        map::zeich_st::unload();
        core::lang_akt = lang;
        p = &map::zeich_st::instance();
        make_track(40);
        p->show();
        settle();
        // long names in every place the panel shows one
        map::karte_titel2 = long_dir;
        p->karte_titel2->setText(platform::to_q(long_dir));
        p->filnam->setText(platform::to_q(core::lang_text(1820, std::string(200, 'T') + ".wpt")));
        p->aktion->setText(platform::to_q(core::lang_text(7000, long_dir + "/a.bmp, " + long_dir + "/b.gif")));
        p->track_titel->setText(QString(200, 'W'));
        // Each main box is paired with the option frame that hovering over it should show.
        const std::pair<QCheckBox*, QGroupBox*> mains[] = {{p->zeigen_w, p->Rahmen_w},
                                                           {p->zeigen_r, p->Rahmen_r},
                                                           {p->zeigen_t, p->Rahmen_t},
                                                           {p->zeigen_k, p->rahmen_k},
                                                           {p->zeigen_diag, p->Rahmen_diag}};
        for (auto [box, frame] : mains) {
            SCOPED_TRACE(box->objectName().toStdString());
            // The box is clicked only when it is unticked, because clicking a ticked box would
            // untick it and could hide its frame.
            if (!box->isChecked()) box->click();
            move_over(box);
            settle();
            EXPECT_TRUE(frame->isVisible());
            EXPECT_LE(p->height() + bars, screen_h) << p->height();
            EXPECT_LE(p->width(), screen_w) << p->width();
            // frameGeometry() includes the window frame, so this also checks the outer width of
            // the window.
            EXPECT_LE(p->frameGeometry().width(), screen_w) << p->frameGeometry().width();
        }
        // Edit Track with the text field, a range's evaluation and the playback running, then
        // with the live position and the calibration frames as well.
        p->Edit_t->click();
        // The steps after this need Edit Track, so the test stops here if the click did not enter
        // it.
        ASSERT_TRUE(map::edit_mode);
        current(20);
        p->beschr->setChecked(true);
        p->beschr_feld->setText(QString(120, 'B'));
        // The range covers all 40 points, indexes 0 to 39, so the range evaluation has its full
        // length.
        core::track_sel_from = 0, core::track_sel_to = 39;
        map::auswert();
        p->play->click();
        settle();
        // The states build on each other: the live position stays shown when calibration is added,
        // since nothing hides it between rounds.
        for (const char* state : {"edit", "edit, live position", "edit, live position, calibration"}) {
            SCOPED_TRACE(state);
            if (std::string(state).find("live") != std::string::npos) p->zeich_pos->show();
            if (std::string(state).find("calibration") != std::string::npos) p->zeich_cal->show();
            settle();
            EXPECT_LE(p->height() + bars, screen_h) << p->height();
            EXPECT_LE(p->width(), screen_w) << p->width();
            // The close button must lie wholly inside the panel, or a user could not leave Edit
            // Track.
            EXPECT_TRUE(p->rect().contains(QRect(p->schliess_pu->mapTo(p, QPoint(0, 0)), p->schliess_pu->size())));
        }
        // play is a toggle, so it is clicked again only while playback runs, which stops it before
        // the next language.
        if (map::play_run) p->play->click();
        p->zeich_pos->hide();
        p->zeich_cal->hide();
        p->schliess_pu->click();
        // The next round again expects Edit_t to enter edit mode, so the flag is cleared here as
        // well.
        map::edit_mode = false;
    }
}

}   // namespace
