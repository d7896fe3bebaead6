// The calibration steps (change marker, preview, check, leaving) and the coordinate entry of the
// calibration frame.
#include "map/window/cal_state.h"

#include "app/hooks.h"
#include "app/shell.h"
#include "core/globals.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "geo/sphere.h"
#include "geo/textpos.h"
#include "geo/vbmath.h"
#include "map/render/calfit.h"
#include "map/render/drawing.h"
#include "map/window/panel_cmds.h"
#include "map/render/mapstate.h"
#include "map/render/transform.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/clock.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace map {

namespace {

std::string text_of(const QLineEdit* e) { return platform::from_q(e->text()); }

// findChildren searches all descendants of the parent, so at most one button there stays the
// default.
void set_default(QPushButton* b)
{
    for (QPushButton* o : b->parentWidget()->findChildren<QPushButton*>()) o->setDefault(false);
    b->setDefault(true);
}

// The view overlaps the current map's box.
bool view_overlaps_map()
{
    const karte_rec& K = karte_at(0);
    // The boxes count as overlapping when they only touch at an edge.
    return view_lon1 >= K.corner1.lon && view_lon0 <= K.corner2.lon && view_lat1 >= K.corner1.lat &&
           view_lat0 <= K.corner2.lat;
}

// Moves the view, its size kept, so that its origin corner lies on point 1.
void view_to_point1()
{
    const core::pos_rec p = cal_pkt[0].pos;
    // The upper bound is moved by the same amount as the lower one, so the view keeps its size. It
    // is computed in int64_t and before view_lat0 changes, because it reads the old lower bound.
    // Example: 100..300 with point 1 at 150 gives 150..350.
    view_lat1 = int32_t(int64_t(view_lat1) + int64_t(p.lat) - view_lat0);
    view_lon1 = int32_t(int64_t(view_lon1) + int64_t(p.lon) - view_lon0);
    view_lat0 = p.lat;
    view_lon0 = p.lon;
}

// Rounds to tenths with round_even. Example: 0.25 gives 2.5, which becomes 2, so 0.2.
float tenths(double v) { return float(geo::round_even(v * 10) / 10); }

}   // namespace

PixelLabel pixel_label(const std::string& caption)
{
    // Without a "/", substr takes the whole caption as a and size stays 0.
    const size_t slash = caption.find('/');
    PixelLabel n;
    // Example: "12,5/800" gives a 12.5 and size 800.
    n.a = vb::val(geo::dec_point(caption.substr(0, slash)));
    if (slash != std::string::npos) n.size = vb::val(geo::dec_point(caption.substr(slash + 1)));
    if (!std::isfinite(n.a)) n.a = 0;
    if (!std::isfinite(n.size)) n.size = 0;
    return n;
}

std::string num_text_1(float v)
{
    std::string s = vb::format(v, "0.0");
    // Removes the two characters of a ".0" ending. Example: 12 formats as "12.0" and becomes "12";
    // 12.5 stays "12.5".
    if (!s.empty() && s.back() == '0') s.resize(s.size() - 2);
    return s;
}

void cal_panel_state()
{
    // While the frame is being filled, changes are not counted.
    if (cal_changed == -1) return;
    cal_changed = 1;
    CalFrame* f = CalFrame::get();
    if (!f) return;
    // The second button becomes the preview request (text 5190) and takes Enter.
    f->cal_ok[1]->setText(platform::to_q(core::lang_text(5190)));
    set_default(f->cal_ok[1]);
    // The preview is only scheduled when automatic preview is chosen (check value 1). Otherwise
    // the user presses the button.
    if (check_value(zeich_st::instance().zeigen_pend) == 1) {
        // The blink timer starts its interval again: the preview comes one full interval after
        // the last of a run of changes.
        if (zeich::loaded()) zeich::instance().blink->start();
        cal_change_at = platform::mono_seconds();
        preview_pending = true;
    }
}

bool cal_preview_due()
{
    // The interval is in milliseconds. Without the window, 1 second is used. Example: 500 ms makes
    // the preview due 0.5 s after the last change.
    const double interval = zeich::loaded() ? zeich::instance().blink->interval() / 1000.0 : 1.0;
    return platform::mono_seconds() - cal_change_at >= interval;
}

