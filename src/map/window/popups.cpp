/*
 * Builds the map window's three popup menus on first use and carries out what their entries do.
 * Each view handler first stores the current view in view_back through view_remember, so the
 * "back" entry (zoom 5) can restore it, except "back" itself. It then either moves the sheet
 * steps, when the scale is fixed (massstab_akt 1), or rewrites the four corner values
 * view_lat0..view_lon1 in zoom/pan mode, and finally redraws. The menus sit in a file-scope
 * unique_ptr: the map window's destroyed signal empties it, and popups_reset deletes the menus
 * while the window still exists. The waypoint handlers act on wp_hit, wayp_akt and the track
 * selection that the track marking code shares.
 */
#include "map/window/popups.h"

#include "app/help.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/routes.h"
#include "core/wayp_box.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "edit/waypoint.h"
#include "geo/degtext.h"
#include "geo/postext.h"
#include "map/render/drawing.h"
#include "map/render/mapstate.h"
#include "map/render/transform.h"
#include "map/window/mouse.h"
#include "map/window/track_eval.h"
#include "map/window/track_mark.h"
#include "map/window/track_tools.h"
#include "map/window/zeich.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace map {

namespace {

// The menus belong to the map window and go with it.
std::unique_ptr<MapMenus> menus;

// Returns the separator so callers can keep it in MapMenus, as with m_wayp 5 and 8 and m_edit 2.
QAction* separator(QMenu* m, const char* name)
{
    QAction* a = m->addSeparator();
    a->setObjectName(name);
    return a;
}
// The map window is the parent, so Qt deletes every menu along with that window.
QMenu* menu(const char* name)
{
    auto* m = new QMenu(&zeich::instance());
    m->setObjectName(name);
    return m;
}
// The action itself is the connection's context, so the connection ends with the action; the
// checked argument of triggered is dropped.
template <class F>
void on(QAction* a, F f)
{
    QObject::connect(a, &QAction::triggered, a, [f] { f(); });
}

using platform::guarded;

void redraw() { zeich_zeichnen0(); }

int32_t nearest(double v) { return vb::clng(v); }

// Long arithmetic of two corners: an overflow is the run-time error.
int32_t long_sum(int64_t v)
{
    if (v < INT32_MIN || v > INT32_MAX) vb::raise(6);
    return int32_t(v);
}

// Keeps one decimal: 1.26 becomes cint(12.6) = 13, then 1.3.
float tenth(float v) { return float(vb::cint(double(v) * 10)) / 10; }

// Mode 1 is the typed scale, where the view moves by sheet steps rather than by corners.
bool fixed_scale() { return panel.massstab_akt == 1; }

// Sets the corners to p ± e·part on each axis, so the new extent is 2·part·e: 0.5 keeps the size
// of e (pan) and 0.25 halves it (zoom in).
void corners_around(const core::pos_rec& p, const core::pos_rec& e, double part)
{
    view_lon0 = nearest(p.lon - e.lon * part);
    view_lat0 = nearest(p.lat - e.lat * part);
    view_lon1 = nearest(p.lon + e.lon * part);
    view_lat1 = nearest(p.lat + e.lat * part);
}

// The drawing measures the view in metres from its south-west corner and fills the frame by the
// longer side. Where the meridians converge (at coarse scales) the view's southern edge is
// wider than its northern one, so corners centred on p in degrees put p off the frame's middle
// (east of it in the north). The corners are moved by the drawing's own measure until p is in
// the middle of the frame.
void centre_on(const core::pos_rec& p)
{
    // Without a frame size there is no middle to aim at.
    if (sheet_scroll_x <= 0 || sheet_scroll_y <= 0) return;
    // Positions are in units where 2^31 is π radians, so one unit is π/2^31 rad.
    constexpr double rad_per_unit = 3.14159265358979323846 / 2147483648.0;
    const double c = std::cos(p.lat * rad_per_unit);
    // Near a pole, a metre east is almost no longitude at all, and the shift would blow up.
    if (c < 1e-6) return;
    // Each correction changes how the frame is filled, so up to four rounds are run; most end
    // early through the tolerance test.
    for (int round = 0; round < 4; ++round) {
        float xe = 0, ye = 0, xp = 0, yp = 0;
        // In drawing metres, the north-east corner gives the view's extent and p gives its own
        // offset from the south-west corner.
        wgs_to_xy(core::pos_rec{view_lat1, view_lon1}, xe, ye, -2);
        wgs_to_xy(p, xp, yp, -2);
        if (xe == no_xy || ye == no_xy || xp == no_xy || yp == no_xy) return;
        // Metres per frame unit, taken from the longer side because the frame is filled by that
        // side.
        const double per_unit = std::max(double(xe) / sheet_scroll_x, double(ye) / sheet_scroll_y);
        if (!(per_unit > 0)) return;
        // How far p lies from the frame's middle, in metres.
        const double dx = xp - per_unit * sheet_scroll_x / 2, dy = yp - per_unit * sheet_scroll_y / 2;
        // Within a quarter of a millimetre of the middle the corners stay as they are.
        if (std::fabs(dx) < per_unit / 4 && std::fabs(dy) < per_unit / 4) return;
        // East metres become radians over earth_r·cos(lat), north metres over earth_r, and then
        // both become units.
        const double dlon = dx / (earth_r * c) / rad_per_unit, dlat = dy / earth_r / rad_per_unit;
        const double lon0 = view_lon0 + dlon, lon1 = view_lon1 + dlon, lat0 = view_lat0 + dlat, lat1 = view_lat1 + dlat;
        // A corner that would leave the int32 range stops the centring with the last corners kept,
        // so nearest never gets an overflowing value.
        for (double v : {lon0, lon1, lat0, lat1})
            if (!(v > -2147483648.0 && v < 2147483647.0)) return;
        // All four corners move by the same amount, so the view keeps its size.
        view_lon0 = nearest(lon0), view_lon1 = nearest(lon1);
        view_lat0 = nearest(lat0), view_lat1 = nearest(lat1);
    }
}

}   // namespace

