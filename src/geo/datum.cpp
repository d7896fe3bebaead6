#include "geo/datum.h"

#include "geo/units.h"
#include "platform/tokenizer.h"
#include "geo/select.h"
#include "geo/sphere.h"
#include "geo/state.h"
#include "geo/vbmath.h"
#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <filesystem>

namespace geo {

namespace {

// WGS 84 in double: the shift to WGS solves latitude on these values, and the shift from WGS
// starts from them.
constexpr double wgs_a = 6378137.0;
constexpr double wgs_b = 6356752.314243569;
constexpr double wgs_e2 = 0.006694379990644662;
constexpr double wgs_ep2 = 0.0067394967427865425;
constexpr double wgs_f = 0.003352810665;   // the file's da and df are differences to these

// The file's lines: CR LF ends a line (a lone LF is accepted too); a last line without a line
// end counts, an empty remainder after the last line end does not.
std::vector<std::string> split_lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t nl = bytes.find('\n', start);
        std::string line = bytes.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // Example: "A\r\n\r\nB" gives "A", "" and "B"; "A\r\n" gives only "A", because the loop
        // ends once start reaches the size.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

float read_float(const std::string& field) { return sng(vb::val(field)); }

// rest is taken by value because str_token consumes it field by field. The derived values follow
// from a and f: e2 = 2f - f², b = (1 - f)a, ep2 = (a/b)² - 1 and n = (a - b)/(a + b).
datum_rec make_datum(std::string rest, bool& all_zero)
{
    datum_rec d;
    d.name = platform::str_token(rest, ',');
    const double da = vb::val(platform::str_token(rest, ','));
    const double df = vb::val(platform::str_token(rest, ','));
    datum_ellipsoid(da, df, d.a, d.f);
    d.dx = vb::cint(vb::val(platform::str_token(rest, ',')));
    d.dy = vb::cint(vb::val(platform::str_token(rest, ',')));
    d.dz = vb::cint(vb::val(platform::str_token(rest, ',')));
    // The test uses da and df as written, before datum_ellipsoid scales df, so "0,0,0,0,0" marks
    // the WGS 84 entry.
    all_zero = sng(da) == 0 && sng(df) == 0 && d.dx == 0 && d.dy == 0 && d.dz == 0;
    d.e2 = sng(2.0 * d.f - static_cast<double>(d.f) * d.f);
    d.b = sng((1.0 - d.f) * d.a);
    d.ep2 = sng(vdiv(d.a, d.b) * vdiv(d.a, d.b) - 1.0);
    d.n = sng(vdiv(static_cast<double>(d.a) - d.b, static_cast<double>(d.a) + d.b));
    return d;
}

}   // namespace

void datum_ellipsoid(double da_value, double df_value, float& a, float& f)
{
    const float da = sng(da_value);
    float df = sng(df_value);
    // Example: a df of 0.5 lies above 0.0002 and becomes 0.00005; a df of 0.0001 stays as written.
    if (abs_d(df) > 0.0002f) df = sng(df / 10000.0);
    a = sng(wgs_a - da);
    f = sng(wgs_f - df);
}

void datum_table_parse(const std::string& bytes, std::vector<SkippedLine>* skipped)
{
    // Every table is emptied first, so a second parse replaces the old contents instead of
    // appending to them.
    datum.clear();
    user_grid.clear();
    user_grid_name.clear();
    datum_wgs = -1;
    datum_alias.clear();
    datum_of_format.assign(11, std::string());

    const std::vector<std::string> lines = split_lines(bytes);
    if (!lines.empty()) {
        std::string first = lines[0];
        // At most 11 fields are taken, and anything after the eleventh comma is ignored. Example:
        // "A,B" sets formats 0 and 1, and the third pass is never reached because the break ends
        // the loop.
        for (size_t i = 0; i < 11; ++i) {
            size_t comma = first.find(',');
            datum_of_format[i] = first.substr(0, comma);
            if (comma == std::string::npos) {
                first.clear();
                break;
            }
            first.erase(0, comma + 1);
        }
        // A line 1 with fewer fields leaves the remaining formats without a datum.
        if (lines[0].empty()) datum_of_format.assign(11, std::string());
    }

    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        try {
            if (!line.empty() && line[0] == '=') {
                const size_t comma = line.find(',');
                datum_alias_rec a;
                // Without a comma both names stay empty, and the raise sends the line to the catch
                // below.
                if (comma != std::string::npos) {
                    a.alias = vb::trim(line.substr(1, comma - 1));
                    a.target = vb::trim(line.substr(comma + 1));
                }
                if (a.alias.empty() || a.target.empty()) vb::raise(vb::errIllegalCall);
                datum_alias.push_back(std::move(a));
            } else if (!line.empty() && line[0] == '#') {
                std::string rest = line.substr(1);
                const std::string name = platform::str_token(rest, ',');
                const std::string dname = platform::str_token(rest, ',');
                user_grid_rec g;
                g.central_meridian = read_float(platform::str_token(rest, ','));
                g.lat_origin = read_float(platform::str_token(rest, ','));
                g.scale = read_float(platform::str_token(rest, ','));
                g.false_easting = vb::clng(vb::val(platform::str_token(rest, ',')));
                g.false_northing = vb::clng(vb::val(platform::str_token(rest, ',')));
                // All fields are read before anything is pushed, so a throwing field leaves
                // user_grid, user_grid_name and datum_of_format the same length; user grid k then
                // sits at format 11 + k.
                user_grid.push_back(g);
                user_grid_name.push_back(name);
                datum_of_format.push_back(dname);
            } else {
                bool all_zero = false;
                datum_rec d = make_datum(line, all_zero);
                datum.push_back(d);
                // When several lines are all zero, the last of them becomes datum_wgs.
                if (all_zero) datum_wgs = static_cast<int16_t>(datum.size() - 1);
            }
        } catch (const vb::Error&) {
            // A value beyond what its field holds: the line is left out.
            if (skipped) skipped->push_back({static_cast<int>(i + 1), line});
        }
    }
}