void cal_check_frame()
{
    CalFrame* f = CalFrame::get();
    if (!f) return;
    CalPage page;
    for (size_t i = 0; i < 2; ++i) {
        page.x[i] = platform::from_q(f->x[i]->text());
        page.y[i] = platform::from_q(f->y[i]->text());
        page.zone[i] = text_of(f->zone[i]);
        page.lat[i] = text_of(f->lat[i]);
        page.lon[i] = text_of(f->lon[i]);
    }
    page.scanres = platform::from_q(f->scanres->currentText());
    // cal_check may replace the background and the OK state. These are the starting values it
    // gets.
    page.tip1_back = core::back_col;
    page.ok_enabled = f->cal_ok[0]->isEnabled();
    cal_check(page);
    for (size_t k = 1; k <= 3; ++k)
        if (k < 3 || cal_state >= 3) f->Tip[k]->setText(platform::to_q(page.tip[k]));
    if (cal_state >= 3) {
        platform::set_back_color(f->Tip[1], page.tip1_back);
        f->cal_ok[0]->setEnabled(page.ok_enabled);
    }
}

std::string source_name(const std::string& shown, const std::string& stored)
{
    // "<name>": the stored source, whose waypoint is gone or has moved since.
    if (shown.size() >= 2 && shown.front() == '<' && shown.back() == '>') return stored;
    // Typed by hand (text 6370), or nothing chosen: no source waypoint.
    if (shown.empty() || shown == core::lang_text(6370)) return std::string(6, ' ');
    std::string name = shown.substr(0, 6);
    // Example: "ABC" becomes "ABC   " and "ABCDEFGH" becomes "ABCDEF".
    name.resize(6, ' ');
    return name;
}

void cal_preview()
{
    CalFrame* f = CalFrame::get();
    if (!f) return;
    for (size_t i = 0; i < 2; ++i) {
        // Only each point's pixel a goes to cal_pkt; the picture size after the slash is not
        // stored.
        cal_pkt[i].px = pixel_label(platform::from_q(f->x[i]->text())).a;
        cal_pkt[i].py = pixel_label(platform::from_q(f->y[i]->text())).a;
        cal_pkt[i].wp_name = source_name(platform::from_q(f->wayp[i]->currentText()), cal_pkt[i].wp_name);
        cal_pkt[i].pos = cal_pos_work[i];
    }
    // The scroll bar counts tenths. Example: 12 gives a stretch of 1.2.
    map_stretch = float(f->dehn_w->value()) / 10;
    // Only the first preview switches to the overview scale; later previews keep the mode the user
    // chose.
    if (cal_state < 3) panel_scale_mode_set(0);
    cal_state = 3;
    const int mode = panel_scale_mode();
    if (mode == 1) {
        float x = 0, y = 0;
        wgs_to_xy(cal_pkt[0].pos, x, y, -1);
        // Point 1 to the middle of the visible sheet (nothing to move without a placed sheet).
        if (x != no_xy && sheet_scroll_x != 0 && sheet_scroll_y != 0) {
            // The offset of point 1 from the middle of the visible sheet, as a fraction of the
            // sheet's scroll size. Example: x at 0.75 of the span gives dx 0.25. y steps run the
            // other way, so dy is subtracted.
            const double dx = (double(x) - sheet_off_x) / sheet_scroll_x - 0.5;
            const double dy = (double(y) - sheet_off_y) / sheet_scroll_y - 0.5;
            sheet_step_x = float(sheet_step_x + tenths(dx));
            sheet_step_y = float(sheet_step_y - tenths(dy));
            scroll_set();
        }
    } else if (!view_overlaps_map()) {
        view_to_point1();
    }
    zeich_zeichnen0();
    // In the mouse scale mode the overlap is tested again on the view after drawing; a second move
    // needs a second drawing.
    if (panel_scale_mode() == 2 && !view_overlaps_map()) {
        view_to_point1();
        zeich_zeichnen0();
    }
    // Set after the drawing, so the state marks previewed points.
    cal_changed = 2;
    // The preview button is relabelled (text 5610) and OK becomes the default.
    f->cal_ok[1]->setText(platform::to_q(core::lang_text(5610)));
    set_default(f->cal_ok[0]);
    cal_check_frame();
}

void cal_leave()
{
    cal_mode = false;
    app::cal_mode = false;
    // Hides the calibration markers and edge lines, then lets the overlay hook and the window
    // repaint without them.
    mark_show(-1, -1, false, std::nullopt, false);
    for (auto& l : borderline) l.visible = false;
    if (hook_overlay_changed) hook_overlay_changed();
    if (zeich::loaded()) zeich::instance().update();
    if (zeich_st::loaded()) {
        zeich_st& p = zeich_st::instance();
        p.zeich_cal->hide();
        p.Rahmen1->show();
    }
    aktion_drop(4920);   // the hint to click the calibration points
}