// Stores the text number in the Tag as a decimal string, for example "5290", next to the caption
// looked up for it.
QAction* menu_entry(QMenu* m, const char* name, int text)
{
    QAction* a = m->addAction(platform::to_q(core::lang_text(text)));
    a->setObjectName(name);
    a->setProperty("Tag", std::to_string(text).c_str());
    return a;
}

// Later calls return the same menus until the map window is destroyed; the next call after that
// builds them anew.
MapMenus& map_menus()
{
    if (menus) return *menus;
    menus = std::make_unique<MapMenus>();
    MapMenus& m = *menus;
    // Only the pointer is dropped here: Qt deletes the menus themselves as the window's children.
    QObject::connect(&zeich::instance(), &QObject::destroyed, [] { menus.reset(); });

    m.mm_wayp = menu("mm_wayp");
    const char* wayp_names[] = {"m_wayp0", "m_wayp1", "m_wayp2", "m_wayp3", "m_wayp4",
                                "m_wayp5", "m_wayp6", "m_wayp7", "m_wayp8"};
    // A zero marks a separator, at places 5 and 8; these still get their names.
    const int wayp_texts[] = {5210, 5220, 5230, 5240, 5250, 0, 5260, 5270, 0};
    for (int i = 0; i < 9; ++i) {
        m.m_wayp[size_t(i)] = wayp_texts[i] ? menu_entry(m.mm_wayp, wayp_names[i], wayp_texts[i])
                                            : separator(m.mm_wayp, wayp_names[i]);
        if (wayp_texts[i]) on(m.m_wayp[size_t(i)], [i] { m_wayp_Click(i); });
    }
    // Entries 0 and 1 and separator 5 start out hidden.
    m.m_wayp[0]->setVisible(false);
    m.m_wayp[1]->setVisible(false);
    m.m_wayp[5]->setVisible(false);
    m.m_nwp = menu_entry(m.mm_wayp, "m_nwp", 5280);
    on(m.m_nwp, [] { m_nwp_Click(); });
    m.abbr_0 = separator(m.mm_wayp, "abbr_0");
    m.m_edit[0] = menu_entry(m.mm_wayp, "m_edit0", 5860);
    m.m_edit[1] = menu_entry(m.mm_wayp, "m_edit1", 5861);
    m.m_edit[2] = separator(m.mm_wayp, "m_edit2");
    on(m.m_edit[0], [] { m_edit_Click(0); });
    on(m.m_edit[1], [] { m_edit_Click(1); });
    m.abbr_1 = menu_entry(m.mm_wayp, "abbr_1", 2350);

    m.m_mitte = menu("m_mitte");
    // "back" has its own number: 5340 is the playback's "time runs backwards".
    const int zoom_texts[] = {5290, 5300, 5310, 5320, 5329, 7150};
    const char* zoom_names[] = {"m_zoom0", "m_zoom1", "m_zoom2", "m_zoom3", "m_zoom4", "m_zoom5"};
    for (int i = 0; i < 6; ++i) {
        m.m_zoom[size_t(i)] = menu_entry(m.m_mitte, zoom_names[i], zoom_texts[i]);
        on(m.m_zoom[size_t(i)], [i] { m_zoom_Click(i); });
    }
    // "Fit to the marked range" (3) and "back" (5) start disabled; view_remember enables "back"
    // and "back" disables it, so only one step is kept.
    m.m_zoom[3]->setEnabled(false);
    m.m_zoom[5]->setEnabled(false);
    separator(m.m_mitte, "abbr_2");
    const char* maus_names[] = {"m_maus0", "m_maus1"};
    for (int i = 0; i < 2; ++i) {
        m.m_maus[size_t(i)] = menu_entry(m.m_mitte, maus_names[i], 5350 + 10 * i);
        m.m_maus[size_t(i)]->setCheckable(true);
        on(m.m_maus[size_t(i)], [i] { m_maus_Click(i); });
    }
    // m_maus_Click checks the chosen one of the two and unchecks the other, so the pair acts like
    // radio buttons.
    m.m_maus[0]->setChecked(true);
    separator(m.m_mitte, "leer");
    // Entries 0 and 1 share caption number 5370; m_pan_Click tells them apart by index (current
    // waypoint against reference point).
    const int pan_texts[] = {5370, 5370, 5380, 5390};
    const char* pan_names[] = {"m_pan0", "m_pan1", "m_pan2", "m_pan3"};
    for (int i = 0; i < 4; ++i) {
        m.m_pan[size_t(i)] = menu_entry(m.m_mitte, pan_names[i], pan_texts[i]);
        on(m.m_pan[size_t(i)], [i] { m_pan_Click(i); });
    }
    for (int i = 0; i < 2; ++i) {
        m.cal_pan[size_t(i)] = menu_entry(m.m_mitte, i == 0 ? "cal_pan0" : "cal_pan1", 5400 + 10 * i);
        m.cal_pan[size_t(i)]->setVisible(false);
        // With no hook set, these entries do nothing.
        on(m.cal_pan[size_t(i)], [i] {
            if (hook_cal_pan_click) hook_cal_pan_click(i);
        });
    }
    separator(m.m_mitte, "leer2");
    m.pos_zeig = menu_entry(m.m_mitte, "pos_zeig", 5420);
    m.pos_zeig->setCheckable(true);
    m.pos_zeig->setChecked(core::map_opts.pos_zeig_on != 0);
    on(m.pos_zeig, [] { pos_zeig_Click(); });
    m.m_help = menu_entry(m.m_mitte, "m_help", 5430);
    on(m.m_help, [] { m_help_Click(); });
    separator(m.m_mitte, "leer3");
    m.abbr_3 = menu_entry(m.m_mitte, "abbr_3", 2350);

    m.mm_rand = menu("mm_rand");
    const char* rand_names[] = {"m_rand0", "m_rand1", "m_rand2"};
    for (int i = 0; i < 3; ++i) {
        m.m_rand[size_t(i)] = menu_entry(m.mm_rand, rand_names[i], 5440 + 10 * i);
        on(m.m_rand[size_t(i)], [i] { m_rand_Click(i); });
    }
    separator(m.mm_rand, "abbr_4");
    m.abbr_5 = menu_entry(m.mm_rand, "abbr_5", 2350);
    return m;
}

