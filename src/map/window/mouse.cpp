/*
 * Turns the Qt mouse events of the map window into its gestures, with coordinates divided by the
 * scale ratios into drawing units. A press records the start point in maus_x/maus_y and classifies
 * the gesture through wp_hit (waypoint, rectangle, none), tp_hit (track point, rectangle, diagram)
 * or drag_mode (right-button zoom rectangle or pan line). Moves redraw the rubber band, and the
 * release dispatches on those values to move or mark waypoints, select track ranges, zoom, pan or
 * open a popup menu. common_end then sets maus_x back to -1, the sign that no gesture is open. The
 * file also paints circles and lines into the backing store, shows the waypoint tooltip after the
 * cursor rests, and repaints the areas the overlays covered.
 */
#include "map/window/mouse.h"

#include "app/shell.h"
#include "app/zorder.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/settings.h"
#include "core/times.h"
#include "core/wayp_box.h"
#include "core/waypoints.h"
#include "edit/waypoint.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "geo/sphere.h"
#include "map/render/drawing.h"
#include "map/render/mapstate.h"
#include "map/render/primitives.h"
#include "map/render/transform.h"
#include "map/window/popups.h"
#include "map/window/track_eval.h"
#include "map/window/track_mark.h"
#include "map/window/track_tools.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/clock.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QCursor>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace map {

namespace {

// Created by mouse_attach as a child of the map window; the destroyed handler sets it back to
// null, so every user checks it first.
QLabel* wp_popup = nullptr;   // the waypoint tooltip
QFrame* wp_line = nullptr;    // its leader line
QTimer* hover_timer = nullptr;
// Kept so that overlay_changed can repaint the union of the old and new extents, which erases
// overlays that moved or vanished.
QRect overlay_prev;   // pixels the overlays covered at the last repaint

// The hand drawing state: 0 off, 1 for the first point of a new section, 2 once points are being
// added. It is 0 while no panel has set the hook.
int handz() { return mouse_hooks.handz ? mouse_hooks.handz() : 0; }

// Copies the panel's controls into the panel state first, so that the gesture tests below read
// current values such as zeigen_w or zeigen_t.
void panel_read()
{
    if (hook_panel_get) hook_panel_get();
}

// Any press, right release or mark movement hides karte_b, and the repaint is done only when it
// was actually shown.
void karte_b_hide()
{
    if (!zeich::loaded() || !zeich::instance().karte_b_visible) return;
    zeich::instance().karte_b_visible = false;
    zeich::instance().update();
}

// Pixels per drawing unit; 1 while the ratio is not yet set, so the divisions in mouse_event never
// divide by zero.
float ratio_x() { return scale_ratio_x > 0 ? scale_ratio_x : 1.0f; }
float ratio_y() { return scale_ratio_y > 0 ? scale_ratio_y : 1.0f; }

// The hit grid cell of a drawing position, when the grid holds it.
bool grid_cell(float x, float y, int& cx, int& cy)
{
    // Positions are rounded to the nearest cell, e.g. 3.6 → 4 and 3.4 → 3, and must lie between
    // the grid's lower bound and its upper bounds in both dimensions.
    if (hit_grid.empty()) return false;
    cx = int(std::lround(x)), cy = int(std::lround(y));
    return cx >= HitGrid::lb && cy >= HitGrid::lb && cx <= hit_grid.ub(1) && cy <= hit_grid.ub(2);
}

// The drawing's own area, from 0 to draw_w and from 0 to draw_h; points outside it are stored but
// not painted.
bool on_surface(float x, float y) { return x >= 0 && x <= draw_w && y >= 0 && y <= draw_h; }

// The time of a change as the tables store times: seconds since 1989-12-31 00:00 UTC.
int32_t receiver_now() { return vb::clng((platform::clock().utc_date() - core::time_base) * 86400.0); }

// Cancels a pending tooltip: the flag and the single-shot timer are both cleared, so a press or
// drag never ends in a tooltip popping up.
void hover_stop()
{
    mouse_local.hover = false;
    if (hover_timer) hover_timer->stop();
}

// Brings the map panel to the front after a second while track edit or calibration runs.
void panel_front_later()
{
    // Only when st_sel2 is set and track edit or calibration runs; the panel is brought up with a
    // one-second wait.
    if (core::st_sel2 && (cal_mode || edit_mode) && app::hooks.map_panel) app::zorder_wait(app::hooks.map_panel(), 1);
}

void common_end()
{
    // maus_x at -1 marks that no gesture is open; Form_MouseUp returns early on it, and the
    // map_button_held hook reports a button as released.
    maus_x = -1.0f;
    panel_front_later();
}

using platform::guarded;

// ---- the cursor position label ------------------------------------------------------------------

void cursor_label(float x, float y)
{
    // Shown only over the sheet area. y counts down from draw_h, so the sheet spans from draw_h -
    // sheet_off_y - sheet_scroll_y to draw_h - sheet_off_y.
    QLabel* pos = zeich::instance().pos;
    const bool inside = x >= sheet_off_x && x <= sheet_off_x + sheet_scroll_x &&
                        y >= draw_h - sheet_off_y - sheet_scroll_y && y <= draw_h - sheet_off_y;
    pos->setVisible(inside);
    if (!inside) return;
    core::pos_rec p;
    xy_to_wgs(x, y, p);
    std::string zone, a, b;
    geo::pos_to_grid_text(p, zone, a, b, 0);
    // In the degree formats the first coordinate is the latitude.
    if (geo::posform_sel <= 2) std::swap(a, b);
    const std::string coords = zone + "  " + a + "  " + b + " ";
    std::string s = vb::ltrim(coords);
    // Distance and bearing only from a reference point that is set (a new or emptied list has
    // none, and its stored position, 0 N 0 E, is no place to measure from).
    const std::string& ref = core::refp.name.str();
    // A name of six NUL bytes, a blank name or six question marks counts as no reference point.
    if (ref != std::string(6, '\0') && !vb::trim(ref).empty() && ref != "??????") {
        float d = 0;
        int16_t bear = 0;
        // Distance in the list's distance unit and bearing as a whole number of degrees; the
        // result is prepended to the coordinates.
        geo::dist_dir_int(p, core::refp_pos, d, bear);
        s = core::lang_text(2610, ref) + " " + num_text_mag(d) + " " + core::dist_unit + " " + std::to_string(bear) +
            "\xB0   " + coords;
    }
    int cx = 0, cy = 0;
    // Layer 2 of the hit grid holds a per-cell count of maps; 0, 1 and larger counts each get
    // their own text before the coordinates.
    if (karte_anz >= 1 && core::map_opts.zeigen_k_best && core::map_opts.zeigen_k_best4 && grid_cell(x, y, cx, cy)) {
        const int k = hit_grid.at(cx, cy, 2);
        const std::string m = k == 0   ? core::lang_text(5068)
                              : k == 1 ? core::lang_text(5066)
                                       : core::lang_text(5067, k);
        s = m + "  " + s;
    }
    // The drawing's frame keeps the zone of the view centre.
    geo::pos_to_grid_text(view_mid, zone, a, b, 0);
    pos->setText(platform::to_q(s));
    pos->adjustSize();
    zeich::instance().pos_place();
}

}   // namespace

