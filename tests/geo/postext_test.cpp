// Position to text: the rules of each arm, the kept zone, relative entry, round trips, and the
// entry by distance and bearing.
#include "support/c_numbers.h"
#include "core/globals.h"
#include "geo/getdist.h"
#include "geo/grids.h"
#include "geo/postext.h"
#include "geo/sphere.h"
#include "geo/state.h"
#include "geo/textpos.h"
#include "geo_util.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace geotest;

namespace {

// The value of a degree text this program wrote, in 64-bit (letter, degrees, minutes, seconds).
double deg_value(const std::string& t)
{
    const double sign = (t[0] == 'S' || t[0] == 'W') ? -1 : 1;
    const std::string body = t.substr(1);
    const auto d = body.find('\xB0');
    const auto m = body.find('\'');
    double v = vb::val(body.substr(0, d));
    if (m != std::string::npos) {
        v += vb::val(body.substr(d + 1)) / 60;
        if (m + 1 < body.size()) v += vb::val(body.substr(m + 1)) / 3600;
    } else if (d + 1 < body.size()) {
        v += vb::val(body.substr(d + 1)) / 60;
    }
    return sign * v;
}

class PosText : public GeoTest {
protected:
    struct T {
        std::string zone, east, north;
    };
    T text(const core::pos_rec& p, int keep = 0, const std::string& zone_in = "")
    {
        T t{zone_in, "x", "x"};
        geo::pos_to_grid_text(p, t.zone, t.east, t.north, static_cast<int16_t>(keep));
        return t;
    }
    // A position whose coordinates on the datum in effect are lat, lon (degrees).
    static core::pos_rec on_datum(double lat, double lon)
    {
        core::pos_rec p{};
        geo::datum_shift_to_wgs(static_cast<float>(lat * geo::degree), static_cast<float>(lon * geo::degree), p);
        return p;
    }
};

TEST_F(PosText, DegreeFormats)
{
    const core::pos_rec p = pos(47.5, -8.25);
    use(0);
    T t = text(p);
    EXPECT_EQ(t.zone, "");
    EXPECT_EQ(t.east, "W008.25000\xB0");
    EXPECT_EQ(t.north, "N 47.50000\xB0");
    use(1);
    EXPECT_EQ(text(p).east,
              "W008\xB0"
              "15.000'");
    use(2);
    EXPECT_EQ(text(p).north,
              "N 47\xB0"
              "30'00.0\"");
    // And back, in every degree format whichever notation was typed.
    for (int f = 0; f <= 2; ++f) {
        use(f);
        core::pos_rec back{};
        geo::grid_text_to_pos("",
                              "W008\xB0"
                              "15.000'",
                              "N 47\xB0"
                              "30'00.0\"",
                              back);
        EXPECT_LT(metres(back, p), 0.5);
        geo::grid_text_to_pos("", "-8.25", "47.5", back);
        EXPECT_LT(metres(back, p), 0.5);
    }
}

// Decimal degrees on WGS 84 are the stored position's own, to the fifth decimal: 47.1 N was
// written "N 47.10001" (the datum shift's float steps), and a float cannot hold longitudes beyond
// 128 degrees to five decimals (150.1 E came out as 150.10001).
TEST_F(PosText, DecimalDegreesOnWgs84AreExact)
{
    use(0);
    for (const double v : {47.1, 47.10001, -33.86785, 8.0, 0.00001, 89.99999}) {
        EXPECT_NEAR(deg_value(text(pos(v, 8.0)).north), v, 1e-9) << text(pos(v, 8.0)).north;
    }
    for (const double v : {150.1, -179.99999, 128.00001, -151.20930, 8.25432}) {
        EXPECT_NEAR(deg_value(text(pos(47.0, v)).east), v, 1e-9) << text(pos(47.0, v)).east;
    }
    EXPECT_EQ(text(pos(47.1, 150.1)).north, "N 47.10000\xB0");
    EXPECT_EQ(text(pos(47.1, 150.1)).east, "E150.10000\xB0");
}

// A position a grid cannot write gets three empty texts (a zone left from an earlier position
// would name a place with them).
TEST_F(PosText, PolarLimitAndEmptyTexts)
{
    for (int f = 3; f < geo::format_count(); ++f) {
        use(f);
        T t = text(pos(88.5, 10), 0, "keep");
        EXPECT_EQ(t.zone, "") << f;
        EXPECT_EQ(t.east, "") << f;
        EXPECT_EQ(t.north, "") << f;
    }
    // 88.0 itself is still inside.
    use(geo::fmt_utm);
    EXPECT_NE(text(core::pos_rec{1049880895, 0}).north, "");
    // British grid south of its squares: all texts empty.
    use(geo::fmt_british);
    T t = text(pos(45, -2), 0, "keep");
    EXPECT_EQ(t.zone, "");
    EXPECT_EQ(t.east, "");
    EXPECT_EQ(t.north, "");
    use(geo::fmt_irish);
    EXPECT_EQ(text(pos(45, -8)).east, "");
    // Gauss-Krueger south of the equator: empty unless a zone is chosen.
    use(geo::fmt_gk, "WGS 84");
    t = text(pos(-10, 10), 0, "keep");
    EXPECT_EQ(t.zone, "");
    EXPECT_EQ(t.east, "");
    EXPECT_EQ(t.north, "");
    geo::zone_sel = 3;
    t = text(pos(-10, 10));
    EXPECT_EQ(t.zone, "");
    EXPECT_EQ(t.east.substr(0, 1), "3");
    EXPECT_EQ(t.north.substr(0, 1), "-");
    // User grids have no zone text.
    use(geo::fmt_user + 2);
    EXPECT_EQ(text(pos(59.3, 18.1), 0, "keep").zone, "");
}

// Where a grid can write only one of the two numbers (a UTM zone chosen in the zone list and a
// point more than 2000 km from its meridian, the Swiss, Lambert or New Zealand grid beyond its
// range, a user grid beyond its projection's reach), the writer gives no text at all; the reader
// takes an empty or non-numeric easting or northing (latitude or longitude) as no place in every
// format, whoever calls it, and leaves the position as it was.
TEST_F(PosText, APositionIsWrittenWholeOrNotAndEmptyCoordinatesNameNoPlace)
{
    struct Far {
        int format, zone;
        double lat, lon;
    } fars[] = {
        {geo::fmt_utm, 32, 54.3, 45.0},   // 32U: 2,600 km east of 9 E
        {geo::fmt_mgrs, 32, 54.3, 45.0}, {geo::fmt_swiss, 0, 46.9, 25.0},     {geo::fmt_lambert, 0, 46.8, 30.0},
        {geo::fmt_nz, 0, -41.0, 100.0},  {geo::fmt_user + 2, 0, 59.3, 120.0},   // (S) SWEREF 99 TM, 105 degrees east of its meridian
    };
    for (const Far& f : fars) {
        SCOPED_TRACE(f.format);
        use(f.format);
        geo::zone_sel = f.zone;
        const T t = text(pos(f.lat, f.lon), 0, "keep");
        EXPECT_EQ(t.zone, "");
        EXPECT_EQ(t.east, "");
        EXPECT_EQ(t.north, "");
        geo::zone_sel = 0;
    }

    // A position to start from in each format, and texts that lack a number.
    struct Good {
        int format;
        std::string zone, east, north;
    } goods[] = {
        {0, "", "E008.50000\xB0", "N 47.50000\xB0"},
        {2, "",
         "E008\xB0"
         "30'00.0\"",
         "N 47\xB0"
         "30'00.0\""},
        {geo::fmt_utm, "32U", "0500000", "6015313"},
        {geo::fmt_mgrs, "32TMT", "62000", "60851"},
        {geo::fmt_gk, "", "3500000", "5542944"},
        {geo::fmt_swiss, "", "600000", "200000"},
        {geo::fmt_lambert, "2", "0600000", "2200000"},
        {geo::fmt_british, "TQ", "30000", "80000"},
        {geo::fmt_irish, "O", "15000", "34000"},
        {geo::fmt_nz, "", "2510000", "6023150"},
        {geo::fmt_user, "", "0400000", "0100000"},
        {geo::fmt_user + 2, "", "0500000", "6500000"},
    };
    const core::pos_rec before = pos(10, 20);
    for (const Good& g : goods) {
        SCOPED_TRACE(g.format);
        use(g.format);
        core::pos_rec p = before;
        ASSERT_TRUE(geo::grid_text_to_pos(g.zone, g.east, g.north, p));
        const std::string gk_digit = g.format == geo::fmt_gk ? "3" : "";
        const struct {
            std::string east, north;
            geo::PosTextFault fault;
        } bad[] = {
            {"", g.north, geo::PosTextFault::east},
            {g.east, "", geo::PosTextFault::north},
            // (the degree formats name the latitude first)
            {"", "", geo::is_degree_format(g.format) ? geo::PosTextFault::north : geo::PosTextFault::east},
            {"  ", g.north, geo::PosTextFault::east},
            {gk_digit + "ABC", g.north, geo::PosTextFault::east},
            {g.east, "x", geo::PosTextFault::north},
        };
        for (const auto& b : bad) {
            SCOPED_TRACE("\"" + b.east + "\" \"" + b.north + "\"");
            test::Scripted s;
            p = before;
            EXPECT_FALSE(geo::grid_text_to_pos(g.zone, b.east, b.north, p));
            EXPECT_EQ(s.beeps, 1);
            EXPECT_EQ(p, before);
            EXPECT_EQ(geo::pos_text_fault(g.zone, b.east, b.north), b.fault);
            if (geo::is_degree_format(g.format)) {
                p = before;
                EXPECT_FALSE(geo::deg_texts_to_pos(b.east, b.north, p));
                EXPECT_EQ(p, before);
            }
        }
        // Gauss-Krueger: the zone digit alone is no easting
        if (g.format == geo::fmt_gk) {
            test::Scripted s;
            EXPECT_FALSE(geo::grid_text_to_pos("", "3", g.north, p));
        }
    }
}

// A degree text with a character that is neither a digit, a sign, a blank, the decimal point or
// comma nor a mark of degrees, minutes or seconds names no place: "N47?5" (a character of another
// script that the text cannot hold shows as "?") would read as 47 degrees 5 minutes. The marks
// themselves read as they stand.
TEST_F(PosText, DegreeTextsWithAForeignCharacterNameNoPlace)
{
    use(0);
    const struct {
        std::string north;
        double lat;   // NaN: no place
    } cases[] = {
        {"N47.5", 47.5},
        {"N47,5", 47.5},
        {"N47\xB0"
         "30",
         47.5},
        {"N47\xBA"
         "30",
         47.5},
        {"N47\xB0 30'36\"", 47.51},
        {"N47\xB0"
         "30'36",
         47.51},
        {"-47.5", -47.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.north);
        core::pos_rec p{};
        ASSERT_TRUE(geo::deg_texts_to_pos("E8.25", c.north, p));
        EXPECT_NEAR(deg(p.lat), c.lat, 1e-5);
        EXPECT_EQ(geo::pos_text_fault("", "E8.25", c.north), geo::PosTextFault::none);
    }
    for (const char* mark : {"?", "#", "/", "*", "!", "@", "$", "%", "&", ";", ":", "=", "_", "~", "|", "\xA7", "\x80"}) {
        for (const std::string& north : {"N47" + std::string(mark) + "5", "N47\xB0" "30" + std::string(mark) + "5",
                                         "N47.5" + std::string(mark)}) {
            SCOPED_TRACE(north);
            core::pos_rec p = pos(10, 20);
            EXPECT_FALSE(geo::deg_texts_to_pos("E8.25", north, p));
            EXPECT_EQ(p, pos(10, 20));
            EXPECT_EQ(geo::pos_text_fault("", "E8.25", north), geo::PosTextFault::north);
            EXPECT_EQ(geo::pos_text_fault("", "E8" + std::string(mark) + "15", "N47.5"), geo::PosTextFault::east);
        }
    }
}

// A point 0.1 m south of the equator is written in its southern band with the false northing
// added before the metres are rounded, as GeoConvert writes it, and reads back there
// ("echo -0.0000009 3 | GeoConvert -u -p 0" gives "31s 500000 10000000"). A UTM zone without a
// band letter is northern, as GeoConvert takes a bare zone ("echo 33n 500000 6000000 |
// GeoConvert -p 3": 54.14810410 15.00000000).
TEST_F(PosText, UtmJustSouthOfTheEquatorAndZonesWithoutBand)
{
    use(geo::fmt_utm);
    const core::pos_rec p = pos(-0.0000009, 3);
    ASSERT_LT(p.lat, 0);
    const T t = text(p);
    EXPECT_EQ(t.zone, "31M");
    EXPECT_EQ(t.east, "0500000");
    EXPECT_EQ(t.north, "10000000");
    core::pos_rec back{1, 1};
    ASSERT_TRUE(geo::grid_text_to_pos(t.zone, t.east, t.north, back));
    EXPECT_LT(metres(back, p), 0.5);
    core::grid_km = true;
    const T km = text(p);
    EXPECT_EQ(km.north, "10000.000");
    back = {1, 1};
    ASSERT_TRUE(geo::grid_text_to_pos(km.zone, km.east, km.north, back));
    EXPECT_LT(metres(back, p), 0.5);
    core::grid_km = false;
    // MGRS: the rounded northing would lie in the square above the point's own, which its
    // letters cannot name: the last metre of its own square, as GeoConvert -m writes it
    // (echo -0.0000009 3 | GeoConvert -m -p 0: 31MEV0000099999)
    use(geo::fmt_mgrs);
    const T m = text(p);
    EXPECT_EQ(m.zone + m.east + m.north, "31MEV0000099999");
    back = {1, 1};
    ASSERT_TRUE(geo::grid_text_to_pos(m.zone, m.east, m.north, back));
    EXPECT_LT(metres(back, p), 1.5);

    use(geo::fmt_utm);
    core::pos_rec bare{};
    ASSERT_TRUE(geo::grid_text_to_pos("33", "0500000", "6000000", bare));
    EXPECT_NEAR(deg(bare.lat), 54.14810410, 2e-5);
    EXPECT_NEAR(deg(bare.lon), 15.0, 2e-5);
    // relative entry from a default zone without band measures from the same northern point
    core::massstab = 50000;
    geo::wp_relativ = 1;
    geo::wp_default_zone = "33";
    geo::wp_default_lon = "05";
    geo::wp_default_lat = "60";
    const T rel = text(pos(54.14810410, 15.0));
    geo::wp_relativ = 0;
    EXPECT_EQ(rel.north, "60\t0");
    EXPECT_EQ(rel.east, "05\t0");
}

// Points within a metre of the date line, whose longitude rounds onto 180 degrees as a float,
// lie in zone 60 west of it and zone 1 east of it (no zone 61, which names no place), and points
// within half a metre south of the equator get their MGRS text. UTM and MGRS texts agree with
// GeoConvert and read back to the point. References:
//   echo "lat lon" | GeoConvert -u -p 1     (zone and hemisphere, easting, northing)
//   echo "lat lon" | GeoConvert -m -p 0     (MGRS; its digits are truncated, ours rounded)
TEST_F(PosText, UtmAndMgrsAtTheDateLineAndJustSouthOfTheEquator)
{
    const struct Row {
        double lat, lon;
        double east, north;   // UTM
        const char* mgrs;
    } rows[] = {
        {10, 179.999997, 828928.4, 1106908.9, "60PZS2892806908"},
        {-10, 179.999997, 828928.4, 8893091.1, "60LZP2892893091"},
        {45, 179.9999960, 736445.7, 4987329.5, "60TYQ3644587329"},
        {-45, 179.9999995, 736446.0, 5012670.5, "60GYR3644512670"},
        {0.5, 179.9999999, 833965.9, 55341.4, "60NZF3396555341"},
        {60, 179.999993, 667294.4, 6655205.5, "60VXM6729455205"},
        {-79.5, 179.999998, 561006.5, 1172650.2, "60CWS6100672650"},
        {83, 179.999996, 540799.7, 9217519.4, "60XWT4079917519"},
        {10, -179.999997, 171071.6, 1106908.9, "01PAM7107106908"},
        {-10, -180, 171071.3, 8893091.1, "01LAJ7107193091"},
        {45, -179.9999999, 263554.0, 4987329.5, "01TBK6355387329"},
        {-0.0000001, 3, 500000.0, 10000000.0, "31MEV0000099999"},
        {-0.000004, -75.5, 444361.8, 9999999.6, "18MVE4436199999"},
        {-0.0000044, 100.25, 639104.8, 9999999.5, "47MPV3910499999"},
        {-0.0000002, 179.999997, 833978.2, 10000000.0, "60MZE3397899999"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.lat << " " << r.lon << " " << r.mgrs);
        const core::pos_rec p = pos(r.lat, r.lon);
        const std::string m = r.mgrs;
        use(geo::fmt_utm);
        const T u = text(p);
        EXPECT_EQ(u.zone, m.substr(0, 3));
        ASSERT_FALSE(u.east.empty());
        ASSERT_FALSE(u.north.empty());
        EXPECT_NEAR(test::c_stod(u.east), r.east, 1.0);
        EXPECT_NEAR(test::c_stod(u.north), r.north, 1.0);
        core::pos_rec back{1, 1};
        ASSERT_TRUE(geo::grid_text_to_pos(u.zone, u.east, u.north, back));
        EXPECT_LT(metres(back, p), 1.0);

        use(geo::fmt_mgrs);
        const T g = text(p);
        EXPECT_EQ(g.zone, m.substr(0, 5));
        ASSERT_EQ(g.east.size(), 5u);
        ASSERT_EQ(g.north.size(), 5u);
        const int de = std::stoi(g.east) - std::stoi(m.substr(5, 5));
        const int dn = std::stoi(g.north) - std::stoi(m.substr(10, 5));
        EXPECT_TRUE(de >= -1 && de <= 2) << g.east;
        EXPECT_TRUE(dn >= -1 && dn <= 2) << g.north;
        back = {1, 1};
        ASSERT_TRUE(geo::grid_text_to_pos(g.zone, g.east, g.north, back));
        EXPECT_LT(metres(back, p), 1.5);
    }
}

TEST_F(PosText, FixedPointsOfTheGrids)
{
    use(geo::fmt_swiss);
    T t = text(on_datum(46.952405562653254, 7.439583330860363));
    EXPECT_NEAR(test::c_stod(t.east), 600000, 1);
    EXPECT_NEAR(test::c_stod(t.north), 200000, 1);
    core::pos_rec c{};
    geo::grid_text_to_pos("", "600000", "200000", c);
    float lat, lon;
    geo::datum_shift_from_wgs(c, lat, lon);
    EXPECT_NEAR(lat / geo::degree, 46.952404, 2e-5);
    EXPECT_NEAR(lon / geo::degree, 7.439583, 2e-5);
    use(geo::fmt_lambert);
    t = text(on_datum(49.5, 2.3372222));
    EXPECT_EQ(t.zone, "1");
    EXPECT_NEAR(test::c_stod(t.east), 600000, 1);
    EXPECT_NEAR(test::c_stod(t.north), 1200000, 1);
    EXPECT_EQ(t.east.size(), 7u);
    // A Lambert zone text 1, 3, 4 chooses that zone, anything else zone 2.
    core::pos_rec z2{}, z5{}, zx{};
    geo::grid_text_to_pos("2", "0600000", "2200000", z2);
    geo::grid_text_to_pos("5", "0600000", "2200000", z5);
    geo::grid_text_to_pos("", "0600000", "2200000", zx);
    EXPECT_EQ(z2, z5);
    EXPECT_EQ(z2, zx);
    geo::datum_shift_from_wgs(z2, lat, lon);
    EXPECT_NEAR(lat / geo::degree, 46.8, 2e-5);
    // "org" in every grid: the format's fixed point.
    struct {
        int format;
        double lat, lon;
    } orgs[] = {
        {geo::fmt_lambert, 46.8, 2.3372222},
        {geo::fmt_swiss, 46.952404, 7.439583},
        {geo::fmt_nz, -41, 173},
        {geo::fmt_gk, 0, 9},
        {geo::fmt_utm, 0, 3},
    };
    for (auto o : orgs) {
        use(o.format);
        core::pos_rec p{};
        geo::grid_text_to_pos("org", "", "", p);
        geo::datum_shift_from_wgs(p, lat, lon);
        EXPECT_NEAR(lat / geo::degree, o.lat, 2e-5) << o.format;
        EXPECT_NEAR(lon / geo::degree, o.lon, 2e-5) << o.format;
    }
    // British "SV" is the national grid's origin square, "TQ" 500 km east and 100 km north.
    use(geo::fmt_british);
    core::pos_rec sv{}, tq{};
    geo::grid_text_to_pos("SV", "0", "0", sv);
    geo::grid_text_to_pos("TQ", "0", "0", tq);
    t = text(sv);   // 400 km off the central meridian: the series keep it within metres
    EXPECT_EQ(t.zone, "SV");
    EXPECT_LT(test::c_stod(t.east), 10);
    EXPECT_LT(test::c_stod(t.north), 10);
    t = text(tq);
    EXPECT_EQ(t.zone, "TQ");
    // User grid "org": false easting and northing as seven digits.
    use(geo::fmt_user);   // (GB) National Grid OSGB: 400000, -100000
    core::pos_rec uo{};
    geo::grid_text_to_pos("org", "", "", uo);
    t = text(uo);
    EXPECT_NEAR(test::c_stod(t.east), 400000, 1);
    EXPECT_NEAR(test::c_stod(t.north), -100000, 1);
}

TEST_F(PosText, KeptZoneAndSquares)
{
    use(geo::fmt_utm);
    EXPECT_EQ(text(pos(47.5, 8.5)).zone, "32T");
    EXPECT_EQ(geo::grid_zone_last, 32);
    T far = text(pos(40.4, -3.7), 1, "32T");
    EXPECT_EQ(far.zone, "32T");
    EXPECT_TRUE(far.east.empty() || test::c_stod(far.east) < 0 || far.east[0] == '-');
    T near = text(pos(47.6, 9.5), 1);
    EXPECT_EQ(near.zone, "32T");
    use(geo::fmt_mgrs);
    EXPECT_EQ(text(pos(47.5, 8.5)).zone, "32TMT");
    T next = text(pos(47.6, 8.6), 1);   // a neighbouring point keeps square MT
    EXPECT_EQ(next.zone, "32TMT");
    EXPECT_EQ(geo::grid_square_last, "32TMT");
    EXPECT_GT(test::c_stod(next.north), 60851);
    use(geo::fmt_british);
    EXPECT_EQ(text(pos(51.5, -0.1)).zone, "TQ");
    T gb = text(pos(51.2, -1.0), 1);   // in SU, shown from TQ's corner
    EXPECT_EQ(gb.zone, "TQ");
    // A zone remembered from another format counts as automatic.
    use(geo::fmt_utm);
    text(pos(47.5, 8.5));
    use(geo::fmt_lambert);
    EXPECT_EQ(text(pos(48.85, 2.35), 1).zone, "1");
    // Keep zone 0 takes the zone list again.
    geo::zone_sel = 2;
    EXPECT_EQ(text(pos(48.85, 2.35)).zone, "2");
}

TEST_F(PosText, RelativeEntry)
{
    core::massstab = 50000;
    geo::wp_relativ = 1;
    // UTM: east prefix "05" is 500000; 1 km east of it is 20 map millimetres.
    use(geo::fmt_utm);
    geo::wp_default_zone = "32T";
    geo::wp_default_lon = "05";
    geo::wp_default_lat = "52";
    geo::zone_sel = 0;
    core::pos_rec at{};
    geo::grid_text_to_pos("32T", "0501000", "5200000", at);
    T t = text(at);
    EXPECT_EQ(t.zone, "32T");
    EXPECT_EQ(t.east, "05\t20");
    EXPECT_EQ(t.north, "52\t0");
    // Typed back with the offsets it is the same place.
    core::pos_rec back{};
    geo::grid_text_to_pos(t.zone, t.east, t.north, back);
    EXPECT_LT(metres(back, at), 1.0);
    // Keep zone switches relative entry off.
    EXPECT_EQ(text(at, 1).east, "0501000");
    // MGRS: offsets within the default square.
    use(geo::fmt_mgrs);
    geo::wp_default_zone = "32TMT";
    geo::wp_default_lon = "6";
    geo::wp_default_lat = "6";
    geo::grid_text_to_pos("32TMT", "61000", "59000", at);
    t = text(at);
    EXPECT_EQ(t.zone, "32TMT");
    EXPECT_EQ(t.east, "6\t20");
    EXPECT_EQ(t.north, "6\t-20");
    // Southern UTM: the default northing counts below the equator.
    use(geo::fmt_utm);
    geo::wp_default_zone = "34H";
    geo::wp_default_lon = "02";
    geo::wp_default_lat = "62";
    geo::grid_text_to_pos("34H", "0260000", "6200500", at);
    t = text(at);
    EXPECT_EQ(t.east, "02\t1200");
    EXPECT_EQ(t.north, "62\t10");
    // Degree formats: offsets in map millimetres east and north of the default point.
    use(1);
    geo::wp_default_zone = "";
    geo::wp_default_lon =
        "E008\xB0"
        "30";
    geo::wp_default_lat =
        "N 47\xB0"
        "30";
    core::pos_rec def{};
    geo::grid_text_to_pos("",
                          "E008\xB0"
                          "30",
                          "N 47\xB0"
                          "30",
                          def);
    core::pos_rec moved{};
    geo::dist_to_wgs_dir(1.0f, 90, def, moved);   // 1 km east = 20 mm
    t = text(moved);
    EXPECT_EQ(t.east,
              "E008\xB0"
              "30\t20");
    EXPECT_EQ(t.north,
              "N 47\xB0"
              "30\t0");
    geo::grid_text_to_pos(t.zone, t.east, t.north, back);
    EXPECT_LT(metres(back, moved), 2.0);
}

TEST_F(PosText, DegreeOffsetsMoveOnTheSphere)
{
    use(0);
    core::pos_rec plain{}, east{}, north{};
    geo::grid_text_to_pos("", "E008.00000", "N 47.00000", plain);
    geo::grid_text_to_pos("", "E008.00000\t20", "N 47.00000", east);   // 20 mm at 1 : 50 000 = 1 km
    geo::grid_text_to_pos("", "E008.00000", "N 47.00000\t-40", north);
    float d, b;
    geo::dist_dir(east, plain, d, b);
    EXPECT_NEAR(d, 1.0, 1e-3);
    EXPECT_NEAR(b, 90, 0.05);
    geo::dist_dir(north, plain, d, b);
    EXPECT_NEAR(d, 2.0, 1e-3);
    EXPECT_NEAR(b, 180, 0.05);
    core::pos_rec org{};
    geo::grid_text_to_pos("org", "", "", org);
    EXPECT_EQ(org, (core::pos_rec{0, 0}));
}

// Text -> position -> text gives the same text in every format, on several datums.
TEST_F(PosText, RoundTrips)
{
    struct Case {
        int format;
        const char* datum;
        std::vector<std::pair<double, double>> pts;
    };
    const std::vector<std::pair<double, double>> world = {{47.5, 8.5},  {-33.9, 18.4}, {-41.3, 174.8}, {64.1, -21.9},
                                                          {0.3, -78.5}, {-44, 179.9},  {-44, -179.9}};
    const std::vector<Case> cases = {
        {0, "WGS 84", world},
        {1, "NAD27 (CONUS)", world},
        {2, "Tokyo (Japan mainland and adjacent)", world},
        {3, "WGS 84", world},
        {3, "European 1950 (west mean)", world},
        {4, "WGS 84", world},
        {4, "AGD66", world},
        {5, "", {{50, 10}, {52.5, 13.4}, {48.1, 11.6}}},
        {5, "WGS 84", {{50, 10}, {53.5, 7.2}}},
        {6, "", {{46.95, 7.44}, {47.37, 8.54}, {46.2, 6.14}}},
        {7, "", {{48.85, 2.35}, {43.3, 5.37}, {42.7, 9.45}, {46.0, 4.8}}},
        {7, "WGS 84", {{47.2, -1.55}}},
        {8, "", {{51.5, -0.1}, {55.95, -3.19}, {60.15, -1.15}, {50.07, -5.7}}},
        {8, "WGS 84", {{52.2, 0.12}}},
        {9, "", {{53.35, -6.26}, {51.9, -8.47}, {55.2, -7.3}}},
        {10, "", {{-41.3, 174.8}, {-36.85, 174.76}, {-45.87, 170.5}}},
        {11, "", {{51.5, -0.1}, {55.95, -3.19}}},
        {12, "", {{53.35, -6.26}}},
        {13, "", {{59.33, 18.07}}},
        {14, "", {{-41.3, 174.8}}},
        {14, "NZGD49", {{-45.87, 170.5}}},
    };
    // The datum shift holds the geocentric X, Y, Z as 32-bit floats (half-metre steps) and the
    // grids their northings likewise, so a value lying within that noise of a rounding edge may
    // come back one unit of its last digit apart; anything more is a fault.
    for (bool km : {false, true}) {
        core::grid_km = km;
        for (const auto& c : cases) {
            use(c.format, c.datum);
            const bool degrees = geo::is_degree_format(c.format);
            const double unit_deg = c.format == 0 ? 1e-5 : c.format == 1 ? 0.001 / 60 : 0.1 / 3600;
            for (auto [la, lo] : c.pts) {
                SCOPED_TRACE(std::to_string(c.format) + " " + c.datum + " " + std::to_string(la) + " " +
                             std::to_string(lo));
                T t = text(pos(la, lo));
                ASSERT_FALSE(t.east.empty());
                core::pos_rec p{};
                ASSERT_TRUE(geo::grid_text_to_pos(t.zone, t.east, t.north, p));
                T again = text(p);
                EXPECT_EQ(again.zone, t.zone);
                if (degrees) {
                    EXPECT_LE(std::fabs(angle_diff(deg_value(again.east), deg_value(t.east))), unit_deg * 1.01)
                        << again.east << " " << t.east;
                    EXPECT_LE(std::fabs(deg_value(again.north) - deg_value(t.north)), unit_deg * 1.01)
                        << again.north << " " << t.north;
                } else {
                    const double unit = km ? 0.001 : 1;
                    EXPECT_LE(std::fabs(test::c_stod(again.east) - test::c_stod(t.east)), unit * 1.01)
                        << again.east << " " << t.east;
                    EXPECT_LE(std::fabs(test::c_stod(again.north) - test::c_stod(t.north)), unit * 1.01)
                        << again.north << " " << t.north;
                }
                // Within half the format's resolution of the original position, plus that noise.
                const double res = degrees ? unit_deg * 111320 : 1.0;
                EXPECT_LT(metres(p, pos(la, lo)), res / 2 * std::sqrt(2.0) + 1.6);
            }
        }
    }
}

TEST_F(PosText, ErrorsAreTheCallersFailures)
{
    geo::posform_sel = geo::format_count();
    std::string z, e, n;
    EXPECT_THROW(geo::pos_to_grid_text(pos(1, 1), z, e, n, 0), vb::Error);
    core::pos_rec p{};
    EXPECT_THROW(geo::grid_text_to_pos("", "1", "1", p), vb::Error);
    geo::posform_sel = 3;
    geo::datum_sel = -1;
    EXPECT_THROW(geo::pos_to_grid_text(pos(1, 1), z, e, n, 0), vb::Error);
    use(geo::fmt_utm);
    EXPECT_THROW(geo::grid_text_to_pos("32T", "99999999999", "0", p), vb::Error);
}

class GetDist : public GeoTest {};

TEST_F(GetDist, DistanceAndBearingFromTheBase)
{
    use(1);
    geo::GetDistFields f;
    f.base = pos(47.5, 8.5);
    // An empty distance writes the base point itself.
    geo::get_dist(f);
    EXPECT_EQ(f.zone, "");
    EXPECT_EQ(f.lon,
              "E008\xB0"
              "30.000'");
    EXPECT_EQ(f.lat,
              "N 47\xB0"
              "30.000'");
    EXPECT_EQ(f.lon_rel, "");
    // Map millimetres: 20 at 1 : 50 000 with km is 1 km.
    core::massstab = 50000;
    f.dist = "20";
    f.bear = "90";
    f.scale_mm = true;
    geo::get_dist(f);
    geo::GetDistFields g = f;
    g.dist = "1";
    g.scale_mm = false;
    geo::get_dist(g);
    EXPECT_EQ(f.lon, g.lon);
    EXPECT_EQ(f.lat, g.lat);
    // 370 degrees is 10; a comma is a decimal point.
    geo::GetDistFields a = f, b = f;
    a.scale_mm = b.scale_mm = false;
    a.dist = "12,5";
    a.bear = "370";
    b.dist = "12.5";
    b.bear = "10";
    geo::get_dist(a);
    geo::get_dist(b);
    EXPECT_EQ(a.lon, b.lon);
    EXPECT_EQ(a.lat, b.lat);
    // In a grid format with relative entry the east and north texts split at the TAB.
    use(geo::fmt_utm);
    geo::wp_relativ = 1;
    geo::wp_default_zone = "32T";
    geo::wp_default_lon = "04";
    geo::wp_default_lat = "52";
    f.scale_mm = false;
    f.dist = "0.9";
    geo::get_dist(f);
    EXPECT_EQ(f.zone, "32T");
    EXPECT_EQ(f.lon, "04");
    EXPECT_EQ(f.lat, "52");
    EXPECT_FALSE(f.lon_rel.empty());
    EXPECT_FALSE(f.lat_rel.empty());
}

TEST_F(GetDist, FailureIsReported)
{
    use(geo::fmt_utm);
    geo::datum_sel = -1;
    geo::GetDistFields f;
    f.base = pos(47.5, 8.5);
    f.dist = "1";
    f.lon = "old";
    test::Scripted s;
    s.box("in get_dist");
    geo::get_dist(f);
    EXPECT_EQ(f.lon, "old");
}

}   // namespace
