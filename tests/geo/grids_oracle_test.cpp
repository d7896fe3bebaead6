// Every grid format against GeographicLib (UTM) and PROJ (the other grids), both ways.
#include "support/c_numbers.h"
#include "core/globals.h"
#include "geo/grids.h"
#include "geo/postext.h"
#include "geo/state.h"
#include "geo/textpos.h"
#include "geo_util.h"
#include "platform/vb.h"

#include <gtest/gtest.h>
#include <map>

using namespace geotest;

namespace {

class GridOracle : public GeoTest {
protected:
    struct Ref {
        std::string label;
        double lat, lon, e, n;
    };
    static std::vector<Ref> grid_refs()
    {
        std::vector<Ref> r;
        std::istringstream is(test::read_fixture("geo/grids.txt"));
        std::string line;
        while (std::getline(is, line)) {
            if (line.empty() || line[0] == '#') continue;
            auto f = words(line, '\t');
            auto p = words(f.at(1)), en = words(f.at(2));
            r.push_back({f[0], test::c_stod(p[0]), test::c_stod(p[1]), test::c_stod(en[0]), test::c_stod(en[1])});
        }
        return r;
    }
    // Texts of a position; east and north also as numbers.
    void texts(const core::pos_rec& p, std::string& zone, std::string& east, std::string& north)
    {
        zone.clear();
        geo::pos_to_grid_text(p, zone, east, north, 0);
    }
};

TEST_F(GridOracle, UtmAgreesWithGeoConvert)
{
    use(geo::fmt_utm);
    std::map<std::string, std::string> band;   // GeoConvert's MGRS band letter of each point
    for (const auto& r : rows("mgrs.txt")) band[r.in[0] + " " + r.in[1]] = r.out[0].substr(2, 1);
    int n = 0;
    for (const auto& r : rows("utm.txt")) {
        SCOPED_TRACE(r.line);
        const bool forced = r.in[0][0] == 'z';
        const size_t o = forced ? 1 : 0;
        const double lat = test::c_stod(r.in[o]), lon = test::c_stod(r.in[o + 1]);
        const int zone = std::stoi(r.out[0].substr(0, 2));
        const bool north_h = r.out[0][2] == 'n';
        const double e = test::c_stod(r.out[1]), nn = test::c_stod(r.out[2]);
        geo::zone_sel = forced ? zone : 0;
        std::string zt, et, nt;
        texts(pos(lat, lon), zt, et, nt);
        ASSERT_EQ(et.size(), 7u);
        ASSERT_EQ(nt.size(), 7u);
        EXPECT_EQ(std::stoi(zt.substr(0, 2)), zone);
        const std::string b = band[r.in[o] + " " + r.in[o + 1]];
        EXPECT_EQ(zt.substr(2), b);
        EXPECT_EQ(geo::southern_bands.find(zt[2]) != std::string::npos, !north_h);
        // Within 1 m within 3 degrees of the central meridian; the low-order series loses a few
        // metres farther out (forced zones).
        const double off = std::fabs(angle_diff(lon, zone * 6 - 183));
        const double tol = off <= 3.0 ? 1.0 : 6.0;
        EXPECT_NEAR(test::c_stod(et), e, tol);
        EXPECT_NEAR(test::c_stod(nt), nn, tol);
        // GeoConvert's numbers with its band read back to the position.
        core::pos_rec back{};
        ASSERT_TRUE(geo::grid_text_to_pos(vb::format(zone, "00") + b, vb::format(e, "0000000"),
                                          vb::format(nn, "0000000"), back));
        EXPECT_LT(metres(back, pos(lat, lon)), off <= 3.0 ? 1.5 : 15.0);
        ++n;
    }
    EXPECT_GT(n, 25);
}

// GeoConvert -u -p 0: 47.5 8.5 -> 32n 462343 5260851; -33.9 18.4 -> 34s 259583 6245888.
TEST_F(GridOracle, UtmTextsOfKnownPlacesInMetresKilometresAndAChosenZone)
{
    use(geo::fmt_utm);
    std::string z, e, n;
    texts(pos(47.5, 8.5), z, e, n);
    EXPECT_EQ(z, "32T");
    EXPECT_EQ(e, "0462343");
    EXPECT_EQ(n, "5260851");
    core::grid_km = true;
    texts(pos(47.5, 8.5), z, e, n);
    EXPECT_EQ(e, "0462.343");
    EXPECT_EQ(n, "5260.851");
    core::grid_km = false;
    geo::zone_sel = 31;
    texts(pos(47.5, 8.5), z, e, n);
    EXPECT_EQ(z, "31T");
    EXPECT_GT(test::c_stod(e), 900000);
    geo::zone_sel = 0;
    texts(pos(-33.9, 18.4), z, e, n);
    EXPECT_EQ(z, "34H");
    EXPECT_EQ(n, "6245888");
    // Zone texts when reading: "5U" is zone 05; band H is south, N north; no band is north.
    core::pos_rec p{};
    geo::grid_text_to_pos("5U", "0500000", "5500000", p);
    EXPECT_NEAR(deg(p.lon), -153, 1e-5);
    geo::grid_text_to_pos("33N", "0500000", "1000000", p);
    EXPECT_GT(deg(p.lat), 0);
    geo::grid_text_to_pos("33H", "0500000", "6000000", p);
    EXPECT_LT(deg(p.lat), 0);
    geo::grid_text_to_pos("33", "0500000", "6000000", p);
    EXPECT_GT(deg(p.lat), 0);
    // "org": zone 31 N, easting 500000, northing 0 on the selected datum.
    geo::grid_text_to_pos("org", "", "", p);
    EXPECT_EQ(p.lat, 0);
    EXPECT_NEAR(deg(p.lon), 3.0, 1e-6);
}

// What no UTM position can have gives no position where GeographicLib refuses it too: a zone
// outside 1 to 60 (99 would land on zone 39), an easting more than 2000 km from the meridian (a
// zone chosen in the zone list writes that far; GeoConvert's own range ends at 0 and 1000 km), a
// northing beyond its hemisphere's range. The texts at the edges, and those of zones used wider
// than 6 degrees (the Norwegian and Svalbard zones, a zone chosen in the zone list), read as
// GeoConvert reads them.
TEST_F(GridOracle, UtmTextsBeyondTheGridGiveNoPositionAndTheEdgesRead)
{
    int refused = 0, read = 0;
    std::istringstream is(test::read_fixture("geo/utm_range.txt"));
    for (std::string line; std::getline(is, line);) {
        if (line.empty() || line[0] == '#') continue;
        SCOPED_TRACE(line);
        const std::vector<std::string> in = words(line.substr(0, line.find(" | ")));
        const std::string answer = line.substr(line.rfind(" | ") + 3);
        const bool mgrs = in[0] == "MGRS";
        use(mgrs ? geo::fmt_mgrs : geo::fmt_utm);
        const size_t o = mgrs ? 1 : 0;
        const core::pos_rec before{123, 456};
        core::pos_rec p = before;
        const bool ok = geo::grid_text_to_pos(in[o], in[o + 1], in[o + 2], p);
        const geo::PosTextFault fault = geo::pos_text_fault(in[o], in[o + 1], in[o + 2]);
        if (answer.rfind("ERROR", 0) == 0) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(p, before);
            // the text GeoConvert names is the one found at fault
            const geo::PosTextFault named = answer.find("Easting") != std::string::npos    ? geo::PosTextFault::east
                                            : answer.find("Northing") != std::string::npos ? geo::PosTextFault::north
                                                                                           : geo::PosTextFault::zone;
            EXPECT_EQ(fault, named);
            ++refused;
        } else {
            ASSERT_TRUE(ok);
            EXPECT_EQ(fault, geo::PosTextFault::none);
            const std::vector<std::string> ll = words(answer);
            EXPECT_LT(metres(p, pos(test::c_stod(ll[0]), test::c_stod(ll[1]))), 2.0);
            ++read;
        }
    }
    EXPECT_EQ(refused, 17);
    EXPECT_EQ(read, 14);

