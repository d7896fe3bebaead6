/*
 * Converts positions to drawing coordinates and back, and caches the results for waypoints and
 * track points. wgs_to_xy_m gives metres from the view's origin corner. It uses a sinusoidal
 * projection in the degree formats and grid text differences in the grid formats. wgs_to_xy then
 * applies the map's rotation, y stretch, zeich_scale and sheet offsets. With m = -1 it repeats
 * once through the map whose picture lies under the first result. xy_to_wgs runs the same steps
 * backward. The draw_x caches treat 0 as not yet computed.
 */
#include "map/render/transform.h"

#include "core/globals.h"
#include "core/waypoints.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "geo/textpos.h"
#include "geo/vbmath.h"
#include "map/render/mapstate.h"
#include "core/track.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <cmath>

namespace map {

namespace {

using geo::cos_d;
using geo::sin_d;
using geo::sng;

// Semicircles to radians, rounded to float: 2^31 semicircles come to about pi.
float rad_of(int32_t semi) { return sng(double(semi) * double(semi_rad_f)); }

// The view's central meridian in radians: the halves of the corner longitudes, added.
float central_meridian() { return sng((double(view_lon0) / 2 + double(view_lon1) / 2) * double(semi_rad_f)); }

// UTM and MGRS: a zone text whose second or third character is a southern latitude band.
bool southern_band(const std::string& zone)
{
    static const std::string bands = "CDEFGHJKLM";
    // vb::mid counts from 1, so i = 2 and 3 test the second and third characters; "33H" is
    // southern through its 'H'.
    for (long i = 2; i <= 3; ++i) {
        const std::string c = vb::mid(zone, i, 1);
        if (!c.empty() && bands.find(c[0]) != std::string::npos) return true;
    }
    return false;
}

// Northing with the band rule: southern bands count from the equator downward.
double band_northing(const std::string& zone, const std::string& north)
{
    double n = vb::val(north);
    // Only formats 3 and 4 get the shift: 10000 when grid texts are in kilometres, 10,000,000 when
    // in metres.
    if ((geo::posform_sel == 3 || geo::posform_sel == 4) && southern_band(zone)) n -= core::grid_km ? 10000 : 10000000;
    return n;
}

// Rounds half to even, so 2.5 falls in cell 2 and 3.5 in cell 4.
int cell_of(float v) { return int(geo::round_even(double(v))); }

// The map whose picture was painted over the drawing point (layer 2 of the hit grid): 0 over no
// picture, -1 when the point lies outside the grid. The grid outlives the map table (opening the
// map panel cuts the table to the current map until the next drawing), so a map the table no
// longer holds counts as map 0.
int map_at(float x, float y)
{
    // ub gives the highest index of each dimension, so a point exactly on the last cell still
    // counts as inside.
    if (hit_grid.empty() || x < 0 || y < 0 || x > hit_grid.ub(1) || y > hit_grid.ub(2)) return -1;
    // Layer 2 stores the map index plus one, so a stored 0 becomes -1 and reads as no picture.
    const int k = hit_grid.at(cell_of(x), cell_of(y), 2) - 1;
    return k < 0 || k >= int(karte.size()) ? 0 : k;
}

}   // namespace

void wgs_to_xy_m(const core::pos_rec& pos, float& x, float& y)
{
    try {
        if (geo::posform_sel < 3) {
            const float lat = rad_of(pos.lat), lon = rad_of(pos.lon);
            const float lat0 = rad_of(view_lat0), lon0 = rad_of(view_lon0);
            const float c = central_meridian();
            // y is arc length along the meridian. x is the point's longitude offset from the
            // central meridian times the cosine of its own latitude, minus the same for the origin
            // corner, so the corner lands on (0,0).
            const float yy = sng(double(lat - lat0) * earth_r);
            const float xx = sng(double(lon - c) * cos_d(lat) * earth_r - double(lon0 - c) * cos_d(lat0) * earth_r);
            x = xx;
            y = yy;
            return;
        }
        std::string z0, e0, n0, z, e, n;
        // The corner and the point are both turned into grid text with the same last argument, so
        // their difference is a plain grid distance.
        geo::pos_to_grid_text(core::pos_rec{view_lat0, view_lon0}, z0, e0, n0, 1);
        const double north0 = band_northing(z0, n0);
        geo::pos_to_grid_text(pos, z, e, n, 1);
        const double north = band_northing(z, n);
        // An empty easting or northing means the format gives this point no grid coordinates.
        if (!e.empty() && !n.empty()) {
            double xx = vb::val(e) - vb::val(e0), yy = north - north0;
            // grid_km texts are in kilometres; times 1000 gives metres, as in the degree branch.
            if (core::grid_km) {
                xx *= 1000;
                yy *= 1000;
            }
            x = sng(xx);
            y = sng(yy);
        } else {
            x = y = no_xy;
        }
    } catch (const std::exception& ex) {
        platform::report_error(ex, "wgs_to_xy_m");
    }
}

void wgs_to_xy(const core::pos_rec& pos, float& x, float& y, int m)
{
    // At most two rounds: the second runs only when m was -1 and the first result fell on another
    // map's picture, which then becomes m.
    for (int round = 0; round < 2; ++round) {
        // Both -1 and -2 start with map 0.
        const int k = m < 0 ? 0 : m;
        wgs_to_xy_m(pos, x, y);
        if (x == no_xy || y == no_xy) return;
        const karte_rec& K = karte_at(k);
        if (K.rotation != 0) {
            const float r = sng(double(K.rotation) * deg_rad);
            // Turns by the map's rotation in degrees: at 90 degrees, (1,0) becomes (0,-1).
            const float xr = sng(double(x) * cos_d(r) + double(y) * sin_d(r));
            const float yr = sng(double(y) * cos_d(r) - double(x) * sin_d(r));
            x = xr;
            y = yr;
        }
        y = sng(double(y) * double(K.y_stretch));
        if (m != -2) {
            // A zero scale would divide by zero, so every point goes to (0,0).
            if (zeich_scale == 0) {
                x = y = 0;
            } else {
                // Metres divided by zeich_scale, times 1000, give millimetres: 500 m at 25000 is
                // 20 mm. y is taken from draw_h because drawing y runs downward.
                x = sng(double(x) / zeich_scale * 1000 + sheet_off_x - double(sheet_scroll_x) * sheet_step_x);
                y = sng(double(draw_h) - double(y) / zeich_scale * 1000 - sheet_off_y +
                        double(sheet_scroll_y) * sheet_step_y);
            }
        }
        // A fixed map or raw metres need no second look.
        if (m >= 0 || m == -2) return;
        const int covering = map_at(x, y);
        // When the point is off the grid or already on the covering map, the first result stands.
        if (covering < 0 || covering == k) return;
        m = covering;
    }
}

void xy_to_wgs(float x, float y, core::pos_rec& pos)
{
    try {
        // Outside the hit grid the point is read through map 0.
        int k = map_at(x, y);
        if (k < 0) k = 0;
        const karte_rec& K = karte_at(k);
        // The inverse of wgs_to_xy's sheet step: drawing millimetres back to metres east and north
        // of the origin.
        float xm = sng((double(sheet_scroll_x) * sheet_step_x + x - sheet_off_x) * zeich_scale / 1000);
        float ym = sng((double(draw_h) - y - sheet_off_y + double(sheet_scroll_y) * sheet_step_y) * zeich_scale / 1000);
        // The stretch is undone before the rotation, the reverse of the forward order.
        ym = sng(geo::vdiv(ym, K.y_stretch));
        if (K.rotation != 0) {
            // The negative angle undoes the forward rotation.
            const float r = sng(-double(K.rotation) * deg_rad);
            const float xr = sng(double(ym) * sin_d(r) + double(xm) * cos_d(r));
            const float yr = sng(double(ym) * cos_d(r) - double(xm) * sin_d(r));
            xm = xr;
            ym = yr;
        }
        if (geo::posform_sel < 3) {
            pos.lat = vb::clng(double(ym) / earth_r / double(semi_rad_f) + view_lat0);
            const float lat = rad_of(pos.lat), lat0 = rad_of(view_lat0), lon0 = rad_of(view_lon0);
            const float c = central_meridian();
            // Solves the forward x formula for longitude, using the latitude just found.
            float lon = sng(geo::vdiv(double(lon0 - c) * cos_d(lat0) * earth_r + xm, cos_d(lat)) / earth_r + c);
            if (lon >= 3.1415927f) lon = sng(3.1415612380734603);
            else if (lon < -3.1415927f) lon = sng(-3.141592654);
            pos.lon = vb::clng(double(lon) / double(semi_rad_f));
            return;
        }
        double xk = xm, yk = ym;
        if (core::grid_km) {
            xk /= 1000;
            yk /= 1000;
        }
        std::string zone, e0, n0, dummy_e, dummy_n;
        // The zone comes from the view's middle, while the easting and northing offsets come from
        // the origin corner.
        geo::pos_to_grid_text(view_mid, zone, dummy_e, dummy_n, 0);
        std::string z0;
        geo::pos_to_grid_text(core::pos_rec{view_lat0, view_lon0}, z0, e0, n0, 1);
        double east = xk + vb::val(e0), north = yk + vb::val(n0);
        // The grid text is written in kilometres with three decimals, so metres are divided by
        // 1000 first.
        if (!core::grid_km) {
            east /= 1000;
            north /= 1000;
        }
        geo::grid_text_to_pos(zone, geo::dec_point(vb::format(east, "#.000")),
                              geo::dec_point(vb::format(north, "#.000")), pos, geo::GridRead::plane);
    } catch (const std::exception& ex) {
        platform::report_error(ex, "xy_to_wgs");
    }
}

void wp_xy(int i, float& x, float& y)
{
    // wayp_anz is itself a valid index, the last one.
    if (i < 0 || i > core::wayp_anz) {
        x = y = no_xy;
        return;
    }
    core::wayp_rec& w = core::wayp[i];
    x = w.draw_x;
    y = w.draw_y;
    // A cached x of 0 counts as not computed, so a point drawn exactly at x = 0 is computed again
    // on each call.
    if (x != 0) return;
    wgs_to_xy(w.pos(), x, y, -1);
    w.draw_x = x;
    w.draw_y = y;
}

void track_pt_xy(int i, float& x, float& y)
{
    // A negative track_anz means there are no track points.
    if (core::track_anz < 0) {
        x = no_xy;
        y = 0;
        return;
    }
    // Indices outside the range are pulled to the first or last point rather than refused.
    if (i < 0) i = 0;
    if (i > core::track_anz) i = core::track_anz;
    core::track_rec& p = core::track_pts.at(size_t(i));
    x = p.draw_x;
    y = p.draw_y;
    if (x != 0) return;
    wgs_to_xy(p.pos, x, y, -1);
    p.draw_x = x;
    p.draw_y = y;
}

void view_span(core::pos_rec& span)
{
    core::pos_rec a, b;
    xy_to_wgs(sheet_off_x, vb::to_i16(int(sheet_off_y) + sheet_scroll_y), a);
    xy_to_wgs(vb::to_i16(int(sheet_off_x) + sheet_scroll_x), sheet_off_y, b);
    span.lat = vb::to_i32(int64_t(b.lat) - a.lat);
    float d = sng(double(float(b.lon)) - a.lon);
    if (d < -2147483648.0f) d = -2147483648.0f;
    else if (d >= 2147483648.0f) d = 2147000064.0f;
    span.lon = vb::clng(d);
}

namespace {

// An out-of-range value pins the bar to its end and clears its label; a value in range shows the
// sheet number.
void bar_set(SheetScroll& bar, long v, double sheet)
{
    if (v < bar.min) {
        bar.value = bar.min;
        bar.label.clear();
    } else if (v > bar.max) {
        bar.value = bar.max;
        bar.label.clear();
    } else {
        bar.value = int(v);
        bar.label = vb::cstr(sheet);
    }
}

}   // namespace

void scroll_set()
{
    // scroll_busy stays set while the bars are changed here, for code that checks it.
    scroll_busy = true;
    // The bars count tenths of a sheet: a sheet_step_x of 1.5 gives value 15 and label 2.5.
    const long vx = vb::clng(double(sheet_step_x) * 10);
    bar_set(blatt_x, vx, double(vx) / 10 + 1);
    // The vertical bar counts down from its max, so a larger step gives a smaller value.
    const long vy = vb::clng(blatt_y.max - double(sheet_step_y) * 10);
    bar_set(blatt_y, vy, double(blatt_y.max - vy) / 10 + 1);
    if (hook_sheet_scroll_show) hook_sheet_scroll_show();
    scroll_busy = false;
}

}   // namespace map
