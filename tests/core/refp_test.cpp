/*
 * Checks that the reference-point update gives each waypoint its distance and bearing from
 * refp_pos, in the unit set by einh_fak, against rows from a fixture file. It also checks that the
 * update asks for a waypoint sort through hooks.wayp_sort, even when the table is empty.
 */
#include "model_fixture.h"

#include "core/globals.h"

#include <cmath>
#include <sstream>

using namespace core;
using test::ModelTest;

namespace {

class RefPoint : public ModelTest {
protected:
    void TearDown() override
    {
        // einh_fak is global and the first test leaves it at 1852, so it is set back here before
        // the common teardown.
        einh_fak = 1000.0f;
        ModelTest::TearDown();
    }
};

// Degrees to semicircles, where 180 degrees is 2^31: 90 gives 1073741824.
int32_t semi(double deg) { return int32_t(std::nearbyint(deg / 180.0 * 2147483648.0)); }

// Signed difference folded into (-180, 180]: a=359, b=1 gives fmod 358, which is above 180, so the
// result is -2.
double angle_diff(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

struct Row {
    double ref_lat, ref_lon, lat, lon, azi, s12;
};

// tests/fixtures/core/refp_dist.txt: "ref-lat ref-lon wp-lat wp-lon | azi1 azi2 s12".
std::vector<Row> fixture_rows()
{
    std::vector<Row> out;
    std::istringstream is(test::read_fixture("core/refp_dist.txt"));
    std::string line;
    while (std::getline(is, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        Row r;
        std::string bar;
        double azi2;
        // The bar and the second azimuth are read only to step over them.
        ls >> r.ref_lat >> r.ref_lon >> r.lat >> r.lon >> bar >> r.azi >> azi2 >> r.s12;
        out.push_back(r);
    }
    return out;
}

}   // namespace

TEST_F(RefPoint, DistUpdateMeasuresEveryWaypointFromTheReferencePoint)
{
    auto rows = fixture_rows();
    ASSERT_GE(rows.size(), 8u);
    for (auto& r : rows) add_wp("W", "", {semi(r.lat), semi(r.lon)});
    refp_pos = {semi(rows[0].ref_lat), semi(rows[0].ref_lon)};
    int sorts = 0;
    hooks.wayp_sort = [&] { ++sorts; };
    for (float unit : {1000.0f, 1852.0f}) {
        einh_fak = unit;
        refp_dist_update();
        for (int i = 0; i <= wayp_anz; ++i) {
            const Row& r = rows[i];
            // dist times the unit gives metres; the tolerance is 2 m plus one part per million of
            // the distance.
            EXPECT_NEAR(wayp[i].dist * unit, r.s12, 2.0 + 1e-6 * r.s12) << i;
            if (r.s12 == 0) EXPECT_EQ(wayp[i].bear, 0);
            else EXPECT_LE(std::abs(angle_diff(wayp[i].bear, r.azi)), 0.51) << i << " " << wayp[i].bear;
        }
    }
    // One sort request per update call, and there were two calls.
    EXPECT_EQ(sorts, 2);
}

TEST_F(RefPoint, DistUpdateOfAnEmptyTableStillAsksForTheSort)
{
    add_wp("OLD");
    wayp[0].dist = 5;
    wayp_anz = -1;   // entries above wayp_anz are no waypoints and stay as they are
    int sorts = 0;
    hooks.wayp_sort = [&] { ++sorts; };
    refp_dist_update();
    EXPECT_EQ(sorts, 1);
    EXPECT_EQ(wayp[0].dist, 5.0f);
}
