#include "core/map_settings.h"
#include "map/render/primitives.h"
#include "map_util.h"
#include "support/user_locale.h"

#include <QImage>
#include <QPainter>

#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace maptest;

namespace {

struct Recorder : map::Surface {
    struct Line {
        float x1, y1, x2, y2;
        int colour;
    };
    std::vector<Line> lines;
    void line(float x1, float y1, float x2, float y2, int colour) override
    {
        lines.push_back({x1, y1, x2, y2, colour});
    }
};

class Primitives : public MapTest {};

TEST_F(Primitives, ClippedLines)
{
    map::draw_w = 100;
    map::draw_h = 50;
    struct Case {
        float x1, y1, x2, y2;
        bool drawn;
        float cx1, cy1, cx2, cy2;   // the line drawn
    };
    const Case cases[] = {
        {-10, 5, 5, -10, false, 0, 0, 0, 0},            // beside the corner
        {20, -100, 20, 150, true, 20, 0, 20, 50},       // vertical, clamped
        {-30, 10, 130, 10, true, 0, 10, 100, 10},       // horizontal, clamped
        {0, 5, 0, 40, false, 0, 0, 0, 0},               // on the left edge
        {0.5f, 5, 0.5f, 40, true, 0.5f, 5, 0.5f, 40},   // just inside
        {10, 50, 90, 50, false, 0, 0, 0, 0},            // on the bottom edge
        {-10, -5, 110, 55, true, 0, 0, 100, 50},        // the diagonal, both ends cut
        {10, 10, 30, 20, true, 10, 10, 30, 20},         // inside
        {50, 25, 150, 75, true, 50, 25, 100, 50},       // one end cut at the corner
        {120, 10, 140, 30, false, 0, 0, 0, 0},          // right of the area
    };
    for (const Case& c : cases) {
        Recorder r;
        map::draw_line(r, c.x1, c.y1, c.x2, c.y2, 0xFF);
        ASSERT_EQ(r.lines.size(), c.drawn ? 1u : 0u) << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
        if (!c.drawn) continue;
        EXPECT_NEAR(r.lines[0].x1, c.cx1, 1e-4);
        EXPECT_NEAR(r.lines[0].y1, c.cy1, 1e-4);
        EXPECT_NEAR(r.lines[0].x2, c.cx2, 1e-4);
        EXPECT_NEAR(r.lines[0].y2, c.cy2, 1e-4);
        EXPECT_EQ(r.lines[0].colour, 0xFF);
    }
}

TEST_F(Primitives, NumberTexts)
{
    const std::pair<float, const char*> mag[] = {{0.5f, "0.500"}, {1, "1.00"},    {9.994f, "9.99"},
                                                 {10, "10.0"},    {-3, "-3.000"}, {123.46f, "123.5"}};
    for (const auto& [v, t] : mag) EXPECT_EQ(map::num_text_mag(v), t) << v;
    const std::pair<float, const char*> twenty[] = {{19.96f, "20.0 "}, {20, "20 "}, {3.25f, "3.3 "}, {150.5f, "151 "}};
    for (const auto& [v, t] : twenty) EXPECT_EQ(map::num_text_20(v), t) << v;
}

// The diagram's and the labels' number texts take the user's regional decimal separator, as the
// date texts take the regional date form; without one of its own, or with one the program's texts
// cannot hold (the Arabic decimal sign), a locale keeps the point.
TEST_F(Primitives, NumberTextsUseTheRegionalDecimalSeparator)
{
    const std::pair<const char*, char> users[] = {{"de_DE", ','}, {"en_GB", '.'}, {"ar_EG", '.'}, {"fa_IR", '.'}};
    for (const auto& [locale, sep] : users) {
        SCOPED_TRACE(locale);
        test::UserLocale user(locale);
        const auto regional = [sep = sep](std::string t) {
            std::replace(t.begin(), t.end(), '.', sep);
            return t;
        };
        EXPECT_EQ(map::num_text_mag(0.5f), regional("0.500"));
        EXPECT_EQ(map::num_text_mag(1), regional("1.00"));
        EXPECT_EQ(map::num_text_mag(123.46f), regional("123.5"));
        EXPECT_EQ(map::num_text_mag(-3), regional("-3.000"));
        EXPECT_EQ(map::num_text_20(3.25f), regional("3.3 "));
        EXPECT_EQ(map::num_text_20(19.96f), regional("20.0 "));
        EXPECT_EQ(map::num_text_20(1234.4f), "1234 ");   // no thousands separator
    }
}

TEST_F(Primitives, DiagramCursorLine)
{
    int repaints = 0;
    map::hook_overlay_changed = [&] { ++repaints; };
    map::diag_cursor(5, std::nullopt, false);   // map window not shown: nothing
    EXPECT_EQ(repaints, 0);

    bool visible = true;
    map::hook_map_window_visible = [&] { return visible; };
    map::diag_mode = 1;
    map::diag_rect.top = 110;
    map::win_scale_h = 140;
    core::font_sizes[14] = 3;
    map::diag_cursor(42, std::nullopt, false);
    EXPECT_TRUE(map::mark_d.visible);
    EXPECT_EQ(map::mark_d.x1, 42);
    EXPECT_EQ(map::mark_d.x2, 42);
    EXPECT_EQ(map::mark_d.y1, 110);
    EXPECT_EQ(map::mark_d.y2, 140);
    EXPECT_EQ(map::mark_d.colour, 0xFF0000);
    EXPECT_EQ(map::mark_d.width, 3);
    map::diag_rect.top = 90;
    map::diag_cursor(50, 0xFF, true);   // slides only
    EXPECT_EQ(map::mark_d.x1, 50);
    EXPECT_EQ(map::mark_d.y1, 110);
    EXPECT_EQ(map::mark_d.colour, 0xFF0000);
    EXPECT_TRUE(map::mark_d.visible);
    map::diag_cursor(-1, std::nullopt, false);   // as the marker passes it: hidden
    EXPECT_FALSE(map::mark_d.visible);
    map::diag_cursor(20, 0xFF, false);
    EXPECT_EQ(map::mark_d.colour, 0xFF);
    map::diag_mode = 0;
    map::diag_cursor(30, std::nullopt, false);   // no diagram
    EXPECT_FALSE(map::mark_d.visible);
    EXPECT_EQ(repaints, 5);
}

TEST_F(Primitives, PainterSurfaceDrawsInMillimetres)
{
    QImage img(100, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        map::PainterSurface s(p, 2.0, 2.0);   // 2 pixels per millimetre
        s.draw_width = 1;
        map::draw_w = 50;
        map::draw_h = 30;
        map::draw_line(s, 10, 10, 40, 10, 0xFF);   // red in BGR
    }
    EXPECT_EQ(img.pixelColor(50, 20), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(22, 20), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(50, 24), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(90, 20), QColor(Qt::white));
}

}   // namespace
