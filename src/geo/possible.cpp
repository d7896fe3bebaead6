#include "geo/possible.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace geo {

// Comparisons with NaN are false: a number that is no number is no possible coordinate.
bool lat_deg_possible(double degrees) { return std::fabs(degrees) <= 90; }
bool lon_deg_possible(double degrees) { return std::fabs(degrees) <= 180; }

bool semi_possible(double lat, double lon)
{
    constexpr double half_turn = 2.0 * double(semi_pole);   // 180 degrees
    return std::fabs(lat) <= double(semi_pole) && std::fabs(lon) <= half_turn;
}

bool pos_possible(const pos_rec& p) { return semi_possible(p.lat, p.lon); }

bool rad_possible(double lat, double lon)
{
    // compared as singles; far beyond (or NaN) before the value is made one
    auto within = [](double v, float limit) { return std::fabs(v) < 4 && std::fabs(float(v)) <= limit; };
    return within(lat, float(std::numbers::pi / 2)) && within(lon, float(std::numbers::pi));
}

int32_t semi_lat_of_rad(int32_t semis) { return std::clamp(semis, -semi_pole, semi_pole); }

}   // namespace geo