// Rebuilds the label from the cursor's current place. Used when the cursor has not moved but the
// label's content may be stale; the label stays hidden when the option is off, the window is
// hidden or minimised, or the cursor is outside.
void cursor_label_renew()
{
    if (!zeich::loaded()) return;
    zeich& w = zeich::instance();
    QLabel* pos = w.pos;
    pos->clear();
    pos->hide();
    if (!core::map_opts.pos_zeig_on || !w.isVisible() || w.isMinimized()) return;
    const QPoint at = w.mapFromGlobal(QCursor::pos());
    if (!w.rect().contains(at)) return;
    cursor_label(float(at.x()) / ratio_x(), float(at.y()) / ratio_y());
}

namespace {

// ---- hand drawing -------------------------------------------------------------------------------

void hand_point(float x, float y, int hz)
{
    // At the table's limit a message is shown and no point is added, so track_anz never passes
    // track_max_index.
    if (track_anz >= core::track_max_index) {
        platform::msgbox(core::lang_text(2400), platform::vbCritical);
        return;
    }
    // The new point gets no time (0) and no altitude (-32768, the value tooltip_show also treats
    // as none).
    track_resize(track_anz + 1);
    track_rec& r = track_pts[size_t(track_anz)];
    xy_to_wgs(x, y, r.pos);
    r.time = 0;
    // With hz 1 the point starts a section (section_col 2) and is a pause; later points (hz 2)
    // continue the track with section_col 0.
    r.pause = hz == 1;
    r.section_col = int16_t(hz == 1 ? 2 : 0);
    r.alt = -32768;
    r.draw_x = 0;
    r.eff_col = 1;
    track_changed = true;
    // Only a continuing point is joined to its predecessor by a line, and only while a drawing
    // exists and the point lies on the drawing; a previous point that has no drawn position
    // (no_xy) gets no line.
    if (hz > 1 && app::zeich_state > 0 && on_surface(x, y)) {
        float px = 0, py = 0;
        track_pt_xy(track_anz - 1, px, py);
        if (px != no_xy) window_line(px, py, x, y, 0, core::font_sizes[14]);
    }
    mark_show(x, y, hz == 1, std::nullopt, false);
    // The panel's point index is widened to the new last point and selects it.
    if (mouse_hooks.point_max_set) mouse_hooks.point_max_set(track_anz);
    current_point_set(track_anz);
    // From now on the box reads 2, so the next click appends a joined point instead of starting
    // another section.
    if (mouse_hooks.handz_set) mouse_hooks.handz_set(2);
}

// ---- the waypoint menu --------------------------------------------------------------------------

// The track edit entries, shown only while the track is shown.
void edit_entries_prepare()
{
    // m_edit[0] (visible outside edit mode) and m_edit[1] (inside it) are alternatives; m_edit[2]
    // shows whenever the track is shown.
    MapMenus& m = map_menus();
    const bool t = panel.zeigen_t == 1;
    m.m_edit[0]->setVisible(t && !edit_mode);
    m.m_edit[1]->setVisible(t && edit_mode);
    m.m_edit[2]->setVisible(t);
}

void wayp_menu_entries(bool on_waypoint, bool marked)
{
    MapMenus& m = map_menus();
    // The per-waypoint entries appear only for a click on a waypoint; m_wayp[4] appears whenever
    // any waypoint is marked.
    for (int i : {0, 1, 2, 3, 5, 6}) m.m_wayp[size_t(i)]->setVisible(on_waypoint);
    m.m_wayp[1]->setEnabled(core::rou_win_open);
    m.m_wayp[4]->setVisible(core::wp_sel_anz >= 1);
    // The entry's wording depends on whether the clicked waypoint is already marked in the list.
    m.m_wayp[6]->setText(platform::to_q(core::lang_text(marked ? 5490 : 5260)));
    // m_wayp[7] appears for a clicked waypoint too, but acts only when at least one waypoint is
    // marked.
    m.m_wayp[7]->setVisible(on_waypoint || core::wp_sel_anz >= 1);
    m.m_wayp[7]->setEnabled(core::wp_sel_anz >= 1);
    m.m_wayp[8]->setVisible(true);
    m.m_nwp->setVisible(true);
    m.abbr_0->setVisible(true);
    edit_entries_prepare();
}

// Only the track edit entries and "Abbr".
void wayp_menu_edit_only()
{
    MapMenus& m = map_menus();
    // Hides every waypoint entry, so the menu holds the track edit entries plus whatever
    // edit_entries_prepare shows.
    for (QAction* a : m.m_wayp) a->setVisible(false);
    m.m_nwp->setVisible(false);
    m.abbr_0->setVisible(false);
    edit_entries_prepare();
}

// ---- track point picking ------------------------------------------------------------------------

void range_mark(int from, int to)
{
    // The selected range is kept in track_sel_from/to and painted with highlight kind 1; (-1,-1)
    // clears it.
    track_sel_from = from, track_sel_to = to;
    mark_bereich(1, from, to);
}

// Ends the left-button gestures of track edit mode by tp_hit: a press on a track point (>= 0), a
// drag in the diagram (-3) or a rectangle (-2). tp_hit is -1 again on every path.
void track_release(float& X, float& Y)
{
    if (tp_hit >= 0) {
        const int p = track_pt_hit(X, Y);
        drag_line(-1, 0);
        // A release on another point whose index is above 1 marks the range between the two
        // points, put in ascending order (press 7, release 3 → range 3..7).
        if (p > 1 && p != tp_hit) {
            int from = tp_hit, to = p;
            if (from > to && from >= 0 && to >= 0) std::swap(from, to);
            range_mark(from, to);
            if (track_sel_from >= 0 && track_sel_to >= 1) auswert();
        } else if (p >= 0) {
            if (!edit_mode) {
                if (mouse_hooks.edit_frame) mouse_hooks.edit_frame(true);
                edit_mode = true;
                if (hook_st_menu_show) hook_st_menu_show(true);
                if (mouse_hooks.point_max_set) mouse_hooks.point_max_set(track_anz);
            }
            current_point_set(p);
        }
        tp_hit = -1;
        return;
    }
    if (tp_hit == -3) {
        // From here on maus_x is the left end of the drag and X the right end.
        if (X < maus_x) std::swap(X, maus_x);
        drag_line(-1, 0);
        int a = -1, b = -1;
        // Finds the first point whose diagram position reaches each end. With diag_x 0, 10, 20, 30
        // and a drag from 12 to 25, a = 2 and b = 3; an end beyond the last point defaults to
        // track_anz.
        for (int i = 0; i <= track_anz && (a < 0 || b < 0); ++i) {
            const float dx = track_pts[size_t(i)].diag_x;
            if (a < 0 && dx >= maus_x) a = i;
            if (b < 0 && dx >= X) b = i;
        }
        if (a < 0) a = 0;
        if (b < 0) b = track_anz;
        // A drag that covers no point's step selects a single point instead of a range.
        if (b == a) current_point_set(b);
        else {
            range_mark(a, b);
            if (a >= 0 && b >= 1) auswert();
        }
        tp_hit = -1;
        return;
    }
    // A rectangle over the track.
    tp_hit = -1;
    if (X < maus_x) std::swap(X, maus_x);
    if (Y < maus_y) std::swap(Y, maus_y);
    drag_rect(-1, 0, 255);
    // Under 4 units in both directions the rectangle is a click: in edit mode it opens the menu
    // with only the edit entries, and otherwise it does nothing.
    if (!(maus_x + 4 <= X) && !(maus_y + 4 <= Y)) {
        if (edit_mode) {
            wayp_menu_edit_only();
            popup_show(map_menus().mm_wayp);
        }
        return;
    }
    // Collects runs of consecutive points inside the rectangle. state 1 means inside a run;
    // leaving the rectangle closes the run at the previous point, and a run still open at the end
    // reaches track_anz. Points 3–5 and 9–12 inside give (3,5) and (9,12).
    std::vector<std::pair<int, int>> runs;
    int state = 0;
    for (int i = 0; i <= track_anz; ++i) {
        float px = 0, py = 0;
        track_pt_xy(i, px, py);
        const bool inside = maus_x <= px && px <= X && maus_y <= py && py <= Y;
        if (!inside && state == 1) {
            runs.back().second = i - 1;
            state = 2;
        } else if (inside && state != 1) {
            // With state 2 a later entry into the rectangle starts another run, so a track passing
            // through the rectangle several times yields several runs.
            runs.push_back({i, track_anz});
            state = 1;
        }
    }
    if (runs.size() <= 1) {
        if (runs.empty()) range_mark(-1, -1);
        else range_mark(runs[0].first, runs[0].second);
        auswert();
        return;
    }
    // The prompt lists each run with its number, duration (end time minus start time) and start
    // time.
    std::string prompt = core::lang_text(5521) + "\r\n";
    for (size_t k = 0; k < runs.size(); ++k) {
        const auto [a, b] = runs[k];
        const int32_t ta = track_pts[size_t(a)].time, tb = track_pts[size_t(b)].time;
        prompt += core::lang_text(5522, int(k + 1), vb::trim(core::dur_text(tb - ta)), core::time_text(ta)) + "\r\n";
    }
    // Each run is highlighted in turn and offered; Yes keeps the run shown, and the last run is
    // kept without asking.
    for (size_t k = 0; k < runs.size(); ++k) {
        range_mark(runs[k].first, runs[k].second);
        if (k + 1 == runs.size()) break;
        const int a = platform::msgbox(prompt + core::lang_text(5523, int(k + 1)),
                                       platform::vbYesNo | platform::vbCritical);
        if (a == platform::vbYes) break;
    }
    auswert();
}

// ---- waypoint actions ---------------------------------------------------------------------------

// Moves waypoint j to p with its distance and bearing and the time of the change; the reference
// point follows its waypoint.
void wp_place(int j, const core::pos_rec& p)
{
    // draw_x is set to 0 along with the position, distance, bearing and time of the change.
    core::wayp_rec& w = core::wayp[j];
    w.set_pos(p);
    geo::dist_dir_int(p, core::refp_pos, w.dist, w.bear);
    w.time = receiver_now();
    w.draw_x = 0;
    // When the moved waypoint is the reference point, refp_follow moves the reference position
    // with it.
    core::refp_follow(w.name(), p);
}

// The line and circle that show a waypoint's move on the window.
void move_shown(float ox, float oy, float x, float y)
{
    // A black line from the old to the new drawn place, and an unfilled circle of radius 1 at the
    // new one.
    window_line(ox, oy, x, y, 0);
    window_circle(x, y, 1, std::nullopt);
}

void wp_move(float X, float Y)
{
    // Moves the waypoint wp_hit to the release place after confirmation, and optionally also every
    // other marked waypoint by the same offset on the drawing.
    const int hit = wp_hit;
    float sx = 0, sy = 0;
    wp_xy(hit, sx, sy);
    core::pos_rec b;
    xy_to_wgs(X, Y, b);
    core::wayp_akt = -1;
    const core::wayp_rec& w = core::wayp[hit];
    float d = 0;
    int16_t r = 0;
    geo::dist_dir_int(b, w.pos(), d, r);
    // The distance is rounded to three decimals before display: 1.23456 → clng 1235 → 1.235.
    const std::string dist = vb::str(vb::clng(double(d) * 1000) / 1000.0);
    const int a = platform::msgbox(core::lang_text(5500, w.name() + " " + vb::trim(w.comment()),
                                                   vb::trim(dist) + " " + core::dist_unit + "   " + std::to_string(r),
                                                   "#"),
                                   platform::vbYesNo | platform::vbQuestion | platform::vbDefaultButton2);
    drag_line(-1, 0);
    if (a == platform::vbYes) {
        // The marked waypoints that follow, taken before anything moves: moving the reference
        // point sorts a list ordered by distance again, and walking its lines meanwhile would
        // meet some waypoints twice and others not at all.
        std::vector<int> others;
        const core::WaypListBox& box = core::wayp_box;
        // Walks the list box lines and stops at the table size or the box's line count, whichever
        // comes first; the lines map to table indices through item_data.
        for (int i = 0; i <= core::wayp_anz && i < box.count(); ++i) {
            const int j = box.item_data(i);
            if (box.selected(i) && j != hit) others.push_back(j);
        }
        wp_place(hit, b);
        core::wayp_changed = true;   // from the first move on, whatever stops the rest
        // X,Y now hold the waypoint's new drawn place, which can differ from the release point
        // after the round trip through coordinates.
        wp_xy(hit, X, Y);
        // A waypoint moved off the drawing gets a message instead of the drawn line and circle.
        if (!on_surface(X, Y)) platform::msgbox(core::lang_text(5510), platform::vbCritical);
        else move_shown(sx, sy, X, Y);
        // The other marked waypoints move by the offset from the press point to the moved
        // waypoint's new drawn place.
        const float dx = X - maus_x, dy = Y - maus_y;
        // The others follow only after a second question; anything but Yes leaves them in place.
        if (!others.empty() &&
            platform::msgbox(core::lang_text(5520),
                             platform::vbYesNo | platform::vbQuestion | platform::vbDefaultButton2) != platform::vbYes)
            others.clear();
        for (const int j : others) {
            float ox = 0, oy = 0;
            wp_xy(j, ox, oy);
            core::pos_rec p;
            // Each follower is converted from its shifted drawn place back to coordinates, so the
            // offset is applied on the map projection, not in degrees.
            xy_to_wgs(ox + dx, oy + dy, p);
            wp_place(j, p);
            float nx = 0, ny = 0;
            wp_xy(j, nx, ny);
            if (on_surface(nx, ny)) move_shown(ox, oy, nx, ny);
        }
        if (core::hooks.route_set_w_liste) core::hooks.route_set_w_liste(1);
    }
    // Set on both answers, so a declined move also marks the list changed.
    core::wayp_changed = true;
    wp_hit = -1;
}

// The left release outside the track gestures; false when it ends without the common ending.
bool wp_release(int shift, float& X, float& Y)
{
    // Ends left-button gestures outside track edit mode: a press on a waypoint, a marking
    // rectangle (wp_hit -2) or a press on empty map.
    core::WaypListBox& box = core::wayp_box;
    if (wp_hit >= 0) {
        core::wayp_akt = wp_hit;
        float sx = 0, sy = 0;
        wp_xy(core::wayp_akt, sx, sy);
        const float d2 = (X - maus_x) * (X - maus_x) + (maus_y - Y) * (maus_y - Y);
        // A drag of more than 2 units (squared distance over 4) is a move; a shorter one is a
        // click on the waypoint.
        if (d2 > 4) {
            wp_move(X, Y);
            return true;
        }
        drag_line(-1, 0);
        if (shift == 0) {
            // A second click may follow: the double click opens the waypoint instead.
            const double t0 = platform::mono_seconds();
            // Without a modifier the click waits half a second for a possible second click. When
            // more than a second has passed by the end of the pause, the release ends here with no
            // menu and no common ending.
            platform::pause(0.5);
            if (platform::mono_seconds() - t0 > 1) return false;
        }
        const int line = box.find_data(core::wayp_akt);
        // Shift (1) marks the waypoint's line; Ctrl or Alt toggles it. The circle drawn at sx,sy
        // shows the new state.
        if (shift != 0) {
            if (line >= 0) wp_mark_step(line, shift == 1 ? true : !box.selected(line), sx, sy);
            return true;
        }
        wayp_menu_entries(true, line >= 0 && box.selected(line));
        popup_show(map_menus().mm_wayp);
        return true;
    }
    if (wp_hit == -2) {
        wp_hit = -1;
        if (X < maus_x) std::swap(X, maus_x);
        if (Y < maus_y) std::swap(Y, maus_y);
        drag_rect(-1, 0, 255);
        // A rectangle of at least 4 units in either direction marks waypoints; a smaller one opens
        // the general waypoint menu.
        if (maus_x + 4 <= X || maus_y + 4 <= Y) {
            platform::WaitCursor wait;
            // wp_select_busy stays set while the lines change, and the marked count is shown once
            // at the end.
            core::wp_select_busy = true;
            for (int i = 0; i <= core::wayp_anz && i < box.count(); ++i) {
                const int j = box.item_data(i);
                float sx = 0, sy = 0;
                wp_xy(j, sx, sy);
                const bool inside = maus_x <= sx && sx <= X && maus_y <= sy && sy <= Y;
                const bool old = box.selected(i);
                // Without a modifier only the waypoints inside end up marked; with Shift the
                // inside ones are added; with Ctrl or Alt the inside ones flip (old != inside) and
                // the rest stay as they were.
                const bool mark = shift == 0 ? inside : shift == 1 ? (old || inside) : (old != inside);
                wp_mark_step(i, mark, sx, sy);
            }
            core::wp_select_busy = false;
            core::wp_count_show();
        } else {
            wayp_menu_entries(false, false);
            popup_show(map_menus().mm_wayp);
        }
        return true;
    }
    // A left release with no waypoint or track gesture opens the menu of track edit entries only.
    wayp_menu_edit_only();
    popup_show(map_menus().mm_wayp);
    return true;
}

// ---- the right (and middle) button --------------------------------------------------------------

int16_t tenths(float v) { return vb::cint(double(v) * 10); }

// Subtracts a coordinate difference from a view corner; a result outside the 32-bit range raises
// error 6 instead of wrapping around.
int32_t corner_minus(int32_t c, int64_t d)
{
    const int64_t v = int64_t(c) - d;
    if (v < INT32_MIN || v > INT32_MAX) vb::raise(6);
    return int32_t(v);
}

void drag_apply(float& X, float& Y)
{
    // The current view is remembered before any of the three kinds of change below.
    view_remember();
    if (drag_mode == 1) {
        scale_mode_select(2);
        // Orders the corners so that maus_x,maus_y holds the left and larger-y corner, which
        // becomes view_lat0/lon0, and X,Y the opposite corner.
        if (X < maus_x) std::swap(X, maus_x);
        if (Y > maus_y) std::swap(Y, maus_y);
        if (core::map_opts.quer_auto) {
            // With automatic orientation the rectangle's shape sets it: wider than tall gives quer
            // 1, otherwise 0, written back to the panel.
            core::map_opts.quer = std::abs(Y - maus_y) < std::abs(X - maus_x) ? 1 : 0;
            if (hook_panel_put) hook_panel_put();
        }
        core::pos_rec a, b;
        xy_to_wgs(maus_x, maus_y, a);
        xy_to_wgs(X, Y, b);
        view_lat0 = a.lat, view_lon0 = a.lon;
        view_lat1 = b.lat, view_lon1 = b.lon;
    } else if (panel.massstab_akt == 1) {
        // On sheet scale the drag scrolls in sheet steps: a 50-unit drag to the right with
        // sheet_scroll_x 100 lowers sheet_step_x by 0.5. y moves the other way because sheet y
        // counts upward.
        sheet_step_x = sheet_step_x - (X - maus_x) / float(sheet_scroll_x);
        sheet_step_y = sheet_step_y + (Y - maus_y) / float(sheet_scroll_y);
        // Both steps are rounded to tenths through cint, e.g. 1.26 → 13 → 1.3.
        sheet_step_x = float(tenths(sheet_step_x)) / 10;
        sheet_step_y = float(tenths(sheet_step_y)) / 10;
        scroll_set();
    } else {
        scale_mode_select(2);
        core::pos_rec a, b;
        xy_to_wgs(maus_x, maus_y, a);
        xy_to_wgs(X, Y, b);
        // Panning shifts all four view corners by the coordinate difference between press and
        // release, so content moves with the cursor.
        const int64_t dlat = int64_t(b.lat) - a.lat, dlon = int64_t(b.lon) - a.lon;
        if (dlat < INT32_MIN || dlat > INT32_MAX || dlon < INT32_MIN || dlon > INT32_MAX) vb::raise(6);
        view_lat0 = corner_minus(view_lat0, dlat), view_lon0 = corner_minus(view_lon0, dlon);
        view_lat1 = corner_minus(view_lat1, dlat), view_lon1 = corner_minus(view_lon1, dlon);
    }
    zeich_zeichnen0();
}

// Sets up the centre menu: the zoom entries' text and enabled state by the scale mode and selected
// track range, the pan entries for the current waypoint and reference point, and the calibration
// entries.
void m_mitte_prepare()
{
    MapMenus& m = map_menus();
    m.m_zoom[2]->setText(platform::to_q(core::lang_text(5310, panel.massstab_feld)));
    m.m_zoom[2]->setEnabled(panel.massstab_akt != 1);
    // Zooming to the track range needs a range within the table whose start lies before the last
    // point.
    m.m_zoom[3]->setEnabled(track_sel_from >= 0 && track_sel_to >= 1 && track_sel_from < track_anz &&
                            track_sel_to <= track_anz);
    m.m_zoom[4]->setEnabled(panel.massstab_akt != 0);
    if (core::wayp_akt < 0 || core::wayp_akt > core::wayp_anz) {
        m.m_pan[0]->setVisible(false);
    } else {
        const core::wayp_rec& w = core::wayp[core::wayp_akt];
        m.m_pan[0]->setText(platform::to_q(core::lang_text(5530, vb::trim(w.name()))));
        // Panning to the current waypoint is offered only when it is not the reference point,
        // which m_pan[1] already covers.
        m.m_pan[0]->setVisible(w.name() != core::refp.name.str());
    }
    m.m_pan[1]->setText(platform::to_q(core::lang_text(5530, vb::trim(core::refp.name.str()))));
    m.m_pan[2]->setEnabled(edit_mode);
    m.cal_pan[0]->setVisible(cal_mode);
    m.cal_pan[1]->setVisible(cal_mode);
}

// Ends right- and middle-button gestures. During a drawing the release only asks it to stop by
// setting abbruch to -1.
void right_release(int shift, float& X, float& Y)
{
    if (zeich_busy) {
        abbruch = -1;
        return;
    }
    karte_b_hide();
    // drag_mode 0 means the press started no drag (e.g. it hit the diagram), so there is nothing
    // to end.
    if (drag_mode == 0) return;
    const bool outside = X < sheet_off_x || X > sheet_off_x + sheet_scroll_x ||
                         Y < draw_h - sheet_off_y - sheet_scroll_y || Y > draw_h - sheet_off_y;
    // The rubber band is erased first, before the drag's effect draws the map again.
    if (drag_mode == 1) drag_rect(-1, 0, 0xFF0000);
    else drag_line(-1, 0);
    const float d2 = (X - maus_x) * (X - maus_x) + (maus_y - Y) * (maus_y - Y);
    // A move of more than 2 units applies the drag; a shorter one is a click, acted on by its
    // modifiers. The shift bits come from Qt's modifiers shifted by 25: 1 Shift, 2 Ctrl, 4 Alt.
    if (d2 > 4) {
        drag_apply(X, Y);
    } else {
        // Alt clicks outside or inside the sheet, Shift, Shift+Alt, Ctrl and Ctrl+Alt each call
        // one menu entry directly; an unmodified click opens the border menu outside the sheet or
        // the centre menu inside.
        switch (shift) {
        case 4:
            if (outside) m_rand_Click(1);
            else m_pan_Click(3);
            break;
        case 1: m_zoom_Click(0); break;
        case 5: m_zoom_Click(1); break;
        case 2: m_zoom_Click(4); break;
        case 6: m_zoom_Click(2); break;
        default:
            if (outside) {
                popup_show(map_menus().mm_rand);
            } else {
                m_mitte_prepare();
                popup_show(map_menus().m_mitte);
            }
        }
    }
    drag_mode = 0;
    wp_hit = -1;
}

// The overlays' extent in window pixels, widened by their pens.
QRect overlay_bounds()
{
    // Each visible overlay adds its box in pixels: lines are widened by their pen (at least 1)
    // plus 2, rectangles by 2 on each side.
    const float rx = ratio_x(), ry = ratio_y();
    QRectF r;
    const auto add_line = [&](const OverlayLine& l) {
        if (!l.visible) return;
        const double m = std::max(1, l.width) + 2;
        r |= QRectF(QPointF(std::min(l.x1, l.x2) * rx - m, std::min(l.y1, l.y2) * ry - m),
                    QPointF(std::max(l.x1, l.x2) * rx + m, std::max(l.y1, l.y2) * ry + m));
    };
    const auto add_rect = [&](const OverlayRect& o) {
        if (o.visible) r |= QRectF(o.x * rx - 2, o.y * ry - 2, o.w * rx + 4, o.h * ry + 4);
    };
    add_line(rubber_line);
    add_rect(rubber_rect);
    for (const auto& l : marker.l) add_line(l);
    for (const auto& k : marker.k) add_rect(k);
    add_rect(marker.q);
    add_line(mark_d);
    for (const auto& l : borderline) add_line(l);
    return r.toAlignedRect();
}

}   // namespace

