// A possible position, the one rule the readers, the receiver paths and the writers ask: the
// edges laid out by hand (90 and 180 degrees; 2^30 semicircles are 90 degrees, 2^31 are 180).
#include "geo/possible.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double nan_v = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_v = std::numeric_limits<double>::infinity();

TEST(PossiblePosition, DegreesAtAndJustBeyondTheEdges)
{
    struct Case {
        double deg;
        bool lat, lon;
    };
    const Case cases[] = {
        {0, true, true},
        {90, true, true},
        {-90, true, true},
        {std::nextafter(90.0, 100.0), false, true},   // the next double above 90
        {-std::nextafter(90.0, 100.0), false, true},
        {90.000001, false, true},
        {135, false, true},
        {180, false, true},
        {-180, false, true},
        {std::nextafter(180.0, 200.0), false, false},
        {-std::nextafter(180.0, 200.0), false, false},
        {180.000001, false, false},
        {270, false, false},
        {nan_v, false, false},
        {-nan_v, false, false},
        {inf_v, false, false},
        {-inf_v, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geo::lat_deg_possible(c.deg), c.lat) << c.deg;
        EXPECT_EQ(geo::lon_deg_possible(c.deg), c.lon) << c.deg;
    }
}

TEST(PossiblePosition, SemicirclesAtAndJustBeyondTheEdges)
{
    EXPECT_EQ(geo::semi_pole, 1073741824);   // 2^30
    struct Case {
        double lat, lon;
        bool possible;
    };
    const Case cases[] = {
        {0, 0, true},
        {1073741824, 0, true},    // 90 N
        {-1073741824, 0, true},   // 90 S
        {1073741825, 0, false},   // one semicircle beyond the north pole
        {-1073741825, 0, false},
        {1610612736, 0, false},     // 135 N (3 * 2^29)
        {0, 2147483648.0, true},    // 180 E, as a number before it is stored
        {0, -2147483648.0, true},   // 180 W
        {0, 2147483649.0, false},   // just beyond
        {0, -2147483649.0, false},
        {0, 3221225472.0, false},   // 270 E (3 * 2^30): would wrap round to 90 W
        {nan_v, 0, false},
        {0, nan_v, false},
        {inf_v, 0, false},
        {0, -inf_v, false},
    };
    for (const Case& c : cases) EXPECT_EQ(geo::semi_possible(c.lat, c.lon), c.possible) << c.lat << " " << c.lon;
}

TEST(PossiblePosition, StoredPositionsAreImpossibleOnlyBeyondAPole)
{
    struct Case {
        int32_t lat, lon;
        bool possible;
    };
    const Case cases[] = {
        {1073741824, 0, true},
        {-1073741824, 0, true},
        {1073741825, 0, false},
        {-1073741825, 0, false},
        {0x7FFFFFFF, 0x7FFFFFFF, false},   // the receivers' "no fix" marker is no place either
        {INT32_MIN, 0, false},
        {0, INT32_MIN, true},   // every 32-bit longitude lies within 180 degrees
        {0, INT32_MAX, true},
    };
    for (const Case& c : cases) EXPECT_EQ(geo::pos_possible({c.lat, c.lon}), c.possible) << c.lat << " " << c.lon;
}

}   // namespace
