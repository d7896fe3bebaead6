/*
 * Lines reach a Surface through draw_line, which first cuts each segment to the area 0..draw_w by
 * 0..draw_h. PainterSurface then draws them on a QPainter scaled to device pixels per millimetre.
 * The two number texts choose their decimals by the value before the regional decimal conversion.
 * diag_cursor changes only the shared mark_d record and then calls hook_overlay_changed, so the
 * window can redraw.
 */
#include "map/render/primitives.h"
#include "platform/vecstate.h"

#include "core/map_settings.h"
#include "map/render/mapstate.h"
#include "platform/colors.h"
#include "platform/regional.h"
#include "platform/vb.h"

#include <QPainter>
#include <QPen>

namespace map {

PainterSurface::PainterSurface(QPainter& p, double px_per_mm_x, double px_per_mm_y) : p_(p)
{
    // The scale makes every later coordinate a millimetre; setTransform replaces any transform the
    // painter already had.
    p_.setTransform(QTransform::fromScale(px_per_mm_x, px_per_mm_y));
}

void PainterSurface::line(float x1, float y1, float x2, float y2, int colour)
{
    QPen pen(platform::bgr(colour));
    // A cosmetic pen keeps draw_width in device pixels; without it the millimetre scale would
    // widen the line.
    pen.setCosmetic(true);
    pen.setWidth(draw_width);
    pen.setStyle(draw_style == 1 ? Qt::DashLine : draw_style == 2 ? Qt::DotLine : Qt::SolidLine);
    p_.setPen(pen);
    p_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    platform::vector_state_clear();
}

void draw_line(Surface& target, float x1, float y1, float x2, float y2, int colour)
{
    const float w = draw_w, h = draw_h;
    const float dx = x2 - x1;
    if (dx == 0) {
        y1 = y1 < 0 ? 0 : y1 > h ? h : y1;
        y2 = y2 < 0 ? 0 : y2 > h ? h : y2;
    } else {
        const float m = (y2 - y1) / dx;
        if (m == 0) {
            x1 = x1 < 0 ? 0 : x1 > w ? w : x1;
            x2 = x2 < 0 ? 0 : x2 > w ? w : x2;
        } else {
            // Each test moves one end onto an edge along the slope and takes its other coordinate
            // from the opposite end: for (-2,1)-(2,3), m = 0.5, x1 becomes 0 and y1 becomes 3 -
            // 0.5*2 = 2.
            if (x1 < 0) x1 = 0, y1 = y2 - m * x2;
            if (x2 < 0) x2 = 0, y2 = y1 - m * x1;
            if (y1 < 0) y1 = 0, x1 = x2 - y2 / m;
            if (y2 < 0) y2 = 0, x2 = x1 - y1 / m;
            if (x1 > w) x1 = w, y1 = (w - x2) * m + y2;
            if (x2 > w) x2 = w, y2 = (w - x1) * m + y1;
            if (y1 > h) y1 = h, x1 = (h - y2) / m + x2;
            if (y2 > h) y2 = h, x2 = (h - y1) / m + x1;
        }
    }
    // A segment that still lies wholly on or beyond one edge is not drawn.
    if ((x1 <= 0 && x2 <= 0) || (y1 <= 0 && y2 <= 0) || (x1 >= w && x2 >= w) || (y1 >= h && y2 >= h)) return;
    target.line(x1, y1, x2, y2, colour);
}

std::string num_text_mag(float v)
{
    return platform::decimal_regional(vb::format(v, v < 1 ? "0.000" : v < 10 ? "0.00" : "0.0"));
}

std::string num_text_20(float v) { return platform::decimal_regional(vb::format(v, v < 20 ? "0.0 " : "0 ")); }

void diag_cursor(float x, std::optional<int> colour, bool move_only)
{
    if (!map_window_visible()) return;
    if (!move_only) {
        mark_d.visible = false;
        mark_d.width = core::font_sizes[14];
    }
    if (x >= 0 && diag_mode != 0) {
        mark_d.x1 = mark_d.x2 = x;
        if (!move_only) {
            mark_d.y1 = diag_rect.top;
            mark_d.y2 = win_scale_h;
            mark_d.colour = colour.value_or(0xFF0000);
            mark_d.visible = true;
        }
    }
    if (hook_overlay_changed) hook_overlay_changed();
}

}   // namespace map
