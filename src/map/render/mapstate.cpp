/*
 * Holds the shared map state's out-of-line parts: sizing and checked access for the hit grid,
 * checked access to the map table, the visibility query through its hook, and the reset that
 * returns every value to its start and also empties the picture slots and the record of faults
 * already told.
 */
#include "map/render/mapstate.h"

#include "map/render/calfile.h"
#include "map/render/mapfind.h"

#include "geo/vbmath.h"
#include "platform/vb.h"

#include <cmath>

namespace map {

void HitGrid::create(float w, float h)
{
    // Upper bounds are the size plus 2, rounded half to even: 10.5 by 4 units gives x -2..12 and y
    // -2..6. A size below -4 still keeps one cell per axis.
    ub_x_ = int(geo::round_even(double(w) + 2));
    ub_y_ = int(geo::round_even(double(h) + 2));
    if (ub_x_ < lb) ub_x_ = lb;
    if (ub_y_ < lb) ub_y_ = lb;
    cells_.assign(size_t(ub_x_ - lb + 1) * size_t(ub_y_ - lb + 1) * 3, 0);
    ++generation_;
}

void HitGrid::clear()
{
    // Bounds below lb make every at() fail its range check.
    ub_x_ = ub_y_ = lb - 1;
    cells_.clear();
    ++generation_;
}

int16_t& HitGrid::at(int x, int y, int layer)
{
    if (x < lb || x > ub_x_ || y < lb || y > ub_y_ || layer < 0 || layer > 2) vb::raise(vb::errSubscript);
    const size_t w = size_t(ub_x_ - lb + 1), h = size_t(ub_y_ - lb + 1);
    // Cells are stored layer by layer, then row by row.
    return cells_[(size_t(layer) * h + size_t(y - lb)) * w + size_t(x - lb)];
}

int16_t HitGrid::at(int x, int y, int layer) const { return const_cast<HitGrid*>(this)->at(x, y, layer); }

karte_rec& karte_at(int k)
{
    if (k < 0 || k >= int(karte.size())) vb::raise(vb::errSubscript);
    return karte[size_t(k)];
}

// False while no map window has set the hook.
bool map_window_visible() { return hook_map_window_visible && hook_map_window_visible(); }

void map_render_reset()
{
    zeich_scale = 0;
    draw_w = draw_h = 0;
    sheet_off_x = sheet_off_y = sheet_scroll_x = sheet_scroll_y = 0;
    sheet_step_x = sheet_step_y = 0;
    view_lat0 = view_lon0 = view_lat1 = view_lon1 = 0;
    view_mid = {};
    hit_grid.clear();
    // One blank record stays, since element 0 is the current map.
    karte.assign(1, karte_rec{});
    karte_anz = 0;
    cal_pkt = {};
    cal_state = 0;
    map_stretch = 0;
    scan_dpi = 0;
    cal_file.clear();
    karte_dir.clear();
    karte_titel.clear();
    karte_titel2.clear();
    hook_titles_shown = nullptr;
    hook_map_window_visible = nullptr;
    diag_mode = 0;
    diag_rect = {};
    win_scale_h = 0;
    mark_d = {};
    hook_overlay_changed = nullptr;
    blatt_x = blatt_y = {};
    scroll_busy = false;
    hook_sheet_scroll_show = nullptr;
    pic_slots_reset();
    cal_told_reset();
}

}   // namespace map
