// A drawing run on an offscreen image for the label and object layer tests: a surface of w by h
// drawing units at `ratio` pixels per unit, a fresh hit grid, and waypoints and track points
// placed at given drawing coordinates (their drawing caches; the layers read positions only for
// distances and courses).
#pragma once

#include "map_util.h"

#include "core/routes.h"
#include "core/settings.h"
#include "core/wayp_box.h"
#include "map/render/drawing.h"
#include "map/render/labels.h"
#include "map/render/layer_objects.h"
#include "map/render/transform.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace maptest {

class ObjectsTest : public MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        map::drawing_reset();
        map::labels_reset();
        map::panel = map::PanelState{};
        map::panel.zeigen_w = map::panel.zeigen_r = map::panel.zeigen_t = 0;
        core::routes_reset();
        core::wayp_box.reset();
        core::font_sizes = {8, 8, 8, 8, 6, 5, 6, 6, 6, 6, 12, 12, 2, 2, 1, 3};
    }
    void TearDown() override
    {
        end();
        map::labels_reset();
        map::drawing_reset();
        map::hook_route_list_count = nullptr;
        map::hook_route_list_selected = nullptr;
        map::panel = map::PanelState{};
        map::track_decimate = true;
        map::scale_ratio_x = map::scale_ratio_y = 0;
        core::routes_reset();
        core::wayp_box.reset();
        MapTest::TearDown();
    }
    void surface(float w = 100, float h = 60, double ratio = 4)
    {
        end();
        map::draw_w = w, map::draw_h = h;
        map::scale_ratio_x = map::scale_ratio_y = ratio;
        img = QImage(int(std::ceil(w * ratio)) + 1, int(std::ceil(h * ratio)) + 1, QImage::Format_RGB32);
        img.fill(Qt::white);
        painter.begin(&img);
        run.painter = &painter;
        run.font_size = 8, run.font_bold = false, run.fore = 0;
        run.screen.emplace(painter, ratio, ratio);
        map::hit_grid.create(w, h);
    }
    void end()
    {
        run.screen.reset();
        if (painter.isActive()) painter.end();
    }
    // Waypoint i at drawing point (x, y), named "WPi", listed in the main list (marked or not).
    void waypoint(int i, float x, float y, bool marked = false, const std::string& comment = "")
    {
        if (core::wayp_anz < i) {
            core::wayp.resize(i + 1);
            core::wayp_anz = i;
        }
        core::wayp_rec& w = core::wayp[i];
        w.set_name("WP" + std::to_string(i));
        w.set_comment(comment);
        w.set_pos(pos(47 + 0.01 * i, 8));
        w.alt = -32768;
        w.draw_x = x, w.draw_y = y;
        core::wayp_box.add_item(w.name(), i, marked);
    }
    void track(const std::vector<std::array<float, 2>>& xy)
    {
        core::track_resize(int(xy.size()) - 1);
        for (size_t i = 0; i < xy.size(); ++i) {
            core::track_rec& p = core::track_pts[i];
            p.draw_x = xy[i][0], p.draw_y = xy[i][1];
            p.pause = i == 0;
            p.alt = -32768;
        }
    }
    // The pixel at a drawing point (the painting ends first).
    QRgb at(float x, float y)
    {
        end();
        return img.pixel(int(std::lround(x * map::scale_ratio_x)), int(std::lround(y * map::scale_ratio_y)));
    }
    int occ(int x, int y) const { return map::hit_grid.at(x, y, 0); }
    int owner(int x, int y) const { return map::hit_grid.at(x, y, 1); }

    QImage img;
    QPainter painter;
    map::DrawRun run;
};

inline const QRgb white_px = qRgb(255, 255, 255);
inline const QRgb black_px = qRgb(0, 0, 0);
inline const QRgb red_px = qRgb(255, 0, 0);
inline const QRgb blue_px = qRgb(0, 0, 255);
inline const QRgb green_px = qRgb(0, 255, 0);
inline const QRgb cyan_px = qRgb(0, 255, 255);
inline const QRgb yellow_px = qRgb(255, 255, 0);

}   // namespace maptest
