// Probe of "Hintergrund blau" and back to grey with the main window, the map panel (each of its
// frames shown in turn) and the map window open: every control of every open window paints as it
// did before the blue, pixel for pixel.
#include "wiring_env.h"

#include "core/globals.h"
#include "platform/colors.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every visible widget below `top` (the top as well) with what it paints.
std::vector<std::pair<QWidget*, QImage>> grabs(QWidget* top)
{
    std::vector<std::pair<QWidget*, QImage>> r;
    r.emplace_back(top, top->grab().toImage());
    for (QWidget* w : top->findChildren<QWidget*>())
        if (w->isVisible() && w->width() > 0 && w->height() > 0) r.emplace_back(w, w->grab().toImage());
    return r;
}

std::string name_of(QWidget* w)
{
    std::string n = w->objectName().toStdString();
    if (n.empty()) n = std::string("<") + w->metaObject()->className() + ">";
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty()) return p->objectName().toStdString() + "/" + n;
    return n;
}

}   // namespace

TEST_F(WiringTest, GreyAfterBlueRepaintsEveryControlAsBefore)
{
    test::Scripted none;
    app::Form1& f = app::Form1::instance();
    map::zeich_st& p = panel_opened();
    ASSERT_TRUE(p.isVisible());
    // The option frames of the map panel open, so that their controls are painted as well (the
    // track and map boxes would ask for a file first).
    for (QCheckBox* b : {p.zeigen_w, p.zeigen_r})
        if (map::check_value(b) == 0) map::check_set(b, 1);
    QApplication::processEvents();
    std::vector<QWidget*> tops = {&f, &p};
    if (map::zeich::instance().isVisible()) tops.push_back(&map::zeich::instance());
    std::vector<std::vector<std::pair<QWidget*, QImage>>> before;
    for (QWidget* t : tops) before.push_back(grabs(t));
    // Only what paints the same twice over counts (a caret blinks).
    QApplication::processEvents();
    for (auto& list : before)
        std::erase_if(list, [](const auto& e) { return e.first->grab().toImage() != e.second; });
    const int grey_before = platform::to_bgr(p.palette().color(QPalette::Window));

    f.back_b->trigger();
    ASSERT_NE(core::back_col, 0xC0C0C0);
    QApplication::processEvents();
    f.back_b->trigger();
    QApplication::processEvents();
    EXPECT_EQ(platform::to_bgr(p.palette().color(QPalette::Window)), grey_before);

    int differing = 0;
    for (size_t t = 0; t < tops.size(); ++t)
        for (const auto& [w, img] : before[t]) {
            if (!w->isVisible()) continue;
            const QImage now = w->grab().toImage();
            if (now != img) {
                ++differing;
                if (differing <= 25) ADD_FAILURE() << "painted otherwise after grey: " << name_of(w);
            }
        }
    EXPECT_EQ(differing, 0);
}
