/*
 * Fits a scanned map's y stretch, rotation, scale and corner positions to two calibration points,
 * and fills the calibration page's check lines. fit works in one of two ways. For geographic
 * position formats (posform_sel below 3) it uses distance and bearing on the sphere. For grid
 * formats it uses the easting and northing differences of the points' grid texts. cal_set and
 * cal_fit wrap fit: the first reports errors, the second tells them once per file and sets scale
 * to 0. cal_check reads the page, fits map 0 through cal_set and hands rotation and scale to
 * cal_check_show.
 */
#include "map/render/calfit.h"

#include "core/globals.h"
#include "core/lang.h"
#include "core/settings.h"
#include "geo/degtext.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "geo/sphere.h"
#include "geo/textpos.h"
#include "geo/vbmath.h"
#include "map/render/calfile.h"
#include "map/render/transform.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <cmath>

namespace map {

namespace {

using geo::sng;

// Pixel vector (dx, dy) with the stretch applied to y: its length and its angle from the x axis.
struct PixVec {
    double len, angle;
};
// The y difference is divided by the stretch before length and angle are taken, so the vector is
// measured as on the unstretched map.
PixVec pix_vec(double dx, double dy, float stretch)
{
    dy = geo::vdiv(dy, stretch);
    return {std::sqrt(dx * dx + dy * dy), geo::arc_tan2(dx, dy)};
}

std::string grid_km_text(double v) { return geo::dec_point(vb::format(v, "#.000")); }

// The fit; errors go to the caller.
void fit(const cal_pkt_rec& p1, const cal_pkt_rec& p2, float& scale, int m)
{
    const int k = m < 0 ? 0 : m;
    karte_rec& K = karte_at(k);
    // map_stretch is in percent: 2 gives 1.02, and for a picture wider than high its inverse,
    // about 0.980. The stretch is stored before the distance check, so it changes even when the
    // fit returns early.
    float st = sng(1 + double(map_stretch) / 100);
    if (K.pic_w > K.pic_h) st = sng(geo::vdiv(1, st));
    K.y_stretch = st;
    const PixVec v = pix_vec(p2.px - p1.px, p2.py - p1.py, st);
    float rot;
    if (geo::posform_sel < 3) {
        float g, b;
        geo::dist_dir(p2.pos, p1.pos, g, b);
        // Coinciding positions or pixels would divide by zero below; scale 0 tells the caller, and
        // rotation and corners stay as they were.
        if (g == 0 || v.len == 0) {
            scale = 0;
            return;
        }
        scale = sng(v.len / g);
        // Turns the pixel angle from radians into degrees, taken as 90 minus it, so it can be
        // compared with the bearing b; their difference is the map's rotation.
        const double bp = 90 - v.angle / deg_rad;
        rot = sng(bp - b);
        if (m >= 0) {
            // Each corner is found from point 1. Its pixel vector gives a direction and, divided
            // by the scale, a distance. dist_to_wgs goes that far from p1's position once the
            // rotation is taken off the direction.
            auto corner = [&](double cx, double cy, core::pos_rec& out) {
                const PixVec c = pix_vec(cx - p1.px, cy - p1.py, st);
                const double bc = 90 - c.angle / deg_rad;
                geo::dist_to_wgs(sng(c.len / scale), sng(bc - rot), p1.pos, out);
            };
            corner(0, 0, K.corner1);
            corner(K.pic_w, K.pic_h, K.corner2);
        }
    } else {
        std::string z1, e1, n1, z2, e2, n2;
        geo::pos_to_grid_text(p1.pos, z1, e1, n1, 1);
        geo::pos_to_grid_text(p2.pos, z2, e2, n2, 1);
        const double de = vb::val(e2) - vb::val(e1), dn = vb::val(n2) - vb::val(n1);
        const double g = std::sqrt(de * de + dn * dn);
        if (g == 0 || v.len == 0) {
            scale = 0;
            return;
        }
        scale = sng(v.len / g);
        // r (radians) is the pixel direction minus the grid direction between the points; the
        // corners subtract it again to turn pixel directions into grid directions.
        const double r = v.angle - geo::arc_tan2(de, dn);
        if (m >= 0) {
            // Corner 1 (pixel 0,0) is measured from p1 and corner 2 (pic_w, pic_h) from p2, and
            // both are read in p2's zone z2.
            auto corner = [&](const cal_pkt_rec& base, const std::string& be, const std::string& bn, double cx,
                              double cy, core::pos_rec& out) {
                const PixVec c = pix_vec(cx - base.px, cy - base.py, st);
                const double dc = c.len / scale, ac = c.angle - r;
                double east = vb::val(be) + dc * std::cos(ac), north = vb::val(bn) + dc * std::sin(ac);
                // Without core::grid_km the grid texts hold metres, while grid_km_text writes
                // kilometres with three decimals, so the sums are divided by 1000.
                if (!core::grid_km) {
                    east /= 1000;
                    north /= 1000;
                }
                geo::grid_text_to_pos(z2, grid_km_text(east), grid_km_text(north), out, geo::GridRead::plane);
            };
            corner(p1, e1, n1, 0, 0, K.corner1);
            corner(p2, e2, n2, K.pic_w, K.pic_h, K.corner2);
        }
        rot = sng(-r / deg_rad);
        // scale is pixels per grid-text unit. With metre texts it is multiplied by 1000 to give
        // pixels per kilometre, then divided by 1000 and multiplied by core::einh_fak.
        double s = scale;
        if (!core::grid_km) s *= 1000;
        scale = sng(s / 1000 * core::einh_fak);
    }
    while (rot > 180) rot = sng(double(rot) - 360);
    while (rot < -180) rot = sng(double(rot) + 360);
    // The loops above bring rot into -180 to 180 by whole turns, so 190 becomes -170.
    K.rotation = rot;
}

}   // namespace

void cal_set(const cal_pkt_rec& p1, const cal_pkt_rec& p2, float& scale, int m)
{
    try {
        fit(p1, p2, scale, m);
    } catch (const std::exception& e) {
        platform::report_error(e, "cal_set");
    }
}

bool cal_fit(const cal_pkt_rec& p1, const cal_pkt_rec& p2, float& scale, int m, const std::string& path)
{
    try {
        fit(p1, p2, scale, m);
        return true;
    } catch (const std::exception&) {
        // A fit that threw may already have set scale, so it is cleared to the same 0 that
        // coinciding points give.
        scale = 0;
        cal_tell_once(path, core::lang_text(9650, path));
        return false;
    }
}

void cal_check_show(float rot, float scale, CalPage& page)
{
    // Under 0.05 degrees the rotation shows as 0°, and the sign only picks direction text 4720 or
    // 4730. Above 20 degrees the line gets the 0xFFFF background; from 45 degrees OK is disabled.
    const double ar = std::fabs(double(rot));
    std::string line = core::lang_text(geo::posform_sel < 3 ? 4700 : 4710) + " ";
    if (ar >= 0.05) line += vb::format(ar, "0.0") + core::lang_text(rot < 0 ? 4720 : 4730);
    else line += "0\xB0";
    page.tip[1] = line;
    page.tip1_back = ar > 20 ? 0xFFFF : core::back_col;
    page.tip[2] = core::lang_text(4740, vb::format(scale, "0"), core::dist_unit);
    page.ok_enabled = ar < 45;
    const double dpi = std::floor(vb::val(page.scanres));
    if (dpi == 0) {
        page.tip[3] = core::lang_text(4760);
        return;
    }
    // Pixels per metre of the scan (dpi times 39.37 inches per metre) over the scale give the
    // map's scale number. With einh_fak 1, 300 dpi and scale 1.18: 11811 / 1.18 ≈ 10009. From
    // 10000 up it goes to a multiple of 500: trunc(10259 / 500) * 500 = 10000.
    double n = geo::round_even(double(core::einh_fak) * dpi * 39.3700787 / scale);
    if (n >= 10000) n = std::trunc((n + 250) / 500) * 500;
    page.tip[3] = core::lang_text(4750, geo::scale_text(vb::clng(n)));
}

void cal_check(CalPage& page)
{
    try {
        page.tip[1] = core::lang_text(3541);
        page.tip[2] = core::lang_text(3542);
        if (cal_state < 3) return;
        bool complete = true;
        for (int i = 0; i < 2; ++i)
            if (page.lat[size_t(i)].empty() || page.lon[size_t(i)].empty()) complete = false;
        float scale = 0, rot = 0;
        if (complete) {
            std::array<cal_pkt_rec, 2> pts;
            for (size_t i = 0; i < 2; ++i) {
                auto before_slash = [](const std::string& s) { return geo::dec_point(s.substr(0, s.find('/'))); };
                // The pixel labels read "x/width", so only the part before the slash is the
                // coordinate.
                pts[i].px = vb::val(before_slash(page.x[i]));
                pts[i].py = vb::val(before_slash(page.y[i]));
                // A point whose texts name no place leaves the check incomplete (never 0/0).
                if (!geo::grid_text_to_pos(page.zone[i], page.lon[i], page.lat[i], pts[i].pos)) complete = false;
            }
            if (complete) {
                // cal_set with m -1 fits map 0 without corners but still writes its rotation. The
                // fitted value is picked up and the old one put back.
                const float kept = karte_at(0).rotation;
                cal_set(pts[0], pts[1], scale, -1);
                rot = karte_at(0).rotation;
                karte_at(0).rotation = kept;
            }
        }
        // An incomplete page or coinciding points bring back the prompt lines, a yellow Tip(1) and
        // a disabled OK.
        if (!complete || scale == 0) {
            page.tip[1] = core::lang_text(3541);
            page.tip[2] = core::lang_text(3542);
            page.tip[3].clear();
            page.tip1_back = 0xFFFF;
            page.ok_enabled = false;
            return;
        }
        cal_check_show(rot, scale, page);
    } catch (const std::exception& e) {
        platform::msgbox(std::string(e.what()) + "in cal_check", platform::vbCritical);
    }
}

}   // namespace map
