// Where a window goes so that its frame lies wholly on the screen, for given frame margins (the
// offscreen platform has no frames, so the real windows there cannot show them). The expected
// places are worked out by hand from the frame: inside + margins must lie in the area.
#include "platform/ui.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QMargins>
#include <QMessageBox>
#include <QRect>
#include <QSize>
#include <gtest/gtest.h>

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
