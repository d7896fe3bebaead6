// The calls from the lower layers and from the drawing routine into the map window and its
// panel: the range highlight around a full drawing, the panel's map titles, a route point
// inserted while the map shows the route, the redraw after a deletion and the held mouse button
// that holds back the delayed bring-to-front.
#include "map/window/map_wire.h"

#include "app/hooks.h"
#include "app/shell.h"
#include "core/hooks.h"
#include "core/map_settings.h"
#include "core/routes.h"
#include "core/tokenizer.h"
#include "map/render/drawing.h"
#include "map/render/mapstate.h"
#include "map/render/primitives.h"
#include "map/render/transform.h"
#include "map/window/cal_state.h"
#include "map/window/track_mark.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/cp1252.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <cmath>

namespace map {

namespace {

// Routes are drawn on the map now: the map window is open and the panel shows routes.
bool routes_shown()
{
    if (app::zeich_state == 0 || zeich_scale <= 0 || !draw_window || draw_window->store().isNull()) return false;
    const int zeigen_r = zeich_st::loaded() ? check_value(zeich_st::instance().zeigen_r) : panel.zeigen_r;
    return zeigen_r == 1;
}

// The route is drawn on the map now: routes are shown, and either all routes are drawn or this
// one is selected in the panel's route list.
bool route_shown(int route)
{
    if (!routes_shown()) return false;
    const int zeigen_rm = zeich_st::loaded() ? check_value(zeich_st::instance().zeigen_rm) : core::map_opts.zeigen_rm;
    if (zeigen_rm != 1) return true;
    return hook_route_list_selected && hook_route_list_selected(route);
}

// Whether waypoint `wp`, inserted into the route, changed a leg that carries a text on the map:
// the route's name stands on its first leg (between the first two points that exist), the legs'
// own texts on every leg.
bool route_text_moved(int route, int wp)
{
    const core::MapOptions& o = core::map_opts;
    const bool leg_texts = ((o.zeigen_rd == 1 || o.zeigen_rs == 1) && (o.zeigen_rz == 1 || o.zeigen_rsum == 1)) ||
                           o.zeigen_rt == 1;
    if (leg_texts) return true;
    if (o.zeigen_rn != 1) return false;
    std::string keys = core::rou[route].keys;
    for (int found = 0; !keys.empty() && found < 2;) {
        const int w = core::route_key_find(core::str_token(keys, '$'));
        if (w < 0) continue;
        if (w == wp) return true;
        ++found;
    }
    return false;
}

}   // namespace

void route_insert_draw(int route, int prev, int wp, int next)
{
    if (route < 0 || route > core::rou_anz || !route_shown(route)) return;
    // Texts of the old leg cannot be taken away in place: the map is drawn again, the texts
    // where the route now runs.
    if (route_text_moved(route, wp)) {
        zeich_zeichnen0();
        return;
    }
    float px = 0, py = 0, wx = 0, wy = 0, nx = 0, ny = 0;
    if (prev >= 0) wp_xy(prev, px, py);
    wp_xy(wp, wx, wy);
    if (next >= 0) wp_xy(next, nx, ny);
    // A leg is drawn only when both of its ends lie within twice the drawing's size.
    const auto near = [](float x, float y) { return std::fabs(x) <= 2 * draw_w && std::fabs(y) <= 2 * draw_h; };
    const bool p_ok = prev >= 0 && near(px, py), w_ok = near(wx, wy), n_ok = next >= 0 && near(nx, ny);
    const int rgb = core::col_code_rgb(core::rou[route].colour);
    store_paint([&](PainterSurface& s) {
        s.draw_width = core::font_sizes[12];
        if (p_ok && n_ok) s.line(px, py, nx, ny, 0xFFFFFF);   // the old leg taken away
        if (p_ok && w_ok) s.line(px, py, wx, wy, rgb);
        if (w_ok && n_ok) s.line(wx, wy, nx, ny, rgb);
    });
}

// What the panel's map label shows of a text: each line up to 250 characters, a longer one cut
// with "...". The label shows no more anyway, and laying out a line of megabytes (a calibration
// file's title) took the label seconds per megabyte.
static std::string label_lines(std::string_view text)
{
    constexpr size_t kMax = 250;
    std::string out;
    while (true) {
        const size_t e = text.find('\n');
        const std::string_view line = text.substr(0, e);
        if (line.size() > kMax) out.append(line.substr(0, kMax)).append("...");
        else out.append(line);
        if (e == std::string_view::npos) break;
        out += '\n';
        text.remove_prefix(e + 1);
    }
    return out;
}

void titles_refresh()
{
    if (!zeich_st::loaded()) return;
    zeich_st& st = zeich_st::instance();
    st.karte_titel2->setText(platform::to_q(label_lines(karte_titel2)));
    if (CalFrame* f = CalFrame::get()) f->karte_titel->setText(platform::to_q(karte_titel));
}

void map_wire()
{
    // The full drawing forgets the highlight it paints over and marks the range again at its end.
    hook_mark_bereich = mark_bereich;
    hook_titles_shown = titles_refresh;
    core::hooks.route_map_insert = route_insert_draw;
    // A deletion of waypoints draws the shown map again without them.
    core::hooks.map_redraw = [] {
        if (app::zeich_state >= 1 && zeich::loaded()) zeich_zeichnen0();
    };
    // So does the deletion of a route, when routes are shown.
    core::hooks.route_map_deleted = [] {
        if (routes_shown() && zeich::loaded()) zeich_zeichnen0();
    };
    // maus_x is above -1 while a mouse button is held down on the map window.
    app::hooks.map_button_held = [] { return maus_x > -1; };
}

}   // namespace map
