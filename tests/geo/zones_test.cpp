// Zone rules, band letters, MGRS squares and the New Zealand map grid.
#include "support/c_numbers.h"
#include "geo/grids.h"
#include "geo/mgrs.h"
#include "geo/nzmg.h"
#include "geo/postext.h"
#include "geo/sphere.h"
#include "geo/state.h"
#include "geo/textpos.h"
#include "geo_util.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace geotest;

namespace {

class Zones : public GeoTest {};

TEST_F(Zones, UtmAutomaticZones)
{
    struct {
        float lat, lon;
        int zone;
    } cases[] = {
        {60, 4, 32},  {60, 2.9f, 31},    {60, 3, 31},       {75, 8, 31},       {75, 10, 33}, {75, 30, 35}, {75, 35, 37},
        {75, 38, 37}, {47.5f, 8.5f, 32}, {-44, 179.9f, 60}, {-44, -179.9f, 1}, {55, 4, 31},  {64, 4, 31},
    };
    for (auto c : cases)
        EXPECT_EQ(geo::utm_zone_of_meridian(geo::utm_auto_meridian(c.lat, c.lon)), c.zone) << c.lat << " " << c.lon;
}

TEST_F(Zones, BandLetters)
{
    struct {
        float lat;
        const char* band;
    } cases[] = {
        {0, "N"},  {7.9f, "N"}, {-0.1f, "M"}, {-8, "M"},    {-80, "C"}, {-72.1f, "C"},   {84, "X"},
        {72, "X"}, {85, "X"},   {-85, "?"},   {47.5f, "T"}, {88, "X"},  {88.0001f, "X"},
    };
    for (auto c : cases) EXPECT_EQ(geo::utm_band(c.lat), c.band) << c.lat;
}

TEST_F(Zones, LambertAndGaussKruegerZones)
{
    auto lz = [](double lat, double lon) {
        return geo::lambert_auto_zone(static_cast<float>(lat * geo::degree), static_cast<float>(lon * geo::degree));
    };
    EXPECT_EQ(lz(49, 2), 1);
    EXPECT_EQ(lz(47, 2), 2);
    EXPECT_EQ(lz(44, 5), 3);
    EXPECT_EQ(lz(42.5, 9), 4);
    EXPECT_EQ(lz(42.5, 3), 3);
    EXPECT_EQ(lz(42.2, 3), 4);
    EXPECT_EQ(geo::gk_auto_meridian(13.6f), 15.0f);
    EXPECT_EQ(geo::gk_auto_meridian(16), 15.0f);
    EXPECT_EQ(geo::gk_auto_meridian(10), 9.0f);
    EXPECT_EQ(geo::gk_auto_meridian(-2), 0.0f);
}

TEST_F(Zones, MgrsLetterSchemes)
{
    // Zone 32, the 400 km column and the 5200 km row (47.5 N 8.5 E): M and T.
    EXPECT_EQ(geo::mgrs_square_letters(32, 462343, 5260851), "MT");
    EXPECT_EQ(geo::mgrs_square_letters(31, 462343, 5260851), "DN");
    EXPECT_EQ(geo::mgrs_col_index("32TMT"), 4);
    EXPECT_EQ(geo::mgrs_row_northing("32TMT"), 52);
    EXPECT_EQ(geo::mgrs_col_index("32T"), 0);
    EXPECT_EQ(geo::mgrs_row_northing("32T"), 0);
    EXPECT_EQ(geo::mgrs_row_northing("31NAA"), 0);
    EXPECT_EQ(geo::mgrs_row_northing("31PAA"), 20);
    EXPECT_EQ(geo::mgrs_col_index("32TIT"), 0);
    // Band X reaches 84 N: rows from 92 on (north of about 82.8 N) read back.
    EXPECT_EQ(geo::mgrs_row_northing("26XMU"), 93);
    // Southern bands count from below their southern edge.
    EXPECT_EQ(geo::mgrs_row_northing("34HBH"), 62);
    EXPECT_EQ(geo::mgrs_row_northing("17MQV"), 99);
    EXPECT_EQ(geo::mgrs_row_northing("58CES"), 11);
    EXPECT_EQ(geo::mgrs_row_northing("30CWE"), 19);
}

// Every band letter and square letter agrees with GeoConvert; the digits within 1 m (GeoConvert
// truncates, this program rounds).
TEST_F(Zones, MgrsAgreesWithGeoConvert)
{
    use(geo::fmt_mgrs);
    for (const auto& r : rows("mgrs.txt")) {
        SCOPED_TRACE(r.line);
        const std::string m = r.out[0];
        std::string zone, east, north;
        geo::pos_to_grid_text(pos(test::c_stod(r.in[0]), test::c_stod(r.in[1])), zone, east, north, 0);
        EXPECT_EQ(zone, m.substr(0, 5));
        ASSERT_EQ(east.size(), 5u);
        ASSERT_EQ(north.size(), 5u);
        const int de = std::stoi(east) - std::stoi(m.substr(5, 5));
        const int dn = std::stoi(north) - std::stoi(m.substr(10, 5));
        EXPECT_TRUE(de >= -1 && de <= 2) << east;
        EXPECT_TRUE(dn >= -1 && dn <= 2) << north;
        // And back: GeoConvert's square and digits name a point within 2 m of the position (its
        // truncated digits name the corner of the metre's cell, up to 1.41 m away; the float
        // steps of the conversion add some decimetres).
        core::pos_rec back{};
        ASSERT_TRUE(geo::grid_text_to_pos(m.substr(0, 5), m.substr(5, 5), m.substr(10, 5), back));
        EXPECT_LT(metres(back, pos(test::c_stod(r.in[0]), test::c_stod(r.in[1]))), 2.0);
    }
}

TEST_F(Zones, MgrsBandWithoutBoundGivesNoPosition)
{
    use(geo::fmt_mgrs);
    for (const char* zone : {"32ZMT", "12?AB", "32IMT"}) {
        test::Scripted s;
        core::pos_rec p = pos(1, 2);
        EXPECT_FALSE(geo::grid_text_to_pos(zone, "12345", "12345", p)) << zone;
        EXPECT_EQ(p, pos(1, 2));
        EXPECT_EQ(s.beeps, 1);
    }
}

TEST_F(Zones, UtmBandThatIsNoBandGivesNoPosition)
{
    use(geo::fmt_utm);
    // 85 degrees south has no band: it gets no text, no zone either (a text with the band "?"
    // would be refused), and a "?" band read must not land in the north.
    std::string zone = "kept", east, north;
    geo::pos_to_grid_text(pos(-85, 10), zone, east, north, 0);
    EXPECT_EQ(zone + "|" + east + "|" + north, "||");
    for (const char* z : {"32?", "32A", "32Z", "32I", "05?"}) {
        test::Scripted s;
        core::pos_rec p = pos(1, 2);
        EXPECT_FALSE(geo::grid_text_to_pos(z, "0509730", "0560182", p)) << z;
        EXPECT_EQ(p, pos(1, 2));
        EXPECT_EQ(s.beeps, 1) << z;
    }
    // (560 km would lie beyond a southern band's range: GeoConvert refuses "32s 509730 560182"
    // and reads "32s 509730 1560182" and "32n 509730 1560182")
    for (const char* z : {"32u", "32C", "32X", "32"}) {
        test::Scripted s;
        core::pos_rec p{};
        EXPECT_TRUE(geo::grid_text_to_pos(z, "0509730", "1560182", p)) << z;
        EXPECT_EQ(s.beeps, 0) << z;
    }
}

// Up to the polar limit (88 degrees, also exactly there) the texts have a band and read back.
TEST_F(Zones, TextsUpToThePolarLimitReadBack)
{
    for (int format : {geo::fmt_utm, geo::fmt_mgrs}) {
        use(format);
        for (double lat : {84.0, 87.99, 88.0}) {
            SCOPED_TRACE(testing::Message() << format << " " << lat);
            std::string z, e, n;
            geo::pos_to_grid_text(pos(lat, 5), z, e, n, 0);
            EXPECT_EQ(z.substr(0, 3), "31X");
            core::pos_rec back{};
            ASSERT_TRUE(geo::grid_text_to_pos(z, e, n, back)) << z << " " << e << " " << n;
            EXPECT_LT(metres(back, pos(lat, 5)), 2.0);
        }
    }
}

// MGRS with a zone chosen: a position whose easting lies outside the zone's eight columns (more
// than about 400 km from its meridian) or whose northing no row of its band names gets empty
// texts; every other one reads back. Nothing raises an error (zone 1 too, 400 km west of its
// meridian: no "Invalid procedure call", no "01TMH" with eight-digit northings).
TEST_F(Zones, MgrsWithAChosenZoneNamesWhatItCanAndNothingElse)
{
    use(geo::fmt_mgrs);
    for (int zone : {1, 4, 32, 60}) {
        geo::zone_sel = zone;
        int named = 0, unnamed = 0;
        for (double lat = -80; lat <= 88; lat += 8) {
            for (double lon = -180; lon < 180; lon += 1.5) {
                SCOPED_TRACE(testing::Message() << "zone " << zone << " at " << lat << " " << lon);
                std::string z = "kept", e = "x", n = "x";
                ASSERT_NO_THROW(geo::pos_to_grid_text(pos(lat, lon), z, e, n, 0));
                if (e.empty() || n.empty()) {
                    EXPECT_EQ(z + e + n, "");   // no zone without its numbers
                    ++unnamed;
                    continue;
                }
                ++named;
                ASSERT_EQ(z.size(), 5u);
                EXPECT_EQ(std::stoi(z.substr(0, 2)), zone);
                EXPECT_EQ(e.size(), 5u);
                EXPECT_EQ(n.size(), 5u);
                core::pos_rec back{};
                ASSERT_TRUE(geo::grid_text_to_pos(z, e, n, back)) << z << " " << e << " " << n;
                EXPECT_LT(metres(back, pos(lat, lon)), 2.0) << z << " " << e << " " << n;
            }
        }
        EXPECT_GT(named, 60);
        EXPECT_GT(unnamed, 2000);
    }
}

// Letters read in either case; letters the grid does not have, or missing square letters, name
// no place (with a beep) instead of a place far away.
TEST_F(Zones, SquareLettersInEitherCaseOrNoPlace)
{
    struct Case {
        int format;
        const char* zone;
        bool reads;
    } cases[] = {
        {geo::fmt_mgrs, "32tmt", true},   {geo::fmt_mgrs, "32TmT", true},   {geo::fmt_mgrs, "32T", false},
        {geo::fmt_mgrs, "32TM", false},   {geo::fmt_mgrs, "32TAT", false},  {geo::fmt_mgrs, "32TMW", false},
        {geo::fmt_mgrs, "32TMTX", false}, {geo::fmt_mgrs, "", false},       {geo::fmt_british, "tq", true},
        {geo::fmt_british, "TI", false},  {geo::fmt_british, "AQ", false},  {geo::fmt_british, "T", false},
        {geo::fmt_british, "", false},    {geo::fmt_british, "TQQ", false}, {geo::fmt_irish, "o", true},
        {geo::fmt_irish, "I", false},     {geo::fmt_irish, "", false},      {geo::fmt_irish, "OO", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " '" << c.zone << "'");
        use(c.format);
        test::Scripted s;
        core::pos_rec p = pos(1, 2);
        EXPECT_EQ(geo::grid_text_to_pos(c.zone, "12345", "12345", p), c.reads);
        EXPECT_EQ(geo::pos_text_fault(c.zone, "12345", "12345"),
                  c.reads ? geo::PosTextFault::none : geo::PosTextFault::zone);
        if (!c.reads) {
            EXPECT_EQ(p, pos(1, 2));
        }
        EXPECT_EQ(s.beeps, c.reads ? 0 : 1);
    }
    // The lower-case texts read as the upper-case ones: 32TMT 62343 60851 is 47.5 N 8.5 E
    // (GeoConvert -u -p 0 gives 32n 462343 5260851 there).
    use(geo::fmt_mgrs);
    core::pos_rec upper{}, lower{};
    ASSERT_TRUE(geo::grid_text_to_pos("32TMT", "62343", "60851", upper));
    ASSERT_TRUE(geo::grid_text_to_pos("32tmt", "62343", "60851", lower));
    EXPECT_EQ(lower, upper);
    EXPECT_LT(metres(lower, pos(47.5, 8.5)), 1.5);
    use(geo::fmt_british);
    ASSERT_TRUE(geo::grid_text_to_pos("TQ", "30000", "80000", upper));
    ASSERT_TRUE(geo::grid_text_to_pos("tq", "30000", "80000", lower));
    EXPECT_EQ(lower, upper);
}

TEST_F(Zones, NewZealandMapGrid)
{
    float e, n, lon, lat;
    geo::geo_to_nzmg(static_cast<float>(173 * geo::degree), static_cast<float>(-41 * geo::degree), e, n);
    // Zero within the 32-bit float steps (173 degrees as a float is 0.4 m off the constant).
    EXPECT_NEAR(e, 0, 0.5);
    EXPECT_NEAR(n, 0, 0.5);
    geo::nzmg_to_geo(0, 0, lon, lat);
    EXPECT_NEAR(lon / geo::degree, 173, 2e-5);
    EXPECT_NEAR(lat / geo::degree, -41, 2e-5);
    EXPECT_THROW(geo::cx_div({1, 1}, {0, 0}), vb::Error);
    use(geo::fmt_nz);
    for (const auto& r : rows("nzmg.txt")) {
        SCOPED_TRACE(r.line);
        if (r.in[0] == "inv") {
            geo::nzmg_to_geo(static_cast<float>(test::c_stod(r.in[1]) - 2510000),
                             static_cast<float>(test::c_stod(r.in[2]) - 6023150), lon, lat);
            EXPECT_NEAR(lat / geo::degree, test::c_stod(r.out[0]), 1e-5);   // about 1 m
            EXPECT_NEAR(lon / geo::degree, test::c_stod(r.out[1]), 1.3e-5);
        } else {
            const double la = test::c_stod(r.in[0]), lo = test::c_stod(r.in[1]);
            geo::geo_to_nzmg(static_cast<float>(lo * geo::degree), static_cast<float>(la * geo::degree), e, n);
            EXPECT_NEAR(e + 2510000.0, test::c_stod(r.out[0]), 1.0);
            EXPECT_NEAR(n + 6023150.0, test::c_stod(r.out[1]), 1.0);
            geo::nzmg_to_geo(e, n, lon, lat);
            EXPECT_NEAR(lat / geo::degree, la, 1e-5);
            EXPECT_NEAR(lon / geo::degree, lo, 1.3e-5);
        }
    }
}

}   // namespace