// ---- press and move -----------------------------------------------------------------------------

int16_t track_pt_hit(float x, float y)
{
    // Returns the index of the track point nearest to x,y, or -1 when none is near enough. Points
    // with no drawn place (no_xy) are skipped.
    if (track_anz < 0) return -1;
    float best = 10000000;
    int idx = -1;
    for (int i = 0; i <= track_anz; ++i) {
        float px = 0, py = 0;
        track_pt_xy(i, px, py);
        if (px == no_xy) continue;
        const float d = (x - px) * (x - px) + (y - py) * (y - py);
        if (d < best) best = d, idx = i;
    }
    if (idx < 0) return -1;
    float ax = 0, ay = 0, bx = 0, by = 0;
    track_pt_xy(std::max(idx - 1, 0), ax, ay);
    track_pt_xy(std::min(idx + 1, track_anz), bx, by);
    // The squared distance between the point's two neighbours sets the allowance; at the ends or
    // beside an undrawn neighbour it is 0.
    const float gap = (ax == no_xy || bx == no_xy) ? 0 : (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
    // Accepted within 2 units, or within a distance whose square is at most an eighth of the gap:
    // neighbours 20 units apart (gap 400) accept up to about 7.07 units.
    return int16_t(best <= 4 || gap / 8 >= best ? idx : -1);
}

namespace {

// A calibration popup asked for by a press into the map window while another window was active.
struct PendingCalPopup {
    // Set by cal_popup_at while the window is being activated; cal_popup_pending clears it, so the
    // popup opens at most once per press.
    bool due = false;
    float x = 0, y = 0;
};
PendingCalPopup pending_cal_popup;

void cal_popup_open(float x, float y)
{
    // The press point is lent to the calibration popup through maus_x/maus_y and cleared
    // afterwards, so the release finds no open gesture.
    maus_x = x, maus_y = y;
    if (mouse_hooks.cal_popup) mouse_hooks.cal_popup();
    maus_x = -1.0f;
    panel_front_later();
}

}   // namespace

// Opens the calibration popup at once when the window is active or hidden, otherwise after raising
// and activating it.
void cal_popup_at(float x, float y)
{
    QWidget* w = zeich::loaded() ? &zeich::instance() : nullptr;
    if (!w || w->isActiveWindow() || !w->isVisible()) {
        cal_popup_open(x, y);
        return;
    }
    // The press went to a window that is not yet the active one: the window comes to the front
    // first, and the popup opens once it is active (a popup opened before, under the window that
    // comes up after it, would be lost, and the press with it). Its release ends no gesture.
    maus_x = -1.0f;
    pending_cal_popup = {true, x, y};
    w->raise();
    w->activateWindow();
    // The timer opens the popup after 300 ms even if no activation event calls cal_popup_pending
    // first.
    QTimer::singleShot(300, w, [] { cal_popup_pending(); });   // a window manager that keeps it inactive
}

void cal_popup_pending()
{
    if (!pending_cal_popup.due) return;
    pending_cal_popup.due = false;
    // The popup is dropped if calibration has ended or a drawing started in the meantime.
    if (cal_mode && !zeich_busy) cal_popup_open(pending_cal_popup.x, pending_cal_popup.y);
}

void Form_MouseDown(int button, int shift, float X, float Y)
{
    (void)shift;
    // guarded runs the body under the named error handler.
    guarded("Form_mousedown", [&] {
        // A press is a new gesture: whatever a double click left open has ended.
        mouse_local.dbl_pending = false;
        if (zeich_busy) return;
        panel_read();
        const int hz = handz();
        // With hand drawing on, a left press only appends a point; maus_x is not set, so no other
        // gesture starts.
        if (button == 1 && hz > 0) {
            hand_point(X, Y, hz);
            return;
        }
        maus_x = X, maus_y = Y;
        karte_b_hide();
        hover_stop();
        if (button == 1 && cal_mode) {
            cal_popup_at(X, Y);
            return;
        }
        // Waypoint gestures need waypoints or routes shown and no track edit mode. Layer 1 of the
        // hit grid holds waypoint index + 1, 0 for none.
        const bool wp_gesture = (panel.zeigen_w == 1 || panel.zeigen_r == 1) && !edit_mode;
        int cx = 0, cy = 0;
        if (wp_gesture && grid_cell(X, Y, cx, cy)) {
            // The grid is as old as the drawing: a waypoint removed since then is no hit.
            const int w = hit_grid.at(cx, cy, 1) - 1;
            // A grid value beyond wayp_anz means a waypoint removed since the drawing, and gives
            // -1.
            wp_hit = int16_t(w <= core::wayp_anz ? w : -1);
        }
        if (button == 2) {
            // A right press in the diagram strip starts no drag. The checked m_maus[1] item
            // chooses the pan line (drag_mode 2), otherwise the zoom rectangle (drag_mode 1).
            if (Y < diag_rect.top || diag_mode == 0) {
                if (map_menus().m_maus[1]->isChecked()) {
                    drag_mode = 2;
                    drag_line(X, Y);
                } else {
                    drag_mode = 1;
                    drag_rect(X, Y, 0xFF0000);
                }
            }
        } else if (button == 1) {
            if (wp_gesture) {
                if (wp_hit >= 0) {
                    float sx = 0, sy = 0;
                    wp_xy(wp_hit, sx, sy);
                    drag_line(sx, sy);
                } else {
                    // A left press on empty map starts the marking rectangle, shown in colour 255
                    // like the track rectangle.
                    wp_hit = -2;
                    drag_rect(X, Y, 255);
                }
            } else {
                wp_hit = -1;
                if (panel.zeigen_t == 1 && edit_mode) {
                    // In track edit mode a press near a track point starts a line from that point;
                    // maus_x/maus_y are moved onto the point so the line starts there.
                    tp_hit = track_pt_hit(X, Y);
                    if (tp_hit >= 0) {
                        track_pt_xy(tp_hit, maus_x, maus_y);
                        drag_line(maus_x, maus_y);
                    } else if (diag_mode != 0 && diag_rect.left <= X && X <= diag_rect.right && diag_rect.top <= Y &&
                               Y <= diag_rect.bottom) {
                        // In the diagram the line is drawn at the diagram's top edge, and only the
                        // x position of the release counts.
                        tp_hit = -3;
                        drag_line(maus_x, diag_rect.top);
                    } else {
                        tp_hit = -2;
                        drag_rect(X, Y, 255);
                    }
                }
            }
        }
    });
}

// Tracks the cursor for rubber bands, the position label and the tooltip; ignored while a drawing
// runs or is being stopped.
void Form_MouseMove(int button, int shift, float X, float Y)
{
    guarded("Form_mousemove", [&] {
        if (abbruch != 0 || zeich_busy) return;
        app::mouse_win = 0;
        // A move with no button held while a drag is open means the release was never seen, so the
        // rubber band is erased and the drag ends.
        if (button == 0 && drag_mode >= 1) {
            if (drag_mode == 1) drag_rect(-1, 0, 0xFF0000);
            else drag_line(-1, 0);
            drag_mode = 0;
        }
        if (handz() != 0) return;
        // Moves of under 1 unit in both directions are ignored, so small jitter does not restart
        // the tooltip rest.
        if (std::abs(X - mouse_local.last_move_x) < 1 && std::abs(Y - mouse_local.last_move_y) < 1) return;
        mouse_local.last_move_x = X, mouse_local.last_move_y = Y;
        // Moving over the window asks for the panel (while edit or calibration runs) or the window
        // itself to be brought forward after half a second.
        if (core::st_sel2 && play_run == 0 && (edit_mode || cal_mode) && !pos_mode) app::zorder_wait(1, 0.5);
        else if (core::st_sel >= 1 && zeich::loaded()) app::zorder_wait(&zeich::instance(), 0.5);
        if (mark_mode != 0) {
            // Mark mode 3 and the hidden karte_b follow any real cursor movement.
            mark_mode = 3;
            karte_b_hide();
        }
        if (app::zeich_state != 2) return;
        if (core::map_opts.pos_zeig_on) cursor_label(X, Y);
        MapMenus& m = map_menus();
        const bool key = shift != 0;
        // The held-modifier state is compared with the menu items: holding a modifier swaps a pan
        // line into a zoom rectangle from the same start, and back, while the drag runs.
        if (drag_mode == 2 && key != m.m_maus[0]->isChecked()) {
            drag_line(-1, 0);
            drag_mode = 1;
            drag_rect(maus_x, maus_y, 0xFF0000);
        } else if (drag_mode == 1 && key != m.m_maus[1]->isChecked()) {
            drag_rect(-1, 0, 0xFF0000);
            drag_mode = 2;
            drag_line(maus_x, maus_y);
        }
        if (drag_mode == 2 || drag_mode == 1) {
            hover_stop();
            if (drag_mode == 2) drag_line(X, Y);
            else drag_rect(X, Y, 0xFF0000);
            tooltip_hide();
            return;
        }
        // While the left button is held the rubber band follows the cursor for whichever press
        // gesture is open, and no tooltip is shown.
        if (button == 1) {
            hover_stop();
            if (wp_hit >= 0 || tp_hit >= 0) drag_line(X, Y);
            else if (wp_hit == -2 || tp_hit == -2) drag_rect(X, Y, 255);
            else if (tp_hit == -3) drag_line(X, diag_rect.top);
            tooltip_hide();
            return;
        }
        // The tooltip once the cursor has rested; every movement starts the rest again.
        mouse_local.tip_x = X, mouse_local.tip_y = Y;
        mouse_local.hover = true;
        if (hover_timer) hover_timer->start();
    });
}

// Dispatches the release. X and Y are passed by reference because the handlers reorder them into
// rectangle corners.
void Form_MouseUp(int button, int shift, float& X, float& Y)
{
    guarded("Form_mouseup", [&] {
        // Any button other than the left (right or middle) is handled by right_release.
        if (button != 1) {
            right_release(shift, X, Y);
            common_end();
            return;
        }
        karte_b_hide();
        if (mouse_local.dbl_pending) {
            // The release of a double click: the dialog it opened has had the gesture.
            mouse_local.dbl_pending = false;
            common_end();
            return;
        }
        // No open gesture: e.g. the press drew a hand point, opened the calibration popup or was
        // handled by a double click.
        if (maus_x == -1.0f) {
            common_end();
            return;
        }
        // Hand drawing ends without common_end, so maus_x keeps its value.
        if (handz() != 0) return;
        panel_read();
        // Track gestures take precedence; otherwise the waypoint release runs, and only its early
        // return skips the common ending.
        if (tp_hit >= 0 || tp_hit == -2 || tp_hit == -3) track_release(X, Y);
        else if (!wp_release(shift, X, Y)) return;
        common_end();
    });
}

void Form_DblClick()
{
    // Opens the waypoint dialog for the waypoint under the press, unless that index lies outside
    // the current table.
    if (wp_hit < 0 || zeich_busy || wp_hit > core::wayp_anz) return;
    edit::wayp_dialog(wp_hit);
}

// karte_b's events are handled as the window's own, at the same drawing coordinates.
void karte_b_MouseDown(int button, int shift, float x, float y) { Form_MouseDown(button, shift, x, y); }
void karte_b_MouseMove(int button, int shift, float x, float y) { Form_MouseMove(button, shift, x, y); }
void karte_b_MouseUp(int button, int shift, float x, float y) { Form_MouseUp(button, shift, x, y); }
// A release on the tooltip counts as a release at the press point, so a click on it never becomes
// a move.
void wp_popup_MouseUp(int button, int shift) { Form_MouseUp(button, shift, maus_x, maus_y); }
void wp_popup_DblClick() { Form_DblClick(); }

// ---- drawing on the window ----------------------------------------------------------------------

namespace {
// Paints on the drawing's backing store and repaints the pixels of `mm` (drawing units).
template <class F>
void store_paint(const QRectF& mm, F&& f)
{
    // Nothing is painted while there is no drawing window, it is not visible, or it has no backing
    // store.
    if (!draw_window || !map_window_visible()) return;
    QImage& img = draw_window->store();
    if (img.isNull()) return;
    {
        // The painter is closed by the inner block before the repaint is asked for.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        f(p, ratio_x(), ratio_y());
    }
    // The repaint area is the drawing-unit rectangle converted to pixels and widened by 4 pixels
    // each way, which covers pens and antialiasing.
    const QRect px = QRectF(mm.x() * ratio_x(), mm.y() * ratio_y(), mm.width() * ratio_x(), mm.height() * ratio_y())
                         .toAlignedRect()
                         .adjusted(-4, -4, 4, 4);
    if (zeich::loaded()) zeich::instance().update(px);
}
}   // namespace

// A circle of radius r drawing units with a black 1-pixel pen; without fill only the outline is
// drawn.
void window_circle(float x, float y, float r, std::optional<int> fill)
{
    store_paint(QRectF(x - r, y - r, 2 * r, 2 * r), [&](QPainter& p, float rx, float ry) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(fill ? QBrush(platform::bgr(*fill)) : QBrush(Qt::NoBrush));
        p.drawEllipse(QPointF(x * rx, y * ry), r * rx, r * ry);
    });
}

