// The map panel closed and opened again stands where it stood, and the exit stores that place,
// whatever the window system reports for the hidden window (under X11 an unmapped window may
// read (0,0) and lose its frame; here the hidden window is moved to stand in for that).
#include "wiring_env.h"

#include "app/form1.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <functional>

#include <gtest/gtest.h>

namespace {

std::string twips_place(const QPoint& px)
{
    return vb::format(platform::px_to_twips_x(px.x()), "0.0") + " " + vb::format(platform::px_to_twips_y(px.y()), "0.0");
}

}   // namespace

TEST_F(WiringTest, TheMapPanelReopensWhereItStoodAndTheExitStoresThatPlace)
{
    test::Scripted none;   // nothing is asked
    app::Form1& f = app::Form1::instance();
    map::zeich_st& p = panel_opened();
    ASSERT_TRUE(p.isVisible());
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    // a place on the screen away from its top-left corner
    const QSize fs = p.frameGeometry().size();
    const QPoint stood(a.x() + (a.width() - fs.width()) / 2, a.y() + (a.height() - fs.height()) / 2);
    p.move(stood);
    ASSERT_EQ(p.frameGeometry().topLeft(), stood);
    ASSERT_NE(stood, a.topLeft());

    const struct {
        const char* way;
        std::function<void()> close;
    } ways[] = {
        {"close button", [&] { p.schliess->click(); }},
        {"window's close box", [&] { p.close(); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        w.close();
        ASSERT_FALSE(p.isVisible());
        p.move(a.topLeft());   // what the window system left of the hidden window's place
        EXPECT_THROW(f.Ende_Click(), test::ProgramEnded);
        EXPECT_EQ(ini_value("Main", "pos_mapc"), twips_place(stood));
        QTest::mouseClick(f.zeich_akt, Qt::LeftButton);
        ASSERT_TRUE(p.isVisible());
        EXPECT_EQ(p.frameGeometry().topLeft(), stood);
        EXPECT_THROW(f.Ende_Click(), test::ProgramEnded);
        EXPECT_EQ(ini_value("Main", "pos_mapc"), twips_place(stood));
    }
}

// The route editor opened and closed while the panel is closed (by its own close button and by
// the title bar's) does not move the panel: it reopens where it stood (the hidden panel moved to
// the corner stands in for what X11 reports of an unmapped window, as above).
TEST_F(WiringTest, TheMapPanelKeepsItsPlaceAcrossTheRouteEditor)
{
    test::Scripted none;   // nothing is asked
    app::Form1& f = app::Form1::instance();
    map::zeich_st& p = panel_opened();
    ASSERT_TRUE(p.isVisible());
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize fs = p.frameGeometry().size();
    const QPoint stood(a.x() + (a.width() - fs.width()) / 2, a.y() + (a.height() - fs.height()) / 2);
    p.move(stood);
    ASSERT_EQ(p.frameGeometry().topLeft(), stood);
    ASSERT_NE(stood, a.topLeft());
    const struct {
        const char* way;
        std::function<void(QWidget&)> close;
    } ways[] = {
        {"editor's close button", [](QWidget& r) { r.findChild<QPushButton*>("schliess")->click(); }},
        {"editor's close box", [](QWidget& r) { r.close(); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        p.schliess->click();
        ASSERT_FALSE(p.isVisible());
        p.move(a.topLeft());   // what the window system left of the hidden window's place
        QTest::mouseClick(f.Routen_akt, Qt::LeftButton);
        QApplication::processEvents();
        QWidget* r = QApplication::activeWindow();
        QWidget* editor = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == "Routen" && t->isVisible()) editor = t;
        ASSERT_NE(editor, nullptr) << (r ? r->objectName().toStdString() : "");
        if (editor->findChild<QPushButton*>("schliess")) w.close(*editor);
        else editor->close();
        QApplication::processEvents();
        EXPECT_FALSE(editor->isVisible());
        QTest::mouseClick(f.zeich_akt, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(p.isVisible());
        EXPECT_EQ(p.frameGeometry().topLeft(), stood);
    }
}