void datum_select_start()
{
    // An empty table leaves datum_sel at -1. format_select replaces the last datum only when
    // format 0's name is found.
    datum_sel = static_cast<int>(datum.size()) - 1;
    format_select(0);
}

int datum_alias_index(const std::string& file_datum)
{
    const std::string text = vb::ucase(file_datum);
    const datum_alias_rec* best = nullptr;
    // Ties keep the earlier alias because the comparison is a strict >. Example: in "WGS 84 ZONE",
    // the aliases "WGS" and "WGS 84" both occur, and "WGS 84" wins.
    for (const datum_alias_rec& a : datum_alias)
        if (text.find(vb::ucase(a.alias)) != std::string::npos && (!best || a.alias.size() > best->alias.size()))
            best = &a;
    if (!best) return -1;
    return datum_index_of(best->target);
}

int datum_index_of(const std::string& name)
{
    // The search runs backwards so that the last line bearing the name wins.
    for (size_t i = datum.size(); i-- > 0;)
        if (datum[i].name == name) return static_cast<int>(i);
    return -1;
}

int format_datum_index(int format)
{
    if (format < 0 || format >= static_cast<int>(datum_of_format.size())) return -1;
    return datum_index_of(datum_of_format[static_cast<size_t>(format)]);
}

void format_select(int format)
{
    posform_sel = format;
    const int d = format_datum_index(format);
    // When the format names no datum in the table, the previous datum selection stays.
    if (d >= 0) datum_sel = d;
}

const datum_rec& datum_akt()
{
    if (datum_sel < 0 || datum_sel >= static_cast<int>(datum.size())) vb::raise(vb::errSubscript);
    return datum[static_cast<size_t>(datum_sel)];
}