// The width is in pixels, at least 1, whatever the scale.
void window_line(float x0, float y0, float x1, float y1, int colour, int width_px)
{
    store_paint(QRectF(QPointF(std::min(x0, x1), std::min(y0, y1)), QPointF(std::max(x0, x1), std::max(y0, y1))),
                [&](QPainter& p, float rx, float ry) {
                    p.setPen(QPen(platform::bgr(colour), std::max(1, width_px)));
                    p.drawLine(QPointF(x0 * rx, y0 * ry), QPointF(x1 * rx, y1 * ry));
                });
}

// Sets a list box line's mark and shows it with a circle, filled with 255 when marked and 0 when
// not, when x,y lies on the drawing.
void wp_mark_step(int line, bool mark, float x, float y)
{
    core::wayp_box.set_selected(line, mark);
    if (on_surface(x, y)) window_circle(x, y, 1, mark ? 255 : 0);
}

// ---- the waypoint tooltip -----------------------------------------------------------------------

void tooltip_hide()
{
    // Both parts are checked because they can be null before mouse_attach or after the window is
    // destroyed.
    if (wp_popup) wp_popup->hide();
    if (wp_line) wp_line->hide();
}

// Runs when the hover timer fires. It looks up the waypoint under the rest point in the hit grid
// and shows its name, comment and altitude (at most 40 characters), and position in a label joined
// to the waypoint by a short line.
void tooltip_show()
{
    mouse_local.hover = false;
    if (!wp_popup || !zeich::loaded()) return;
    int cx = 0, cy = 0;
    if (!grid_cell(mouse_local.tip_x, mouse_local.tip_y, cx, cy)) return;
    const int v = hit_grid.at(cx, cy, 1);
    // An empty cell or a waypoint index beyond the table hides any tooltip and clears wp_hit.
    if (v == 0 || v - 1 > core::wayp_anz) {
        tooltip_hide();
        wp_hit = -1;
        return;
    }
    // wp_hit is kept, so a double click on the tooltip opens this waypoint.
    wp_hit = int16_t(v - 1);
    const core::wayp_rec& w = core::wayp[wp_hit];
    std::string label = vb::trim(w.comment());
    if (w.alt != -32768) label += " " + vb::format(w.alt / core::alt_fak, "0") + core::alt_unit;
    std::string zone, e, n;
    geo::pos_to_grid_text(w.pos(), zone, e, n, 0);
    // Degree formats put the second coordinate first and show no zone; grid formats show zone,
    // then e, then n.
    const std::string where = geo::posform_sel <= 2 ? n + "  " + e : zone + "  " + e + "  " + n;
    geo::pos_to_grid_text(view_mid, zone, e, n, 0);
    const std::string text = vb::trim(w.name()) + "\r\n" + vb::left(label, 40) + "\r\n" + where;
    wp_popup->setText(platform::to_q(text));
    const QFontMetrics fm(wp_popup->font());
    // The width is that of the widest line plus one letter 'o' of margin.
    const int width = fm.boundingRect(QRect(), 0, wp_popup->text()).width() + fm.horizontalAdvance('o');
    wp_popup->adjustSize();
    const int height = wp_popup->height();
    float wx = 0, wy = 0;
    wp_xy(wp_hit, wx, wy);
    const int px = int(std::lround(wx * ratio_x())), py = int(std::lround(wy * ratio_y()));
    // The leader line is 10 drawing units long, scaled to pixels by ratio_y.
    const int lead = int(std::lround(10 * ratio_y()));
    zeich& z = zeich::instance();
    // The label goes right of and below the point, and flips left or above when it would cross the
    // window's right or bottom edge.
    const bool right = px + width > z.width();
    const bool above = py + lead + height > z.height();
    wp_popup->setAlignment(right ? Qt::AlignRight : Qt::AlignLeft);
    wp_popup->setGeometry(right ? px - width : px, above ? py - lead - height : py + lead, width, height);
    wp_line->setGeometry(px, above ? py - lead : py, 1, lead);
    wp_popup->show();
    wp_line->show();
    wp_popup->raise();
}

