#include "map/render/transform.h"
#include "map_util.h"
#include "platform/vb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace maptest;
using map::karte;

namespace {

class Transform : public MapTest {};

TEST_F(Transform, DegreeMetresAreTheSphericalSinusoidalProjection)
{
    use(0);
    for (const Row& r : table("sinu.txt")) {
        map::view_lat0 = int32_t(r.in[0]);
        map::view_lon0 = int32_t(r.in[1]);
        map::view_lat1 = int32_t(r.in[2]);
        map::view_lon1 = int32_t(r.in[3]);
        float x = 0, y = 0;
        map::wgs_to_xy_m(core::pos_rec{int32_t(r.in[4]), int32_t(r.in[5])}, x, y);
        EXPECT_NEAR(x, r.out[0], 1.0) << r.in[4] << " " << r.in[5];
        EXPECT_NEAR(y, r.out[1], 1.0) << r.in[4] << " " << r.in[5];
    }
}

TEST_F(Transform, UtmMetresAreGridDifferencesAcrossTheEquator)
{
    use(3);
    for (const Row& r : table("utm.txt")) {
        map::view_lat0 = int32_t(r.in[0]);
        map::view_lon0 = int32_t(r.in[1]);
        std::string z, e, n;
        geo::pos_to_grid_text(core::pos_rec{map::view_lat0, map::view_lon0}, z, e, n, 0);
        float x = 0, y = 0;
        map::wgs_to_xy_m(core::pos_rec{int32_t(r.in[2]), int32_t(r.in[3])}, x, y);
        EXPECT_NEAR(x, r.out[0], 1.5) << r.in[2] << " " << r.in[3];
        EXPECT_NEAR(y, r.out[1], 1.5) << r.in[2] << " " << r.in[3];
    }
    // grid values in kilometres give the same metres
    core::grid_km = true;
    const Row r = table("utm.txt").back();
    float x = 0, y = 0;
    map::wgs_to_xy_m(core::pos_rec{int32_t(r.in[2]), int32_t(r.in[3])}, x, y);
    EXPECT_NEAR(x, r.out[0], 1.5);
    EXPECT_NEAR(y, r.out[1], 1.5);
}

TEST_F(Transform, PointWithoutGridCoordinatesCannotBeDrawn)
{
    use(3);
    view(48.0, 8.7, 48.3, 9.2);
    float x = 1, y = 1;
    map::wgs_to_xy(pos(89.0, 9.0), x, y, 0);   // beyond the grid latitudes
    EXPECT_EQ(x, map::no_xy);
    EXPECT_EQ(y, map::no_xy);
}

TEST_F(Transform, OriginCornerLandsOnTheSheetCornerAndScaleZeroOnTheOrigin)
{
    use(0);
    view(47.0, 8.0, 47.1, 8.2);
    float x = 0, y = 0;
    map::wgs_to_xy(pos(47.0, 8.0), x, y, 0);
    EXPECT_NEAR(x, map::sheet_off_x, 1e-4);
    EXPECT_NEAR(y, map::draw_h - map::sheet_off_y, 1e-4);
    // one sheet to the right and one up moves the drawing by a sheet width and height
    map::sheet_step_x = 1;
    map::sheet_step_y = 1;
    map::wgs_to_xy(pos(47.0, 8.0), x, y, 0);
    EXPECT_NEAR(x, map::sheet_off_x - map::sheet_scroll_x, 1e-4);
    EXPECT_NEAR(y, map::draw_h - map::sheet_off_y + map::sheet_scroll_y, 1e-4);
    map::zeich_scale = 0;
    map::wgs_to_xy(pos(47.05, 8.1), x, y, -1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(Transform, RotationAndStretchOfTheMap)
{
    use(0);
    view(47.0, 8.0, 47.1, 8.2, 50000);
    const core::pos_rec p = pos(47.05, 8.1);
    float mx = 0, my = 0;
    map::wgs_to_xy(p, mx, my, -2);   // metres, map 0 plain
    karte[0].rotation = 90;
    karte[0].y_stretch = 2;
    float x = 0, y = 0;
    map::wgs_to_xy(p, x, y, -2);
    // turned by 90 degrees: (x, y) -> (y, -x), then y doubled
    EXPECT_NEAR(x, my, 0.01);
    EXPECT_NEAR(y, -2 * mx, 0.02);
}

struct TripCase {
    int format;
    int32_t scale;
    float rotation, stretch, step_x, step_y;
};

// Drawing point -> position -> drawing point. In the grid formats the inverse goes through grid
// texts of whole metres, so there the round trip is within 0.01 mm or 1.5 m of ground at the
// scale, whichever is larger.
TEST_F(Transform, RoundTripsWithinAHundredthOfAMillimetre)
{
    const TripCase cases[] = {
        {0, 25000, 0, 1, 0, 0},        {0, 50000, 12.5f, 1.1f, 0, 0}, {0, 200000, -170, 0.9f, 1.5f, -0.5f},
        {2, 1000000, 45, 1, 0, 0},     {3, 25000, 0, 1, 0, 0},        {3, 50000, -30, 1.05f, 2, 1},
        {3, 100000, 179, 0.95f, 0, 0},
    };
    for (const TripCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " scale " << c.scale << " rotation " << c.rotation);
        use(c.format);
        view(48.0, 8.7, 48.3, 9.2, c.scale);
        map::sheet_step_x = c.step_x;
        map::sheet_step_y = c.step_y;
        karte[0].rotation = c.rotation;
        karte[0].y_stretch = c.stretch;
        for (double la = 48.0; la <= 48.31; la += 0.1)
            for (double lo = 8.7; lo <= 9.21; lo += 0.125) {
                const core::pos_rec p = pos(la, lo);
                float x = 0, y = 0, x2 = 0, y2 = 0;
                map::wgs_to_xy(p, x, y, 0);
                core::pos_rec back;
                map::xy_to_wgs(x, y, back);
                map::wgs_to_xy(back, x2, y2, 0);
                const double tol = c.format >= 3 ? std::max(0.01, 1500.0 / c.scale) : 0.01;
                EXPECT_NEAR(x2, x, tol) << la << " " << lo;
                EXPECT_NEAR(y2, y, tol) << la << " " << lo;
                // the position itself comes back within the float resolution of the transform
                EXPECT_LT(metres(back, p), c.format >= 3 ? 1.5 : 0.5) << la << " " << lo;
            }
    }
}

TEST_F(Transform, HitGridChoosesTheMapUnderThePoint)
{
    use(0);
    view(47.0, 8.0, 47.1, 8.2);
    map::hit_grid.create(map::draw_w, map::draw_h);
    karte.resize(2);
    map::karte_anz = 1;
    karte[1].rotation = 10;
    karte[1].y_stretch = 1.2f;
    const core::pos_rec p = pos(47.05, 8.1);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, x = 0, y = 0;
    map::wgs_to_xy(p, x0, y0, 0);
    map::wgs_to_xy(p, x1, y1, 1);
    // no picture painted yet: map 0
    map::wgs_to_xy(p, x, y, -1);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
    // map 2's picture (index 1) painted where map 0 puts the point
    map::hit_grid.at(int(std::nearbyint(x0)), int(std::nearbyint(y0)), 2) = 2;
    map::wgs_to_xy(p, x, y, -1);
    EXPECT_EQ(x, x1);
    EXPECT_EQ(y, y1);
    // the inverse at a cell of map 1 goes through map 1
    map::hit_grid.at(int(std::nearbyint(x1)), int(std::nearbyint(y1)), 2) = 2;
    core::pos_rec back;
    map::xy_to_wgs(x1, y1, back);
    EXPECT_LT(metres(back, p), 0.5);
    // outside the grid: map 0
    map::wgs_to_xy(pos(46.0, 8.1), x, y, -1);
    float xr = 0, yr = 0;
    map::wgs_to_xy(pos(46.0, 8.1), xr, yr, 0);
    EXPECT_EQ(x, xr);
}

TEST_F(Transform, LongitudesBeyondTheDateLineAreLimited)
{
    use(0);
    view(10.0, 179.5, 10.5, 179.9);
    core::pos_rec p;
    map::xy_to_wgs(map::draw_w * 50, 50, p);   // far east of 180 degrees
    EXPECT_GT(deg(p.lon), 179.99);
    EXPECT_LT(double(p.lon), 2147483648.0);
    view(10.0, -179.9, 10.5, -179.5);
    map::xy_to_wgs(-map::draw_w * 50, 50, p);   // far west
    EXPECT_LT(deg(p.lon), -179.99);
}

TEST_F(Transform, CachesOfWaypointsAndTrackPoints)
{
    use(0);
    view(47.0, 8.0, 47.1, 8.2);
    core::wayp.resize(2);
    core::wayp_anz = 1;
    core::wayp[0].set_pos(pos(47.05, 8.1));
    float x = 0, y = 0, ex = 0, ey = 0;
    map::wgs_to_xy(pos(47.05, 8.1), ex, ey, -1);
    map::wp_xy(0, x, y);
    EXPECT_EQ(x, ex);
    EXPECT_EQ(core::wayp[0].draw_x, ex);
    core::wayp[0].draw_x = 5;   // a cached value is taken as it is
    core::wayp[0].draw_y = 6;
    map::wp_xy(0, x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    map::wp_xy(2, x, y);
    EXPECT_EQ(x, map::no_xy);
    map::wp_xy(-1, x, y);
    EXPECT_EQ(y, map::no_xy);

    map::track_pt_xy(0, x, y);   // no track
    EXPECT_EQ(x, map::no_xy);
    EXPECT_EQ(y, 0);
    core::track_resize(1);
    core::track_pts[0].pos = pos(47.01, 8.01);
    core::track_pts[1].pos = pos(47.05, 8.1);
    map::track_pt_xy(7, x, y);   // clamped to the last point
    EXPECT_EQ(x, ex);
    EXPECT_EQ(core::track_pts[1].draw_y, ey);
    map::track_pt_xy(-3, x, y);   // clamped to the first
    EXPECT_EQ(x, core::track_pts[0].draw_x);
    EXPECT_NE(x, 0);
}

TEST_F(Transform, ViewSpanOfTheSheetAndItsLimit)
{
    use(0);
    view(47.0, 8.0, 47.1, 8.2, 50000, 200, 140, 10);
    core::pos_rec span;
    map::view_span(span);
    // 120 mm of sheet height at 1 : 50 000 are 6 km of latitude
    EXPECT_NEAR(deg(span.lat), 6000 / 6378137.0 * 180 / M_PI, 1e-5);
    EXPECT_GT(span.lon, 0);
    // a flat sheet wider than the earth: the longitude extent stops short of 2^31
    view(-20.0, -170.0, 20.0, 170.0, 250000000, 200, 24, 2);
    map::view_span(span);
    EXPECT_EQ(span.lon, 2147000064);
}

TEST_F(Transform, SheetScrollBarsFollowTheSheetPosition)
{
    int shown = 0;
    map::hook_sheet_scroll_show = [&] {
        EXPECT_TRUE(map::scroll_busy);
        ++shown;
    };
    map::blatt_x = {0, 40, 0, ""};
    map::blatt_y = {0, 40, 40, ""};
    map::sheet_step_x = 1.5f;
    map::sheet_step_y = 1;
    map::scroll_set();
    EXPECT_EQ(map::blatt_x.value, 15);
    EXPECT_EQ(map::blatt_x.label, "2.5");
    EXPECT_EQ(map::blatt_y.value, 30);
    EXPECT_EQ(map::blatt_y.label, "2");
    EXPECT_FALSE(map::scroll_busy);
    map::sheet_step_x = 4.5f;   // beyond Max
    map::sheet_step_y = -1;     // beyond Max of the downward bar
    map::scroll_set();
    EXPECT_EQ(map::blatt_x.value, 40);
    EXPECT_EQ(map::blatt_x.label, "");
    EXPECT_EQ(map::blatt_y.value, 40);
    EXPECT_EQ(map::blatt_y.label, "");
    EXPECT_EQ(shown, 2);
}

}   // namespace
