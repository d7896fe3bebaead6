#include "geo/textpos.h"

#include "geo/units.h"
#include "platform/tokenizer.h"
#include "geo/datum.h"
#include "geo/grids.h"
#include "geo/mgrs.h"
#include "geo/nzmg.h"
#include "geo/possible.h"
#include "geo/projection.h"
#include "geo/select.h"
#include "geo/sphere.h"
#include "geo/vbmath.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace geo {

namespace {

// The text before the first TAB (a relative entry's offset follows it).
std::string main_part(const std::string& text) { return std::string(platform::Tokens(text, '\t').next()); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The runtime's test whether a text is a number: blanks around, a sign, digits with one
// decimal point, an optional exponent.
bool is_numeric(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const std::string_view t = text;
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    bool digits = false, dot = false;
    for (; i < t.size(); ++i) {
        if (is_digit(t[i])) digits = true;
        else if (t[i] == '.' && !dot) dot = true;
        else break;
    }
    if (!digits) return false;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        bool exp_digits = false;
        while (i < t.size() && is_digit(t[i])) {
            ++i;
            exp_digits = true;
        }
        if (!exp_digits) return false;
    }
    return i == t.size();
}

// A float sum of grid values in metres (32-bit integer sums, overflow is an error).
float grid_sum(long long v) { return static_cast<float>(vb::to_i32(v)); }
// The same sum whole (the transverse Mercator grids: a float holds 20000 km to 2 m only).
double grid_sum_exact(long long v) { return vb::to_i32(v); }

// A coordinate text's grid number less the grid's origin plus its map-millimetre offset.
float grid_value(const std::string& text, int digits, long long origin, long long offset)
{
    return grid_sum(static_cast<long long>(grid_num_parse(text, digits)) - origin + offset);
}


// A number as a coordinate's digits are typed: blanks around, a sign, digits with at most one
// decimal point ("," counts as one); no exponent, no letters.
bool plain_number(std::string_view t)
{
    t = vb::trim_view(t);
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) t.remove_prefix(1);
    bool digit = false, point = false;
    for (const char c : t) {
        if (is_digit(c)) digit = true;
        else if ((c == '.' || c == ',') && !point) point = true;
        else return false;
    }
    return digit;
}

// The relative part after a TAB (map millimetres): empty, a lone sign still being typed, or a
// number.
bool rel_part_readable(const std::string& text)
{
    const auto tab = text.find('\t');
    if (tab == std::string::npos) return true;
    const std::string_view rest = vb::trim_view(std::string_view(text).substr(tab + 1));
    return rest.empty() || rest == "+" || rest == "-" || plain_number(rest);
}

bool has_rel_value(const std::string& text)
{
    const auto tab = text.find('\t');
    if (tab == std::string::npos) return false;
    const std::string_view rest = vb::trim_view(std::string_view(text).substr(tab + 1));
    return !rest.empty() && rest != "+" && rest != "-";
}

// A degree text names degrees: besides one hemisphere letter it holds a number and no other
// letter ("HLL", "E8" as a latitude, a lone "N" or "WET" name none and would read as 0), and no
// character but digits, signs, blanks, the decimal point or comma and the marks of degrees,
// minutes and seconds ("47?5" or "47#5" would read as 47 degrees 5 minutes). A bare hemisphere
// letter is the fixed part of a relative entry when an offset follows it.
bool degrees_named(const std::string& text, const std::string& letters)
{
    if (!rel_part_readable(text)) return false;
    std::string t = main_part(text);
    for (char& c : t) c = c >= 'a' && c <= 'z' ? char(c - 32) : c;
    size_t p = t.find(letters[0]);
    if (p == std::string::npos) p = t.find(letters[1]);
    if (p != std::string::npos) t.erase(p, 1);
    t = vb::trim(t);
    if (t.empty()) return has_rel_value(text);
    bool digit = false;
    static const std::string_view marks = " .,+-\xB0\xBA'\"";
    for (const char c : t) {
        if (c >= 'A' && c <= 'Z') return false;
        if (!is_digit(c) && marks.find(c) == std::string_view::npos) return false;
        digit = digit || is_digit(c);
    }
    return digit;
}

// A grid number names a number ("ABC" would read as 0 m); an empty fixed part of a relative entry
// counts with its offset.
bool grid_number_named(const std::string& text)
{
    if (!rel_part_readable(text)) return false;
    const std::string m = main_part(text);
    if (vb::trim(m).empty()) return has_rel_value(text);
    return plain_number(m);
}

}   // namespace