void overlay_changed()
{
    if (!zeich::loaded()) return;
    // Repaints the union of the old and new extents, so overlays that moved or vanished are erased
    // as well.
    const QRect now = overlay_bounds();
    const QRect damaged = overlay_prev | now;
    overlay_prev = now;
    if (!damaged.isEmpty()) zeich::instance().update(damaged);
}

// ---- the window's widgets -----------------------------------------------------------------------

namespace {
// Forwards the tooltip's mouse events to the window's handlers.
class TooltipFilter : public QObject {
public:
    using QObject::QObject;
    // A press is swallowed, a release is passed to the window as a release at the press point, and
    // a double click opens the waypoint; all other events go on as usual.
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress: return true;
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(e);
            // The & 7 masks keep Qt's left, right and middle buttons (1, 2, 4) and the Shift, Ctrl
            // and Alt bits of the modifiers.
            wp_popup_MouseUp(int(m->button()) & 7, int(m->modifiers() >> 25) & 7);
            return true;
        }
        case QEvent::MouseButtonDblClick: wp_popup_DblClick(); return true;
        default: return false;
        }
    }
};
}   // namespace

void mouse_attach(QWidget* w)
{
    // Mouse tracking delivers moves with no button held, which the hover tooltip and position
    // label need.
    w->setMouseTracking(true);
    wp_popup = new QLabel(w);
    wp_popup->setObjectName("wp_popup");
    wp_popup->setAutoFillBackground(true);
    wp_popup->setStyleSheet("background: #FFFFE1; border: 1px solid black;");
    wp_popup->installEventFilter(new TooltipFilter(wp_popup));
    wp_popup->hide();
    wp_line = new QFrame(w);
    wp_line->setObjectName("wp_line");
    wp_line->setStyleSheet("background: black;");
    wp_line->hide();
    hover_timer = new QTimer(w);
    hover_timer->setSingleShot(true);
    hover_timer->setInterval(300);
    QObject::connect(hover_timer, &QTimer::timeout, w, [] { tooltip_show(); });
    // The window owns the label, line and timer; when it is destroyed the pointers are cleared so
    // later calls skip them.
    QObject::connect(w, &QObject::destroyed, [] { wp_popup = nullptr, wp_line = nullptr, hover_timer = nullptr; });
    hook_overlay_changed = [] { overlay_changed(); };
    // A new window starts with no painted overlay area.
    overlay_prev = QRect();
}