// ---- coordinate entry ----------------------------------------------------------------------------

char cal_key_filter(int posform, bool lat_field, const std::string& before, const std::string& field, char key,
                    bool& refused)
{
    refused = false;
    const auto has = [&](char c) { return field.find(c) != std::string::npos; };
    // A space after a digit is taken as a separator, but not when only one character comes before
    // the caret.
    if (before.size() > 1 && before.back() >= '0' && before.back() <= '9' && key == ' ') key = '.';
    if (key == '.' || key == ',') {
        // A dot or comma becomes the next separator the field lacks, in this format's order.
        // Example: format 2 with \xB0 and ' already present turns it into '.'. Once all are there,
        // the last one is returned again.
        switch (posform) {
        case 0: key = !has('.') ? '.' : '\xB0'; break;
        case 1: key = !has('\xB0') ? '\xB0' : !has('.') ? '.' : '\''; break;
        case 2: key = !has('\xB0') ? '\xB0' : !has('\'') ? '\'' : !has('.') ? '.' : '"'; break;
        default: key = '.';
        }
    }
    // Lower-case direction letters and o/O (mapped to E) become the compass letters. The letter is
    // tested against the field after this mapping.
    static const std::string from = "ewoOns", to = "EWEENS";
    if (const size_t k = from.find(key); k != std::string::npos) key = to[k];
    // A latitude field takes only N/S and a longitude field only E/W; the wrong pair is refused.
    if ((lat_field && (key == 'E' || key == 'W')) || (!lat_field && (key == 'N' || key == 'S'))) {
        refused = true;
        return 0;
    }
    return vb::ucase(std::string(1, key))[0];
}

namespace {

// The point's position from its three fields.
core::pos_rec fields_pos(const CalFrame& f, size_t i)
{
    // The text is read onto the current working position.
    core::pos_rec p = cal_pos_work[i];
    geo::grid_text_to_pos(text_of(f.zone[i]), text_of(f.lon[i]), text_of(f.lat[i]), p);
    return p;
}

// A grid text's number in kilometres.
double grid_km_value(const std::string& s) { return core::grid_km ? vb::val(s) : vb::val(s) / 1000; }

}   // namespace

std::string view_zone()
{
    std::string z, e, n;
    geo::pos_to_grid_text(view_mid, z, e, n, 0);
    return z;
}

void lat_Change(int index)
{
    CalFrame* f = CalFrame::get();
    if (!f || index < 0 || index > 1) return;
    const size_t i = size_t(index);
    try {
        // With point 2 fixed, each change of point 1 moves point 2 by the kept offset: a distance
        // pair in degree formats (below 3), km in grid formats.
        if (i == 0 && f->fest->isChecked()) {
            core::pos_rec p = fields_pos(*f, 0);
            std::string z;
            const int fmt = geo::posform_sel;
            if (fmt < 3) {
                geo::dist_to_wgs(fest_d1, fest_d2, p, p);
            } else {
                std::string e, n;
                if (fmt < 8) {
                    // Formats 3..7 work in the view's zone, as fest_Click did when it took the
                    // offset. Format 8 and above take the position's own zone.
                    z = view_zone();
                    geo::pos_to_grid_text(p, z, e, n, 1);
                } else {
                    geo::pos_to_grid_text(p, z, e, n, 0);
                }
                const std::string east = geo::dec_point(vb::format(grid_km_value(e) + fest_d1, "#.000"));
                const std::string north = geo::dec_point(vb::format(grid_km_value(n) + fest_d2, "#.000"));
                // The shifted grid numbers are read back in plane mode with three decimals of km.
                geo::grid_text_to_pos(z, east, north, p, geo::GridRead::plane);
            }
            std::string e2, n2;
            geo::pos_to_grid_text(p, z, e2, n2, fmt < 8 ? 1 : 0);
            f->lon[1]->setText(platform::to_q(e2));
            f->lat[1]->setText(platform::to_q(n2));
            f->zone[1]->setText(platform::to_q(z));
            cal_pos_work[1] = p;
        }
        // While wayp_Click copies a waypoint into the fields, its setText calls end here, so the
        // chosen waypoint and its comment are kept.
        if (!wp_copy_busy) {
            f->kom[i]->clear();
            // Shows point index as typed by hand (text 6370).
            f->wayp[i]->setEditText(platform::to_q(core::lang_text(6370)));
            cal_pos_work[i] = fields_pos(*f, i);
            cal_check_frame();
            cal_panel_state();
        }
    } catch (const std::exception& e) {
        platform::report_error(e, "lat_change");
    }
}

