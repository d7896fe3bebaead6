// The transverse Mercator grids far from their meridian (a zone chosen in the zone list, user
// grids), against GeographicLib's exact projection (tests/fixtures/geo/tm_far.txt names the
// commands), and the texts a chosen zone cannot name.
#include "support/c_numbers.h"
#include "geo/datum.h"
#include "geo/grids.h"
#include "geo/postext.h"
#include "geo/projection.h"
#include "geo/select.h"
#include "geo/state.h"
#include "geo/textpos.h"
#include "geo_util.h"
#include "platform/vb.h"

#include <gtest/gtest.h>

using namespace geotest;

namespace {

class Tmerc : public GeoTest {
protected:
    struct T {
        std::string zone, east, north;
    };
    static T text(const core::pos_rec& p)
    {
        T t;
        geo::pos_to_grid_text(p, t.zone, t.east, t.north, 0);
        return t;
    }
    static int format_named(const std::string& name)
    {
        const std::vector<std::string> names = geo::posform_texts();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<int>(i);
        ADD_FAILURE() << "no format " << name;
        return 0;
    }
};

// Every row of the exact projection, written with the grid's zone chosen: where the writer
// writes a text it lies within 2 m of the exact easting and northing and reads back within 2 m;
// farther out (UTM 2000 km, Gauss-Krueger 500 km from the meridian, a user grid 4000 km) the
// easting is empty. Before Krueger's series the texts were 83 m off at 15 degrees and 860 m at
// 24 degrees from the meridian.
TEST_F(Tmerc, TextsOfAChosenZoneAgainstTheExactProjection)
{
    int written = 0, empty = 0;
    for (const Row& r : rows("tm_far.txt", '\t')) {
        SCOPED_TRACE(r.line);
        ASSERT_EQ(r.in.size(), 3u);
        const std::vector<std::string> ll = words(r.in[1]), xy = words(r.in[2]);
        const double lat = test::c_stod(ll[0]), lon = test::c_stod(ll[1]);
        const double x = test::c_stod(xy[0]), y = test::c_stod(xy[1]);
        double reach, false_east = 500000;
        if (r.in[0] == "utm32") {
            use(geo::fmt_utm);
            geo::zone_sel = 32;
            reach = 2000000;
        } else if (r.in[0] == "gk3") {
            use(geo::fmt_gk, "WGS 84");
            geo::zone_sel = 3;
            reach = 500000;
            false_east = 3500000;
        } else {
            use(format_named("(S) SWEREF 99 TM"));
            reach = 4000000;
        }
        const core::pos_rec p = pos(lat, lon);
        const T t = text(p);
        if (std::fabs(lat) > 88) {
            EXPECT_EQ(t.east, "");
            continue;
        }
        if (std::fabs(x) > reach + 20000) {
            EXPECT_EQ(t.east, "") << t.north;
            ++empty;
            continue;
        }
        if (std::fabs(x) > reach - 20000) continue;   // the edge itself is the writer's to decide
        ++written;
        EXPECT_NEAR(vb::val(t.east), x + false_east, 2.0);
        EXPECT_NEAR(vb::val(t.north), y < 0 && r.in[0] == "utm32" ? y + 10000000 : y, 2.0);
        core::pos_rec back{};
        ASSERT_TRUE(geo::grid_text_to_pos(t.zone, t.east, t.north, back)) << t.zone << " " << t.east << " " << t.north;
        EXPECT_LT(metres(back, p), 2.0);
        EXPECT_EQ(geo::pos_text_fault(t.zone, t.east, t.north), geo::PosTextFault::none);
    }
    EXPECT_GT(written, 150);
    EXPECT_GT(empty, 40);
}

// The refusal lies beyond what the writer writes: eastings from -1500 to 2500 km (2000 km from
// the meridian either side) read; one metre more names no place.
TEST_F(Tmerc, UtmEastingsReadAsFarAsTheWriterWrites)
{
    use(geo::fmt_utm);
    struct Case {
        const char* east;
        bool reads;
    } cases[] = {{"-1500000", true},  {"-1500001", false}, {"2500000", true}, {"2500001", false},
                 {"-1500.000", true}, {"2500.001", false}, {"0000000", true}, {"1000001", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.east);
        core::pos_rec p{7, 7};
        EXPECT_EQ(geo::grid_text_to_pos("32U", c.east, "5500000", p), c.reads);
        EXPECT_EQ(geo::pos_text_fault("32U", c.east, "5500000"),
                  c.reads ? geo::PosTextFault::none : geo::PosTextFault::east);
        if (!c.reads) {
            EXPECT_EQ(p, (core::pos_rec{7, 7}));
        }
    }
}

// Zone 32 chosen: the point at 50 N 25 E of the report is written and read back; so is every
// point of a zone's worth of the neighbourhood, in both hemispheres.
TEST_F(Tmerc, ChosenZoneTextsReadBack)
{
    use(geo::fmt_utm);
    geo::zone_sel = 32;
    for (double lat = -80; lat <= 84; lat += 4) {
        for (double lon = -14; lon <= 32; lon += 2) {
            const core::pos_rec p = pos(lat, lon);
            const T t = text(p);
            if (t.east.empty()) continue;
            SCOPED_TRACE(testing::Message() << lat << " " << lon << ": " << t.zone << " " << t.east << " " << t.north);
            core::pos_rec back{};
            ASSERT_TRUE(geo::grid_text_to_pos(t.zone, t.east, t.north, back));
            EXPECT_LT(metres(back, p), 2.0);
        }
    }
    const T t = text(pos(50, 25));
    EXPECT_EQ(t.zone, "32U");
    EXPECT_GT(vb::val(t.east), 1600000);
    core::pos_rec back{};
    ASSERT_TRUE(geo::grid_text_to_pos(t.zone, t.east, t.north, back));
    EXPECT_LT(metres(back, pos(50, 25)), 2.0);
}

}   // namespace