void popup_show(QMenu* m) { platform::show_modal(m); }

// The panel's boxes are read before the mode changes and written back afterwards, so the user's
// typed values are kept and the panel shows the new mode.
void scale_mode_select(int k)
{
    if (hook_panel_get) hook_panel_get();
    panel.massstab_akt = k;
    panel.ok_alle = false;
    if (k == 0 && core::map_opts.quer_auto) core::map_opts.quer = 2;
    // The sheet bars show only for the typed scale, and only when massstab_auto is larger than it:
    // auto 50000 against a typed 25000 shows them, a typed 100000 does not.
    const bool bars = k == 1 && massstab_auto > geo::scale_parse(panel.massstab_feld);
    blatt_x.visible = blatt_y.visible = bars;
    scroll_set();
    if (hook_panel_put) hook_panel_put();
}

// ---- the view menu ------------------------------------------------------------------------------

void view_remember()
{
    // The boxes are read first so that the stored landscape value and scale mode are the current
    // ones.
    if (hook_panel_get) hook_panel_get();
    view_back.corner0 = {view_lat0, view_lon0};
    view_back.corner1 = {view_lat1, view_lon1};
    view_back.step_x = sheet_step_x;
    view_back.step_y = sheet_step_y;
    view_back.landscape = int16_t(core::map_opts.quer);
    // A mode outside 0..2 leaves the stored mode as it was.
    if (panel.massstab_akt >= 0 && panel.massstab_akt <= 2) view_back.scale_mode = int16_t(panel.massstab_akt);
    map_menus().m_zoom[5]->setEnabled(true);
}