void fest_Click()
{
    CalFrame* f = CalFrame::get();
    if (!f) return;
    const bool on = f->fest->isChecked();
    // A fixed point 2 follows point 1, so its own entry is disabled.
    f->wayp[1]->setEnabled(!on);
    f->lat[1]->setEnabled(!on);
    f->lon[1]->setEnabled(!on);
    f->zone[1]->setEnabled(!on);
    if (!on) return;
    try {
        const core::pos_rec p1 = fields_pos(*f, 0), p2 = fields_pos(*f, 1);
        if (geo::posform_sel < 3) {
            // Degree formats keep the offset as dist_dir's two values from p2 and p1; lat_Change
            // hands them back to dist_to_wgs.
            geo::dist_dir(p2, p1, fest_d1, fest_d2);
            return;
        }
        std::string z = view_zone(), e1, n1, e2, n2;
        geo::pos_to_grid_text(p1, z, e1, n1, 1);
        geo::pos_to_grid_text(p2, z, e2, n2, 1);
        // Grid formats keep east and north differences in km, both points taken in the view's
        // zone.
        fest_d1 = float(grid_km_value(e2) - grid_km_value(e1));
        fest_d2 = float(grid_km_value(n2) - grid_km_value(n1));
    } catch (const std::exception& e) {
        platform::report_error(e, "fest_Click");
    }
}

void wayp_Click(int index)
{
    CalFrame* f = CalFrame::get();
    if (!f || index < 0 || index > 1) return;
    const size_t i = size_t(index);
    // Stops lat_Change, run by the setText calls below, from clearing the waypoint just chosen.
    wp_copy_busy = true;
    QComboBox* c = f->wayp[i];
    const int item = c->currentIndex();
    // The item's data holds the waypoint index; -1 without a current item.
    const int w = item >= 0 ? c->itemData(item).toInt() : -1;
    // The text must still equal the waypoint's name. Text typed over the list clears the field and
    // the comment.
    if (w >= 0 && w <= core::wayp_anz && w < core::wayp.size() &&
        platform::from_q(c->currentText()) == core::wayp[w].name()) {
        // While the frame itself selects the source waypoint, only the comment is copied and the
        // typed position stays.
        if (!wp_list_busy) {
            std::string z, e, n;
            geo::pos_to_grid_text(core::wayp[w].pos(), z, e, n, 0);
            f->lon[i]->setText(platform::to_q(e));
            f->lat[i]->setText(platform::to_q(n));
            f->zone[i]->setText(platform::to_q(z));
            cal_pos_work[i] = core::wayp[w].pos();
        }
        f->kom[i]->setText(platform::to_q(vb::lcase(core::wayp[w].comment())));
    } else {
        f->kom[i]->clear();
        c->setEditText(QString());
    }
    wp_copy_busy = false;
    cal_check_frame();
    cal_panel_state();
}

int16_t dpi_of(const std::string& s)
{
    // A text that is no number gives 0. The rounded value must fit int16_t, else 0.
    const double v = geo::round_even(core::ini_number(s).value_or(0));
    return std::isfinite(v) && v >= -32768 && v <= 32767 ? int16_t(v) : int16_t(0);
}

void scanres_Click()
{
    CalFrame* f = CalFrame::get();
    // Outside calibration mode the resolution box changes nothing.
    if (!f || !cal_mode) return;
    cal_check_frame();
    scan_dpi = dpi_of(platform::from_q(f->scanres->currentText()));
}

void panel_option_set(const std::function<void()>& change)
{
    // The panel's controls are read into the options before the change and shown again after it; a
    // missing hook skips its step.
    if (hook_panel_get) hook_panel_get();
    change();
    if (hook_panel_put) hook_panel_put();
}

int panel_scale_mode()
{
    // The controls are read first, so the mode matches what the panel shows.
    if (hook_panel_get) hook_panel_get();
    return panel.massstab_akt;
}

void panel_scale_mode_set(int mode)
{
    panel_option_set([mode] { panel.massstab_akt = mode; });
}

void cal_reset()
{
    cal_changed = 0;
    cal_pos_work = {};
    cal_file_last.clear();
    fest_d1 = fest_d2 = 0;
    wp_copy_busy = wp_list_busy = false;
    // A time far in the past makes a preview due at once in cal_preview_due.
    cal_change_at = -1e300;
}

}   // namespace map