    // The program's own texts reach up to 88 degrees north (beyond GeoConvert's 9600 km): they
    // read back (within the 32-bit floats of the conversions).
    use(geo::fmt_utm);
    for (double lat : {84.0, 86.5, 87.9}) {
        SCOPED_TRACE(lat);
        std::string z, e, n;
        texts(pos(lat, 9.5), z, e, n);
        core::pos_rec back{};
        ASSERT_TRUE(geo::grid_text_to_pos(z, e, n, back));
        EXPECT_LT(metres(back, pos(lat, 9.5)), 2.5);
    }
}

// GeoConvert -u -p 0: 47.5 8.5 -> 32n 462343 5260851, in square 32TMT (GeoConvert -m); the
// program rounds to the metre where MGRS texts usually cut, so the northing ends in 851, not 850.
TEST_F(GridOracle, MgrsSquareAndDigitsOfAKnownPlaceInMetresAndKilometres)
{
    use(geo::fmt_mgrs);
    std::string z, e, n;
    texts(pos(47.5, 8.5), z, e, n);
    EXPECT_EQ(z, "32TMT");
    EXPECT_EQ(e, "62343");
    EXPECT_EQ(n, "60851");
    core::grid_km = true;
    texts(pos(47.5, 8.5), z, e, n);
    EXPECT_EQ(e, "62.343");
    EXPECT_EQ(n, "60.851");
}

// Known 100 km squares of places in Great Britain and Ireland (the national grids' letters).
const std::map<std::string, std::string> british_squares = {{"51.5 -0.1", "TQ"},   {"55.95 -3.19", "NT"},
                                                            {"51.48 -3.18", "ST"}, {"57.48 -4.22", "NH"},
                                                            {"60.15 -1.15", "HU"}, {"50.07 -5.7", "SW"},
                                                            {"52.63 1.3", "TG"},   {"54.6 -5.93", "NW"}};