std::string dec_point(const std::string& text)
{
    std::string r = text;
    const auto p = r.find(',');
    if (p != std::string::npos) r[p] = '.';
    return r;
}

int32_t map_mm_to_m(const std::string& text)
{
    const auto tab = text.find('\t');
    if (tab == std::string::npos) return 0;
    const std::string part = vb::trim(text.substr(tab + 1));
    if (part.empty()) return 0;
    return vb::clng(vb::val(part) * static_cast<double>(massstab) / 1000);
}

int32_t grid_num_parse(const std::string& text, int digits)
{
    // The common text, blanks around an optional minus and digits only, read in place: the
    // digits padded with zeros to `digits` places, as the general reading below gives them.
    {
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end && *p == ' ') ++p;
        while (end > p && end[-1] == ' ') --end;
        const bool neg = p < end && *p == '-';
        if (neg) ++p;
        const auto n = end - p;
        if (n >= 1 && n <= 15 && digits <= 15) {
            // unsigned: a text with other characters runs on without overflow, then is left
            unsigned long long u = 0;
            unsigned other = 0;   // any character not a digit
            for (; p < end; ++p) {
                const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
                other |= static_cast<unsigned>(d > 9);
                u = u * 10 + d;
            }
            if (!other) {
                auto x = static_cast<long long>(u);   // 15 digits at most
                for (auto k = n; k < digits; ++k) x *= 10;
                if (neg) x = -x;
                if (x >= INT32_MIN && x <= INT32_MAX) return static_cast<int32_t>(x);
            }
        }
    }
    std::string t = vb::trim(text);
    if (const auto comma = t.find(','); comma != std::string::npos) t[comma] = '.';
    if (const auto tab = t.find('\t'); tab != std::string::npos) t = main_part(t);
    if (t.find('.') != std::string::npos) return vb::clng(vb::val(t) * 1000);
    t = vb::trim(t);
    const size_t sign = (!t.empty() && t[0] == '-') ? 1 : 0;
    while (t.size() - sign < static_cast<size_t>(digits)) t += '0';
    return vb::clng(vb::val(t));
}

double deg_value(const std::string& text, const std::string& letters, bool& bad)
{
    // A plain decimal number ("-12.345", as the files write degrees, blanks around it allowed) is
    // read as it stands; the general reading below gives it the same value.
    const std::string_view number = vb::trim_view(text);
    bool plain = !number.empty();
    for (size_t i = 0; plain && i < number.size(); ++i)
        plain = is_digit(number[i]) || number[i] == '.' || (number[i] == '-' && i == 0);
    if (plain) {
        const double degrees = vb::val(number);
        if (!(letters == "EW" ? lon_deg_possible(degrees) : lat_deg_possible(degrees))) bad = true;
        return degrees;
    }
    std::string t = main_part(text);
    // upper case for the hemisphere letters (no other letter is looked at)
    for (char& c : t) c = c >= 'a' && c <= 'z' ? char(c - 32) : c;
    t = vb::trim(t);
    size_t p = t.find(letters[0]);
    if (p != std::string::npos) {
        t.erase(p, 1);
    } else {
        p = t.find(letters[1]);
        if (p != std::string::npos) {
            t.erase(p, 1);
            t.insert(t.begin(), '-');
        }
    }
    // blanks among the first three characters are zeros (" 7" as "07")
    for (size_t b = t.find(' '); b <= 2; b = t.find(' ')) t[b] = '0';
    if (const auto comma = t.find(','); comma != std::string::npos) t[comma] = '.';

    const long len = static_cast<long>(t.size());
    const std::string_view tv = t;
    const auto deg_sign = t.find('\xB0');
    long q = deg_sign == std::string::npos ? 0 : static_cast<long>(deg_sign + 1);
    if (q == 0) {
        q = len;
        size_t first = 0;
        while (first < t.size() && !is_digit(t[first])) ++first;
        for (size_t i = first + 1; i < t.size(); ++i) {
            if (!is_digit(t[i]) && t[i] != '.') {
                q = static_cast<long>(i + 1);
                break;
            }
        }
    }
    double degrees;
    if (q >= 2 && q < len) {
        double minutes = vb::val(tv.substr(size_t(q))) / 60;
        const auto quote = t.find('\'');
        const long r = quote == std::string::npos ? 0 : static_cast<long>(quote + 1);
        if (r >= 2 && r < len) minutes += vb::val(tv.substr(size_t(r))) / 3600;
        if (!t.empty() && t[0] == '-') minutes = -minutes;
        const std::string_view before = tv.substr(0, size_t(q - 1));
        degrees = vb::val(before) + minutes;
        if (!is_numeric(before)) bad = true;
    } else {
        degrees = vb::val(t);
    }
    if (letters == "EW" && !lon_deg_possible(degrees)) bad = true;
    if (letters == "NS" && !lat_deg_possible(degrees)) bad = true;
    return degrees;
}