void m_zoom_Click(int index)
{
    guarded("m_zoom_click", [&] {
        // "Back" does not store, or it would overwrite the very view it restores.
        if (index != 5) view_remember();
        core::pos_rec e, p;
        switch (index) {
        case 0:
        case 1:
            // Zoom in and out both use zoom/pan mode around the point under the cursor.
            scale_mode_select(2);
            view_span(e);
            xy_to_wgs(maus_x, maus_y, p);
            if (index == 0) {
                corners_around(p, e, 0.25);
            } else {
                // Zoom out sets the corners to p ± e, which doubles the extent; the 64-bit sums
                // raise on overflow.
                view_lon0 = long_sum(int64_t(p.lon) - e.lon), view_lon1 = long_sum(int64_t(p.lon) + e.lon);
                view_lat0 = long_sum(int64_t(p.lat) - e.lat), view_lat1 = long_sum(int64_t(p.lat) + e.lat);
            }
            centre_on(p);
            break;
        case 2: {
            scale_mode_select(1);
            const int32_t n = geo::scale_parse(panel.massstab_feld);
            // Error 11 is raised instead of dividing by a zero scale.
            if (n == 0) vb::raise(11);
            // The cursor's offset in frame widths, converted to sheets at the typed scale, snaps
            // down to half steps: a = 1.3 gives floor(2.1)·0.5 = 1.0, and a = 1.8 gives
            // floor(3.1)·0.5 = 1.5.
            const float a = (maus_x - sheet_off_x) / float(sheet_scroll_x) * float(zeich_scale) / float(n);
            sheet_step_x = float(std::floor(2 * (double(a) - 0.25)) * 5 / 10);
            // Screen y grows downward while sheet steps grow northward, hence draw_h and the
            // negation.
            const float b = -((maus_y - draw_h) + sheet_off_y) / float(sheet_scroll_y) * float(zeich_scale) / float(n);
            sheet_step_y = float(std::floor(2 * (double(b) - 0.25)) * 5 / 10);
            scroll_set();
            break;
        }
        case 3: {
            scale_mode_select(2);
            core::pos_rec lo{INT32_MAX, INT32_MAX}, hi{INT32_MIN, INT32_MIN};
            // The bounding box of the marked points from max(from, 0) to the smaller of to and
            // track_anz.
            for (int i = std::max(track_sel_from, 0); i <= track_sel_to && i <= track_anz; ++i)
                bbox_add(track_pts[size_t(i)].pos, lo, hi);
            view_lat0 = lo.lat, view_lon0 = lo.lon;
            view_lat1 = hi.lat, view_lon1 = hi.lon;
            break;
        }
        case 4: scale_mode_select(0); break;
        case 5:
            view_lat0 = view_back.corner0.lat, view_lon0 = view_back.corner0.lon;
            view_lat1 = view_back.corner1.lat, view_lon1 = view_back.corner1.lon;
            sheet_step_x = view_back.step_x, sheet_step_y = view_back.step_y;
            // The landscape box shows the stored value before the scale mode is chosen: choosing
            // it reads the panel's boxes again.
            if (hook_panel_get) hook_panel_get();
            core::map_opts.quer = view_back.landscape;
            if (hook_panel_put) hook_panel_put();
            // The scale mode is chosen last, so its own reading and writing of the boxes sees the
            // restored landscape value.
            scale_mode_select(view_back.scale_mode);
            map_menus().m_zoom[5]->setEnabled(false);
            break;
        default: break;
        }
        // Every entry ends with a redraw, the unknown ones included.
        redraw();
    });
}

