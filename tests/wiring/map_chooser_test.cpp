// The map chooser of the map panel left without a choice, after a start whose settings name a
// calibrated map: every way into the chooser (the "Karte" box by mouse and by keyboard, the map
// menu) and every way out of it (its cancel button, Escape, the window's close) leaves the map as
// it was: the next drawing is the one before, or the calibrated map placed by its calibration,
// never a calibration the user did not ask for.
#include "map_panel_env.h"

#include "core/lang.h"
#include "core/settings.h"
#include "core/wayp_insert.h"
#include "formats/selfil.h"
#include "map/render/calfile.h"
#include "map/window/cal_state.h"
#include "platform/cp1252.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

namespace {

// The map menu's entry is its open entry.
using mappanel::Way;
using mappanel::Out;

struct Case {
    Way in;
    Out out;
};

std::string name_of(const Case& c)
{
    const char* in[] = {"Click", "Space", "Menu"};
    const char* out[] = {"Cancel", "Escape", "Close"};
    return std::string(in[int(c.in)]) + out[int(c.out)];
}

class MapChooser : public mappanel::MapPanelTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        start_with_map(mappanel::Kind::Calibrated);
    }
    // The chooser opens on the map of the settings and is left as `out` says.
    void expect_left(test::Scripted& s, Out out)
    {
        s.modal("selfil", [out](QWidget* w) {
            w->show();
            EXPECT_EQ(static_cast<formats::selfil*>(w)->filnam_text(), "gebiet.bmp");
            leave_chooser(w, out);
            return platform::ModalRejected;
        });
    }
    // Karte > öffnen with the map chosen in the chooser and opened with its button: the drawing
    // of the map as its calibration places it.
    QImage chosen_and_drawn()
    {
        test::Scripted s;
        s.modal("selfil", [this](QWidget* w) { return open_the_map(w); });
        menu_entry("karte_oeffnen")->trigger();
        EXPECT_TRUE(s.done());
        return drawn();
    }
    // Drawn with the map and not in calibration: the map's own place, the layers as they were.
    void expect_calibrated()
    {
        map::zeich_st& p = panel();
        EXPECT_EQ(map::karte_dir, picture);
        EXPECT_EQ(map::cal_file, dir.file("gebiet.cal").string());
        EXPECT_GE(map::cal_state, 3);
        EXPECT_NE(platform::from_q(p.aktion->text()), core::lang_text(4920));
        EXPECT_EQ(map::check_value(p.zeigen_w), 1);
        EXPECT_TRUE(p.zeich_cal->isHidden());
    }
};

}   // namespace

TEST_P(MapChooser, ALeftChooserKeepsTheMapAsItWas)
{
    const Case c = GetParam();
    test::Scripted none;   // nothing is asked but what each step expects
    map::zeich_st& p = panel();
    ASSERT_EQ(map::check_value(p.zeigen_w), 1);
    ASSERT_EQ(map::check_value(p.zeigen_k), 0);
    const QImage before = drawn();
    {
        test::Scripted s;
        expect_left(s, c.out);
        enter(c.in);
        EXPECT_TRUE(s.done());
    }
    if (c.in == Way::Open) {
        // The map box stays as it was and so does the drawing; ticking it later offers the map
        // again, and its chooser left too, the tick stands.
        EXPECT_EQ(map::check_value(p.zeigen_k), 0);
        EXPECT_TRUE(drawn() == before);
        test::Scripted s;
        expect_left(s, c.out);
        tick_by_mouse(p.zeigen_k);
        EXPECT_TRUE(s.done());
    }
    // The box ticked by the user stands: the drawing shows the map of the settings, placed by
    // its calibration, as when it is chosen in the chooser.
    ASSERT_EQ(map::check_value(p.zeigen_k), 1);
    const QImage after = drawn();
    expect_calibrated();
    EXPECT_FALSE(after == before);
    const QImage reference = chosen_and_drawn();
    expect_calibrated();
    EXPECT_TRUE(after == reference);

    // With the map shown, a chooser left again changes nothing either.
    {
        test::Scripted s;
        s.modal("selfil", [](QWidget* w) {
            w->show();
            QTest::keyClick(w, Qt::Key_Escape);
            return platform::ModalRejected;
        });
        enter(Way::Open);
        EXPECT_TRUE(s.done());
    }
    EXPECT_TRUE(drawn() == reference);
    expect_calibrated();
}

INSTANTIATE_TEST_SUITE_P(EveryWayInAndOut, MapChooser,
                         ::testing::Values(Case{Way::Click, Out::Cancel}, Case{Way::Click, Out::Escape},
                                           Case{Way::Click, Out::Close}, Case{Way::Space, Out::Cancel},
                                           Case{Way::Space, Out::Escape}, Case{Way::Space, Out::Close},
                                           Case{Way::Open, Out::Cancel}, Case{Way::Open, Out::Escape},
                                           Case{Way::Open, Out::Close}),
                         [](const ::testing::TestParamInfo<Case>& i) { return name_of(i.param); });
