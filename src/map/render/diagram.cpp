/*
 * Draws the track's speed or altitude profile in the band under the map, on the window and, when
 * printing, on the sheet. diag_draw picks the point range, computes speeds where needed, and finds
 * the value range and the running x total. It then scales each point's diag_x to the plot and
 * draws the frame and the value labels. Next it draws either axis ticks or waypoint names, and
 * finally one filled bar per step, coloured like the track. Pens sends every figure to both
 * surfaces. diag_redraw runs diag_draw alone on the window's stored picture, outside a drawing
 * run.
 */
#include "map/render/diagram.h"

#include "core/lang.h"
#include "core/map_settings.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/times.h"
#include "core/track.h"
#include "core/waypoints.h"
#include "geo/sphere.h"
#include "map/render/labels.h"
#include "platform/ui.h"
#include "platform/colors.h"
#include "platform/vb.h"
#include "platform/regional.h"

#include <QPainter>

#include <cmath>
#include <charconv>
#include <cstdio>
#include <vector>

namespace map {

namespace {

// Colours are BGR as platform::bgr reads them, so 0xFF0000 is blue.
constexpr int blue = 0xFF0000, white = 0xFFFFFF;

// Distance from point i-1 to point i, so i must be at least 1; the bearing is discarded.
float step_dist(int i)
{
    float d = 0;
    int16_t bear = 0;
    geo::dist_dir_int(core::track_pts[size_t(i - 1)].pos, core::track_pts[size_t(i)].pos, d, bear);
    return d;
}

// Figures of the diagram on the window and, when printing, on the sheet at the same place.
struct Pens {
    DrawRun& r;
    bool printing;
    int colour = blue;
    void fill(float x1, float y1, float x2, float y2, int c, bool screen_only = false)
    {
        // normalized lets callers pass the corners in either order; the bars pass a top that lies
        // above their bottom.
        const QRectF box = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
        if (r.screen) r.screen->painter().fillRect(box, platform::bgr(c));
        // On paper white stays white and any other colour becomes print_draw_col. screen_only
        // fills, such as the empty-diagram strip, stay off the sheet.
        if (printing && !screen_only && r.paper)
            r.paper->painter().fillRect(box, platform::bgr(c == white ? white : print_draw_col));
    }
    void line(float x1, float y1, float x2, float y2)
    {
        if (r.screen) r.screen->line(x1, y1, x2, y2, colour);
        if (printing && r.paper) r.paper->line(x1, y1, x2, y2, print_draw_col);
    }
    void set_colour(int c)
    {
        // r.fore makes draw_text write in this colour too. print_draw_col follows only when
        // printing in colour, so a black-and-white sheet keeps its printer colour.
        colour = c;
        r.fore = c;
        if (printing && core::print_col) print_draw_col = c;
    }
};

// A distance as a plain number in its shortest form (six significant digits), with the decimal
// separator of the user's locale like the diagram's other numbers; the C library's locale plays
// no part.
std::string plain_number(double v)
{
    char buf[32];
    // Six significant digits: 12.5 stays "12.5", and 1234567 becomes "1.23457e+06".
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return platform::decimal_regional(std::string(buf, r.ptr));
}

std::string value_text(double v)
{
    if (diag_mode == 1) return vb::trim(num_text_20(float(v)));
    // Altitudes are divided by core::alt_fak and shown without decimals.
    return vb::trim(vb::format(v / core::alt_fak, "0"));
}

std::string axis_text(double t, double step)
{
    if (diag_axis == 1) return plain_number(t);
    return diag_time_text(t, step);
}

}   // namespace

std::string diag_time_text(double t, double step)
{
    // The time is rounded to whole seconds. Taking the remainder of abs(s) keeps a negative time
    // from giving a negative seconds field. With t 150 and step 30 the text gets ":30" added.
    const int32_t s = int32_t(std::llround(t));
    std::string text = vb::trim(core::dur_text(s));
    if (std::fmod(step, 60.0) != 0) text += ":" + vb::format(std::abs(s) % 60, "00");
    return text;
}

double diag_tick_step(double total, int axis)
{
    if (axis == 1) {
        if (!(total > 0)) return 1;
        // Distance ticks are 1, 2 or 5 times a power of ten. For 3500 the power is 1000 and 3.5
        // lies under 5, so the step is 500; for 1500 the ratio 1.5 gives 200. A zero, negative or
        // NaN total gets 1.
        double s = std::pow(10.0, std::floor(std::log10(total)));
        if (total / s < 2) s /= 5;
        else if (total / s < 5) s /= 2;
        return s;
    }
    static const struct {
        double below, step;
    } table[] = {{60, 10},    {300, 30},     {600, 60},     {1800, 120},   {3600, 300},
                 {7200, 600}, {18000, 1800}, {36000, 3600}, {86400, 7200}, {172800, 14400}};
    // The first row whose limit exceeds the total wins: 2000 seconds tick every 300 (5 minutes),
    // and two days or more tick every day.
    for (const auto& row : table)
        if (total < row.below) return row.step;
    return 86400;
}

void diag_draw(DrawRun& r, int16_t print_flag)
{
    if (diag_mode == 0) return;
    draw_status(core::lang_text(5176));
    draw_yield();
    auto& T = core::track_pts;
    // r.doc exists only when the drawing run made a print document, so print_flag alone does not
    // decide.
    const bool printing = print_flag == 1 && r.doc && r.doc->open();
    const float W = draw_w, H = draw_h + diag_band_h;
    const float left = sheet_off_x, right = W - sheet_off_x;
    // The plot lies in the band below draw_h, inset by sheet_off_x at the sides and by half of
    // sheet_off_y at top and bottom.
    const float bottom = H - sheet_off_y / 2.0f, top = H - diag_band_h + sheet_off_y / 2.0f;
    diag_rect = {top, bottom, left, right};
    const float th0 = float(text_size("0", r.font_size, r.font_bold).height());

    int a = 0, b = core::track_anz;
    // With the zoom option and a marked range only that range is shown, and its end is clipped to
    // the track's last point.
    if (core::map_opts.zeigen_diag_zoom && core::track_sel_to > 0 && core::track_sel_from >= 0) {
        a = core::track_sel_from;
        b = std::min(core::track_sel_to, core::track_anz);
    }
    // Points the diagram does not show have no place in it.
    for (int i = 0; i <= core::track_anz; ++i)
        if (i < a || i > b) T[size_t(i)].diag_x = -1;

    const bool with_pauses = core::map_opts.zeigen_diag_p != 0;
    // The speeds once per diagram, from the running distances along the track.
    const std::vector<double> prefix = diag_mode == 1 && track_col_mode != 1 ? track_dist_prefix()
                                                                             : std::vector<double>();
    // ±60000 start the range outside any value, so the first value replaces them. Altitude -32768
    // means none and is left out, except in speed mode.
    double ymin = 60000, ymax = -60000;
    diag_x_total = 0;
    for (int i = a; i <= b; ++i) {
        core::track_rec& p = T[size_t(i)];
        if (diag_mode == 1 && track_col_mode != 1) p.speed = track_speed(i, prefix);
        if (p.alt > -32768 || diag_mode == 1) {
            const double v = diag_mode == 1 ? double(p.speed) : double(p.alt);
            ymin = std::min(ymin, v);
            ymax = std::max(ymax, v);
        }
        // A paused step adds nothing unless pauses are shown, and a time step needs both times
        // set. Such steps have zero width, so the next bar starts where the last one ended.
        if (i > a && (!p.pause || with_pauses)) {
            if (diag_axis == 1) diag_x_total += step_dist(i);
            else if (p.time > 0 && T[size_t(i - 1)].time > 0) diag_x_total += double(p.time) - T[size_t(i - 1)].time;
        }
        p.diag_x = float(diag_x_total);
    }

    Pens pen{r, printing};
    // No spread of values or no x length would divide by zero in the scaling below.
    if (!(ymax > ymin) || !(diag_x_total > 0)) {
        // Nothing to plot: the strip says so, and no point has a place in the diagram.
        for (int i = a; i <= b; ++i) T[size_t(i)].diag_x = -1;
        pen.fill(0, draw_h, W, H, white, true);
        draw_text(r, core::lang_text(6500), sheet_off_x, (draw_h + H) / 2, false, white);
        draw_status("");
        return;
    }
    // Turns the raw distance or seconds into a sheet x between left and right.
    for (int i = a; i <= b; ++i)
        T[size_t(i)].diag_x = float(left + (right - left) * T[size_t(i)].diag_x / diag_x_total);

    pen.set_colour(blue);
    pen.fill(0, draw_h, W, H, white);
    pen.line(left, top, right, top);
    pen.line(right, top, right, bottom);
    pen.line(right, bottom, left, bottom);
    pen.line(left, bottom, left, top);
    r.font_size = core::font_sizes[8];
    r.paper_font_size = core::font_sizes[9];
    const float th1 = float(text_size(r, "0", printing).height());
    const auto left_label = [&](const std::string& t, float y) {
        draw_text(r, t, left - float(text_size(r, t, printing).width()) - 1, y, printing, white);
    };
    // Value labels are right-aligned against the frame: the minimum at the bottom, the maximum at
    // the top and the unit beneath it.
    left_label(value_text(ymin), bottom - th1);
    left_label(value_text(ymax), top);
    left_label(diag_mode == 1 ? core::speed_unit : core::alt_unit, top + th1);

    // With waypoint names on the axis the numeric ticks are left out; the names are placed in the
    // profile loop instead.
    if (!core::map_opts.zeigen_diag_w) {
        const double s = diag_tick_step(diag_x_total, diag_axis);
        for (long k = 0; k * s <= diag_x_total; ++k) {
            const double t = k * s;
            const float x = float(left + (right - left) * t / diag_x_total);
            // draw_text_at refuses a label that overlaps the last one placed; its tick line is
            // then left out too, and the loop goes on to the next tick.
            if (draw_text_at(r, axis_text(t, s), x + 1, bottom, printing)) pen.line(x, bottom, x, bottom + th0);
        }
        const std::string total =
            diag_axis == 1 ? vb::trim(num_text_20(float(diag_x_total))) : axis_text(diag_x_total, s);
        if (draw_text_at(r, total, right + 1, bottom, printing)) pen.line(right, bottom, right, bottom + th0);
        // The unit follows the tick step, as diag_time_text's seconds field does.
        const std::string unit = std::fmod(s, 60.0) != 0 ? "hh:mm:ss" : "hh:mm";
        draw_text(r, diag_axis == 1 ? core::dist_unit : unit, right + 1, bottom - th0, printing, white);
    }

    draw_status(core::lang_text(5175));
    draw_yield();
    int last_wp = -1;
    float x_prev = 0;
    DrawPacer pace;
    for (int i = a; i <= b; ++i) {
        const core::track_rec& p = T[size_t(i)];
        // A point without a value (no altitude in altitude mode, no time otherwise) is drawn at
        // ymin, which gives a bar of zero height.
        const bool no_value = diag_mode == 2 ? p.alt == -32768 : p.time == 0;
        const double v = no_value ? ymin : diag_mode == 1 ? double(p.speed) : double(p.alt);
        if (i > a && (!p.pause || with_pauses)) {
            // Each bar takes the colour of the point at its start.
            pen.set_colour(core::col_code_rgb(T[size_t(i - 1)].eff_col));
            if (core::map_opts.zeigen_diag_w) {
                for (int w = 0; w <= core::wayp_anz; ++w) {
                    float d = 0;
                    int16_t bear = 0;
                    geo::dist_dir_int(core::wayp[w].pos(), p.pos, d, bear);
                    // Only a waypoint within 0.2 of the point counts. Meeting the same waypoint as
                    // last time ends the search, so a waypoint that is near several points in a
                    // row is named once.
                    if (!(d < 0.2f)) continue;
                    if (w == last_wp) break;
                    last_wp = w;
                    int best = i;
                    float best_d = d;
                    // Follows the track forward while it stays within 0.5 of the waypoint, and
                    // names the waypoint at the closest point found. A label that cannot be placed
                    // gets a short tick, a sixth of th0.
                    for (int j = i; j <= b; ++j) {
                        float dj = 0;
                        geo::dist_dir_int(core::wayp[w].pos(), T[size_t(j)].pos, dj, bear);
                        if (dj > 0.5f) break;
                        if (dj < best_d) best = j, best_d = dj;
                        pace.tick();
                    }
                    const float bx = T[size_t(best)].diag_x;
                    const bool placed = draw_text_at(r, vb::trim(core::wayp_name(w)), bx + 1, bottom, printing);
                    pen.line(bx, bottom + th0, bx, bottom + th0 - (placed ? th0 : th0 / 6));
                    break;
                }
            }
            // In speed mode a paused point gets no bar, yet its x still becomes the start of the
            // next bar.
            if (!(diag_mode == 1 && p.pause))
                pen.fill(x_prev, bottom, p.diag_x, float(bottom + (v - ymin) / (ymax - ymin) * (top - bottom)),
                         pen.colour);
        }
        x_prev = p.diag_x;
        // pace.tick may call draw_yield, which throws DrawStop when the drawing is to stop.
        pace.tick();
    }
    draw_status("");
}

void diag_redraw()
{
    // zeich_scale stays at 0 or below until a drawing has set it, so there is no view to add a
    // diagram to.
    if (diag_mode == 0 || zeich_busy || !draw_window || zeich_scale <= 0) return;
    QImage& store = draw_window->store();
    if (store.isNull()) return;
    QPainter painter(&store);
    DrawRun r;
    r.painter = &painter;
    // Only the window surface is set up and r.doc stays empty, so diag_draw draws nothing on
    // paper.
    r.screen.emplace(painter, scale_ratio_x, scale_ratio_y);
    // While zeich_busy is set, a drawing asked for during draw_yield only sets abbruch to -2, as
    // zeich_zeichen does, instead of starting.
    zeich_busy = true;
    try {
        diag_draw(r, 0);
    } catch (const DrawStop&) {
    } catch (const std::exception& e) {
        platform::report_error(e, "diag_draw");
    }
    zeich_busy = false;
    // The surface refers to the painter, so it is released before painter.end().
    r.screen.reset();
    painter.end();
    draw_window->store_changed();
    // A drawing asked for meanwhile runs now; a stop request only ended the diagram.
    const bool redraw = abbruch == -2;
    abbruch = 0;
    if (redraw) zeich_zeichnen0();
}

}   // namespace map
