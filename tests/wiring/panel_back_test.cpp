// "Hintergrund blau" and back to grey with the map panel open, after the pointer went over its
// main boxes under either colour: grey gives the panel the style's grey again, painted as before
// the blue, without silver patches; the colour choices keep their colours.
#include "wiring_env.h"

#include "core/globals.h"
#include "core/settings.h"
#include "platform/colors.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "support/painted.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

void move_over(QWidget* w)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}   // namespace

TEST_F(WiringTest, GreyAfterBlueGivesTheMapPanelItsGreyBack)
{
    constexpr int cyan = 0xFFFF00, silver = 0xC0C0C0;
    test::Scripted none;   // nothing is asked
    app::Form1& f = app::Form1::instance();
    map::zeich_st& p = panel_opened();
    ASSERT_TRUE(p.isVisible());
    ASSERT_NE(platform::to_bgr(p.palette().color(QPalette::Window)), silver);   // the style's grey is another
    const std::vector<QWidget*> boxes = {p.zeigen_w, p.zeigen_r, p.zeigen_t, p.zeigen_diag, p.zeigen_k};
    const int grey = platform::to_bgr(p.palette().color(QPalette::Window));
    move_over(p.zeigen_w);
    // Each main box as painted: the share of the style's grey and of silver in it.
    const auto looks = [&] {
        std::vector<std::pair<double, double>> r;
        for (QWidget* b : boxes) r.emplace_back(test::painted_share(b, grey), test::painted_share(b, silver));
        return r;
    };
    const auto before = looks();
    const double swatch = test::painted_share(p.Farbe[5], cyan);
    ASSERT_GT(swatch, 0.1);

    f.back_b->trigger();
    ASSERT_EQ(core::back_col, cyan);
    for (QWidget* b : boxes) move_over(b);
    move_over(p.zeigen_w);
    f.back_b->trigger();
    ASSERT_EQ(core::back_col, silver);

    const auto after = looks();
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(boxes[i]->objectName().toStdString());
        EXPECT_NEAR(after[i].first, before[i].first, 0.01);
        EXPECT_LT(after[i].second, 0.01);
    }
    EXPECT_NEAR(test::painted_share(p.Farbe[5], cyan), swatch, 0.01);   // colour 5 stays cyan
}
