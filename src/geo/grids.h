// The position formats: their list texts, projection constants, zone rules, letter schemes,
// digit counts and the fixed point that the zone keyword "org" stands for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace geo {

enum : int {
    fmt_deg = 0,
    fmt_deg_min = 1,
    fmt_deg_min_sec = 2,
    fmt_utm = 3,
    fmt_mgrs = 4,
    fmt_gk = 5,
    fmt_swiss = 6,
    fmt_lambert = 7,
    fmt_british = 8,
    fmt_irish = 9,
    fmt_nz = 10,
    fmt_user = 11,
};
constexpr int builtin_format_count = 11;

// The format list's texts: the eleven built-in formats (Windows-1252), then the user grids.
const std::vector<std::string>& builtin_format_names();
std::vector<std::string> posform_texts();
// Number of formats the list holds (built-in and user grids).
int format_count();
bool is_degree_format(int format);

// Letter sets.
inline const std::string band_letters = "??CDEFGHJKLMNPQRSTUVWXX?";
inline const std::string southern_bands = "CDEFGHJKLM";
inline const std::string northern_bands = "NPQRSTUVWX";
inline const std::string square_letters = "VWXYZQRSTULMNOPFGHJKABCDE";   // 100 km, British and Irish
inline const std::string british_500 = "STNOHJ";

// What a UTM (or MGRS) text may hold and still name a place: zones 1 to 60; an easting (false
// easting included) within 2000 km of the zone's meridian (-1500 to 2500 km: a zone chosen in
// the zone list writes positions that far from its meridian, `utm_reach`); a northing of -9100 km
// to 10000 km in a northern band (past 10000 km the pole lies behind), the same plus the false
// northing of 10000 km in a southern one.
constexpr int utm_zone_min = 1, utm_zone_max = 60;
constexpr double utm_reach = 2000000;
constexpr long long utm_east_min = 500000 - 2000000, utm_east_max = 500000 + 2000000;
constexpr long long utm_north_min = -9100000, utm_north_max = 10000000;
constexpr long long utm_south_false_northing = 10000000;

// Swiss grid: projection centre and false origin.
constexpr double swiss_phi0 = 0.8194740688;
constexpr double swiss_lam0 = 0.1298452241;

// French Lambert zones 1..4.
struct LambertZone {
    double phi1, phi2, phi0;   // degrees
    float false_easting, false_northing;
};
const LambertZone& lambert_zone(int zone);   // any number other than 1, 3, 4 is zone 2
constexpr double lambert_lam0_deg = 2.3372222;
constexpr double lambert_lam0_inv = 0.04079222274603177;   // the inverse's central meridian, radians

// Automatic zones from latitude and longitude in degrees (UTM, Gauss-Krueger) or radians
// (Lambert) on the datum in effect.
float utm_auto_meridian(float lat_deg, float lon_deg);   // central meridian in degrees, -177..177
int utm_zone_of_meridian(float meridian_deg);
float gk_auto_meridian(float lon_deg);   // 0..15
int lambert_auto_zone(float lat_rad, float lon_rad);

// UTM latitude band letter ("?" south of 80 S; X from 72 N to the pole, as far as the texts go).
std::string utm_band(float lat_deg);

// Digit counts of grid numbers (easting, northing) for the format.
int grid_digits_east(int format);
int grid_digits_north(int format);

// The zone keyword "org": replacement zone text (nullptr: unchanged) and the prefixes.
struct OrgPoint {
    bool zone_changes;
    std::string zone, east, north;
};
OrgPoint org_point(int format);

}   // namespace geo
