#include "map/render/drawing.h"
#include "platform/vecstate.h"

#include "app/shell.h"
#include "app/zorder.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "geo/degtext.h"
#include "geo/grids.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "geo/textpos.h"
#include "map/render/calfile.h"
#include "map/render/calfit.h"
#include "map/render/mapfind.h"
#include "map/render/labels.h"
#include "map/render/mapstate.h"
#include "map/render/pictures.h"
#include "map/render/transform.h"
#include "core/tokenizer.h"
#include "core/track.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace map {

namespace {

constexpr int32_t box_min_start = 0x7FFFFFFF;
constexpr int32_t box_max_start = int32_t(0x80000000u);

using vb::clng;
bool fits_long(double v) { return v > -2147483648.0 && v < 2147483647.0; }

std::string text(int n) { return core::lang_text(n); }

// The corners' metres; -1e20 (not representable) ends the drawing with text 5030.
void measure(int32_t lat, int32_t lon, float& x, float& y)
{
    core::pos_rec p{lat, lon};
    x = 0, y = 0;
    wgs_to_xy(p, x, y, -2);
    if (x == no_xy) {
        std::string name;
        const auto names = geo::posform_texts();
        if (geo::posform_sel >= 0 && size_t(geo::posform_sel) < names.size()) name = names[size_t(geo::posform_sel)];
        platform::msgbox(core::lang_text(5030, name), platform::vbCritical);
        throw DrawStop{};
    }
}

// ---- layer 1 and 2: current map and calibration set-up ----
void map_setup(DrawRun& r)
{
    karte.resize(1);
    karte_anz = std::min(karte_anz, 0);
    karte[0].rotation = 0;
    karte[0].y_stretch = 1;
    // The bare map of the last drawing goes: neither an early stop nor a drawing without a map
    // may leave it over the new one.
    karte_b = QImage();
    if (draw_window) draw_window->bare_map_hide();
    hit_grid.create(draw_w, draw_h);
    if (!panel.zeigen_k) {
        if (cal_state == 2) cal_state = 1;
        return;
    }
    if (cal_state == 0) {
        draw_status(text(4905));
        draw_yield();
        cal_read("", 0);
        karte[0].pic_path = karte_dir;
        karte[0].cal_path = cal_file;
    }
    if (cal_state == 0) {
        r.status_text = text(4910);
        panel.zeigen_k = 0;
        return;
    }
    if (cal_state == 1 || cal_state == 2) {
        // A new picture being calibrated: placed provisionally at the grid origin, 100 mm wide
        // at 1 : 100 000, keeping the picture's shape.
        if (cal_state == 1) panel.massstab_akt = 0;
        cal_state = 2;
        r.status_text = text(4920);
        panel.zeigen_w = panel.zeigen_r = panel.zeigen_t = 0;
        core::map_opts.zeigen_g = 0;
        const long kept = core::massstab;
        core::massstab = 100000;
        try {
            const int n = map_load_picture(karte_dir);
            const QSize full = pic_slot.at(size_t(n)).full;
            karte[0].pic_w = full.width();
            karte[0].pic_h = full.height();
            geo::grid_text_to_pos("org", "", "", karte[0].corner1);
            const double ratio = karte[0].pic_w > 0 ? 100.0 * karte[0].pic_h / karte[0].pic_w : 0;
            geo::grid_text_to_pos("org", "\t" + vb::str(100), "\t" + vb::str(ratio), karte[0].corner2);
        } catch (...) {
            core::massstab = kept;
            throw;
        }
        core::massstab = kept;
        return;
    }
    view_mid.lat = clng(double(cal_pkt[0].pos.lat) / 2 + double(cal_pkt[1].pos.lat) / 2);
    view_mid.lon = clng(double(cal_pkt[0].pos.lon) / 2 + double(cal_pkt[1].pos.lon) / 2);
    std::string z, e, n;
    geo::pos_to_grid_text(view_mid, z, e, n, 0);
    float scale = 0;
    if (cal_mode || cal_file.empty()) cal_set(cal_pkt[0], cal_pkt[1], scale, 0);
    else cal_fit(cal_pkt[0], cal_pkt[1], scale, 0, cal_file);
}

// ---- layer 3: extent and centre ----
void view_extent(DrawRun& r)
{
    if (panel.massstab_akt != 0) {
        view_mid.lat = clng(double(view_lat0) / 2 + double(view_lat1) / 2);
        view_mid.lon = clng(double(view_lon0) / 2 + double(view_lon1) / 2);
        std::string z, e, n;
        geo::pos_to_grid_text(view_mid, z, e, n, 0);
        return;
    }
    if (panel.zeigen_r && core::rou_anz < 0) r.status_text = text(4930);
    if (panel.zeigen_t && core::track_anz < 0) r.status_text = text(4400);
    const bool any_total = (panel.gesamt_w && panel.zeigen_w) || (panel.gesamt_r && panel.zeigen_r) ||
                           (panel.gesamt_t && panel.zeigen_t) || (panel.gesamt_k && panel.zeigen_k);
    if (!any_total) {
        if (panel.zeigen_t) panel.gesamt_t = 1;
        if (panel.zeigen_r) panel.gesamt_r = 1;
        if (panel.zeigen_w) panel.gesamt_w = 1;
        if (panel.zeigen_k) panel.gesamt_k = 1;
    }
    core::pos_rec lo{box_min_start, box_min_start}, hi{box_max_start, box_max_start};
    draw_status(text(4940));
    draw_yield();
    if (panel.zeigen_w && panel.gesamt_w) {
        if (core::map_opts.zeigen_wm) {
            for (int line = 0; line < core::main_list_count(); ++line) {
                if (!core::main_list_marked(line)) continue;
                const int i = core::main_list_item(line);
                if (i >= 0 && i <= core::wayp_anz) bbox_add(core::wayp[i].pos(), lo, hi);
            }
        } else {
            for (int i = 0; i <= core::wayp_anz; ++i) bbox_add(core::wayp[i].pos(), lo, hi);
        }
    }
    if (panel.zeigen_r && panel.gesamt_r) {
        const int lines = hook_route_list_count ? hook_route_list_count() : 0;
        for (int rt = 0; rt <= core::rou_anz; ++rt) {
            std::string keys = core::rou[rt].keys;
            if (core::rou[rt].colour <= 0) keys.clear();
            if (core::map_opts.zeigen_rm && rt < lines && !(hook_route_list_selected && hook_route_list_selected(rt)))
                keys.clear();
            if (keys.empty()) continue;
            // The route's keys once as a set: every waypoint is looked up, not every key walked.
            std::unordered_set<std::string> in_route;
            for (core::Tokens t(keys, '$'); !t.empty();) in_route.emplace(t.next());
            for (int i = 0; i <= core::wayp_anz; ++i)
                if (in_route.count(core::wayp_name(i))) bbox_add(core::wayp[i].pos(), lo, hi);
        }
    }
    if (panel.zeigen_t && panel.gesamt_t)
        for (int i = 0; i <= core::track_anz; ++i) bbox_add(core::track_pts[size_t(i)].pos, lo, hi);
    if (panel.zeigen_k && panel.gesamt_k) {
        if (core::map_opts.zeigen_k_best) {
            map_find(true);
            if (karte_anz < 0) platform::msgbox(text(5927), platform::vbCritical);
            for (int k = 0; k <= karte_anz; ++k) {
                bbox_add(karte_at(k).corner1, lo, hi);
                bbox_add(karte_at(k).corner2, lo, hi);
            }
        } else {
            bbox_add(karte[0].corner1, lo, hi);
            bbox_add(karte[0].corner2, lo, hi);
        }
    }
    // Empty while the minimum still lies above the maximum (a waypoint at the largest longitude
    // leaves the minimum at its start value, so that value alone says nothing).
    if (lo.lon > hi.lon) {
        r.status_text = text(4950);
        app::zeich_state = 0;
        if (draw_window) draw_window->close_window();
        throw DrawStop{};
    }
    // A box of one point gets some size; at the end of the range (a waypoint east of
    // 179.983 E) it grows the other way rather than past the largest longitude.
    constexpr int32_t degenerate = 200000;
    const auto widen = [](int32_t& low, int32_t& high) {
        if (low != high) return;
        if (high <= std::numeric_limits<int32_t>::max() - degenerate) high += degenerate;
        else low -= degenerate;
    };
    widen(lo.lon, hi.lon);
    widen(lo.lat, hi.lat);
    view_lat0 = lo.lat, view_lon0 = lo.lon, view_lat1 = hi.lat, view_lon1 = hi.lon;
    const double quarter = (3.141592654 / 2) / core::semi_rad;
    if (std::abs(double(view_lon1) - double(view_lon0)) * core::semi_rad > 3.141592654 / 2) {
        if (platform::msgbox(text(4960), platform::vbYesNo | platform::vbCritical) == platform::vbYes)
            view_lon1 = clng(view_lon0 + quarter);
        else view_lon0 = clng(view_lon1 - quarter);
    }
    if (std::abs(double(view_lat1) - double(view_lat0)) * core::semi_rad > 3.141592654 / 2) {
        if (platform::msgbox(text(4970), platform::vbYesNo | platform::vbCritical) == platform::vbYes)
            view_lat1 = clng(view_lat0 + quarter);
        else view_lat0 = clng(view_lat1 - quarter);
    }
    view_mid.lat = clng(double(view_lat0) / 2 + double(view_lat1) / 2);
    view_mid.lon = clng(double(view_lon0) / 2 + double(view_lon1) / 2);
    std::string z, e, n;
    geo::pos_to_grid_text(view_mid, z, e, n, 0);

    // Widen the box so that its projected outline fits.
    const double R = earth_r, sr = core::semi_rad;
    float x_ne, y_ne, x_nw, y_nw;
    measure(view_lat1, view_lon1, x_ne, y_ne);
    measure(view_lat1, view_lon0, x_nw, y_nw);
    if (x_nw < 0) {
        const double lon0 = view_lon0 + x_nw / R / sr / std::cos(view_lat0 * sr);
        // (the north edge goes no further than the pole)
        const double lat1 = std::min(view_lat1 - 1.5 * x_nw / R / sr, quarter);
        if (fits_long(lon0) && fits_long(lat1)) view_lon0 = clng(lon0), view_lat1 = clng(lat1);
    } else {
        float x_se, y_se;
        measure(view_lat0, view_lon1, x_se, y_se);
        if (y_se < 0) {
            const double lat0 = std::max(view_lat0 + y_se / R / sr, -quarter);   // nor the south edge
            const double lon1 = view_lon1 - 1.5 * y_se / R / sr / std::cos(view_lat0 * sr);
            if (fits_long(lat0) && fits_long(lon1)) view_lat0 = clng(lat0), view_lon1 = clng(lon1);
        }
        measure(view_lat1, view_lon1, x_ne, y_ne);
        if (x_se > x_ne && x_ne != 0) {
            const double lon1 = view_lon1 + (double(view_lon1) - view_lon0) * (x_se / x_ne - 1);
            if (fits_long(lon1)) view_lon1 = clng(lon1);
        }
    }
    geo::pos_to_grid_text(view_mid, z, e, n, 0);
}

// ---- layer 4: sheet and window geometry, scale ----
void sheet_geometry(DrawRun& r)
{
    measure(view_lat1, view_lon1, r.x_extent, r.y_extent);
    int& quer = core::map_opts.quer;
    if (quer == 2) {
        r.landscape = r.x_extent > r.y_extent;
        quer = r.landscape ? 1 : 0;
    } else {
        r.landscape = quer == 1;
    }
    panel.quer_enabled = !(draw_window && draw_window->maximized());

    const std::string key = core::ini_get(core::profil_akt, "Printer");
    {
        const size_t b = key.find(' ');
        // a size no float holds (a hand-edited key) is no size: the sheet's default
        const auto mm = [](std::string_view t) {
            const double v = core::ini_number(t).value_or(0);
            return std::abs(v) < 1e6 ? float(v) : 0.0f;
        };
        print_area_w = mm(key.substr(0, b));
        print_area_h = b == std::string::npos ? 0 : mm(key.substr(b + 1));
    }
    if (print_area_w == 0) print_area_w = 278.9f, print_area_h = 197.4f;

    DrawWindow& w = *draw_window;
    if (w.maximized()) {
        // A maximised window is always a landscape sheet, and "Querformat" says so.
        r.landscape = true;
        quer = 1;
        draw_w = print_area_w, draw_h = print_area_h;
    } else {
        QSize s = w.outer();
        if (r.landscape) {
            if (s.width() < s.height()) s.transpose();
            s.setHeight(int(std::lround(s.width() * double(print_area_h) / print_area_w)));
            draw_w = print_area_w, draw_h = print_area_h;
        } else {
            if (s.height() < s.width()) s.transpose();
            s.setWidth(int(std::lround(s.height() * double(print_area_h) / print_area_w)));
            if (s.height() > w.screen().height()) {
                s.setHeight(w.screen().height());
                s.setWidth(int(std::lround(s.height() * double(print_area_h) / print_area_w)));
            }
            draw_w = print_area_h, draw_h = print_area_w;
        }
        if (s != w.outer()) w.set_outer(s);
        zeich_w = float(s.width()), zeich_h = float(s.height());
        // A resize request raised by the shaping itself is dropped.
        abbruch = 0;
        QPoint p = w.position();
        const QSize scr = w.screen();
        if (p.x() + s.width() > scr.width()) p.setX(scr.width() - s.width());
        if (p.y() + s.height() > scr.height()) p.setY(scr.height() - s.height());
        p.setX(std::max(p.x(), 0));
        p.setY(std::max(p.y(), 0));
        if (p != w.position()) w.move_to(p);
    }
    if (r.print_flag == 1) {
        // The choice for the first sheet; the later sheets of an every-sheet run keep the printer.
        const bool choose = !panel.ok_alle || (sheet_step_x == 0 && sheet_step_y == 0);
        if (!hook_printer_setup || !hook_printer_setup(r.landscape, choose)) {
            printer_declined = true;
            throw DrawStop{};
        }
        r.doc = std::make_unique<platform::PrintDoc>(!core::print_col);
        r.doc->set_font_name("Arial");
        draw_w = float(r.doc->ScaleWidth()), draw_h = float(r.doc->ScaleHeight());
        print_area_w = r.landscape ? draw_w : draw_h;
        print_area_h = r.landscape ? draw_h : draw_w;
        if (print_area_w > 240)
            core::ini_put(core::profil_akt, "Printer",
                          geo::dec_point(vb::format(print_area_w, "0.0 ")) +
                              geo::dec_point(vb::format(print_area_h, "0.0")));
    }

    platform::set_wait_cursor(true);
    const QSize in = w.inner();
    scale_ratio_x = float(in.width()) / draw_w;
    scale_ratio_y = float(in.height()) / draw_h;

    const QSizeF t = text_size("00:000", 8);
    sheet_off_x = vb::cint(t.width());
    sheet_off_y = vb::cint(2 * text_size("A", 8).height());

    diag_mode = 0, diag_axis = 0;
    if (panel.zeigen_t && core::map_opts.zeigen_diag) {
        diag_mode = core::map_opts.zeigen_diag_alt ? 2 : 1;
        diag_axis = core::map_opts.zeigen_diag_t ? 2 : 1;
    }
    // The window's drawing area keeps its whole height (the diagram's cursor line runs down to
    // its bottom); the map above the diagram band is what draw_h measures from here on.
    win_scale_h = draw_h;
    diag_band_h = diag_mode ? draw_h / 5 : 0;
    draw_h -= diag_band_h;
    hit_grid.create(draw_w, draw_h);
    sheet_scroll_x = vb::cint(draw_w - 2 * sheet_off_x);
    sheet_scroll_y = vb::cint(draw_h - 2 * sheet_off_y);
    mark_show(-1, 0, false, std::nullopt, false);
    if (hook_mark_bereich) hook_mark_bereich(0, 0, 0);

    // A fresh white surface, scaled to millimetres of the sheet.
    QImage& img = w.store();
    if (img.size() != in) img = QImage(in.isEmpty() ? QSize(1, 1) : in, QImage::Format_RGB32);
    img.fill(Qt::white);

    // The scale that fits the extent.
    double a = double(r.x_extent) / sheet_scroll_x * 1000;
    const double b = double(r.y_extent) / sheet_scroll_y * 1000;
    massstab_auto = clng(a);
    if (b > a) massstab_auto = clng(b);
    const int step = massstab_auto >= 2000 ? 500 : 100;
    if (panel.massstab_akt == 0) massstab_auto = int32_t(std::floor(massstab_auto / double(step) + 0.999)) * step;
    else massstab_auto = int32_t(std::floor(massstab_auto / double(step) + 0.5)) * step;
    if (massstab_auto < 100) massstab_auto = 100;
}

// The map window's caption as the drawing last set it.
std::string window_caption;

// The view remembered from the last drawing; a change clears the drawing caches.
struct ViewMemory {
    int16_t posform = 0, datum = 0;
    core::pos_rec p0, p1;
    int32_t scale = 0;
    float step_x = 0, step_y = 0, rotation = 0, stretch = 0, h = 0, win_w = 0;
    int16_t opts = 0;
    bool operator==(const ViewMemory&) const = default;
};
ViewMemory view_memory;

void scale_and_memory(DrawRun& r)
{
    if (geo::scale_parse(panel.massstab_feld) < 100) panel.massstab_feld = "100";
    const int32_t typed = geo::scale_parse(panel.massstab_feld);
    zeich_scale = panel.massstab_akt == 1 ? typed : massstab_auto;
    if (zeich_scale < 100) zeich_scale = 100;
    if (panel.massstab_akt == 0 && geo::posform_sel < 3) {
        // The frame reaches from the view's south edge up by its height at the scale, which for a
        // box wider than it is high shows more than the box: near the north pole that would
        // reach past it, so the south edge goes down instead.
        const double stretch = karte[0].y_stretch > 0 ? double(karte[0].y_stretch) : 1.0;
        const double span = double(sheet_scroll_y) * zeich_scale / 1000 / stretch / earth_r / core::semi_rad;
        const double quarter = (3.141592654 / 2) / core::semi_rad;
        if (double(view_lat0) + span > quarter) view_lat0 = clng(std::max(quarter - span, -quarter));
    }

    ViewMemory now;
    now.posform = int16_t(geo::posform_sel);
    now.datum = int16_t(geo::datum_sel);
    now.p0 = {view_lat0, view_lon0};
    now.p1 = {view_lat1, view_lon1};
    now.scale = zeich_scale;
    now.step_x = sheet_step_x, now.step_y = sheet_step_y;
    now.rotation = karte[0].rotation, now.stretch = karte[0].y_stretch;
    now.h = draw_h;
    now.win_w = draw_window ? float(draw_window->outer().width()) : 0;
    now.opts = int16_t(2 * core::map_opts.zeigen_k_best4 + core::map_opts.zeigen_k_best);
    if (r.print_flag == 1 || !(now == view_memory)) {
        view_memory = now;
        for (int i = 0; i <= core::wayp_anz; ++i) core::wayp[i].draw_x = 0;
        for (int i = 0; i <= core::track_anz; ++i) core::track_pts[size_t(i)].draw_x = 0;
    }

    // Sheet scroll bars: only at a typed scale finer than the overview.
    const bool show = panel.massstab_akt == 1 && massstab_auto > typed;
    const int old_max = blatt_y.max, old_value = blatt_y.value;
    const double ratio = double(massstab_auto) / typed;
    const int new_max = ratio < 3000 ? int(std::floor(ratio)) * 10 : 30000;
    blatt_x.max = blatt_y.max = new_max;
    if (new_max != old_max && old_value - old_max + new_max >= 0) blatt_y.value = old_value - old_max + new_max;
    if (panel.massstab_akt != 1) sheet_step_x = 0, sheet_step_y = 0;
    scroll_set();
    blatt_x.visible = blatt_y.visible = show;
    if (hook_sheet_scroll_show) hook_sheet_scroll_show();

    window_caption = cal_state == 2 ? text(4980) : scale_caption(zeich_scale);
    if (draw_window) draw_window->set_caption(window_caption);
}

// The close of the map layer that runs on every drawing: the sheet's inner area in dotted cyan.
void sheet_frame(DrawRun& r)
{
    draw_status(text(5020));
    // The window's map-text font for the grid, the sheet numbers and the scale bar.
    r.font_size = core::font_sizes[8];
    r.font_bold = false;
    draw_yield();
    PainterSurface& s = *r.screen;
    s.draw_style = 2;
    const int cyan = 0xFFFF00;
    s.line(sheet_off_x, 0, sheet_off_x, draw_h, cyan);
    s.line(sheet_off_x + sheet_scroll_x, 0, sheet_off_x + sheet_scroll_x, draw_h, cyan);
    s.line(0, draw_h - sheet_off_y - sheet_scroll_y, draw_w, draw_h - sheet_off_y - sheet_scroll_y, cyan);
    s.line(0, draw_h - sheet_off_y, draw_w, draw_h - sheet_off_y, cyan);
    s.draw_style = 0;
    print_draw_col = 0;
}

void panel_busy(bool busy)
{
    panel.busy = busy;
    // the Edit Track menus are hidden while the drawing runs and come back with track edit
    if (hook_st_menu_show) hook_st_menu_show(!busy && edit_mode);
    if (hook_panel_put) hook_panel_put();
}

// One run from its restart point to its finish; true when it is to start again.
bool run_once(int16_t print_flag)
{
    DrawRun r;
    printer_declined = false;
    r.print_flag = print_flag;
    maus_x = -1;
    zeich_busy = true;
    abbruch = 0, mark_mode = 0, map_reshow = false;
    drawn_any = 0, label_miss = 0;
    route_names_shown.clear();
    if (hook_panel_get) hook_panel_get();
    panel_busy(true);
    QPainter painter;
    try {
        map_setup(r);
        view_extent(r);
        sheet_geometry(r);
        r.painter = &painter;
        painter.begin(&draw_window->store());
        store_painter = &painter;
        r.screen.emplace(painter, scale_ratio_x, scale_ratio_y);
        if (r.doc) r.paper = &r.paper_surface.emplace(*r.doc->painter(), r.doc->dots_per_mm(), r.doc->dots_per_mm());
        draw_text_at_reset();
        scale_and_memory(r);
        if (draw_layers[layer_pictures]) draw_layers[layer_pictures](r);
        sheet_frame(r);
        for (int l = layer_grid; l < layer_count; ++l) {
            if (!draw_layers[size_t(l)]) continue;
            draw_yield();
            draw_layers[size_t(l)](r);
        }
    } catch (const DrawStop&) {
    } catch (const std::exception& e) {
        platform::report_error(e, "zeich_zeichnen");
        // A sheet whose drawing failed is never printed half done.
        sheet_discard(r);
    }
    store_painter = nullptr;
    if (painter.isActive()) painter.end();
    r.screen.reset();
    if (draw_window) {
        draw_window->store_changed();
        draw_window->drawing_done();
    }
    if (r.restart) {
        sheet_discard(r);
        zeich_busy = false;
        return true;
    }
    if (abbruch != 0) {
        panel.aktion = text(2656);
        window_caption += " " + text(7100);   // the caption says the drawing is incomplete
        if (draw_window) draw_window->set_caption(window_caption);
        wp_symbol_part(r, "\t", "", 0, 0, r.print_flag);   // labels still queued are dropped
        sheet_discard(r);
    } else {
        panel.aktion = r.status_text;
    }
    // A sheet still open here was stopped before its end: it is not printed.
    sheet_discard(r);
    panel.ueber_visible = label_miss != 0;
    platform::set_wait_cursor(false);
    zeich_busy = false;
    if (abbruch == -2) return true;
    panel.print_ok = true;
    panel_busy(false);
    mark_mode = int16_t(core::map_opts.zeigen_k_b && panel.zeigen_k ? 1 : 0);
    return false;
}

}   // namespace

