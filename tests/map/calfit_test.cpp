/*
 * Tests the calibration fit from two reference points and the check page that reports on it.
 * cal_set pairs a position with a picture pixel for each of two points and writes the fitted scale
 * into its float argument; the fitted rotation and corners are read back from karte[0]. The first
 * two tests compare those results with expected rows read from text tables, in degree and UTM
 * formats. cal_check_show formats the rotation and map-scale lines of a CalPage, and cal_check
 * reads the page's typed coordinates before filling the same lines. Each test sets the map format,
 * the picture size and globals such as map_stretch and grid_km before calling, because the fit
 * reads them.
 */
#include "core/lang.h"
#include "geo/degtext.h"
#include "map/render/calfit.h"
#include "map_util.h"

#include <gtest/gtest.h>

using namespace maptest;
using map::cal_pkt_rec;
using map::karte;

namespace {

class CalFit : public MapTest {
protected:
    // Latitude and longitude are truncated to int32 position units, so any fractional part of a
    // table value is dropped.
    static cal_pkt_rec point(double lat, double lon, double px, double py)
    {
        cal_pkt_rec p;
        p.pos = {int32_t(lat), int32_t(lon)};
        p.px = px;
        p.py = py;
        return p;
    }
    // Compares the fit stored in karte[0] with a row's out[0..5]. Rotation is compared by angular
    // difference, and scale as a ratio to out[1]. Each corner must lie within tol_m metres of
    // (out[2], out[3]) or (out[4], out[5]), truncated to position units.
    static void expect_fit(const Row& r, float scale, double tol_rot, double tol_scale, double tol_m)
    {
        EXPECT_NEAR(geotest::angle_diff(karte[0].rotation, r.out[0]), 0, tol_rot);
        EXPECT_NEAR(scale / r.out[1], 1, tol_scale);
        EXPECT_LT(metres(karte[0].corner1, core::pos_rec{int32_t(r.out[2]), int32_t(r.out[3])}), tol_m);
        EXPECT_LT(metres(karte[0].corner2, core::pos_rec{int32_t(r.out[4]), int32_t(r.out[5])}), tol_m);
    }
};

TEST_F(CalFit, DegreeFitAgreesWithGeodSolve)
{
    use(0);
    for (const Row& r : table("calfit_deg.txt")) {
        SCOPED_TRACE(testing::Message() << "rotation " << r.out[0]);
        karte[0].pic_w = int32_t(r.in[8]);
        karte[0].pic_h = int32_t(r.in[9]);
        // in[8..10] carry picture width, height and stretch; map_stretch is global, so each row
        // sets it afresh.
        map::map_stretch = float(r.in[10]);
        float scale = 0;
        map::cal_set(point(r.in[0], r.in[1], r.in[2], r.in[3]), point(r.in[4], r.in[5], r.in[6], r.in[7]), scale, 0);
        expect_fit(r, scale, 0.01, 0.001, 3);
    }
}

TEST_F(CalFit, GridFitOfAUtmPictureAgreesWithGeoConvert)
{
    use(3);
    for (const Row& r : table("calfit_utm.txt")) {
        SCOPED_TRACE(testing::Message() << "rotation " << r.out[0] << " pixels/km " << r.out[1]);
        const cal_pkt_rec p1 = point(r.in[0], r.in[1], r.in[2], r.in[3]);
        std::string z, e, n;
        geo::pos_to_grid_text(p1.pos, z, e, n, 0);   // the zone of the first point
        karte[0].pic_w = int32_t(r.in[8]);
        karte[0].pic_h = int32_t(r.in[9]);
        float scale = 0;
        map::cal_set(p1, point(r.in[4], r.in[5], r.in[6], r.in[7]), scale, 0);
        expect_fit(r, scale, 0.02, 0.002, 3);
        // grid values in kilometres fit the same
        core::grid_km = true;
        float scale_km = 0;
        map::cal_set(p1, point(r.in[4], r.in[5], r.in[6], r.in[7]), scale_km, 0);
        expect_fit(r, scale_km, 0.02, 0.002, 3);
        // grid_km is global: resetting it makes the next row's first fit, and later tests, run in
        // metres.
        core::grid_km = false;
    }
}

TEST_F(CalFit, CoincidentPointsNegativeIndexAndStretch)
{
    use(0);
    const Row r = table("calfit_deg.txt")[1];
    karte[0].pic_w = 2000;
    karte[0].pic_h = 1500;
    karte[0].rotation = 7;
    karte[0].corner1 = pos(1, 2);
    karte[0].corner2 = pos(3, 4);
    map::map_stretch = 10;
    // the same pixel twice: scale 0, only the stretch changes (wider than high: 1 / 1.1)
    float scale = 99;
    const cal_pkt_rec p1 = point(r.in[0], r.in[1], r.in[2], r.in[3]);
    // Second position with the first point's pixel, so the two pixels coincide.
    cal_pkt_rec p2 = point(r.in[4], r.in[5], r.in[2], r.in[3]);
    map::cal_set(p1, p2, scale, 0);
    EXPECT_EQ(scale, 0);
    EXPECT_EQ(karte[0].rotation, 7);
    EXPECT_FLOAT_EQ(karte[0].y_stretch, 1 / 1.1f);
    // the same position twice
    map::cal_set(p1, point(r.in[0], r.in[1], r.in[6], r.in[7]), scale, 0);
    EXPECT_EQ(scale, 0);
    // a negative index fits map 0 without touching its corners
    map::map_stretch = 0;
    map::cal_set(p1, point(r.in[4], r.in[5], r.in[6], r.in[7]), scale, -1);
    EXPECT_NEAR(karte[0].rotation, 12.5, 0.01);
    EXPECT_EQ(karte[0].corner1, pos(1, 2));
    EXPECT_EQ(karte[0].corner2, pos(3, 4));
}

struct ShowCase {
    float rot;
    const char* line_end;   // after the prefix and a blank
    int dir_text;           // 0 none, else 4720 / 4730
    bool yellow, ok;
};

TEST_F(CalFit, RotationLineThresholds)
{
    // Fixed so that every non-yellow case expects 0xC0C0C0 as the tip background.
    core::back_col = 0xC0C0C0;
    // Below 0.05 degrees the line shows zero with no direction text. From 0.05 it shows one
    // decimal and a direction text chosen by sign: 4720 for negative, 4730 for positive. Above 20
    // degrees in magnitude the background turns yellow, and from 45 OK is disabled.
    const ShowCase cases[] = {
        {0, "0\xB0", 0, false, true},       {0.049f, "0\xB0", 0, false, true}, {0.05f, "0.1", 4730, false, true},
        {-0.05f, "0.1", 4720, false, true}, {20, "20.0", 4730, false, true},   {20.1f, "20.1", 4730, true, true},
        {-44.9f, "44.9", 4720, true, true}, {45, "45.0", 4730, true, false},   {-170, "170.0", 4720, true, false},
    };
    for (int format : {0, 3}) {
        use(format);
        for (const ShowCase& c : cases) {
            map::CalPage page;
            page.scanres = "100 dpi";
            map::cal_check_show(c.rot, 100, page);
            // Formats below 3 use prefix text 4700; format 3 uses 4710.
            std::string expect = core::lang_text(format < 3 ? 4700 : 4710) + " " + c.line_end;
            if (c.dir_text) expect += core::lang_text(c.dir_text);
            EXPECT_EQ(page.tip[1], expect) << c.rot;
            EXPECT_EQ(page.tip1_back, c.yellow ? 0xFFFF : 0xC0C0C0) << c.rot;
            EXPECT_EQ(page.ok_enabled, c.ok) << c.rot;
        }
    }
}

TEST_F(CalFit, MapScaleLineRounding)
{
    struct Case {
        double n;   // the exact 1 : n the scale gives at 100 dpi
        const char* shown;
    };
    // Ratios under 10 000 show exactly, while larger ones show to the nearest 500: 12345 gives 12
    // 500 and 12249 gives 12 000.
    const Case cases[] = {{9999, "1 : 9 999"}, {12345, "1 : 12 500"}, {12249, "1 : 12 000"}, {2500, "1 : 2 500"}};
    for (const Case& c : cases) {
        map::CalPage page;
        page.scanres = "100 dpi";
        // Metres per km times dots per inch times inches per metre, over n. For example, n = 12345
        // at 100 dpi gives about 318.9 pixels per km.
        const float scale = float(1000.0 * 100 * 39.3700787 / c.n);   // pixels per km
        map::cal_check_show(0, scale, page);
        EXPECT_EQ(page.tip[3], core::lang_text(4750, c.shown)) << c.n;
        EXPECT_EQ(page.tip[2], core::lang_text(4740, vb::format(scale, "0"), "km"));
    }
    map::CalPage page;
    // Without a scan resolution no ratio can be worked out, so text 4760 appears instead.
    page.scanres = "";
    map::cal_check_show(0, 100, page);
    EXPECT_EQ(page.tip[3], core::lang_text(4760));
    page.scanres = "75 dpi";
    map::cal_check_show(0, float(1000.0 * 75 * 39.3700787 / 50000), page);
    EXPECT_EQ(page.tip[3], core::lang_text(4750, "1 : 50 000"));
}

TEST_F(CalFit, CheckOfThePanelPage)
{
    use(3);
    const Row r = table("calfit_utm.txt")[2];   // turned by 8 degrees
    karte[0].pic_w = 1000;
    karte[0].pic_h = 800;
    karte[0].rotation = 3;
    map::CalPage page;
    // In state 1 both tips are prompts and OK stays disabled.
    map::cal_state = 1;
    map::cal_check(page);
    EXPECT_EQ(page.tip[1], core::lang_text(3541));
    EXPECT_EQ(page.tip[2], core::lang_text(3542));
    EXPECT_FALSE(page.ok_enabled);

    map::cal_state = 3;
    // Each entry is a pixel over the picture size; the points lie at x 100 and 900 of a 1000-pixel
    // width.
    page.x = {"100/1000", "900,0/1000"};
    page.y = {"100/800", "700/800"};
    page.scanres = "100 dpi";
    for (size_t i = 0; i < 2; ++i) {
        const core::pos_rec p{int32_t(r.in[i * 4]), int32_t(r.in[i * 4 + 1])};
        // Fills the zone, easting and northing texts of both points from the row's positions.
        geo::pos_to_grid_text(p, page.zone[i], page.lon[i], page.lat[i], i == 0 ? 0 : 1);
    }
    map::cal_check(page);
    EXPECT_EQ(page.tip[1], core::lang_text(4710) + " 8.0" + core::lang_text(4730));
    EXPECT_TRUE(page.ok_enabled);
    EXPECT_EQ(page.tip[3], core::lang_text(4750, geo::scale_text(39500)));
    EXPECT_EQ(karte[0].rotation, 3);   // only shown, not kept

    const std::string lat1 = page.lat[1];
    page.lat[1].clear();   // incomplete
    map::cal_check(page);
    EXPECT_EQ(page.tip[1], core::lang_text(3541));
    EXPECT_EQ(page.tip1_back, 0xFFFF);
    EXPECT_EQ(page.tip[3], "");
    EXPECT_FALSE(page.ok_enabled);

    // A point whose texts name no place (zone 99, an easting 3000 km from the meridian) leaves
    // the check incomplete as well: it was taken as 0 N 0 E and checked.
    page.lat[1] = lat1;
    for (const auto& [zone, east] :
         {std::pair<std::string, std::string>{"99U", page.lon[1]}, {page.zone[1], "3500000"}}) {
        SCOPED_TRACE(zone + " " + east);
        // Copied so that each iteration starts from the complete page.
        map::CalPage bad = page;
        bad.zone[1] = zone;
        bad.lon[1] = east;
        map::cal_check(bad);
        EXPECT_EQ(bad.tip[1], core::lang_text(3541));
        EXPECT_EQ(bad.tip[3], "");
        EXPECT_FALSE(bad.ok_enabled);
    }
}

}   // namespace
