#include "support/c_numbers.h"
#include "core/globals.h"
#include "geo/sphere.h"
#include "geo_util.h"
#include "platform/vb.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace geotest;

namespace {

class Sphere : public ::testing::Test {
protected:
    void SetUp() override { core::einh_fak = 1000.0f; }
    void TearDown() override { core::einh_fak = 1000.0f; }
};

// Distance within 1 m + 1e-6 relative, bearing within 0.01 degrees (beyond 1 km) of GeodSolve
// on the sphere; across the 180-degree meridian too.
TEST_F(Sphere, DistDirAgreesWithGeodSolve)
{
    auto table = rows("sphere_inverse.txt");
    ASSERT_GE(table.size(), 20u);
    for (const auto& r : table) {
        SCOPED_TRACE(r.line);
        core::pos_rec origin = pos(test::c_stod(r.in[0]), test::c_stod(r.in[1]));
        core::pos_rec target = pos(test::c_stod(r.in[2]), test::c_stod(r.in[3]));
        double azi = test::c_stod(r.out[0]), s12 = test::c_stod(r.out[2]);
        float d = -1, b = -1;
        geo::dist_dir(target, origin, d, b);
        EXPECT_NEAR(d * 1000.0, s12, 1.0 + 1e-6 * s12);
        EXPECT_GE(b, 0.0f);
        EXPECT_LE(b, 360.0f);
        if (s12 > 1000) {
            EXPECT_NEAR(angle_diff(b, azi), 0.0, 0.01);
        }
        int16_t bi = -1;
        float di = -1;
        geo::dist_dir_int(target, origin, di, bi);
        EXPECT_EQ(di, d);
        if (s12 > 1000) {
            EXPECT_LE(std::fabs(angle_diff(bi, azi)), 0.51);
        }
    }
}

// The flat approximation is meant for short pieces: within 0.1 % and 0.1 degrees there, and
// it must not lose its way across the 180-degree meridian (16 km, not 11,263 km).
TEST_F(Sphere, DistDirFlatOnShortPieces)
{
    for (const auto& r : rows("sphere_inverse.txt")) {
        double s12 = test::c_stod(r.out[2]);
        if (s12 > 20000 || s12 < 1) continue;
        SCOPED_TRACE(r.line);
        core::pos_rec origin = pos(test::c_stod(r.in[0]), test::c_stod(r.in[1]));
        core::pos_rec target = pos(test::c_stod(r.in[2]), test::c_stod(r.in[3]));
        float d, b;
        geo::dist_dir_flat(target, origin, d, b);
        EXPECT_NEAR(d * 1000.0, s12, 1.0 + 1e-3 * s12);
        if (s12 > 1000) {
            EXPECT_NEAR(angle_diff(b, test::c_stod(r.out[0])), 0.0, 0.1);
        }
    }
}

TEST_F(Sphere, AcrossTheDateLine)
{
    // Chatham Islands side and New Zealand side of 180 degrees.
    core::pos_rec west = pos(-44.0, 179.9), east = pos(-44.0, -179.9);
    float d, b;
    geo::dist_dir(east, west, d, b);
    EXPECT_NEAR(d, 16.015, 0.002);
    EXPECT_NEAR(b, 90.07, 0.01);
    geo::dist_dir(west, east, d, b);
    EXPECT_NEAR(b, 269.93, 0.01);
    geo::dist_dir_flat(east, west, d, b);
    EXPECT_NEAR(d, 16.015, 0.02);
    EXPECT_NEAR(b, 90.0, 0.1);
    geo::dist_dir_flat(west, east, d, b);
    EXPECT_NEAR(d, 16.015, 0.02);
    EXPECT_NEAR(b, 270.0, 0.1);
    EXPECT_NEAR(geo::dist_to_segment(pos(-44.0, 179.9), pos(-44.0, -179.9), pos(-44.05, 179.99)), 5.56, 0.05);
}

TEST_F(Sphere, DistToWgsAgreesWithGeodSolve)
{
    auto table = rows("sphere_direct.txt");
    ASSERT_GE(table.size(), 10u);
    for (const auto& r : table) {
        SCOPED_TRACE(r.line);
        core::pos_rec start = pos(test::c_stod(r.in[0]), test::c_stod(r.in[1]));
        float b = test::c_stof(r.in[2]);
        float d = static_cast<float>(test::c_stod(r.in[3]) / 1000.0);
        core::pos_rec out{};
        geo::dist_to_wgs(d, b, start, out);
        double lat = deg(out.lat), lon = deg(out.lon);
        double elat = test::c_stod(r.out[0]), elon = test::c_stod(r.out[1]);
        // Within 2 m + 1e-6 of the distance, measured on the sphere.
        core::pos_rec expect = pos(elat, elon);
        float miss, bb;
        geo::dist_dir(out, expect, miss, bb);
        EXPECT_LT(miss * 1000.0, 2.0 + 1e-6 * test::c_stod(r.in[3])) << lat << " " << lon;
    }
}

TEST_F(Sphere, SamePositionAndSameMeridian)
{
    float d = -1, b = -1;
    core::pos_rec p = pos(47.5, 8.5);
    geo::dist_dir(p, p, d, b);
    EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(b, 0.0f);
    geo::dist_dir_flat(p, p, d, b);
    EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(b, 0.0f);
    core::pos_rec south = pos(47.0, 8.5), north = pos(48.0, 8.5);
    geo::dist_dir(south, north, d, b);
    EXPECT_EQ(b, 180.0f);
    geo::dist_dir_flat(south, north, d, b);
    EXPECT_EQ(b, 180.0f);
    geo::dist_dir(north, south, d, b);
    EXPECT_EQ(b, 0.0f);
    geo::dist_dir_flat(north, south, d, b);
    EXPECT_EQ(b, 0.0f);
}

TEST_F(Sphere, ArcFunctions)
{
    EXPECT_DOUBLE_EQ(geo::arc_tan2(-1, 0), geo::pi);
    EXPECT_EQ(geo::arc_tan2(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(geo::arc_tan2(0, 2), geo::pi / 2);
    EXPECT_DOUBLE_EQ(geo::arc_tan2(0, -2), -geo::pi / 2);
    EXPECT_NEAR(geo::arc_tan2(-1, -1), -0.75 * geo::pi, 1e-9);
    double one = 1, minus = -1, half = 0.5;
    EXPECT_EQ(geo::arc_cos(one), 0.0f);
    EXPECT_EQ(geo::arc_cos(minus), 3.1415927f);
    EXPECT_NEAR(geo::arc_cos(half), 1.0471976f, 1e-6);
    EXPECT_DOUBLE_EQ(geo::arc_sin(1), geo::pi / 2);
    EXPECT_DOUBLE_EQ(geo::arc_sin(-1), -geo::pi / 2);
    EXPECT_THROW(geo::arc_sin(1.5), vb::Error);
}

TEST_F(Sphere, AngleNorm)
{
    struct {
        int off;
        const char* text;
        int expect;
    } cases[] = {
        {-10, "5", 355}, {350, "20", 10}, {0, "", 0}, {0, "720", 0}, {0, "-725", 355}, {10, "2.5", 12}, {0, "abc", 0},
    };
    for (auto c : cases) EXPECT_EQ(geo::angle_norm(c.off, c.text), c.expect) << c.off << " " << c.text;
}

TEST_F(Sphere, DistDirIntRoundsHalvesToEven)
{
    // A target a hair west of north: the bearing is about 359.6-359.9 and rounds up to north, 0
    // (never 360 degrees).
    core::pos_rec origin = pos(47.0, 8.0);
    core::pos_rec target = pos(48.0, 7.995);
    float d, b;
    int16_t bi;
    geo::dist_dir(target, origin, d, b);
    ASSERT_GT(b, 359.5f);
    geo::dist_dir_int(target, origin, d, bi);
    EXPECT_EQ(bi, 0);
    // Due north of 47.0/8.0 as a typed 47.1/8.0 is stored (a few centimetres west of the
    // meridian after the datum's float steps): the list printout said 360.
    core::pos_rec north = pos(47.1, 8.0);
    north.lon -= 300;   // 4 cm
    geo::dist_dir(north, origin, d, b);
    ASSERT_GT(b, 359.5f);
    geo::dist_dir_int(north, origin, d, bi);
    EXPECT_EQ(bi, 0);
}

TEST_F(Sphere, DistToWgsFlatStepBelowOneUnit)
{
    core::pos_rec start = pos(47.0, 8.0), a{}, b{}, flat{};
    geo::dist_to_wgs(0.5f, 90, start, a);
    geo::dist_to_wgs_dir(0.5f, 90, start, flat);
    EXPECT_EQ(a, flat);
    geo::dist_to_wgs(1.0f, 90, start, b);
    core::pos_rec flat1{};
    geo::dist_to_wgs_dir(1.0f, 90, start, flat1);
    float d, br;
    geo::dist_dir(b, start, d, br);
    EXPECT_NEAR(d, 1.0, 1e-3);
    // 0 copies the start, also into the start itself.
    core::pos_rec same = start;
    geo::dist_to_wgs(0, 45, same, same);
    EXPECT_EQ(same, start);
    geo::dist_to_wgs(100, 45, same, same);
    geo::dist_dir(same, start, d, br);
    EXPECT_NEAR(d, 100, 0.01);
    EXPECT_NEAR(br, 45, 0.01);
}

TEST_F(Sphere, DistToWgsBearingsAndPoleFold)
{
    core::pos_rec start = pos(47.0, 8.0), a{}, b{}, c{};
    geo::dist_to_wgs(50, -90, start, a);
    geo::dist_to_wgs(50, 270, start, b);
    EXPECT_EQ(a, b);
    geo::dist_to_wgs(50, 370, start, c);
    core::pos_rec d10{};
    geo::dist_to_wgs(50, 10, start, d10);
    EXPECT_EQ(c, d10);
    // Due north past the pole: latitude folds back, longitude moves by 180 degrees.
    core::pos_rec polar = pos(89.0, 10.0), over{};
    geo::dist_to_wgs(333.9585f, 0, polar, over);   // 3 degrees of arc
    EXPECT_NEAR(deg(over.lat), 88.0, 0.001);
    EXPECT_NEAR(deg(over.lon), -170.0, 0.001);
    // The short flat step (under one unit) past either pole folds the same way: no latitude
    // beyond -90 degrees at the South Pole.
    for (const double lat : {89.9999, -89.9999}) {
        SCOPED_TRACE(lat);
        core::pos_rec near = pos(lat, 10.0), past{};
        geo::dist_to_wgs(0.5f, lat > 0 ? 0 : 180, near, past);
        EXPECT_LE(std::fabs(deg(past.lat)), 90.0);
        EXPECT_NEAR(std::fabs(deg(past.lat)), 90 - (0.5 / 111.195 - 0.0001), 1e-4);
        EXPECT_NEAR(deg(past.lon), -170.0, 0.001);
    }
    // Due east along the equator: the sine rule meets the edge of its domain.
    core::pos_rec eq = pos(0, 0), east{};
    geo::dist_to_wgs(1500.0f, 90, eq, east);
    EXPECT_NEAR(deg(east.lon), 13.474729, 1e-4);
    EXPECT_NEAR(deg(east.lat), 0.0, 1e-4);
    // A negative distance leads the opposite way.
    core::pos_rec back{}, ahead{};
    geo::dist_to_wgs(-100, 45, start, back);
    geo::dist_to_wgs(100, 225, start, ahead);
    float dd, bb;
    geo::dist_dir(back, ahead, dd, bb);
    EXPECT_LT(dd, 0.01);
}

TEST_F(Sphere, DateLineResultIsWrapped)
{
    core::pos_rec start = pos(-44.0, 179.9), out{};
    geo::dist_to_wgs(16.0f, 90, start, out);
    EXPECT_NEAR(deg(out.lon), -179.9002, 1e-3);
    geo::dist_to_wgs_dir(0.5f, 90, pos(0, 179.9999), out);
    EXPECT_LT(deg(out.lon), -179.99);
}

TEST_F(Sphere, OneEightyEastIsStoredAsWest)
{
    EXPECT_EQ(geo::rad_to_semi_lon(3.141592654), INT32_MIN);
    EXPECT_EQ(geo::rad_to_semi_lon(static_cast<double>(3.1415927f)), INT32_MIN);
    EXPECT_EQ(geo::rad_to_semi_lon(-static_cast<double>(3.1415927f)), INT32_MIN);
    EXPECT_EQ(geo::rad_to_semi_lon(-3.141592654), INT32_MIN);
    EXPECT_EQ(geo::rad_to_semi_lon(3.141592654 / 2), 1073741824);
    EXPECT_NEAR(deg(geo::rad_to_semi_lon(3.141592654 + 0.01)), -180.0 + 0.01 / geo::degree, 1e-6);
    EXPECT_THROW(geo::rad_to_semi_lat(3.2), vb::Error);
}

TEST_F(Sphere, DistanceUnits)
{
    core::pos_rec a = pos(0, 0), b = pos(0, 1);
    float km, nm, b1;
    geo::dist_dir(b, a, km, b1);
    core::einh_fak = 1852.0f;
    geo::dist_dir(b, a, nm, b1);
    EXPECT_NEAR(nm, km * 1000 / 1852, 1e-3);
    // 1 nm is one arc minute on this sphere only approximately; the unit is the factor alone.
    core::pos_rec out{};
    geo::dist_to_wgs(60.0f, 90, a, out);
    EXPECT_NEAR(deg(out.lon), 60 * 1852 / 6378137.0 / geo::degree, 1e-5);
}

// The nearest-point searches keep only the smallest squared chord and convert that one: the
// distance from it must be dist_dir's own, and never smaller for a larger squared chord, from
// twins on one spot and neighbours a few centimetres apart up to antipodes, in every unit.
TEST_F(Sphere, TheDistanceFollowsTheSquaredChordExactly)
{
    std::mt19937 rng(3);
    std::uniform_int_distribution<int32_t> semi(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int32_t> near(-2000, 2000);
    for (float unit : {1000.0f, 1852.0f, 1609.344f, 1.0f}) {
        SCOPED_TRACE(unit);
        core::einh_fak = unit;
        std::vector<std::pair<double, float>> seen;
        for (int k = 0; k < 20000; ++k) {
            core::pos_rec a{semi(rng) / 2, semi(rng)};
            core::pos_rec b = k % 4 == 0   ? a
                              : k % 4 == 1 ? core::pos_rec{a.lat / 2 + near(rng), a.lon + near(rng)}
                              : k % 4 == 2 ? core::pos_rec{-a.lat, a.lon ^ INT32_MIN}
                                           : core::pos_rec{semi(rng) / 2, semi(rng)};
            if (k % 4 == 1) a.lat /= 2;
            float d = -1, bear = 0;
            geo::dist_dir(a, b, d, bear);
            const double s = geo::unit_vec_chord2(geo::pos_unit_vec(a), geo::pos_unit_vec(b));
            ASSERT_EQ(geo::chord2_dist(s), d) << a.lat << " " << a.lon << " / " << b.lat << " " << b.lon;
            seen.emplace_back(s, d);
        }
        std::sort(seen.begin(), seen.end());
        for (size_t k = 1; k < seen.size(); ++k) ASSERT_LE(seen[k - 1].second, seen[k].second) << k;
    }
}

// The route-distance search leaves a leg out when a lower bound of dist_to_segment already
// exceeds the best distance found: for a leg of length L up to 100 km with both ends within 75
// degrees of the equator, seen from a point within 80 degrees at true distance D (up to 1500
// km) from the leg's great-circle arc, the result stays above 0.9 D - 0.05 L - 1 km and above
// D - (D + L)^2 / R - 50 m. Sampled here with the stray of the flat measure at its largest
// (long legs near 75 degrees, points beside their middles) and everywhere else; D from vector
// geometry on the sphere.
TEST_F(Sphere, TheFlatLegDistanceStaysAboveBothFloors)
{
    struct V {
        double x, y, z;
    };
    auto vec = [](const core::pos_rec& p) {
        const double la = p.lat * M_PI / 2147483648.0, lo = p.lon * M_PI / 2147483648.0;
        return V{std::cos(la) * std::cos(lo), std::cos(la) * std::sin(lo), std::sin(la)};
    };
    auto cross = [](V a, V b) { return V{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
    auto dot = [](V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto angle = [&](V a, V b) { return std::atan2(std::sqrt(dot(cross(a, b), cross(a, b))), dot(a, b)); };
    auto arc_dist = [&](V a, V b, V p) {   // metres from p to the arc a-b
        double best = std::min(angle(a, p), angle(b, p));
        V n = cross(a, b);
        const double nn = std::sqrt(dot(n, n));
        if (nn > 0) {
            n = {n.x / nn, n.y / nn, n.z / nn};
            const double s = dot(p, n);
            const V f{p.x - s * n.x, p.y - s * n.y, p.z - s * n.z};
            if (dot(cross(a, f), n) >= 0 && dot(cross(f, b), n) >= 0) best = std::min(best, std::asin(std::min(1.0, std::abs(s))));
        }
        return best * geo::earth_r;
    };
    auto walk = [](double lat, double lon, double d, double az, double& lat2, double& lon2) {
        lat2 = std::asin(std::sin(lat) * std::cos(d) + std::cos(lat) * std::sin(d) * std::cos(az));
        lon2 = std::remainder(lon + std::atan2(std::sin(az) * std::sin(d) * std::cos(lat),
                                               std::cos(d) - std::sin(lat) * std::sin(lat2)),
                              2 * M_PI);
    };
    auto semi = [](double rad) { return int32_t(std::lround(std::clamp(rad * 2147483648.0 / M_PI, -2147483648.0, 2147483647.0))); };
    std::mt19937_64 rng(41);
    std::uniform_real_distribution<double> u(0, 1);
    double worst_lin = 1e300, worst_sq = 1e300;
    int n = 0;
    for (float unit : {1000.0f, 1852.0f}) {
        core::einh_fak = unit;
        for (int k = 0; k < 400000; ++k) {
            const bool edge = k % 2 == 0;   // long legs near 75 degrees, points close by
            const double lat = (edge ? (u(rng) < 0.5 ? -1 : 1) * (70 + 5 * u(rng)) : (u(rng) * 2 - 1) * 75) * M_PI / 180;
            const double lon = (u(rng) * 2 - 1) * M_PI;
            const double len = edge ? 3e4 + 7e4 * u(rng) : std::exp(std::log(5.0) + u(rng) * std::log(2e4));
            double lat2, lon2, blat, blon, plat, plon;
            walk(lat, lon, len / geo::earth_r, u(rng) * 2 * M_PI, lat2, lon2);
            if (std::abs(lat2) > 75 * M_PI / 180) continue;
            const double t = u(rng) * 1.4 - 0.2;
            walk(lat, lon, t * len / geo::earth_r, std::atan2(std::sin(lon2 - lon) * std::cos(lat2),
                                                             std::cos(lat) * std::sin(lat2) - std::sin(lat) * std::cos(lat2) * std::cos(lon2 - lon)),
                 blat, blon);
            const double off = edge ? std::exp(u(rng) * std::log(2e5)) : std::exp(std::log(0.5) + u(rng) * std::log(3e6));
            walk(blat, blon, off / geo::earth_r, u(rng) * 2 * M_PI, plat, plon);
            if (std::abs(plat) > 80 * M_PI / 180) continue;
            const core::pos_rec a{semi(lat), semi(lon)}, b{semi(lat2), semi(lon2)}, p{semi(plat), semi(plon)};
            const double d = arc_dist(vec(a), vec(b), vec(p));
            float l2, b2;
            geo::dist_dir_flat(a, b, l2, b2);
            const double leg = double(l2) * unit;
            if (d > 1.5e6 || leg > 1e5) continue;
            const double r = double(geo::dist_to_segment(a, b, p)) * unit;
            worst_lin = std::min(worst_lin, r - (0.9 * d - 0.05 * leg - 1000.0));
            worst_sq = std::min(worst_sq, r - (d - (d + leg) * (d + leg) / geo::earth_r - 50.0));
            ++n;
        }
    }
    EXPECT_GT(n, 600000);
    EXPECT_GT(worst_lin, 0.0);
    EXPECT_GT(worst_sq, 0.0);
}

TEST_F(Sphere, DistToSegment)
{
    core::pos_rec a = pos(47.0, 8.0), b = pos(47.0, 8.2);
    float d;
    // Beside the segment: the cross-track distance (0.01 degree of latitude, about 1.113 km).
    d = geo::dist_to_segment(a, b, pos(47.01, 8.1));
    EXPECT_NEAR(d, 1.113, 0.01);
    float ref, br;
    // Beyond B: |BP|; before A: |AP|.
    core::pos_rec beyond = pos(47.01, 8.3), before = pos(46.99, 7.9);
    geo::dist_dir_flat(b, beyond, ref, br);
    EXPECT_FLOAT_EQ(geo::dist_to_segment(a, b, beyond), ref);
    geo::dist_dir_flat(a, before, ref, br);
    EXPECT_FLOAT_EQ(geo::dist_to_segment(a, b, before), ref);
}

TEST_F(Sphere, SegmentCross)
{
    // An X crosses; parallels (equal slopes) never, even overlapping; ranges are closed.
    EXPECT_TRUE(geo::segment_cross({0, 0}, {100, 100}, {0, 100}, {100, 0}));
    EXPECT_FALSE(geo::segment_cross({0, 0}, {100, 100}, {200, 300}, {300, 200}));
    EXPECT_FALSE(geo::segment_cross({0, 0}, {100, 100}, {50, 50}, {150, 150}));
    EXPECT_TRUE(geo::segment_cross({0, 0}, {100, 100}, {100, 100}, {200, 0}));
    // A vertical segment (one longitude, lat/lon given as {lat, lon}) crosses a level one
    // only within its own latitude range.
    EXPECT_TRUE(geo::segment_cross({0, 50}, {100, 50}, {50, 0}, {50, 100}));
    EXPECT_FALSE(geo::segment_cross({0, 50}, {100, 50}, {150, 0}, {150, 100}));
    EXPECT_TRUE(geo::segment_cross({0, 50}, {100, 50}, {0, 0}, {100, 100}));
    EXPECT_FALSE(geo::segment_cross({0, 50}, {10, 50}, {60, 0}, {160, 100}));
    EXPECT_FALSE(geo::segment_cross({0, 50}, {100, 50}, {0, 60}, {100, 60}));
}

TEST_F(Sphere, DistToWgsReportsFailure)
{
    test::Scripted s;
    s.box("in dist_to_wgs");
    core::pos_rec out = pos(1, 1);
    core::einh_fak = 1e9f;   // the angular distance overflows a 32-bit float
    geo::dist_to_wgs(1e37f, 45, pos(47, 8), out);
    EXPECT_EQ(out, pos(1, 1));
}

}   // namespace

namespace {

// The writers' read-back measure: 5 m on the ground, pinned from both sides. Each row is a start
// and the points 4.9 m and 5.1 m from it on the WGS 84 ellipsoid, made by
//   echo "lat lon azimuth distance" | GeodSolve -p 9
// (along a meridian and a parallel at the equator, along a parallel at 60 degrees, diagonally in
// the south-west, and across the 180-degree meridian).
TEST(WithinFiveMetres, HoldsAt4point9AndNotAt5point1MetresFromGeodSolve)
{
    const struct Row {
        double lat, lon;          // start
        double lat49, lon49;      // 4.9 m away
        double lat51, lon51;      // 5.1 m away
    } rows[] = {
        {0, 10, 0.00004431410438, 10, 0.00004612284333, 10},                            // azimuth 0
        {0, 10, 0, 10.00004401744892, 0, 10.00004581407949},                            // azimuth 90
        {60, 10, 59.99999999997082, 10.00008781361760, 59.99999999996839, 10.00009139784689},
        {-45, -70, -44.99996882238133, -69.99995605630403, -44.99996754982511, -69.99995426268481},
        {0.00001, 179.99998, 0.00001, -179.99997598255109, 0.00001, -179.99997418592051},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.lat << " " << r.lon);
        const core::pos_rec start = pos(r.lat, r.lon);
        EXPECT_TRUE(geo::within_5m(start, pos(r.lat49, r.lon49)));
        EXPECT_FALSE(geo::within_5m(start, pos(r.lat51, r.lon51)));
        // the same measure whichever point is the written one
        EXPECT_TRUE(geo::within_5m(pos(r.lat49, r.lon49), start));
        EXPECT_FALSE(geo::within_5m(pos(r.lat51, r.lon51), start));
    }
}

}   // namespace