bool deg_texts_to_pos(const std::string& east, const std::string& north, pos_rec& out)
{
    // an empty text, or one without a number, names no degrees (it is no 0)
    bool bad = !degrees_named(east, "EW") || !degrees_named(north, "NS");
    const double lon = deg_value(east, "EW", bad);
    const double lat = deg_value(north, "NS", bad);
    if (bad) return false;
    pos_rec p;
    datum_shift_to_wgs(sng(lat * degree), sng(lon * degree), p);
    out = p;
    return true;
}

float deg_parse(const std::string& text, const std::string& letters)
{
    bool bad = false;
    const double degrees = deg_value(text, letters, bad);
    if (bad) platform::beep();
    return sng(degrees * degree);
}

namespace {

// The position texts of the selected format as angles on the selected datum (radians) and the
// map-millimetre offsets of a relative entry in metres. The fault names the text that gives no
// place: an MGRS band letter that names no band, a UTM zone outside 1 to 60, and, when texts are
// read (not the map's own plane), a UTM easting more than 2000 km from the meridian or a northing
// outside its hemisphere's range, MGRS, British or Irish square letters the grid does not have.
PosTextFault texts_to_angles(std::string zone, std::string east, std::string north, double& phi, double& lam,
                             long long& de, long long& dn, GridRead how)
{
    const datum_rec& d = datum_akt();
    (void)d;
    const int format = posform_sel;
    if (format < 0 || format >= format_count()) vb::raise(vb::errSubscript);

    const bool org = zone == "org";
    if (org) {
        const OrgPoint o = org_point(format);
        if (o.zone_changes) zone = o.zone;
        east = o.east + east;
        north = o.north + north;
    }

    de = map_mm_to_m(east);
    dn = map_mm_to_m(north);
    phi = 0;
    lam = 0;
    switch (format) {
    case fmt_deg:
    case fmt_deg_min:
    case fmt_deg_min_sec:
        lam = deg_parse(east, "EW");
        phi = deg_parse(north, "NS");
        break;
    case fmt_utm:
    case fmt_mgrs: {
        // Letters in either case.
        std::string z = vb::ucase(vb::trim(zone));
        // A one-digit zone (also a zone text of one character: its empty second character is
        // found in any text) gets its leading zero.
        if (vb::instr(mgrs_cols, vb::mid(z, 2, 1)) > 0) z = "0" + z;
        // Zones are numbered 1 to 60; another number (99 would turn round the earth onto zone
        // 39, an empty zone text reads as 0) names none.
        const double zone_number = vb::val(vb::left(z, 2));
        if (!(zone_number >= utm_zone_min && zone_number <= utm_zone_max) || zone_number != std::floor(zone_number))
            return PosTextFault::zone;
        const float lam0 = sng(zone_number * 6 - 183);
        // A band letter that names no band (as "?" written beyond 80 degrees south and 84 north)
        // gives no position: it cannot say the hemisphere.
        if (z.size() >= 3) {
            int bound;
            if (!mgrs_band_lower_bound(vb::ucase(vb::mid(z, 3, 1))[0], bound)) return PosTextFault::zone;
        }
        // An MGRS text names its 100 km square by a column letter of the zone's set and a row
        // letter; without them (or with letters of no square) it names no place. (The fixed
        // point "org" is a UTM zone without squares.)
        if (format == fmt_mgrs && how == GridRead::text && !org && !mgrs_square_known(z)) return PosTextFault::zone;
        // Easting and northing in metres, the false easting included.
        long long e_m, n_m;
        if (format == fmt_mgrs) {
            e_m = grid_num_parse(east, 5) + mgrs_col_index(z) * 100000LL + de;
            n_m = grid_num_parse(north, 5) + mgrs_row_northing(z) * 100000LL + dn;
        } else {
            e_m = grid_num_parse(east, 7) + de;
            n_m = grid_num_parse(north, 7) + dn;
        }
        // A zone without band letter ("32") is northern, as a UTM zone number alone is in every
        // other program (and in the CORPSCON files); a southern band letter says south.
        const bool south = z.size() >= 3 && southern_bands.find(z[2]) != std::string::npos;
        if (how == GridRead::text) {
            if (e_m < utm_east_min || e_m > utm_east_max) return PosTextFault::east;
            const long long shift = south ? utm_south_false_northing : 0;
            if (n_m < utm_north_min + shift || n_m > utm_north_max + shift) return PosTextFault::north;
        }
        const double E = grid_sum_exact(e_m - 500000);
        double N = grid_sum_exact(n_m);
        if (south) N -= 10000000.0;
        tm_inverse(E / 0.9996, N / 0.9996, lam0, phi, lam);
        break;
    }
    case fmt_gk: {
        const std::string m = main_part(vb::trim(east));
        const float lam0 = sng(vb::val(vb::left(m, 1)) * 3);
        const double E = grid_sum_exact(grid_num_parse(vb::mid(vb::trim(east), 2), 6) - 500000LL + de);
        const double N = grid_sum_exact(grid_num_parse(north, 7) + dn);
        tm_inverse(E, N, lam0, phi, lam);
        break;
    }
    case fmt_british:
    case fmt_irish: {
        const bool gb = format == fmt_british;
        long long E = grid_num_parse(east, 5) - (gb ? 400000LL : 200000LL) + de;
        long long N = grid_num_parse(north, 5) + (gb ? 100000LL : -250000LL) + dn;
        const std::string z = vb::ucase(vb::trim(zone));
        // The square letters as the grid has them (British: one of its six 500 km squares and
        // a 100 km letter; Irish: a 100 km letter), in either case; others name no place.
        const auto known = [&](size_t at, const std::string& set) {
            return z.size() > at && set.find(z[at]) != std::string::npos;
        };
        const bool letters_known = gb ? z.size() == 2 && known(0, british_500) && known(1, square_letters)
                                      : z.size() == 1 && known(0, square_letters);
        if (how == GridRead::text && !letters_known) return PosTextFault::zone;
        long j;
        if (gb) {
            const long i = vb::instr(british_500, vb::mid(z, 1, 1)) - 1;
            E += (i % 2) * 500000LL;
            N += (i / 2) * 500000LL;
            j = vb::instr(square_letters, vb::mid(z, 2, 1)) - 1;
        } else {
            j = vb::instr(square_letters, vb::mid(z, 1, 1)) - 1;
        }
        E += (j % 5) * 100000LL;
        N += (j / 5) * 100000LL;
        const double k0 = gb ? 0.9996 : 1.000035;
        const double M0 = tm_meridian_arc(sng((gb ? 49.0 : 53.5) * degree));
        tm_inverse(grid_sum_exact(E) / k0, grid_sum_exact(N) / k0 + M0, gb ? -2.0f : -8.0f, phi, lam);
        break;
    }
    case fmt_swiss: {
        const float y = grid_value(east, 6, 600000, de);
        const float x = grid_value(north, 6, 200000, dn);
        float p, l;
        swiss_inverse(y, x, p, l);
        phi = p;
        lam = l;
        break;
    }
    case fmt_lambert: {
        const double zv = vb::val(zone);
        const int z = (zv == 1 || zv == 3 || zv == 4) ? static_cast<int>(zv) : 2;
        const LambertZone& lz = lambert_zone(z);
        const double x = static_cast<double>(grid_num_parse(east, 7)) - lz.false_easting + de;
        const double y = static_cast<double>(grid_num_parse(north, 7)) - lz.false_northing + dn;
        float p, l;
        lambert_inverse(z, x, y, p, l);
        phi = p;
        lam = l;
        break;
    }
    case fmt_nz: {
        const float E = grid_value(east, 7, 2510000, de);
        const float N = grid_value(north, 7, 6023150, dn);
        float p, l;
        nzmg_to_geo(E, N, l, p);
        phi = p;
        lam = l;
        break;
    }
    default: {
        const user_grid_rec& g = user_grid[static_cast<size_t>(format - fmt_user)];
        const double E = grid_sum_exact(grid_num_parse(east, 7) - static_cast<long long>(g.false_easting) + de);
        const double N = grid_sum_exact(grid_num_parse(north, 7) - static_cast<long long>(g.false_northing) + dn);
        const double M0 = tm_meridian_arc(g.lat_origin * degree);
        tm_inverse(vdiv(E, g.scale), vdiv(N, g.scale) + M0, g.central_meridian, phi, lam);
        break;
    }
    }
    // A text read from a file or typed names a place only with both coordinates: an empty
    // easting or northing, or one that holds no number, would read as the grid's 0 (the false
    // origin, or a point thousands of kilometres away). Gauss-Krueger's easting begins with its
    // zone digit; the digits after it are the easting.
    if (how == GridRead::text) {
        if (is_degree_format(format)) {
            if (!degrees_named(east, "EW")) return PosTextFault::east;
            if (!degrees_named(north, "NS")) return PosTextFault::north;
        } else {
            const std::string e = format == fmt_gk ? vb::mid(vb::trim(east), 2) : east;
            if (!grid_number_named(e)) return PosTextFault::east;
            if (!grid_number_named(north)) return PosTextFault::north;
        }
    }
    return PosTextFault::none;
}

}   // namespace