void draw_yield()
{
    platform::do_events();
    if (abbruch != 0) throw DrawStop{};
}

DrawPacer::DrawPacer() : last_(platform::mono_seconds()) {}

void DrawPacer::tick()
{
    if ((++n_ & 31) != 0) return;
    const double now = platform::mono_seconds();
    if (now - last_ >= 0.5) {
        last_ = now;
        draw_yield();
    }
}

void draw_status(const std::string& text)
{
    panel.aktion = text;
    if (hook_panel_put) hook_panel_put();
}

void zeich_zeichnen(int16_t& print_flag)
{
    if (!draw_window || draw_window->minimized() || app::zeich_state == 0) return;
    app::zorder_wait(0, 0.5);
    if (zeich_busy) {
        abbruch = -2;
        return;
    }
    while (run_once(print_flag)) {
        if (app::zeich_state == 0 || !draw_window || draw_window->minimized()) break;
    }
    if (zeich_busy) return;
    if (panel.busy) panel_busy(false);
}

namespace {
// The window's font at a size in points (pixels at the window's logical dpi) and its metrics,
// kept for the sizes in use: labels measure and write thousands of texts per drawing. Without
// kerning a text is as wide as the sum of its characters' advances, which are kept per byte.
struct MapFont {
    QFont font;
    QFontMetricsF metrics;
    double height = metrics.height();   // asked for every text; the metrics lock the font engine
    mutable std::array<double, 256> adv{};
    mutable std::array<bool, 256> known{};
    double width(std::string_view t) const
    {
        double w = 0;
        for (const char c : t) {
            const auto b = static_cast<unsigned char>(c);
            if (!known[b]) {
                adv[b] = metrics.horizontalAdvance(platform::to_q(std::string_view(&c, 1)));
                known[b] = true;
            }
            w += adv[b];
        }
        return w;
    }
};
const MapFont& map_font_made(double pt, bool bold, double dpi);
double window_dpi() { return draw_window ? draw_window->logical_dpi() : 96; }
// The run's dpi: read at its first text (the window's dpi asks its screen each time).
double run_dpi(DrawRun& r)
{
    if (r.text_dpi <= 0) r.text_dpi = window_dpi();
    return r.text_dpi;
}
const MapFont& map_font(double pt, bool bold, double dpi)
{
    // The last font asked for again (labels ask for two sizes in turn, thousands of times).
    struct Asked {
        double pt, dpi;
        bool bold;
        const MapFont* font;
    };
    static Asked last[2] = {{-1, -1, false, nullptr}, {-1, -1, false, nullptr}};
    for (const Asked& a : last)
        if (a.font && a.pt == pt && a.dpi == dpi && a.bold == bold) return *a.font;
    const MapFont& f = map_font_made(pt, bold, dpi);
    last[1] = last[0];
    last[0] = {pt, dpi, bold, &f};
    return f;
}

const MapFont& map_font_made(double pt, bool bold, double dpi)
{
    const int px = std::max(1, int(std::lround(pt * dpi / 72)));
    static std::deque<std::pair<int, MapFont>> cache;   // references stay valid as it grows
    const int key = px * 2 + (bold ? 1 : 0);
    for (const auto& [k, f] : cache)
        if (k == key) return f;
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    f.setKerning(false);
    cache.emplace_back(key, MapFont{f, QFontMetricsF(f)});
    return cache.back().second;
}
}   // namespace

