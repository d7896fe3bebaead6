#include "geo/grids.h"

#include "geo/datum.h"
#include "geo/vbmath.h"
#include "platform/vb.h"

#include <cmath>

namespace geo {

const std::vector<std::string>& builtin_format_names()
{
    static const std::vector<std::string> names = {
        "hddd.ddddd\xB0",
        "hddd\xB0mm.mmm'",
        "hddd\xB0mm'ss.s\"",
        "UTM",
        "MGRS",
        "(D) Gau\xDF-Kr\xFCger",
        "(CH) Swiss Grid",
        "(F) Lambert",
        "(GB) British Grid",
        "(IRL) Irish Grid",
        "(NZ) New Zealand Grid",
    };
    return names;
}

std::vector<std::string> posform_texts()
{
    std::vector<std::string> r = builtin_format_names();
    r.insert(r.end(), user_grid_name.begin(), user_grid_name.end());
    return r;
}

int format_count() { return builtin_format_count + static_cast<int>(user_grid.size()); }

bool is_degree_format(int format) { return format >= 0 && format <= 2; }

const LambertZone& lambert_zone(int zone)
{
    static const LambertZone z1{48.59852285, 50.39591163, 49.5, 600000.0f, 1200000.0f};
    static const LambertZone z2{45.898918964419, 47.696014502038, 46.8, 600000.0f, 2200000.0f};
    static const LambertZone z3{43.19929127, 44.99609381, 44.1, 600000.0f, 3200000.0f};
    static const LambertZone z4{41.56038784, 42.76766347, 42.165, 234.0f, 4185861.0f};
    switch (zone) {
    case 1: return z1;
    case 3: return z3;
    case 4: return z4;
    default: return z2;
    }
}

float utm_auto_meridian(float lat, float lon)
{
    float cm = sng(round_even((static_cast<double>(lon) - 3) / 6) * 6 + 3);
    // A longitude that rounds onto 180 degrees (within about a metre of it as a float) keeps the
    // zone of its side of the date line: 60 west of it, 1 east of it (a datum shift may carry a
    // longitude a little past 180 degrees, to the east side). There is no zone 61 or 0.
    if (cm > 177) cm = lon > 180 ? -177.0f : 177.0f;
    else if (cm < -177) cm = lon < -180 ? 177.0f : -177.0f;
    if (lon > 3 && lon < 6 && lat >= 56 && lat < 64) cm = 9;
    else if (lat >= 72 && lon >= 0 && lon <= 9) cm = 3;
    else if (lat >= 72 && lon >= 9 && lon <= 21) cm = 15;
    else if (lat >= 72 && lon >= 21 && lon <= 33) cm = 27;
    else if (lat >= 72 && lon >= 33 && lon <= 37) cm = 39;
    return cm;
}

int utm_zone_of_meridian(float cm) { return vb::cint((static_cast<double>(cm) + 183) / 6); }

float gk_auto_meridian(float lon)
{
    double cm = round_even(lon / 3.0) * 3;
    if (cm < 0) cm = 0;
    if (cm > 15) cm = 15;
    return static_cast<float>(cm);
}

int lambert_auto_zone(float lat, float lon)
{
    if (lat < 0.7382739782f) return 4;
    if (lat < 0.754f && lon > 0.1396f) return 4;
    if (lat < 0.793252f) return 3;
    if (lat < 0.840376f) return 2;
    return 1;
}

std::string utm_band(float lat)
{
    // Band X reaches to 84 degrees; the texts go on to 88 (and the datum's latitude may lie a
    // little beyond that of the stored position): X up to the pole.
    if (lat >= 72) return "X";
    const long pos = static_cast<long>(std::floor(lat / 8.0)) + 13;
    if (pos < 1 || pos > static_cast<long>(band_letters.size())) return "?";
    return band_letters.substr(static_cast<size_t>(pos - 1), 1);
}

int grid_digits_east(int format)
{
    switch (format) {
    case fmt_mgrs:
    case fmt_british:
    case fmt_irish: return 5;
    case fmt_swiss:
    case fmt_gk: return 6;
    default: return 7;
    }
}

int grid_digits_north(int format)
{
    switch (format) {
    case fmt_mgrs:
    case fmt_british:
    case fmt_irish: return 5;
    case fmt_swiss: return 6;
    default: return 7;
    }
}

OrgPoint org_point(int format)
{
    switch (format) {
    case fmt_deg:
    case fmt_deg_min:
    case fmt_deg_min_sec: return {false, "", "0", "0"};
    case fmt_utm:
    case fmt_mgrs: return {true, "31N", "05", "0"};
    case fmt_gk: return {false, "", "35", "0"};
    case fmt_swiss: return {false, "", "6", "2"};
    case fmt_lambert: return {true, "2", "06", "22"};
    case fmt_british: return {true, "SO", "0", "0"};
    case fmt_irish: return {true, "R", "0", "0"};
    case fmt_nz: return {false, "", "251", "602315"};
    default: {
        const size_t k = static_cast<size_t>(format - fmt_user);
        if (format < fmt_user || k >= user_grid.size()) vb::raise(vb::errSubscript);
        return {false, "", vb::format(user_grid[k].false_easting, "0000000"),
                vb::format(user_grid[k].false_northing, "0000000")};
    }
    }
}

}   // namespace geo
