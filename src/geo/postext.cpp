#include "geo/postext.h"

#include "geo/units.h"
#include "geo/datum.h"
#include "geo/degtext.h"
#include "geo/grids.h"
#include "geo/mgrs.h"
#include "geo/nzmg.h"
#include "geo/projection.h"
#include "geo/select.h"
#include "geo/sphere.h"
#include "geo/state.h"
#include "geo/textpos.h"
#include "geo/vbmath.h"
#include "platform/vb.h"

#include <cmath>

namespace geo {

namespace {

constexpr int32_t polar_limit = 1049880895;   // 88.0 degrees in semicircles

// Relative entry: the default prefix, a TAB and the offset from the prefix's value in whole
// map millimetres at the map scale.
std::string rel_text_from(const std::string& prefix, double value, double default_value)
{
    const double off = (value - default_value) / static_cast<double>(massstab) * 1000;
    return prefix + "\t" + vb::format(vb::clng(off), "0");
}

std::string rel_text(const std::string& prefix, double value, int digits)
{
    return rel_text_from(prefix, value, grid_num_parse(prefix, digits));
}

// A grid value in whole metres with `digits` digits, or with grid_km in kilometres with three
// decimals (the same leading digits and a point).
std::string grid_value_text(double metres, int digits)
{
    if (grid_km) return vb::format(metres / 1000.0, std::string(static_cast<size_t>(digits - 3), '0') + ".000");
    return vb::format(metres, std::string(static_cast<size_t>(digits), '0'));
}

// Whether the zone text's character at `pos` (1-based) is a southern band letter; a zone without
// one is northern, as the reader takes it.
bool rel_southern(const std::string& zone, long pos)
{
    const std::string c = vb::ucase(vb::mid(zone, pos < 1 ? 1 : pos, 1));
    return !c.empty() && southern_bands.find(c[0]) != std::string::npos;
}

void arm_degrees(const pos_rec& p, float phi, float lam, bool rel, std::string& zone, std::string& east,
                 std::string& north)
{
    if (!rel) {
        // On WGS 84 itself the stored semicircles are the degrees (the shift's float steps
        // would move the fifth decimal); on another datum the shifted angles.
        const bool wgs = datum_akt_is_wgs();
        constexpr double semi_deg = 180.0 / 2147483648.0;
        east = deg_text(wgs ? p.lon * semi_deg : lam / degree, "E");
        north = deg_text(wgs ? p.lat * semi_deg : phi / degree, "N");
    } else {
        // Measured from the default point: no text when its texts name no place.
        pos_rec def{};
        if (!grid_text_to_pos(wp_default_zone, wp_default_lon, wp_default_lat, def)) {
            east.clear();
            north.clear();
            zone.clear();
            return;
        }
        float d, b;
        dist_dir_flat(p, def, d, b);
        const double m = static_cast<double>(d) * einh_fak;
        const double scale = static_cast<double>(massstab);
        east = wp_default_lon + "\t" + vb::format(vb::clng(m * sin_d(b * degree) / scale * 1000), "0");
        north = wp_default_lat + "\t" + vb::format(vb::clng(m * cos_d(b * degree) / scale * 1000), "0");
    }
    zone.clear();
}

void arm_utm(int format, double phi, double lam, bool rel, bool keep, std::string& zone, std::string& east,
             std::string& north)
{
    const bool mgrs = format == fmt_mgrs;
    const float lat = sng(phi / degree), lon = sng(lam / degree);
    float lam0;
    if (grid_zone_last > 0 && grid_zone_last <= 60) lam0 = sng(grid_zone_last * 6.0 - 183);
    else if (rel) lam0 = sng(vb::val(vb::left(wp_default_zone, 2)) * 6 - 183);
    else lam0 = utm_auto_meridian(lat, lon);
    double X, Y;
    const bool on = tm_forward(phi, lam, lam0, X, Y);
    X *= 0.9996;
    Y *= 0.9996;
    grid_zone_last = vb::cint((static_cast<double>(lam0) + 183) / 6);
    // More than 2000 km from the meridian (with a chosen zone) there is no easting.
    const bool reach = on && std::fabs(Y) <= utm_reach;
    if (!on) {
        east.clear();
        north.clear();
        return;
    }
    const std::string band = utm_band(lat);
    // A text must read back: no text south of the bands (80 degrees south), nor where the
    // northing lies beyond the readable range (south of about 82 degrees, or past the pole).
    if (!keep && !rel && (band == "?" || X < utm_north_min || X > utm_north_max)) {
        east.clear();
        north.clear();
        return;
    }
    std::string zone_text = vb::format(grid_zone_last, "00") + band;
    // MGRS just south of the equator (within half a metre): the northing with its false northing
    // rounds to 10000000, the square above the point's own, which its band's letters cannot
    // name; it is written in the last metre of its own square (9999999), as GeoConvert writes it.
    if (mgrs && !rel && X < 0 && std::round(X + 10000000.0) >= 10000000.0) X = -1.0;
    if (mgrs) {
        if (keep) {
        } else if (rel) {
            grid_square_last = wp_default_zone;
        } else {
            // The squares of a zone name eastings of 100 to 900 km only: a chosen zone cannot
            // name a position farther from its meridian (nor a band beyond 80 degrees south).
            const double e = Y + 500000, n = X < 0 ? X + 10000000 : X;
            const bool columns = e >= 100000 && e < 900000 && n >= 0 && n < 10000000;
            const std::string square = columns ? zone_text + mgrs_square_letters(grid_zone_last, e, n) : std::string();
            if (!columns || !mgrs_square_holds(square, e, n)) {
                east.clear();
                north.clear();
                return;
            }
            grid_square_last = square;
        }
        zone_text = grid_square_last;
    }
    const int digits = mgrs ? 5 : 7;
    if (rel) {
        const int c = mgrs ? mgrs_col_index(grid_square_last) : 0;
        const int r = mgrs ? mgrs_row_northing(grid_square_last) : 0;
        east = rel_text(wp_default_lon, Y + 500000 - c * 100000.0, digits);
        double def_n = grid_num_parse(wp_default_lat, digits);
        const bool south = mgrs ? rel_southern(wp_default_zone, 3)
                                : rel_southern(wp_default_zone, static_cast<long>(wp_default_zone.size()));
        if (south) def_n -= 10000000;
        north = rel_text_from(wp_default_lat, X - r * 100000.0, def_n);
        zone = wp_default_zone;
        return;
    }
    zone = zone_text;
    // whole metres, as written (and never a "-0" on the meridian); south of the equator the false
    // northing goes on first, so that a point just south of it is written 10000000 in its
    // southern band (a northing of 0 there would name no place)
    if (X < 0) X += 10000000.0;
    X = std::round(X) + 0.0;
    Y = std::round(Y) + 0.0;
    if (mgrs) {
        X -= mgrs_row_northing(grid_square_last) * 100000.0;
        Y -= mgrs_col_index(grid_square_last) * 100000.0;
    }
    north = grid_value_text(X, digits);
    if (reach) east = grid_value_text(Y + 500000, digits);
    else east.clear();
}

// South of the equator without a chosen zone there is no Gauss-Krueger text: both texts are
// then empty and the zone text is left as it was.
void arm_gk(double phi, double lam, bool rel, std::string& zone, std::string& east, std::string& north)
{
    float lam0;
    if (grid_zone_last > 0 && grid_zone_last <= 5) {
        lam0 = sng(grid_zone_last * 3.0);
    } else {
        if (rel) lam0 = sng(vb::val(vb::left(wp_default_lon, 1)) * 3);
        else lam0 = gk_auto_meridian(sng(lam / degree));
        if (lam0 < 0) lam0 = 0;
        if (lam0 > 15) lam0 = 15;
        if (phi < 0) {
            east.clear();
            north.clear();
            return;
        }
    }
    double X, Y;
    const bool on = tm_forward(phi, lam, lam0, X, Y);
    grid_zone_last = vb::cint(lam0 / 3.0);
    if (!on) {
        east.clear();
        north.clear();
        return;
    }
    if (rel) {
        east = rel_text_from(wp_default_lon, Y + 500000, grid_num_parse(vb::mid(wp_default_lon, 2), 6));
        north = rel_text(wp_default_lat, X, 7);
    } else {
        const std::string digit = vb::cstr(lam0 / 3.0);
        east = abs_d(Y) > 500000 ? std::string() : digit + grid_value_text(Y + 500000, 6);
        north = grid_value_text(X, 7);
    }
    zone.clear();
}

void arm_swiss(float phi, float lam, bool rel, std::string& zone, std::string& east, std::string& north)
{
    float X, Y;
    swiss_forward(phi, lam, X, Y);
    if (rel) {
        east = rel_text(wp_default_lon, static_cast<double>(Y) + 600000, 6);
        north = rel_text(wp_default_lat, static_cast<double>(X) + 200000, 6);
    } else {
        Y = sng(Y + 600000.0);
        X = sng(X + 200000.0);
        east = grid_value_text(Y, 6);
        north = grid_value_text(X, 6);
        if (!(Y >= 0 && Y < 1000000)) east.clear();
        if (!(X >= 0 && X < 1000000)) north.clear();
    }
    zone.clear();
}

void arm_lambert(float phi, float lam, bool rel, std::string& zone, std::string& east, std::string& north)
{
    int z;
    if (grid_zone_last > 0 && grid_zone_last <= 4) z = grid_zone_last;
    else if (rel) z = vb::cint(vb::val(wp_default_zone));
    else z = lambert_auto_zone(phi, lam);
    grid_zone_last = static_cast<int16_t>(z);
    float E, N;
    lambert_forward(z, phi, lam, E, N);
    if (rel) {
        east = rel_text(wp_default_lon, E, 7);
        north = rel_text(wp_default_lat, N, 7);
        zone = wp_default_zone;
        return;
    }
    east = grid_value_text(E, 7);
    north = grid_value_text(N, 7);
    if (!(E >= 0 && E < 2000000)) east.clear();
    if (!(N >= 0 && N < 5000000)) north.clear();
    zone = vb::format(z, "#");
}

void arm_british_irish(int format, double phi, double lam, bool rel, bool keep, std::string& zone, std::string& east,
                       std::string& north)
{
    const bool gb = format == fmt_british;
    double X, Y;
    if (!tm_forward(phi, lam, gb ? -2.0f : -8.0f, X, Y)) {
        east.clear();
        north.clear();
        return;
    }
    const double k0 = gb ? 0.9996 : 1.000035;
    X = (X - tm_meridian_arc(sng((gb ? 49.0 : 53.5) * degree))) * k0;
    Y *= k0;
    float Nk = sng(X / 1000.0 + (gb ? -100 : 250));
    float Ek = sng(Y / 1000.0 + (gb ? 400 : 200));
    Nk = sng(Nk + 0.0005);
    Ek = sng(Ek + 0.0005);
    if (keep) {
    } else if (rel) {
        grid_square_last = wp_default_zone;
    } else {
        if (gb) {
            const double i = std::floor(Nk / 500.0), j = std::floor(Ek / 500.0);
            if (i < 0 || i > 2 || j < 0 || j > 1) {
                east.clear();
                north.clear();
                return;
            }
            const long l2 = 5 * (static_cast<long>(std::floor(Nk / 100.0)) % 5) +
                            static_cast<long>(std::floor(Ek / 100.0)) % 5;
            grid_square_last = british_500.substr(static_cast<size_t>(2 * i + j), 1) +
                               square_letters.substr(static_cast<size_t>(l2), 1);
        } else {
            const double i = std::floor(Nk / 100.0), j = std::floor(Ek / 100.0);
            if (i < 0 || i > 4 || j < 0 || j > 4) {
                east.clear();
                north.clear();
                return;
            }
            grid_square_last = square_letters.substr(static_cast<size_t>(5 * i + j), 1);
        }
    }
    Nk = sng(Nk - 0.0005);
    Ek = sng(Ek - 0.0005);
    const std::string sq = vb::ucase(grid_square_last);
    long next = 1;
    if (gb) {
        const long k = vb::instr(british_500, vb::mid(sq, 1, 1)) - 1;
        Ek = sng(Ek - (k % 2) * 500.0);
        Nk = sng(Nk - (k / 2) * 500.0);
        next = 2;
    }
    const long k = vb::instr(square_letters, vb::mid(sq, next, 1)) - 1;
    Ek = sng(Ek - (k % 5) * 100.0);
    Nk = sng(Nk - (k / 5) * 100.0);
    if (rel) {
        east = rel_text(wp_default_lon, Ek * 1000.0, 5);
        north = rel_text(wp_default_lat, Nk * 1000.0, 5);
        zone = wp_default_zone;
        return;
    }
    zone = grid_square_last;
    east = grid_value_text(Ek * 1000.0, 5);
    north = grid_value_text(Nk * 1000.0, 5);
}

void arm_nz(float phi, float lam, bool rel, std::string& zone, std::string& east, std::string& north)
{
    float e, n;
    geo_to_nzmg(lam, phi, e, n);
    const float E = sng(e + 2510000.0), N = sng(n + 6023150.0);
    if (rel) {
        east = rel_text(wp_default_lon, E, 7);
        north = rel_text(wp_default_lat, N, 7);
    } else {
        east = grid_value_text(E, 7);
        north = grid_value_text(N, 7);
        if (!(E >= 0 && E < 10000000)) east.clear();
        if (!(N >= 0 && N < 10000000)) north.clear();
    }
    zone.clear();
}

void arm_user(int format, double phi, double lam, bool rel, std::string& zone, std::string& east, std::string& north)
{
    const user_grid_rec& g = user_grid[static_cast<size_t>(format - fmt_user)];
    double X, Y;
    zone.clear();
    // Beyond the projection's reach there is no text.
    if (!tm_forward(phi, lam, g.central_meridian, X, Y)) {
        east.clear();
        north.clear();
        return;
    }
    const double N = (X - tm_meridian_arc(g.lat_origin * degree)) * g.scale + g.false_northing;
    const double E = Y * g.scale + g.false_easting;
    if (rel) {
        east = rel_text(wp_default_lon, E, 7);
        north = rel_text(wp_default_lat, N, 7);
    } else {
        east = grid_value_text(E, 7);
        north = grid_value_text(N, 7);
    }
}

}   // namespace

void pos_to_grid_text(const pos_rec& p, std::string& zone, std::string& east, std::string& north, int16_t keep_zone)
{
    const int format = posform_sel;
    if (format < 0 || format >= format_count()) vb::raise(vb::errSubscript);
    const bool keep = keep_zone != 0;
    bool rel = false;
    if (!keep) {
        grid_zone_last = static_cast<int16_t>(zone_sel < 0 ? 0 : zone_sel);
        rel = wp_relativ == 1;
    }
    float phi, lam;
    datum_shift_from_wgs(p, phi, lam);
    // The transverse Mercator grids on WGS 84 itself take the stored angles whole.
    const bool tm_grid = format == fmt_utm || format == fmt_mgrs || format == fmt_gk || format == fmt_british ||
                         format == fmt_irish || format >= fmt_user;
    const bool whole = tm_grid && datum_akt_is_wgs();
    const double phi_d = whole ? p.lat * semi_rad : phi, lam_d = whole ? p.lon * semi_rad : lam;
    if (format >= fmt_utm && std::abs(static_cast<long long>(p.lat)) > polar_limit) {
        zone.clear();
        east.clear();
        north.clear();
        return;
    }
    switch (format) {
    case fmt_deg:
    case fmt_deg_min:
    case fmt_deg_min_sec: arm_degrees(p, phi, lam, rel, zone, east, north); break;
    case fmt_utm:
    case fmt_mgrs: arm_utm(format, phi_d, lam_d, rel, keep, zone, east, north); break;
    case fmt_gk: arm_gk(phi_d, lam_d, rel, zone, east, north); break;
    case fmt_swiss: arm_swiss(phi, lam, rel, zone, east, north); break;
    case fmt_lambert: arm_lambert(phi, lam, rel, zone, east, north); break;
    case fmt_british:
    case fmt_irish: arm_british_irish(format, phi_d, lam_d, rel, keep, zone, east, north); break;
    case fmt_nz: arm_nz(phi, lam, rel, zone, east, north); break;
    default: arm_user(format, phi_d, lam_d, rel, zone, east, north); break;
    }
    // A position the format cannot write whole gets no text at all: a zone with one of its two
    // numbers, or one number alone, would read back as another place.
    if (east.empty() || north.empty()) {
        zone.clear();
        east.clear();
        north.clear();
        return;
    }
    // a decimal comma becomes a point (as dec_point, in place)
    for (std::string* t : {&east, &north})
        if (const auto comma = t->find(','); comma != std::string::npos) (*t)[comma] = '.';
}

}   // namespace geo