void mouse_event(QMouseEvent* e)
{
    // Pixels are divided by the ratios into drawing units, the coordinates every handler works in.
    const float x = float(e->position().x()) / ratio_x(), y = float(e->position().y()) / ratio_y();
    const int shift = int(e->modifiers() >> 25) & 7;
    switch (e->type()) {
    case QEvent::MouseButtonPress: Form_MouseDown(int(e->button()) & 7, shift, x, y); break;
    // Moves pass the buttons held, not the one that changed, so a drag is seen as button 1 or 2.
    case QEvent::MouseMove: Form_MouseMove(int(e->buttons()) & 7, shift, x, y); break;
    case QEvent::MouseButtonRelease: {
        float rx = x, ry = y;
        Form_MouseUp(int(e->button()) & 7, shift, rx, ry);
        break;
    }
    case QEvent::MouseButtonDblClick:
        // A double click with another button is handled as a new press.
        if (e->button() != Qt::LeftButton) {
            Form_MouseDown(int(e->button()) & 7, shift, x, y);
            break;
        }
        // The second left press of a double click only opens the waypoint; the dialog has the
        // gesture, so its release ends nothing. The dialog is modal: that release goes to it (or
        // nowhere) and may never reach this window, so the gesture ends when the dialog returns.
        mouse_local.dbl_pending = wp_hit >= 0 && wp_hit <= core::wayp_anz && !zeich_busy;
        if (mouse_local.dbl_pending) {
            Form_DblClick();
            mouse_local.dbl_pending = false;
            maus_x = -1.0f;   // a late release of the gesture ends nothing either
        }
        break;
    default: break;
    }
}

