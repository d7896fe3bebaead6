// Where a window goes so that its frame lies wholly on the screen, for given frame margins (the
// offscreen platform has no frames, so the real windows there cannot show them). The expected
// places are worked out by hand from the frame: inside + margins must lie in the area.
#include "platform/place.h"
#include "platform/ui.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QMargins>
#include <QMessageBox>
#include <QRect>
#include <QMoveEvent>
#include <QSize>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct FitCase {
    const char* what;
    QRect inner;
    QRect area;
    QSize min;
    QRect want;
};

}   // namespace

TEST(ScreenFit, TheWholeFrameLandsInsideTheArea)
{
    // A title bar of 24 pixels and borders of 4.
    const QMargins frame(4, 24, 4, 4);
    const QRect screen(0, 0, 1600, 1000);
    const FitCase cases[] = {
        {"fits already", {100, 100, 400, 300}, screen, {}, {100, 100, 400, 300}},
        // 535 + 480 + 4 = 1019 below the bottom: the frame's top goes to 1000 - 508 = 492.
        {"below the bottom", {50, 535, 560, 480}, screen, {}, {50, 516, 560, 480}},
        // A portrait map window as tall as the screen: 1000 - 28 = 972 high, frame at 0, 0.
        {"taller than the screen", {0, 20, 708, 1000}, screen, {}, {4, 24, 708, 972}},
        // 1500 + 300 + 4 beyond 1600: the frame's left goes to 1600 - 308 = 1292.
        {"beyond the right edge", {1500, 100, 300, 200}, screen, {}, {1296, 100, 300, 200}},
        // A panel 30 pixels high along the top: the title bar stays below it.
        {"above a top panel", {10, 10, 200, 100}, {0, 30, 1600, 970}, {}, {10, 54, 200, 100}},
        {"left of a side panel", {-50, 300, 200, 100}, {64, 0, 1536, 1000}, {}, {68, 300, 200, 100}},
        // A window that cannot shrink enough keeps its title bar on the screen.
        {"larger than it may shrink", {0, 500, 300, 1200}, screen, {300, 1200}, {4, 24, 300, 1200}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::fit_on_screen(c.inner, frame, c.area, c.min), c.want);
    }
}

TEST(ScreenFit, WithoutAFrameTheInsideIsWhatMustFit)
{
    EXPECT_EQ(platform::fit_on_screen({0, 535, 560, 480}, {}, {0, 0, 800, 600}, {}), QRect(0, 120, 560, 480));
    EXPECT_EQ(platform::fit_on_screen({10, 10, 900, 700}, {}, {0, 0, 800, 600}, {}), QRect(0, 0, 800, 600));
}

// A message box whose text is short (the paste's summary " 1 \xFCbergangen" under the title
// "Waypoints") is wide enough for its whole title: the title in the box's font made bold, with
// room for a title bar's icon and buttons, not the width of its text alone.
TEST(TitleFit, AMessageBoxWithAShortTextIsWideEnoughForItsTitle)
{
    for (const char* title : {"Waypoints", "Routen und Waypoints des Empf\xE4ngers"}) {
        SCOPED_TRACE(title);
        const auto box = platform::msgbox_build(" 1 \xFC"
                                                "bergangen",
                                                platform::vbInformation, title);
        box->show();
        QCoreApplication::processEvents();
        QFont bold = box->font();
        bold.setBold(true);
        EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + 100);
        box->hide();
    }
}

namespace {

// The moves the program asks of a window (the window system's own are spontaneous).
struct ProgramMoves : QObject {
    std::vector<QPoint> to;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Move && !e->spontaneous()) to.push_back(static_cast<QMoveEvent*>(e)->pos());
        return false;
    }
};

}   // namespace

// A window the program has put somewhere (the map panel at its stored place), shown for the first
// time and shown again, as a window manager that frames it maps it: the window first reported at
// the screen's corner (its frame beyond the corner, or not framed yet), then framed where it was
// put. The program moves it nowhere in between, and it stands where it was put (it was pulled onto
// the screen from the corner and stayed there, over the main window).
TEST(PlaceKept, AWindowShownStaysWhereItWasPutWhileTheWindowManagerFramesIt)
{
    platform::windows_on_screen_install();   // as the program's install code does
    for (const bool again : {false, true})
        for (const bool framed : {true, false}) {
            SCOPED_TRACE(std::string(again ? "shown again, " : "shown first, ") +
                         (framed ? "reported framed" : "reported without its frame"));
            QWidget w(nullptr, Qt::Tool);
            w.resize(300, 200);
            platform::place_kept(w);
            w.move(400, 300);
            ProgramMoves moves;
            if (again) {
                w.show();
                QCoreApplication::processEvents();
                ASSERT_NE(w.frameGeometry(), w.geometry());   // the offscreen windows have frames
                w.hide();
                QCoreApplication::processEvents();
            }
            w.installEventFilter(&moves);
            w.show();
            QCoreApplication::processEvents();
            const QRect put = w.frameGeometry();
            moves.to.clear();
            QWindow* h = w.windowHandle();
            const Qt::WindowFlags flags = h->flags();
            if (!framed) h->setFlags(flags | Qt::FramelessWindowHint);
            h->setGeometry(QRect(QPoint(0, 0), h->geometry().size()));
            QCoreApplication::processEvents();
            EXPECT_EQ(moves.to, std::vector<QPoint>{});
            h->setFlags(flags);   // framed where it was put
            h->setFramePosition(put.topLeft());
            QCoreApplication::processEvents();
            EXPECT_EQ(moves.to, std::vector<QPoint>{});
            EXPECT_EQ(w.frameGeometry(), put);
            w.removeEventFilter(&moves);
        }
    platform::windows_on_screen_uninstall();
}