void m_pan_Click(int index)
{
    guarded("m_pan_click", [&] {
        view_remember();
        // At a fixed scale the sheet steps move so that the chosen point lands in the frame's
        // middle.
        if (fixed_scale()) {
            float x = 0, y = 0;
            switch (index) {
            case 0: wp_xy(core::wayp_akt, x, y); break;
            case 1: wgs_to_xy(core::refp_pos, x, y, -1); break;
            case 2: track_pt_xy(current_point(), x, y); break;
            case 3: x = maus_x, y = maus_y; break;
            default: break;
            }
            // A point at 0.8 of the frame's width lies 0.3 off the middle, so step_x grows by 0.3;
            // y is subtracted because screen y runs downward.
            const float a = tenth((x - sheet_off_x) / float(sheet_scroll_x) - 0.5f);
            const float b = tenth((y - sheet_off_y) / float(sheet_scroll_y) - 0.5f);
            sheet_step_x = sheet_step_x + a;
            sheet_step_y = sheet_step_y - b;
            scroll_set();
        } else {
            // Otherwise the view keeps its size (part 0.5) around p, and centre_on corrects for
            // converging meridians.
            scale_mode_select(2);
            core::pos_rec p, e;
            switch (index) {
            case 0: p = core::wayp[core::wayp_akt].pos(); break;
            case 1: p = core::refp_pos; break;
            // at() throws std::out_of_range for a point beyond the track.
            case 2: p = track_pts.at(size_t(current_point())).pos; break;
            case 3: xy_to_wgs(maus_x, maus_y, p); break;
            default: break;
            }
            view_span(e);
            corners_around(p, e, 0.5);
            centre_on(p);
        }
        redraw();
    });
}

void m_rand_Click(int index)
{
    guarded("m_rand_click", [&] {
        const float left = sheet_off_x, right = float(sheet_off_x) + float(sheet_scroll_x);
        const float top = draw_h - float(sheet_off_y) - float(sheet_scroll_y), bottom = draw_h - float(sheet_off_y);
        // Left of the frame gives -1 (west) and above it +1 (north); a cursor inside the frame on
        // an axis moves nothing on that axis.
        const int dx = maus_x < left ? -1 : maus_x > right ? 1 : 0;
        const int dy = maus_y < top ? 1 : maus_y > bottom ? -1 : 0;
        view_remember();
        // A whole sheet or view, half of it, or a tenth of it.
        const double f = index == 0 ? 1.0 : index == 1 ? 0.5 : index == 2 ? 0.1 : 0.0;
        if (fixed_scale()) {
            // For example, step_x 2.0 with the cursor right of the frame and index 1 becomes 2.5.
            sheet_step_x = tenth(float(sheet_step_x + dx * f));
            sheet_step_y = tenth(float(sheet_step_y + dy * f));
            scroll_set();
        } else {
            scale_mode_select(2);
            core::pos_rec e;
            view_span(e);
            // All four corners shift by the same fraction of the view's extent.
            view_lon0 = nearest(f * e.lon * dx + view_lon0);
            view_lat0 = nearest(f * e.lat * dy + view_lat0);
            view_lon1 = nearest(f * e.lon * dx + view_lon1);
            view_lat1 = nearest(f * e.lat * dy + view_lat1);
        }
        redraw();
    });
}

void m_maus_Click(int index)
{
    MapMenus& m = map_menus();
    m.m_maus[0]->setChecked(index == 0);
    m.m_maus[1]->setChecked(index == 1);
}

void pos_zeig_Click()
{
    // Toggles the stored option, the check mark and the position display on the map window if it
    // is open.
    core::map_opts.pos_zeig_on = core::map_opts.pos_zeig_on ? 0 : 1;
    map_menus().pos_zeig->setChecked(core::map_opts.pos_zeig_on != 0);
    if (zeich::loaded()) zeich::instance().pos->setVisible(core::map_opts.pos_zeig_on != 0);
}

void m_help_Click() { app::win_help(app::help_context, 600); }

// ---- the waypoint menu --------------------------------------------------------------------------