void mouse_install()
{
    // The hooks read and write the panel's hand drawing box, point index and Edit Track frame;
    // each does nothing while the panel is not loaded.
    mouse_hooks.handz = [] { return zeich_st::loaded() ? check_value(zeich_st::instance().handz) : 0; };
    mouse_hooks.handz_set = [](int value) {
        if (zeich_st::loaded()) check_set(zeich_st::instance().handz, value);
    };
    mouse_hooks.point_max_set = [](int max) {
        // Clamped at 0 because an empty track has track_anz -1.
        if (zeich_st::loaded()) zeich_st::instance().punkt_index->setMaximum(std::max(max, 0));
    };
    mouse_hooks.edit_frame = [](bool shown) {
        if (!zeich_st::loaded()) return;
        zeich_st& p = zeich_st::instance();
        // The Edit Track frame takes the space of zeich_pos; on hiding, play_speed is hidden too,
        // while zeich_pos is not shown again here.
        if (shown) p.zeich_pos->hide();   // the Edit Track frame takes the shared place
        p.zeich_pu->setVisible(shown);
        p.auto_pan->setVisible(shown);
        if (!shown) p.play_speed->setVisible(false);
    };
}

void mouse_reset()
{
    // Clears the gesture state, the hooks and the remembered overlay area, so nothing carries over
    // to a new map window.
    mouse_local = MouseLocal{};
    mouse_hooks = MouseHooks{};
    overlay_prev = QRect();
}

}   // namespace map
