// Stretches of the track drawn straight onto the map window's backing store by the range
// marking (track_mark.h): its pen, its lines in colour numbers, the drawing position of a point
// and the drawing area.
#include "core/map_settings.h"
#include "core/routes.h"
#include "core/track.h"
#include "map/render/drawing.h"
#include "map/render/mapstate.h"
#include "map/render/primitives.h"
#include "map/render/transform.h"
#include "map/window/map_wire.h"
#include "map/window/track_mark.h"
#include "map/window/zeich_st.h"

#include <QPainter>

#include <algorithm>

namespace map {

namespace {

struct StretchPen {
    bool erase = false;
    int width = 1;   // pixels
};
StretchPen pen_now;

}   // namespace

void store_paint(const std::function<void(PainterSurface& s)>& paint)
{
    if (!draw_window || draw_window->store().isNull()) return;
    if (store_painter && store_painter->isActive()) {
        // Within a drawing (its finish marks the range): through its painter, its state kept.
        store_painter->save();
        store_painter->setRenderHint(QPainter::Antialiasing, false);
        PainterSurface s(*store_painter, scale_ratio_x, scale_ratio_y);
        paint(s);
        store_painter->restore();
        return;
    }
    QPainter p(&draw_window->store());
    p.setRenderHint(QPainter::Antialiasing, false);
    PainterSurface s(p, scale_ratio_x, scale_ratio_y);
    paint(s);
    p.end();
    draw_window->store_changed();
}

bool track_point_drawn_xy(int i, float& x, float& y)
{
    if (zeich_scale <= 0 || i < 0 || i > core::track_anz) return false;
    track_pt_xy(i, x, y);
    return x > no_xy / 2;
}

void stretch_draw_install()
{
    mark_hooks.pen = [](Pen pen, int width) {
        pen_now.erase = pen == Pen::erase;
        // In multiples of the track's line width; 0 is one unit.
        pen_now.width = width <= 0 ? 1 : width * std::max(1, core::font_sizes[14]);
    };
    mark_hooks.point_xy = track_point_drawn_xy;
    mark_hooks.on_surface = [](float x, float y) { return x >= 0 && x <= draw_w && y >= 0 && y <= draw_h; };
    mark_hooks.line = [](float x0, float y0, float x1, float y1, int colour) {
        store_paint([&](PainterSurface& s) {
            s.draw_width = pen_now.width;
            s.line(x0, y0, x1, y1, pen_now.erase ? 0xFFFFFF : core::col_code_rgb(colour));
        });
    };
}

}   // namespace map