void m_wayp_Click(int index)
{
    switch (index) {
    case 0: Form_DblClick(); break;
    case 1:
        // The waypoint under the cursor becomes the current one before being added to the route.
        core::wayp_akt = wp_hit;
        core::route_wp_add();
        break;
    case 2: {
        const core::wayp_rec& w = core::wayp[wp_hit];
        if (core::hooks.refp_box_set) core::hooks.refp_box_set(w.name());
        // The hit waypoint becomes the reference point, and the distances are worked out again.
        core::refp.name = w.name();
        core::refp_pos = w.pos();
        core::refp_dist_update();
        break;
    }
    case 3: core::wayp_loesch(wp_hit); break;
    case 4: core::wayp_loesch(-1); break;
    case 6: {
        core::WaypListBox& box = core::wayp_box;
        const int line = box.find_data(core::wayp_akt);
        // A waypoint that has no line in the list box is not toggled.
        if (line < 0 || line > core::wayp_anz) break;
        float x = 0, y = 0;
        wp_xy(core::wayp_akt, x, y);
        wp_mark_step(line, !box.selected(line), x, y);
        break;
    }
    case 7: {
        // The wait cursor lasts until the end of this case.
        platform::WaitCursor wait;
        core::wp_select_busy = true;
        core::WaypListBox& box = core::wayp_box;
        for (int i = 0; i <= core::wayp_anz && i < box.count(); ++i) {
            float x = 0, y = 0;
            wp_xy(box.item_data(i), x, y);
            wp_mark_step(i, false, x, y);
        }
        // The count is shown once, after every line has been unmarked.
        core::wp_select_busy = false;
        core::wp_count_show();
        break;
    }
    default: break;
    }
}

void m_nwp_Click()
{
    guarded("m_nwp_click", [] {
        // The new waypoint would take the next free number after wayp_anz.
        core::wayp_akt = core::wayp_anz + 1;
        if (core::mid_name.empty()) core::mid_name = "NEW-01";
        core::wayp_name_unique(core::mid_name, "", -1);
        core::pos_rec p;
        xy_to_wgs(maus_x, maus_y, p);
        edit::WAYPOINT& d = edit::WAYPOINT::instance();
        d.fill_new(&p);
        edit::WAYPOINT::set_text(d.nam, core::mid_name);
        d.dat_type->setText(platform::to_q(core::lang_text(980)));
        d.OK->setEnabled(true);
        edit::wp_relativ_keep = false;
        platform::show_modal(&d);
        // The code goes on only when wayp_anz has grown to equal wayp_akt; otherwise wayp_akt is
        // set back to 0.
        if (core::wayp_akt != core::wayp_anz) {
            core::wayp_akt = 0;
            return;
        }
        if (core::wayp_akt < 0) return;
        // The name is kept as the starting name for the next new waypoint.
        core::mid_name = edit::WAYPOINT::text(d.nam);
        std::string z, e, n;
        geo::pos_to_grid_text(view_mid, z, e, n, 0);
        float x = 0, y = 0;
        wp_xy(core::wayp_akt, x, y);
        window_circle(x, y, 2, std::nullopt);
    });
}

void m_edit_Click(int index)
{
    // Entry 0 switches track editing on, and the point limit is set to the track's last point.
    if (index == 0) {
        if (mouse_hooks.edit_frame) mouse_hooks.edit_frame(true);
        edit_mode = true;
        if (hook_st_menu_show) hook_st_menu_show(true);
        if (mouse_hooks.point_max_set) mouse_hooks.point_max_set(track_anz);
        auswert();
        return;
    }
    if (play_run != 0) play_run = 0;
    if (map_window_visible()) mark_show(-1, 0, false, std::nullopt, false);
    // The marked range is negated, so it is kept but no longer shown; the marking's item 5 negates
    // it back.
    if (track_sel_to > 0) track_sel_from = -track_sel_from, track_sel_to = -track_sel_to;
    edit_mode = false;
    if (mouse_hooks.handz_set) mouse_hooks.handz_set(0);
    if (hook_st_menu_show) hook_st_menu_show(false);
    mark_bereich(1, track_sel_from, track_sel_to);
    if (mouse_hooks.edit_frame) mouse_hooks.edit_frame(false);
}

void popups_reset()
{
    // Once the window is gone, Qt has already deleted the menus as its children, so only the
    // pointer is dropped.
    if (menus && zeich::loaded()) {
        for (QMenu* m : {menus->mm_wayp, menus->m_mitte, menus->mm_rand}) delete m;
    }
    menus.reset();
    view_back = ViewBack{};
    hook_cal_pan_click = nullptr;
}

}   // namespace map