namespace {
QSizeF measured(const MapFont& f, const std::string& t)
{
    const double rx = scale_ratio_x > 0 ? scale_ratio_x : 1, ry = scale_ratio_y > 0 ? scale_ratio_y : 1;
    return {f.width(t) / rx, f.height / ry};
}
}   // namespace

QSizeF text_size(const std::string& t, double pt, bool bold) { return measured(map_font(pt, bold, window_dpi()), t); }

namespace {
struct LastLabel {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
};
LastLabel last_label;

QColor bgr(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
}   // namespace

QSizeF text_size(DrawRun& r, const std::string& t, bool printing)
{
    if (printing && r.doc && r.doc->open()) {
        r.doc->set_font_size(r.paper_font_size);
        return {r.doc->TextWidth(t), r.doc->TextHeight(t)};
    }
    return measured(map_font(r.font_size, r.font_bold, run_dpi(r)), t);
}

void sheet_discard(DrawRun& r)
{
    r.paper = nullptr;
    r.paper_surface.reset();
    if (r.doc && r.doc->open()) r.doc->KillDoc();
    r.doc.reset();
}

void draw_text(DrawRun& r, const std::string& t, float x, float y, bool printing, int back)
{
    if (!r.painter || !r.painter->isActive()) return;
    // The window keeps its own picture while a sheet is printed: the box in the colour asked
    // for, the text in the window's font and colour. The page gets its white box below.
    const MapFont& mf = map_font(r.font_size, r.font_bold, run_dpi(r));
    const QString s = platform::to_q(t);
    QPainter& p = *r.painter;
    // In device pixels: the painter may carry the surface's millimetre scale.
    const QTransform keep = p.worldTransform();
    p.resetTransform();
    const QPointF at(x * scale_ratio_x, y * scale_ratio_y);
    p.fillRect(QRectF(at, QSizeF(mf.width(t), mf.height)), bgr(back));
    p.setFont(mf.font);
    p.setPen(bgr(r.fore));
    p.drawText(QPointF(at.x(), at.y() + mf.metrics.ascent()), s);
    p.setWorldTransform(keep);
    if (printing && r.doc && r.doc->open()) {
        // On the page: a white box under the text, the text in the printer's drawing colour.
        const QSizeF ps = text_size(r, t, true);
        const double k = r.doc->dots_per_mm();
        QPainter& pp = *r.doc->painter();
        pp.save();
        pp.resetTransform();
        pp.fillRect(QRectF(x * k, y * k, ps.width() * k, ps.height() * k), Qt::white);
        r.doc->set_fore_color(bgr(print_draw_col));
        r.doc->CurrentX = x, r.doc->CurrentY = y;
        r.doc->print(t, false);
        pp.restore();
    }
    platform::vector_state_clear();
}

bool draw_text_at(DrawRun& r, const std::string& t, float x, float y, bool printing)
{
    const QSizeF sz = text_size(r, " " + t, printing);
    const float x2 = x + float(sz.width()), y2 = y + float(sz.height());
    if (printing && r.doc) {
        const QSizeF tz = text_size(r, t, true);
        if (x < 0 || y < 0 || x > draw_w - tz.width() || y > draw_h + diag_band_h - tz.height()) return false;
    }
    const LastLabel& b = last_label;
    if (b.any) {
        if (b.left <= x && x <= b.right && b.top <= y && y <= b.bottom) return false;
        if (b.left <= x2 && x2 <= b.right && b.top <= y2 && y2 <= b.bottom) return false;
    }
    last_label = {x, y, x2, y2, true};
    draw_text(r, t, x, y, printing, 0xFFFFFF);
    return true;
}

void draw_text_at_reset() { last_label = {}; }

void mark_show(float x, float y, bool dot, std::optional<int> colour, bool keep)
{
    if (!map_window_visible()) return;
    if (!keep) {
        marker.q.visible = false;
        for (int i = 0; i < 4; ++i) {
            marker.l[size_t(i)].visible = false;
            marker.l[size_t(i)].width = core::font_sizes[14] + (i >= 2 ? 2 : 0);
        }
        marker.k[0].visible = marker.k[1].visible = false;
    }
    if (!pos_mode && !cal_mode) blink_phase = 0;
    int c = colour.value_or(0xFF0000);
    if (cal_mode) c = blink_phase == 2 ? 0xFF0000 : 0xFF;
    const float rx = scale_ratio_x > 0 ? scale_ratio_x : 1, ry = scale_ratio_y > 0 ? scale_ratio_y : 1;
    const float dx = std::trunc(10 * rx) / rx, dy = std::trunc(10 * ry) / ry;
    if (x < 0 || x > draw_w || y < 0 || y > draw_h) {
        diag_cursor(-1, std::nullopt, false);
        if (hook_overlay_changed) hook_overlay_changed();
        return;
    }
    for (int i : {0, 2}) {
        OverlayLine& l = marker.l[size_t(i)];
        l.x1 = x - dx + 1, l.y1 = y, l.x2 = x + dx - 1, l.y2 = y;
    }
    for (int i : {1, 3}) {
        OverlayLine& l = marker.l[size_t(i)];
        l.x1 = x, l.y1 = y - dy + 1, l.x2 = x, l.y2 = y + dy - 1;
    }
    marker.l[0].colour = marker.l[1].colour = c;
    marker.l[2].colour = marker.l[3].colour = 0xFFFFFF;
    for (auto& k : marker.k) k.x = x - dx, k.y = y - dy, k.w = 2 * dx, k.h = 2 * dy;
    marker.k[0].colour = c;
    marker.k[1].colour = 0xFFFFFF;
    if (dot) {
        marker.q = {true, x - dx, y - dy, 2 * dx, 2 * dy, c};
    } else {
        marker.q.visible = false;
        marker.q.x = -4 * dx, marker.q.y = -4 * dy;
    }
    for (auto& l : marker.l) l.visible = true;
    marker.k[0].visible = marker.k[1].visible = cal_mode;
    // While calibrating the blink timer shows point 1 and point 2 in turn by the phase: placing a
    // point's marker keeps the phase, or every tick would start again at the same point.
    if (!cal_mode || blink_phase < 1) blink_phase = 1;
    if (hook_overlay_changed) hook_overlay_changed();
}

namespace {
struct Drag {
    float x0 = 0, y0 = 0;
    bool started = false;
};
Drag line_drag, rect_drag;
}   // namespace

void drag_line(float x, float y)
{
    // Taking the feedback away works whatever the window shows, so that none is left over.
    if (x >= 0 && !map_window_visible()) return;
    if (x >= 0 && !line_drag.started) {
        line_drag = {x, y, true};
        return;
    }
    if (tp_hit >= 0 || tp_hit == -3) {
        rubber_line.width = core::font_sizes[14] * 3, rubber_line.colour = 0xFF, rubber_line_style = 0;
    } else if (drag_mode == 2) {
        rubber_line.width = 1, rubber_line.colour = 0xFF0000, rubber_line_style = 2;
    } else {
        rubber_line.width = 3, rubber_line.colour = 0, rubber_line_style = 0;
    }
    rubber_line.visible = false;
    line_drag.started = false;
    if (x >= 0) {
        rubber_line.x1 = line_drag.x0, rubber_line.y1 = line_drag.y0, rubber_line.x2 = x, rubber_line.y2 = y;
        rubber_line.visible = true;
        line_drag.started = true;
    }
    if (hook_overlay_changed) hook_overlay_changed();
}

void drag_rect(float x, float y, int colour)
{
    if (x >= 0 && !map_window_visible()) return;
    if (x >= 0 && !rect_drag.started) {
        rect_drag = {x, y, true};
        return;
    }
    rubber_rect.visible = false;
    rect_drag.started = false;
    if (x >= 0) {
        rubber_rect = {true,
                       std::min(rect_drag.x0, x),
                       std::min(rect_drag.y0, y),
                       std::abs(x - rect_drag.x0),
                       std::abs(y - rect_drag.y0),
                       colour};
        rect_drag.started = true;
    }
    if (hook_overlay_changed) hook_overlay_changed();
}

void drag_reset()
{
    line_drag = {}, rect_drag = {};
    rubber_line = {}, rubber_rect = {};
}

void bbox_add(const core::pos_rec& p, core::pos_rec& lo, core::pos_rec& hi)
{
    lo.lat = std::min(lo.lat, p.lat);
    lo.lon = std::min(lo.lon, p.lon);
    hi.lat = std::max(hi.lat, p.lat);
    hi.lon = std::max(hi.lon, p.lon);
}

void hit_grid_set(int x, int y, int16_t value)
{
    for (int cx = x - 2; cx <= x + 2; ++cx)
        for (int cy = y - 2; cy <= y + 2; ++cy) hit_grid.at(cx, cy, 1) = value;
}

std::string scale_caption(int32_t scale)
{
    std::string s = std::to_string(scale);
    const size_t n = s.size();
    if (n > 3) s = s.substr(0, n - 3) + " " + s.substr(n - 3);
    if (n > 6) s = s.substr(0, n - 6) + " " + s.substr(n - 6);
    return "1 : " + s;
}

void view_memory_reset() { view_memory = {}; }

void drawing_reset()
{
    zeich_busy = false, abbruch = 0, maus_x = -1, maus_y = 0, mark_mode = 0, map_reshow = false;
    blink_phase = 0, cal_mode = false, pos_mode = false, edit_mode = false, preview_pending = false;
    drag_mode = 0, wp_hit = -1, tp_hit = -1, zeich_loaded = false, zeich_st_loaded = false, play_run = 0;
    print_area_w = print_area_h = zeich_w = zeich_h = scale_ratio_x = scale_ratio_y = 0;
    diag_axis = 0, diag_band_h = 0, massstab_auto = 0;
    panel = {};
    hook_panel_get = hook_panel_put = nullptr;
    hook_route_list_count = nullptr;
    hook_route_list_selected = nullptr;
    hook_st_menu_show = nullptr;
    hook_mark_bereich = nullptr;
    hook_printer_setup = nullptr;
    printer_declined = false;
    draw_window = nullptr;
    for (auto& l : draw_layers) l = nullptr;
    draw_text_at_reset();
    marker = {};
    borderline = {};
    drag_reset();
    view_memory_reset();
    window_caption.clear();
    hook_edit_point = nullptr;
    print_draw_col = 0;
}

}   // namespace map
