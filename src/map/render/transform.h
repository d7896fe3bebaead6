// Positions to drawing coordinates and back. The forward transform runs in two stages: the
// position becomes metres east and north of the view's origin corner (a sinusoidal projection
// about the view's central meridian in the degree formats, grid differences in the grid
// formats), then the metres go through the map's rotation and stretch, the scale, the sheet
// margins and the sheet position into drawing units (millimetres, y downward).
#pragma once

#include "core/pos.h"

#include <cstdint>

namespace map {

// 32-bit float radians per semicircle, as every transform holds it.
inline constexpr float semi_rad_f = float(3.141592654 / 2147483648.0);
inline constexpr double deg_rad = 0.017453292522222223;   // radians per degree
inline constexpr double earth_r = 6378137.0;

// Metres east (x) and north (y) of the view's origin corner; both no_xy when the point has no
// grid coordinates. Errors are reported (" in wgs_to_xy_m") and leave x and y as they were.
void wgs_to_xy_m(const core::pos_rec& pos, float& x, float& y);
// Drawing coordinates through map m (0 or more), the map that covers the point (-1), or metres
// after map 0's rotation and stretch (-2).
void wgs_to_xy(const core::pos_rec& pos, float& x, float& y, int m);
// The position at a drawing point, through the map that covers it (" in xy_to_wgs" on errors).
void xy_to_wgs(float x, float y, core::pos_rec& pos);
// Drawing coordinates of waypoint i / track point i, from the record's cache or computed and cached.
void wp_xy(int i, float& x, float& y);
void track_pt_xy(int i, float& x, float& y);
// Latitude and longitude extent of one sheet's inner area, semicircles.
void view_span(core::pos_rec& span);
// The panel's sheet scroll bars and their labels from sheet_step_x and sheet_step_y.
void scroll_set();

}   // namespace map
