// The layouts real writers produce for the formats the program reads from other programs, one
// fixture per row (tests/fixtures/formats/writers/README.md names the command or the source that
// made each): every row reads whole (each record, nothing told, not in part, the first record where
// its source puts it), and a copy of it with two record lines run together (a line break lost) is
// told and read in part.
#include "damage_sweep.h"

#include "geo/pos.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

using sweep::Answers;
using sweep::joined;

struct Row {
    const char* fixture;   // under tests/fixtures/formats/
    const char* word;      // the format word of the file dialog
    bool track;
    int records;           // waypoints and routes, or track points, the file holds
    double lat, lon;       // the first waypoint or point, degrees
    int alt;               // its altitude in metres (INT_MIN: none)
    const char* join;      // a record line whose line break is lost in the damaged copy
};

const Row rows[] = {
    // gpsbabel's PCX5 writer: minutes with five decimals, the altitude right-aligned in five
    // columns, the proximity "0.000000e+00" and a symbol number after it (the last one of one digit)
    {"writers/pcx5_gpsbabel.wpt", "PCX5", false, 3, 47.5020575, 8.2590535, 412, "W  BRUCK"},
    {"writers/pcx5_gpsbabel.trk", "PCX5", true, 3, 47.5020575, 8.2590535, 412, "T  N4730.12345"},
    // gpsbabel's OziExplorer files
    {"writers/ozi_gpsbabel.wpt", "OziExplorer", false, 3, 47.502057, 8.259054, 412, "1,BRUCK"},
    {"writers/ozi_gpsbabel.rte", "OziExplorer", false, 3, 47.502057, 8.259054, INT_MIN, "W,1,,1,BRUCK"},
    {"writers/ozi_gpsbabel_ft.plt", "OziExplorer", true, 3, 47.502057, 8.259054, 412, "47.502057,8.259054"},
    {"writers/ozi_gpsbabel_m.plt", "OziExplorer", true, 3, 47.502057, 8.259054, 412, "47.502057,8.259054"},
    // variants the formats name: PCX5 in degrees, minutes and seconds ("U  LAT LON DMS"), Fugawi
    // with the user's short date (the writer's date styles but 3) and time of day
    {"writers/pcx5_dms.wpt", "PCX5", false, 2, 47.2095833, 8.2095833, 443, "W  DMSA"},
    {"writers/fugawi_userdate.txt", "Fugawi", false, 2, 47.12345, 8.54321, INT_MIN, ""},
    {"writers/fugawi_userdate_track.txt", "Fugawi", true, 3, 47.12345, 8.54321, INT_MIN, ""},
    // the layouts of the program's own writers, laid out by hand (sweep/README.md)
    {"sweep/pcx5.wpt", "PCX5", false, 4, 47.512345, -8.254321, INT_MIN, "W  WPA"},
    {"sweep/pcx5.trk", "PCX5", true, 4, 47.5, -8.25, INT_MIN, "T  N4730.000"},
    {"sweep/garlink.swp", "Garlink", false, 3, 47.512345, -8.254321, INT_MIN, "WPA"},
    {"sweep/garlink.twp", "Garlink", true, 4, 47.5, -8.25, INT_MIN, "047"},
    {"sweep/gardown.gd", "Gardown", false, 4, 47.512345, -8.254321, INT_MIN, "W  WPA"},
    {"sweep/gardown_track.gd", "Gardown", true, 4, 47.5, -8.25, INT_MIN, "T  N47"},
    {"sweep/wpplus.txt", "Waypoint+", false, 4, 47.12345, 8.54321, INT_MIN, "WP,D,"},
    {"sweep/wpplus_track.txt", "Waypoint+", true, 3, 47.12345, 8.54321, INT_MIN, "TP,D,"},
    {"sweep/fugawi.txt", "Fugawi", false, 3, 47.12345, 8.54321, INT_MIN, ""},
    {"sweep/fugawi_track.txt", "Fugawi", true, 3, 47.12345, 8.54321, INT_MIN, ""},
    {"sweep/streetatlas.txt", "StreetAtlas", false, 3, 47.12345, 8.54321, INT_MIN, ""},
    {"sweep/streetatlas_track.txt", "StreetAtlas", true, 3, 47.12345, 8.54321, INT_MIN, ""},
    {"sweep/atlas.bna", "Atlas", false, 4, 47.12345, 8.54321, INT_MIN, ""},
    {"sweep/atlas_track.bna", "Atlas", true, 3, 47.12345, 8.54321, INT_MIN, ""},
    {"sweep/corpscon.geo", "CORPSCON", false, 3, 45.504306, -93.258389, INT_MIN, "PT01"},
    {"sweep/corpscon.utm", "CORPSCON", false, 3, 20.0, -154.5, INT_MIN, "001"},
};

using WriterLayouts = sweep::Reads;

}   // namespace

TEST_F(WriterLayouts, EachRowReadsWholeAndADamagedCopyIsTold)
{
    for (const Row& row : rows) [&] {
        SCOPED_TRACE(row.fixture);
        const std::string text = test::read_fixture(std::string("formats/") + row.fixture);
        const std::string name = std::string(row.fixture).substr(std::string(row.fixture).rfind('/') + 1);
        const sweep::ReadAs as{name, row.word, row.track, 0};
        bool partial = false;
        {
            Answers a;
            const std::vector<std::string> got = read(as, text, partial);
            EXPECT_TRUE(a.told.empty()) << joined(a.told);
            EXPECT_FALSE(partial);
            EXPECT_EQ(int(got.size()), row.records) << joined(got);
            geo::pos_rec p;
            int alt = 0;
            if (row.track) {
                ASSERT_GE(core::track_anz, 0);
                p = core::track_pts[0].pos;
                alt = core::track_pts[0].alt;
            } else {
                ASSERT_GE(core::wayp_anz, 0);
                p = core::wayp[0].pos();
                alt = core::wayp[0].alt;
            }
            const double semi = 180.0 / 2147483648.0;
            EXPECT_NEAR(p.lat * semi, row.lat, 2e-5);
            EXPECT_NEAR(p.lon * semi, row.lon, 2e-5);
            if (row.alt != INT_MIN) EXPECT_NEAR(alt, row.alt, 1);
        }
        // the damaged copy: the record line `join` begins (the file's first record line when
        // empty: its first line) run into the line after it
        const size_t at = text.find(row.join);
        ASSERT_NE(at, std::string::npos);
        const size_t brk = text.find("\r\n", at);
        ASSERT_NE(brk, std::string::npos);
        const std::string damaged = text.substr(0, brk) + text.substr(brk + 2);
        Answers a;
        read(as, damaged, partial);
        EXPECT_FALSE(a.told.empty()) << "the damaged copy was read without a word";
        EXPECT_TRUE(partial);
    }();
}