const std::map<std::string, std::string> irish_squares = {{"53.35 -6.26", "O"}, {"51.9 -8.47", "W"},
                                                          {"53.27 -9.05", "M"}, {"54.6 -5.93", "J"},
                                                          {"55.2 -7.3", "C"},   {"52.26 -9.7", "Q"}};

std::string key(double lat, double lon)
{
    std::ostringstream s;
    s << lat << " " << lon;
    return s.str();
}

TEST_F(GridOracle, GridsAgreeWithCs2cs)
{
    int n = 0;
    for (const auto& r : grid_refs()) {
        SCOPED_TRACE(r.label + " " + key(r.lat, r.lon));
        geo::state_reset();
        geo::zone_sel = 0;
        const core::pos_rec p = pos(r.lat, r.lon);
        std::string zone, east_in, north_in;   // the reference as this program's texts
        double tol = 2.0;                      // through a datum shift
        double ge = 0, gn = 0;                 // our full easting and northing
        std::string z, e, t;
        if (r.label.rfind("gk", 0) == 0) {
            const bool wgs = r.label.find("-wgs") != std::string::npos;
            use(geo::fmt_gk, wgs ? "WGS 84" : "");
            if (wgs) tol = 1.0;
            geo::zone_sel = r.label[2] - '0';
            texts(p, z, e, t);
            EXPECT_EQ(z, "");
            EXPECT_EQ(e.substr(0, 1), r.label.substr(2, 1));
            ge = test::c_stod(e);
            gn = test::c_stod(t);
            east_in = vb::format(r.e, "0000000");
            north_in = vb::format(r.n, "0000000");
        } else if (r.label == "british" || r.label == "irish") {
            const bool gb = r.label == "british";
            use(gb ? geo::fmt_british : geo::fmt_irish);
            texts(p, z, e, t);
            const std::string sq = (gb ? british_squares : irish_squares).at(key(r.lat, r.lon));
            EXPECT_EQ(z, sq);
            ASSERT_EQ(e.size(), 5u);
            ASSERT_EQ(t.size(), 5u);
            // The square's corner from the reference itself, the digits within it.
            const double ce = std::floor(r.e / 100000) * 100000, cn = std::floor(r.n / 100000) * 100000;
            ge = ce + test::c_stod(e);
            gn = cn + test::c_stod(t);
            zone = sq;
            east_in = vb::format(r.e - ce, "00000");
            north_in = vb::format(r.n - cn, "00000");
        } else if (r.label == "swiss") {
            use(geo::fmt_swiss);
            texts(p, z, e, t);
            ge = test::c_stod(e);
            gn = test::c_stod(t);
            east_in = vb::format(r.e, "000000");
            north_in = vb::format(r.n, "000000");
        } else if (r.label.rfind("lambert", 0) == 0) {
            use(geo::fmt_lambert);
            texts(p, z, e, t);
            EXPECT_EQ(z, r.label.substr(7));
            zone = z;
            ge = test::c_stod(e);
            gn = test::c_stod(t);
            east_in = vb::format(r.e, "0000000");
            north_in = vb::format(r.n, "0000000");
        } else if (r.label == "nz") {
            use(geo::fmt_nz);
            texts(p, z, e, t);
            ge = test::c_stod(e);
            gn = test::c_stod(t);
            east_in = vb::format(r.e, "0000000");
            north_in = vb::format(r.n, "0000000");
        } else {
            const std::map<std::string, std::string> user = {{"user-osgb", "(GB) National Grid OSGB"},
                                                             {"user-sweref", "(S) SWEREF 99 TM"},
                                                             {"user-nztm", "(NZ) NZTM2000"}};
            const auto names = geo::posform_texts();
            const int f = static_cast<int>(std::find(names.begin(), names.end(), user.at(r.label)) - names.begin());
            ASSERT_LT(f, geo::format_count());
            use(f);
            // Without a shift within 1 m, but a false northing of 10000 km leaves the 32-bit float
            // kilometres only half-metre steps.
            if (geo::datum_akt().dx == 0 && geo::datum_akt().dy == 0 && geo::datum_akt().dz == 0)
                tol = geo::user_grid[static_cast<size_t>(f - geo::fmt_user)].false_northing > 8000000 ? 1.5 : 1.0;
            texts(p, z, e, t);
            EXPECT_EQ(z, "");
            ge = test::c_stod(e);
            gn = test::c_stod(t);
            east_in = vb::format(r.e, "0000000");
            north_in = vb::format(r.n, "0000000");
        }
        EXPECT_NEAR(ge, r.e, tol);
        EXPECT_NEAR(gn, r.n, tol);
        core::pos_rec back{};
        ASSERT_TRUE(geo::grid_text_to_pos(zone, east_in, north_in, back));
        EXPECT_LT(metres(back, p), tol + 0.8);
        ++n;
    }
    EXPECT_GT(n, 40);
}

}   // namespace
