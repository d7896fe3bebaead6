#include "geo/possible.h"

#include <cmath>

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

}   // namespace geo