bool grid_text_to_pos(std::string zone, std::string east, std::string north, pos_rec& out, GridRead how)
{
    double phi = 0, lam = 0;
    long long de = 0, dn = 0;
    if (texts_to_angles(std::move(zone), std::move(east), std::move(north), phi, lam, de, dn, how) !=
        PosTextFault::none) {
        platform::beep();
        return false;
    }
    const int format = posform_sel;
    // Grid numbers that lead to no latitude on the earth (a northing beyond the pole) name no place.
    if (how == GridRead::text && !is_degree_format(format) && !(abs_d(phi) <= 90.0000001 * degree)) {
        platform::beep();
        return false;
    }
    pos_rec p;
    // The transverse Mercator grids on WGS 84 itself give the angles whole (as their texts are
    // made from them); every other reading goes through the shift's floats.
    const bool tm_grid = format == fmt_utm || format == fmt_mgrs || format == fmt_gk || format == fmt_british ||
                         format == fmt_irish || format >= fmt_user;
    if (tm_grid && datum_akt_is_wgs()) {
        p.lat = rad_to_semi_lat(std::clamp(phi, -pi / 2, pi / 2));
        p.lon = rad_to_semi_lon(std::remainder(lam, two_pi));
    } else {
        datum_shift_to_wgs(sng(phi), sng(lam), p);
    }
    if (is_degree_format(format)) {
        if (de != 0) dist_to_wgs_dir(sng(de / static_cast<double>(einh_fak)), 90, p, p);
        if (dn != 0) dist_to_wgs_dir(sng(dn / static_cast<double>(einh_fak)), 0, p, p);
    }
    out = p;
    return true;
}

