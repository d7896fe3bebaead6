#include "map/render/grid.h"
#include "platform/vecstate.h"

#include "core/hooks.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "geo/degtext.h"
#include "geo/grids.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "geo/sphere.h"
#include "geo/textpos.h"
#include "geo/vbmath.h"
#include "map/render/pictures.h"
#include "map/render/transform.h"
#include "platform/colors.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QPainter>

#include <cmath>
#include <vector>

namespace map {

namespace {

constexpr int blue = 0xFF0000, cyan = 0xFFFF00, magenta = 0xFF00FF, white = 0xFFFFFF, grey = 0xC0C0C0;
const std::string deg_sign = "\xB0";

// The map window's text height and width at the run's window font (the map-text size).
float text_h(const DrawRun& r, const std::string& t = "0")
{
    return float(text_size(t, r.font_size, r.font_bold).height());
}
float text_w(const DrawRun& r, const std::string& t) { return float(text_size(t, r.font_size, r.font_bold).width()); }
// The same on the surface the text goes to: the printer's when printing, else the window's.
float out_h(DrawRun& r, bool printing, const std::string& t = "0") { return float(text_size(r, t, printing).height()); }
float out_w(DrawRun& r, bool printing, const std::string& t) { return float(text_size(r, t, printing).width()); }

void paper_line(DrawRun& r, float x1, float y1, float x2, float y2)
{
    if (r.paper) r.paper->line(x1, y1, x2, y2, print_draw_col);
}

// Moves the ends of a segment onto the lines a = c (end 0) and a = 0 (end 1) along its own
// straight line; a segment with a0 = a1 stays as it is.
void line_clip(float& a0, float& b0, float& a1, float& b1, float c)
{
    if (a0 == a1) return;
    const double m = double(b1 - b0) / (a1 - a0);
    const float nb0 = float(b0 + m * (c - a0)), nb1 = float(b0 + m * (0 - a0));
    a0 = c, b0 = nb0, a1 = 0, b1 = nb1;
}

bool xy_of(const std::string& zone, const std::string& first, const std::string& second, core::pos_rec& p, float& x,
           float& y)
{
    x = y = no_xy;
    if (!geo::grid_text_to_pos(zone, first, second, p, geo::GridRead::plane)) return false;
    wgs_to_xy(p, x, y, 0);
    return x != no_xy && y != no_xy;
}

std::string posform_name()
{
    const auto names = geo::posform_texts();
    return geo::posform_sel >= 0 && size_t(geo::posform_sel) < names.size() ? names[size_t(geo::posform_sel)] : "";
}

}   // namespace

// ---- print sheet division ----
void sheet_division(DrawRun& r, Surface& s)
{
    const int32_t n = geo::scale_parse(panel.massstab_feld);
    if (panel.massstab_akt == 2 || !(massstab_auto > n) || !(massstab_auto < 50.0 * n) || cal_state == 2) return;
    if (n <= 0 || zeich_scale <= 0) return;
    const bool zoom_scale = panel.massstab_akt == 1;
    const bool paper = r.paper != nullptr;
    int paper_style = 0;
    if (paper) {
        if (core::print_col) print_draw_col = 0xFFFF;
        else paper_style = 1;
        r.paper->draw_style = paper_style;
    }
    const double step = double(n) / zeich_scale;
    r.fore = cyan;   // the sheet numbers, on the window only
    const float th = text_h(r);
    const auto number = [&](float whole, double u) {
        return vb::format(std::floor((std::floor(whole) + u) * zeich_scale / n + 1.99), " 0");
    };
    DrawPacer pace;
    for (double t = sheet_step_x - std::floor(sheet_step_x); t <= 1.1; t += step) {
        const double u = zoom_scale ? 1 - t : t;
        const float X = float(u * sheet_scroll_x + sheet_off_x);
        draw_text_at(r, number(sheet_step_x, u), X, draw_h - th, false);
        s.line(X, draw_h, X, draw_h - (panel.zeigen_k ? sheet_off_y : draw_h), cyan);
        if (paper && zoom_scale && blatt_x.value % 10 == 0) paper_line(r, X, 0, X, draw_h);
        pace.tick();
    }
    for (double t = sheet_step_y - std::floor(sheet_step_y); t <= 1.1; t += step) {
        const double u = zoom_scale ? 1 - t : t;
        const float Y = float(draw_h - u * sheet_scroll_y - sheet_off_y);
        draw_text_at(r, number(sheet_step_y, u), 0, Y - th, false);
        s.line(0, Y, panel.zeigen_k ? sheet_off_x : draw_w, Y, cyan);
        if (paper && zoom_scale && blatt_y.value % 10 == 0) paper_line(r, 0, Y, draw_w, Y);
        pace.tick();
    }
    if (paper) r.paper->draw_style = 0;
}

// ---- zone of the drawing ----
std::string zone_fix(bool& differ)
{
    const core::pos_rec c0{view_lat0, view_lon0}, c1{view_lat1, view_lon1};
    std::string z, a1e, a1n, b1e, b1n, a0e, a0n, b0e, b0n;
    geo::pos_to_grid_text(c1, z, a1e, a1n, 1);
    geo::pos_to_grid_text(c1, z, b1e, b1n, 0);
    geo::pos_to_grid_text(c0, z, a0e, a0n, 1);
    geo::pos_to_grid_text(c0, z, b0e, b0n, 0);
    differ = a1e != b1e || a1n != b1n || a0e != b0e || a0n != b0n;
    if (a1e.empty() || a1n.empty() || a0e.empty() || a0n.empty()) {
        platform::msgbox(core::lang_text(5030, posform_name()), platform::vbCritical);
        throw DrawStop{};
    }
    std::string zone, e, n;
    geo::pos_to_grid_text(view_mid, zone, e, n, 0);
    return zone;
}

// ---- proximity discs ----
void prox_circles(DrawRun& r)
{
    QPainter& p = r.screen->painter();
    if (panel.zeigen_w == 1 && core::gar_prox) {
        draw_status(core::lang_text(5040));
        draw_yield();
        // On paper in colour the discs are grey as on the screen; in black and white they are
        // outlined and hatched, so that the map, the track and the grid under them stay visible.
        QPainter* pp = r.paper ? &r.paper->painter() : nullptr;
        if (pp) {
            if (core::print_col) {
                print_draw_col = grey;
                pp->setPen(QPen(platform::bgr(grey), 0));
                pp->setBrush(platform::bgr(grey));
            } else {
                pp->setPen(QPen(Qt::black, 0));
                pp->setBrush(QBrush(Qt::black, Qt::BDiagPattern));
            }
        }
        p.setPen(QPen(platform::bgr(white), 0));
        p.setBrush(platform::bgr(grey));
        const bool marked_only = core::map_opts.zeigen_wm != 0;
        const bool list = bool(core::main_list.item);
        const int lines = list ? core::main_list_count() : core::wayp_anz + 1;
        DrawPacer pace;
        for (int i = 0; i < lines && i <= core::wayp_anz; ++i) {
            if (marked_only && !core::main_list_marked(i)) continue;
            const int k = list ? core::main_list_item(i) : i;
            if (k < 0 || k > core::wayp_anz) continue;
            const int prox = core::wayp[k].prox;
            if (prox <= 0) continue;
            float x = 0, y = 0;
            wp_xy(k, x, y);
            if (x == no_xy) continue;
            const float rad = float(prox * 100000.0 / zeich_scale);
            if (x - rad > draw_w || x + rad < 0 || y - rad > draw_h - sheet_off_y / 2.0f || y + rad < 0) continue;
            p.drawEllipse(QPointF(x, y), rad, rad);
            if (pp) pp->drawEllipse(QPointF(x, y), rad, rad);
            platform::vector_state_clear();
            pace.tick();
        }
        if (pp) pp->setBrush(Qt::NoBrush);
    }
    p.setBrush(Qt::NoBrush);
}

// ---- coordinate grid ----
std::string grid_label(const std::string& text, int posform)
{
    if (posform != 4 && posform != 8 && posform != 9) return text;
    const double v = vb::val(text);
    const long n = long(text.size());
    if (v >= 100) return "+" + vb::left(text, n - 3) + " " + vb::mid(text, n - 2);
    if (v < 0) {
        // Kilometres west or south of the square: the square before it and the place in it
        // (-2. is 98 km into the previous square, -112. 88 km into the one before that).
        const double km = std::round(v);
        const double square = std::floor(km / 100);
        return vb::format(square, "0") + " " + vb::format(km - 100 * square, "00") + ".";
    }
    return vb::right(text, 3);
}

namespace {

// The grid step of the view's scale: 1, 10 or 100 (hundredths of a degree, minutes or
// kilometres; 100 is a whole degree in the degree formats), and the kilometre digits cut.
void grid_step(int& step, int& digits)
{
    if (zeich_scale > 800000) step = 100, digits = 3;
    else if (zeich_scale > 80000) step = 10, digits = 2;
    else step = 1, digits = 1;
}

// A corner's text rounded down to the grid step (degree formats: to the whole degree, with
// western and southern starts one degree further from zero), written as the texts of the lines
// after it are (grid_next): the whole degree "E008°" at a step of 1°, else seven characters
// ("E008.00", "E008°00"), so that the labels of one grid read alike.
void grid_cut(std::string& t, bool first, int fmt, int step, int digits)
{
    if (fmt < 3) {
        const long i = vb::instr(t, fmt == 0 ? "." : deg_sign);
        if (i > 0) t = vb::left(t, i);
        const std::string letter = first ? "W" : "S";
        if (vb::left(t, 1) == letter)
            t = letter + vb::format(vb::val(vb::mid(t, 2)) + 1, first ? "000" : " 00") + deg_sign;
        if (t.size() < 4) return;
        if (step == 100) t = vb::left(t, 4) + deg_sign;
        else t = vb::left(t, 4) + (fmt == 0 ? "." : deg_sign) + "00";
        return;
    }
    long i = vb::instr(t, ".");
    if (i == 0) i = long(t.size()) - 2;
    t = vb::left(t, std::max(0L, i - digits)) + std::string(size_t(digits - 1), '0') + ".";
}

// The next line's text; false when the loop has to end.
bool grid_next(std::string& t, core::pos_rec& P, bool easting, int fmt, int step)
{
    if (fmt >= 3) {
        long m = long(t.size()) - 1;
        if (vb::val(t) < 0) --m;
        t = vb::format(vb::val(t) + step, std::string(size_t(std::max(1L, m)), '0')) + ".";
        return true;
    }
    const double add = step == 100 ? 11930465.0 : step * (fmt == 0 ? 119305.0 : 198841.0);
    double v = double(easting ? P.lon : P.lat) + add;
    v += (v > 0 ? 1 : v < 0 ? -1 : 0) * 20000.0;
    if (v > 2147483647.0) return false;
    (easting ? P.lon : P.lat) = int32_t(std::nearbyint(v));
    std::string z, e, n;
    geo::pos_to_grid_text(P, z, e, n, 1);
    const std::string& s = easting ? e : n;
    if (s.empty()) return false;
    t = step == 100 ? vb::left(s, 4) + deg_sign : vb::left(s, 7);
    return !(!easting && vb::left(t, 4) == "N 85");
}

}   // namespace

void coord_grid(DrawRun& r, Surface& s, const std::string& zone, bool differ)
{
    if (!core::map_opts.zeigen_g) return;
    draw_status(core::lang_text(5050));
    draw_yield();
    const int fmt = geo::posform_sel;
    const bool printing = r.paper != nullptr;
    const core::pos_rec c0{view_lat0, view_lon0}, c1{view_lat1, view_lon1};
    std::string s1, s2, e1, e2, z;
    geo::pos_to_grid_text(c0, z, s1, s2, 1);
    geo::pos_to_grid_text(c1, z, e1, e2, 1);
    core::pos_rec P = c0;
    int step = 1, digits = 1;
    grid_step(step, digits);
    grid_cut(s1, true, fmt, step, digits);
    grid_cut(s2, false, fmt, step, digits);
    r.fore = blue;   // the labels; later layers set their own colour
    if (printing && core::print_col) print_draw_col = cyan;
    const float th = text_h(r);
    // The label row on the page stands above the page's bottom by the printer's text height.
    const float pth = printing ? out_h(r, true) : th;
    DrawPacer pace;

    // The title line at the top, the zone label and the further-maps note at the bottom left
    // stand over the labels: a label (with its tick) that would meet them or another label is
    // left out, as one meeting the label before it is. Measured on the surface the labels go to.
    const auto box = [&](const std::string& t, float x, float y) {
        return QRectF(x, y, out_w(r, printing, t), out_h(r, printing, t));
    };
    std::string zone_label;
    if (!zone.empty() || differ) {
        zone_label = "Zone " + zone + " ";
        if (differ) zone_label += core::lang_text(5060) + " ";
    }
    const std::string maps_note = further_maps > 0 ? core::lang_text(5065) + "    " : "";
    std::vector<QRectF> taken;
    // The title line, which the finish writes over the top of the drawing at its own size.
    float title_h = 0;
    if (printing) {
        const double keep = r.paper_font_size;
        r.paper_font_size = core::font_sizes[11];
        title_h = out_h(r, true);
        r.paper_font_size = keep;
    } else {
        title_h = float(text_size("0", core::font_sizes[10], false).height());
    }
    taken.push_back(QRectF(0, 0, draw_w, title_h));
    if (!zone_label.empty()) taken.push_back(box(zone_label, 0, draw_h - 2 * pth));
    if (!maps_note.empty()) taken.push_back(box(maps_note, 0, draw_h - pth));
    const auto label_at = [&](const std::string& t, float x, float y, float tick_x) {
        QRectF b = box(t, x, y);
        b.setLeft(std::min(float(b.left()), tick_x));
        for (const QRectF& o : taken)
            if (b.intersects(o)) return false;
        if (!draw_text_at(r, t, x, y, printing)) return false;
        taken.push_back(b);
        return true;
    };

    // Easting or longitude lines, labelled along the bottom.
    std::string line = s1;
    float prev_x = no_xy;
    for (int guard = 0; guard < 100000; ++guard) {
        float x1, y1, x2, y2;
        const bool ok1 = xy_of(zone, line, s2, P, x1, y1);
        const bool ok2 = ok1 && xy_of(zone, line, e2, P, x2, y2);
        if (!ok2 || !(x1 > prev_x)) break;
        prev_x = x1;
        line_clip(y1, x1, y2, x2, draw_h - th);
        if (x1 > draw_w) break;
        if (x1 >= 0) {
            s.line(x1, y1, x2, y2, blue);
            paper_line(r, x1, y1, x2, y2);
            const float label_y = printing ? draw_h - 2 * pth : draw_h - th;
            if (label_at(grid_label(line, fmt), x1 + 1, label_y, x1)) {
                s.line(x1, label_y, x1, label_y + th, blue);
                paper_line(r, x1, label_y, x1, label_y + pth);
            }
        }
        if (!grid_next(line, P, true, fmt, step)) break;
        pace.tick();
    }

    // Northing or latitude lines, labelled along the left edge.
    line = s2;
    bool first = true;
    float prev_y = 0;
    for (int guard = 0; guard < 100000; ++guard) {
        float x1, y1, x2, y2;
        const bool ok1 = xy_of(zone, s1, line, P, x1, y1);
        const bool ok2 = ok1 && xy_of(zone, e1, line, P, x2, y2);
        if (!ok2 || (!first && y1 == prev_y)) break;
        prev_y = y1, first = false;
        line_clip(x2, y2, x1, y1, draw_w);
        if (y1 < 0) break;
        if (y1 <= draw_h - sheet_off_y) {
            s.line(x1, y1, x2, y2, blue);
            paper_line(r, x1, y1, x2, y2);
            label_at(grid_label(line, fmt), 0, y1 - pth, 0);
        }
        if (!grid_next(line, P, false, fmt, step)) break;
        pace.tick();
    }

    if (!zone_label.empty()) draw_text(r, zone_label, 0, draw_h - 2 * pth, printing, white);
    if (!maps_note.empty()) draw_text(r, maps_note, 0, draw_h - pth, printing, white);
}

// ---- scale bar with north arrow ----
void scale_bar(DrawRun& r, Surface& s)
{
    if (cal_state == 2 || zeich_scale <= 0) return;
    double L;
    std::string len;
    if (zeich_scale >= 1000000) L = 100, len = "100 ";
    else if (zeich_scale >= 100000) L = 10, len = "10 ";
    else if (zeich_scale >= 10000) L = 1, len = "1 ";
    else if (zeich_scale >= 1000) L = 0.1, len = "0.1 ";
    else L = 0.01, len = "0.01 ";
    const std::string bar_text = len + core::dist_unit;

    // The position under the sheet's top-right inner corner, found from the view's corner 1.
    const core::pos_rec c1{view_lat1, view_lon1};
    float xc = 0, yc = 0;
    wgs_to_xy(c1, xc, yc, 0);
    if (xc == no_xy) return;
    const double dx = double(sheet_scroll_x) + sheet_off_x - xc, dy = double(yc) - sheet_off_y;
    const double d = std::sqrt(dx * dx + dy * dy) * zeich_scale / 1000 / core::einh_fak;
    const double bearing = geo::round_even(90 - geo::arc_tan2(dx, dy) / geo::degree);
    core::pos_rec P, Q;
    geo::dist_to_wgs(float(d), float(bearing), c1, P);
    float xt = 0, yt = 0, xb = 0, yb = 0;
    wgs_to_xy(P, xt, yt, 0);
    geo::dist_to_wgs(float(-L), 0, P, Q);
    wgs_to_xy(Q, xb, yb, 0);
    if (xb == no_xy || yb == no_xy || xt == no_xy) return;
    yb = sheet_off_y + yb - yt;
    yt = sheet_off_y;
    const float xa = draw_w - text_w(r, "kmkm");
    if (xb > xt) xt = xa - xb + xt, xb = xa;
    else xb = xa - xt + xb, xt = xa;

    PainterSurface* scr = r.screen ? &*r.screen : nullptr;
    const bool printing = r.paper != nullptr;
    if (scr) scr->draw_width = 8;
    s.line(xb, yb + 2, xt, yt - 2, white);
    if (scr) scr->draw_width = 1;
    r.fore = magenta;
    if (printing && core::print_col) print_draw_col = magenta;
    // Centred with the width of the surface it is printed on; the window's box is its own.
    draw_text(r, bar_text, xb - out_w(r, printing, bar_text) / 2, yb, printing, white);
    const auto figure = [&](Surface& t, int colour, float head) {
        for (int i = 1; i <= 9; ++i) {
            const float x = xb + (xt - xb) * i / 10, y = yb + (yt - yb) * i / 10;
            t.line(x, y, x + 1, y, colour);
        }
        t.line(xb + 1, yb, xb - 1, yb, colour);
        t.line(xb, yb, xt, yt, colour);
        t.line(xt, yt, xt - head, yt + head, colour);
        t.line(xt, yt, xt + head, yt + head, colour);
    };
    figure(s, magenta, 2);
    const float nx = xt - out_w(r, printing, "N") / 2, ny = yt - text_h(r, "N");
    draw_text(r, "N", nx, ny, printing, white);
    if (r.paper) {
        r.paper->draw_width = 20;
        r.paper->line(xb, yb, xt, yt, white);
        r.paper->draw_width = 1;
        figure(*r.paper, print_draw_col, 1);
    }
    // The arrow with its head and its "N", as each surface has them.
    const auto arrow = [&](float head, QSizeF n) {
        const QRectF bar = QRectF(QPointF(std::min(xb, xt) - head, std::min(yb, yt)),
                                  QPointF(std::max(xb, xt) + head, std::max(yb, yt) + head));
        return bar.united(QRectF(QPointF(nx, ny), n));
    };
    r.arrow_window = arrow(2, text_size("N", r.font_size, r.font_bold));
    if (r.paper) r.arrow_paper = arrow(1, text_size(r, "N", true));
}

void grid_layer(DrawRun& r)
{
    Surface& s = *r.screen;
    sheet_division(r, s);
    bool differ = false;
    const std::string zone = zone_fix(differ);
    prox_circles(r);
    r.paper_font_size = core::font_sizes[9];   // the printer's text size for the grid and what follows
    coord_grid(r, s, zone, differ);
    scale_bar(r, s);
}

void map_layers_install()
{
    draw_layers[layer_pictures] = pictures_layer;
    draw_layers[layer_grid] = grid_layer;
}

}   // namespace map
