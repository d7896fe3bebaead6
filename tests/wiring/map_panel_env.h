// The program started with the map "gebiet.bmp" in its settings (400 x 300 pixels, one colour per
// quarter, so that any other place or size shows), two waypoints on the map's ground and the map
// panel open on "Übersicht": the start of the tests of the panel's map chooser.
#pragma once

#include "app/program_env.h"

#include "core/wayp_insert.h"
#include "formats/selfil.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace mappanel {

// What the settings name: the calibrated map, the picture without its calibration, the
// calibration without its picture, or no map.
enum class Kind { Calibrated, Uncalibrated, Missing, NoMap };
// The ways into the chooser: the "Karte" box ticked by mouse or by keyboard, the map menu's open
// or calibrate entry.
enum class Way { Click, Space, Open, Calibrate };
// The ways out of the chooser: its cancel button, Escape, the window's close.
enum class Out { Cancel, Escape, Close };

class MapPanelTest : public progtest::ProgramTest {
protected:
    void start_with_map(Kind kind)
    {
        QImage img(400, 300, QImage::Format_RGB32);
        QPainter pt(&img);
        pt.fillRect(0, 0, 200, 150, Qt::red);
        pt.fillRect(200, 0, 200, 150, Qt::blue);
        pt.fillRect(0, 150, 200, 150, Qt::green);
        pt.fillRect(200, 150, 200, 150, Qt::yellow);
        pt.end();
        picture = dir.file("gebiet.bmp").string();
        if (kind != Kind::Missing) ASSERT_TRUE(img.save(QString::fromStdString(picture), "BMP"));
        // Laid out by hand: signature, version, title, picture size, two points (picture x and
        // y, latitude and longitude in semicircles: 48.1 N 11.5 E and 48.0 N 11.7 E, each
        // degrees / 180 * 2^31 rounded), stretch, dpi, edges.
        if (kind == Kind::Calibrated || kind == Kind::Missing)
            dir.write("gebiet.cal", "Roamkit cal\r\n201\r\nGebiet\r\n400 300\r\n0.0 0.0 573855353 137200344 A     \r\n"
                                    "400.0 300.0 572662306 139586437 B     \r\n0.0\r\n100\r\n 0   0   0   0  \r\n");
        settled_ini(kind == Kind::NoMap ? "" : "Last_K0=" + picture + "|BMP\r\n");
        {
            test::Scripted s;
            expect_about(s);
            s.modal("selfil", [](QWidget*) { return platform::ModalRejected; });   // the waypoint file
            start(s);
        }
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
        QTest::mouseClick(app::Form1::instance().zeich_akt, Qt::LeftButton);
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
        case Way::Open: menu_entry("karte_oeffnen")->trigger(); break;
        case Way::Calibrate: menu_entry("karte_kalibrieren")->trigger(); break;
        }
    }
    // The chooser `w`, shown, with the map's picture typed into it and opened with its button.
    int open_the_map(QWidget* w) const
    {
        w->show();
        auto& d = *static_cast<formats::selfil*>(w);
        d.set_filnam_text(picture);
        QTest::mouseClick(d.OK[0], Qt::LeftButton);
        return platform::ModalAccepted;
    }
    // The chooser `w`, shown, left as `out` says; it is gone afterwards.
    static void leave_chooser(QWidget* w, Out out)
    {
        w->show();
        auto& d = *static_cast<formats::selfil*>(w);
        switch (out) {
        case Out::Cancel: QTest::mouseClick(d.OK[1], Qt::LeftButton); break;
        case Out::Escape: QTest::keyClick(&d, Qt::Key_Escape); break;
        case Out::Close: d.close(); break;
        }
        EXPECT_FALSE(d.isVisible());
    }

    std::string picture;
};

}   // namespace mappanel