PosTextFault pos_text_fault(const std::string& zone, const std::string& east, const std::string& north)
{
    const int format = posform_sel;
    if (is_degree_format(format)) {
        // Each coordinate on its own, so that the fault names its field.
        bool bad = !degrees_named(north, "NS");
        deg_value(north, "NS", bad);
        if (bad) return PosTextFault::north;
        bad = !degrees_named(east, "EW");
        deg_value(east, "EW", bad);
        if (bad) return PosTextFault::east;
        return PosTextFault::none;
    }
    // A grid: the zone first, then texts that are no numbers, then numbers that lead to no
    // latitude on the earth (a northing far beyond the pole or an overflowing sum gives none).
    double phi = 0, lam = 0;
    long long de = 0, dn = 0;
    PosTextFault f = PosTextFault::none;
    bool overflow = false;
    try {
        f = texts_to_angles(zone, east, north, phi, lam, de, dn, GridRead::text);
    } catch (const vb::Error&) {
        overflow = true;   // a sum beyond the 32-bit range of metres
    }
    if (f == PosTextFault::zone) return f;
    // Gauss-Krueger's easting begins with the zone digit; the British and Irish grids' square
    // letters stand in the zone text.
    if (!grid_number_named(east)) return PosTextFault::east;
    if (!grid_number_named(north)) return PosTextFault::north;
    if (f != PosTextFault::none) return f;
    if (overflow) return PosTextFault::north;
    if (!std::isfinite(phi) || !(abs_d(phi) <= 90.0000001 * degree)) return PosTextFault::north;
    if (!std::isfinite(lam)) return PosTextFault::east;
    return PosTextFault::none;
}

}   // namespace geo
