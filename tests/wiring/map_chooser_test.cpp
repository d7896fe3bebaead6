// The map chooser of the map panel left without a choice, after a start whose settings name a
// calibrated map: every way into the chooser (the "Karte" box by mouse and by keyboard, the map
// menu) and every way out of it (its cancel button, Escape, the window's close) leaves the map as
// it was: the next drawing is the one before, or the calibrated map placed by its calibration,
// never a calibration the user did not ask for.
#include "app/program_env.h"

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

enum class Way { Click, Space, Menu };
enum class Out { Cancel, Escape, Close };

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

class MapChooser : public progtest::ProgramTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A picture in four colours (one per quarter), so that any other place or size shows.
        QImage img(400, 300, QImage::Format_RGB32);
        QPainter pt(&img);
        pt.fillRect(0, 0, 200, 150, Qt::red);
        pt.fillRect(200, 0, 200, 150, Qt::blue);
        pt.fillRect(0, 150, 200, 150, Qt::green);
        pt.fillRect(200, 150, 200, 150, Qt::yellow);
        pt.end();
        picture = dir.file("gebiet.bmp").string();
        ASSERT_TRUE(img.save(QString::fromStdString(picture), "BMP"));
        // Laid out by hand: signature, version, title, picture size, two points (picture x and
        // y, latitude and longitude in semicircles: 48.1 N 11.5 E and 48.0 N 11.7 E, each
        // degrees / 180 * 2^31 rounded), stretch, dpi, edges.
        dir.write("gebiet.cal", "Roamkit cal\r\n201\r\nGebiet\r\n400 300\r\n0.0 0.0 573855353 137200344 A     \r\n"
                                "400.0 300.0 572662306 139586437 B     \r\n0.0\r\n100\r\n 0   0   0   0  \r\n");
        settled_ini("Last_K0=" + picture + "|BMP\r\n");
        test::Scripted s;
        expect_about(s);
        s.modal("selfil", [](QWidget*) { return platform::ModalRejected; });   // the waypoint file
        start(s);
        // Two waypoints on the map's ground: the drawing before the map has something to show.
        for (const auto& [name, lat, lon] : {std::tuple{"NORD", 48.09, 11.52}, std::tuple{"SUED", 48.01, 11.68}}) {
            core::wp_in_rec r;
            r.name = name;
            r.pos = deg(lat, lon);
            r.alt = -32768;
            core::wayp_einfueg(r, -1);
        }
        core::wp_in_rec end;
        core::wayp_einfueg(end, 2);
        app::Form1::instance().zeich_akt_Click();
        map::zeich_st& p = map::zeich_st::instance();
        p.show();
        map::zeich::instance().resize(600, 420);
        QTest::mouseClick(p.Massstab_akt[0], Qt::LeftButton);   // "Übersicht"
    }

    static map::zeich_st& panel() { return map::zeich_st::instance(); }
    static QImage drawn()
    {
        QTest::mouseClick(panel().OK[0], Qt::LeftButton);   // "zeichnen"
        return map::zeich::instance().store().copy();
    }
    static QAction* menu_entry(const char* name)
    {
        for (QAction* a : panel().kart->actions())
            if (a->objectName() == QLatin1String(name)) return a;
        ADD_FAILURE() << name;
        return nullptr;
    }
    // The chooser opens on the map of the settings and is left as `out` says.
    void expect_left(test::Scripted& s, Out out)
    {
        s.modal("selfil", [this, out](QWidget* w) {
            w->show();
            auto& d = *static_cast<formats::selfil*>(w);
            EXPECT_EQ(d.filnam_text(), "gebiet.bmp");
            switch (out) {
            case Out::Cancel: QTest::mouseClick(d.OK[1], Qt::LeftButton); break;
            case Out::Escape: QTest::keyClick(&d, Qt::Key_Escape); break;
            case Out::Close: d.close(); break;
            }
            EXPECT_FALSE(d.isVisible());
            return platform::ModalRejected;
        });
    }
    // A click on the box's square.
    static void tick_by_mouse(QCheckBox* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }
    static void enter(Way in)
    {
        map::zeich_st& p = panel();
        switch (in) {
        case Way::Click: tick_by_mouse(p.zeigen_k); break;
        case Way::Space:
            p.zeigen_k->setFocus();
            QTest::keyClick(p.zeigen_k, Qt::Key_Space);
            break;
        case Way::Menu: menu_entry("karte_oeffnen")->trigger(); break;
        }
    }
    // Karte > öffnen with the map chosen in the chooser and opened with its button: the drawing
    // of the map as its calibration places it.
    QImage chosen_and_drawn()
    {
        test::Scripted s;
        s.modal("selfil", [this](QWidget* w) {
            w->show();
            auto& d = *static_cast<formats::selfil*>(w);
            d.set_filnam_text(picture);
            QTest::mouseClick(d.OK[0], Qt::LeftButton);
            return platform::ModalAccepted;
        });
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

    std::string picture;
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
    if (c.in == Way::Menu) {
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
        enter(Way::Menu);
        EXPECT_TRUE(s.done());
    }
    EXPECT_TRUE(drawn() == reference);
    expect_calibrated();
}

INSTANTIATE_TEST_SUITE_P(EveryWayInAndOut, MapChooser,
                         ::testing::Values(Case{Way::Click, Out::Cancel}, Case{Way::Click, Out::Escape},
                                           Case{Way::Click, Out::Close}, Case{Way::Space, Out::Cancel},
                                           Case{Way::Space, Out::Escape}, Case{Way::Space, Out::Close},
                                           Case{Way::Menu, Out::Cancel}, Case{Way::Menu, Out::Escape},
                                           Case{Way::Menu, Out::Close}),
                         [](const ::testing::TestParamInfo<Case>& i) { return name_of(i.param); });