// The point goes to Earth-centred X, Y, Z on the selected datum, is moved by dx, dy, dz, and is
// turned back to latitude on WGS 84 by Bowring's formula. arc_tan2 takes the x part first, as the
// longitude at 633 shows.
void datum_shift_to_wgs(float lat, float lon, pos_rec& out, bool formula_only)
{
    const datum_rec& d = datum_akt();
    const double s = sin_d(lat);
    const float N = sng(d.a / vsqrt(1.0 - d.e2 * s * s));
    float X = sng(N * cos_d(lat) * cos_d(lon));
    float Y = sng(N * cos_d(lat) * sin_d(lon));
    float Z = sng((1.0 - d.e2) * N * s);
    X = sng(static_cast<double>(X) + d.dx);
    Y = sng(static_cast<double>(Y) + d.dy);
    Z = sng(static_cast<double>(Z) + d.dz);
    const float p = sng(std::sqrt(static_cast<double>(X) * X + static_cast<double>(Y) * Y));
    const float lam = sng(arc_tan2(X, Y));
    float phi = 0;
    bool quick = false;
    // The quick path is kept only when same_float_near accepts its latitude; formula_only, a
    // non-positive p or a steep ratio falls through to the two-call formula at 652.
    if (const double tx = p * wgs_b, ty = Z * wgs_a; !formula_only && tx > 0 && std::fabs(ty / tx) < 1e6) {
        // As arc_tan2 works the angle out; its sine and cosine from the tangent q, moved by the
        // small step e to the float (series within 1e-23), instead of two library calls.
        const double q = ty / tx;
        const double theta_d = atan_d(q);
        const float theta = sng(theta_d);
        const double c0 = 1 / std::sqrt(1 + q * q), s0 = q * c0;
        // e is the gap between theta as a float and as a double. The sine and cosine of the float
        // angle come from the second-order series sin(t+e) ≈ s0 + c0·e - s0·e²/2, and likewise for
        // the cosine.
        const double e = static_cast<double>(theta) - theta_d, e2 = e * e / 2;
        const double st = s0 + c0 * e - s0 * e2, ct = c0 - s0 * e - c0 * e2;
        const double x = p - wgs_e2 * wgs_a * ct * ct * ct;
        if (x > 0) {
            const double phi_d = atan_d((Z + wgs_ep2 * wgs_b * st * st * st) / x);
            quick = same_float_near(phi_d);
            phi = static_cast<float>(phi_d);
        }
    }
    if (!quick) {
        const float theta = sng(arc_tan2(p * wgs_b, Z * wgs_a));
        const double st = sin_d(theta), ct = cos_d(theta);
        phi = sng(arc_tan2(p - wgs_e2 * wgs_a * ct * ct * ct, Z + wgs_ep2 * wgs_b * st * st * st));
    }
    pos_rec r;
    // The radians are stored as semicircles in the position record.
    r.lat = rad_to_semi_lat(phi);
    r.lon = rad_to_semi_lon(lam);
    out = r;
}

// This runs the steps of the shift to WGS in reverse: X, Y, Z on WGS 84, less the shift, then
// Bowring's formula on the selected datum's float ellipsoid. It has no quick path.
void datum_shift_from_wgs(const pos_rec& pos, float& lat, float& lon)
{
    const datum_rec& d = datum_akt();
    const float phi = semi_to_rad(pos.lat), lam = semi_to_rad(pos.lon);
    const double s = sin_d(phi);
    const float N = sng(wgs_a / std::sqrt(1.0 - wgs_e2 * s * s));
    float X = sng(N * cos_d(phi) * cos_d(lam));
    float Y = sng(N * cos_d(phi) * sin_d(lam));
    float Z = sng((1.0 - wgs_e2) * N * s);
    X = sng(static_cast<double>(X) - d.dx);
    Y = sng(static_cast<double>(Y) - d.dy);
    Z = sng(static_cast<double>(Z) - d.dz);
    const float p = sng(std::sqrt(static_cast<double>(X) * X + static_cast<double>(Y) * Y));
    const float theta = sng(arc_tan2(static_cast<double>(p) * d.b, static_cast<double>(Z) * d.a));
    lon = sng(arc_tan2(X, Y));
    const double st = sin_d(theta), ct = cos_d(theta);
    lat = sng(arc_tan2(p - static_cast<double>(d.e2) * d.a * ct * ct * ct,
                       Z + static_cast<double>(d.ep2) * d.b * st * st * st));
}

bool datum_akt_is_wgs()
{
    const datum_rec& d = datum_akt();
    // The floats are compared exactly. A datum line with da 0 and df 0 passes, because
    // datum_ellipsoid rounds wgs_a and wgs_f to these same floats.
    return d.dx == 0 && d.dy == 0 && d.dz == 0 && d.a == 6378137.0f && d.f == static_cast<float>(0.003352810665);
}

void geo_reset()
{
    datum.clear();
    user_grid.clear();
    user_grid_name.clear();
    // The format map is emptied rather than set back to 11 entries, so format_datum_index returns
    // -1 and datum_akt raises until the tables are parsed again and a datum is selected.
    datum_of_format.clear();
    datum_wgs = -1;
    datum_alias.clear();
    posform_sel = 0;
    datum_sel = -1;
    zone_sel = 0;
    wp_relativ = 0;
    wp_default_zone.clear();
    wp_default_lon.clear();
    wp_default_lat.clear();
    state_reset();
}

}   // namespace geo
