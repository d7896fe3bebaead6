// The grammar of the fields the text readers take from other programs' files (formats/grammar.h):
// each form reads to its value, each damaged or out-of-range text reads to nothing. Then the
// readers through the read jobs: a field damaged inside (punctuation where a digit stood, a
// prefix of a number, a date off the calendar or beyond the receiver's time, a control byte in a
// text) makes its line told, never another value; the forms real writers use read whole.
#include "damage_sweep.h"

#include "formats/grammar.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace field = formats::field;

// ---- the grammar alone -----------------------------------------------------------------------

// Days of the months and leap years of the Gregorian calendar; receiver times of dates (seconds
// since 1989-12-31 00:00; python3: (datetime(2004,3,5) - datetime(1989,12,31)).total_seconds() =
// 447379200, datetime(1989,12,31) + timedelta(seconds=2**31-1) = 2058-01-18 03:14:07).
TEST(FieldGrammar, CalendarAndReceiverTime)
{
    const struct {
        int y, mo, days;
    } months[] = {{2000, 2, 29}, {1900, 2, 28}, {2004, 2, 29}, {2003, 2, 28}, {2100, 2, 28}, {2004, 4, 30},
                  {2004, 12, 31}, {2004, 1, 31}, {2004, 13, 0}, {2004, 0, 0}};
    for (const auto& m : months) {
        EXPECT_EQ(field::days_in_month(m.y, m.mo), m.days) << m.y << "-" << m.mo;
        EXPECT_EQ(field::date_exists(m.y, m.mo, m.days), m.days > 0);
        EXPECT_FALSE(field::date_exists(m.y, m.mo, m.days + 1));
        EXPECT_FALSE(field::date_exists(m.y, m.mo, 0));
    }
    EXPECT_EQ(field::receiver_time(1989, 12, 31, 0), 0);
    EXPECT_EQ(field::receiver_time(2004, 3, 5, 0), 447379200);
    EXPECT_EQ(field::receiver_time(2058, 1, 18, 3 * 3600 + 14 * 60 + 7), 2147483647);
    const struct {
        int y, mo, d, s;
    } none[] = {{2058, 1, 18, 3 * 3600 + 14 * 60 + 8}, {1989, 12, 30, 86399}, {1950, 6, 1, 0}, {2099, 6, 1, 0},
                {2100, 6, 1, 0}, {2004, 2, 30, 0}, {2004, 13, 5, 0}, {2004, 3, 5, 86400}};
    for (const auto& n : none) EXPECT_FALSE(field::receiver_time(n.y, n.mo, n.d, n.s)) << n.y << "-" << n.mo << "-" << n.d;
}

TEST(FieldGrammar, NumbersReadWholeOrNotAtAll)
{
    const struct {
        const char* text;
        double value;
    } good[] = {{"43", 43}, {" -8.5 ", -8.5}, {".5", 0.5}, {"5.", 5}, {"+3", 3}, {"-777.0", -777}, {"0", 0},
                {"38051.6041667", 38051.6041667}};
    for (const auto& g : good) {
        ASSERT_TRUE(field::number(g.text)) << g.text;
        EXPECT_DOUBLE_EQ(*field::number(g.text), g.value) << g.text;
    }
    EXPECT_DOUBLE_EQ(*field::number("1e3", true), 1000);
    EXPECT_DOUBLE_EQ(*field::number(" 0.00000e+00", true), 0);
    for (const char* bad : {"x43", "4x3", "43x", "4..3", "4.3.", "-", "", " ", "+-3", "4 3", "38051.60:1667", "NaN",
                            "1,5", "'5", ".", "-.", "\x01" "5", "5\x1A"})
        EXPECT_FALSE(field::number(bad, true)) << sweep::shown(bad);
    EXPECT_FALSE(field::number("1e3"));   // no exponent where the field has none
    EXPECT_FALSE(field::number("1e", true));
    EXPECT_FALSE(field::number("12.3456", false, 3));
    EXPECT_TRUE(field::number("12.345", false, 3));

    EXPECT_EQ(field::whole("18", 0, 255), 18);
    EXPECT_EQ(field::whole(" -12 ", -100, 100), -12);
    for (const char* bad : {"l8", "9999", "-1", "1.0", "", "1 8", "18x"}) EXPECT_FALSE(field::whole(bad, 0, 255)) << bad;
}

TEST(FieldGrammar, TimesOfDay)
{
    EXPECT_EQ(field::time_of_day("14:30:00"), 52200);
    EXPECT_EQ(field::time_of_day(" 9:05:07 "), 9 * 3600 + 5 * 60 + 7);
    EXPECT_EQ(field::time_of_day("23:59:59"), 86399);
    EXPECT_EQ(field::time_of_day("14:30", false), 52200);
    for (const char* bad : {"24:00:00", "14:60:00", "14:30:60", "14:3:00", "14:30:00:00", "14.30.00", "14:30", "",
                            "x4:30:00", "14:30:0x", "-1:30:00", "143:00:00"})
        EXPECT_FALSE(field::time_of_day(bad)) << bad;
}

// Degree texts in each notation, both hemispheres (references by hand: 33 + 51.6 / 60 = 33.86,
// 12 + 34.5 / 60 = 12.575, 15 + 30.2 / 60 = 15.50333...).
TEST(FieldGrammar, DegreeTextsInEachNotation)
{
    const struct {
        const char* text;
        const char* letters;
        double value;
    } good[] = {
        {"47.5", "NS", 47.5},
        {" -8.25", "EW", -8.25},
        {"+8.25", "EW", 8.25},
        {"N 47.50000\xB0", "NS", 47.5},
        {"E008.54321\xB0", "EW", 8.54321},
        {"S33\xB0" "51.600'", "NS", -33.86},
        {"s33\xB0" "51.600'", "NS", -33.86},
        {"047\xB0" "30.600'N", "NS", 47.51},
        {"033\xB0" "51.600'S", "NS", -33.86},
        {"008\xB0" "15.259'W", "EW", -(8 + 15.259 / 60)},
        {"E008\xB0" "12'34.5\"", "EW", 8 + 12.575 / 60},
        {"W093\xB0" "15'30.2", "EW", -(93 + 15.50333333333333 / 60)},
        {"E  8\xB0" "12'34.5\"", "EW", 8 + 12.575 / 60},
        {"N47\xBA" "30'", "NS", 47.5},
        {"47,5", "NS", 47.5},
        {"N47\xB0", "NS", 47},
        {"47", "NS", 47},
        {"-000\xB0" "27'00.0", "EW", -0.45},
        {"N90", "NS", 90},
        {"W180\xB0" "00.000'", "EW", -180},
    };
    for (const auto& g : good) {
        const std::optional<double> v = field::degrees(g.text, g.letters);
        ASSERT_TRUE(v) << sweep::shown(g.text);
        EXPECT_NEAR(*v, g.value, 1e-9) << sweep::shown(g.text);
    }
    const struct {
        const char* text;
        const char* letters;
    } bad[] = {
        {"N47.5+235", "NS"},   // punctuation where a digit stood
        {"47.-2345", "NS"},
        {"N 4..12345\xB0", "NS"},
        {"N47\xB0" "60.000'", "NS"},   // minutes of 60
        {"N47\xB0" "12'60", "NS"},
        {"N47\xB0" "-27'", "NS"},
        {"E008\xB0" "-27'-00.0", "EW"},
        {"N91", "NS"},
        {"E181", "EW"},
        {"N-47", "NS"},
        {"47\xB0" "12.5'30", "NS"},   // minutes with decimals and seconds
        {"47.5\xB0" "12", "NS"},
        {"x47", "NS"},
        {"N", "NS"},
        {"", "NS"},
        {"47 12.345", "NS"},
        {"4 7", "NS"},
        {"N47\xB0" "12.345'S", "NS"},
        {"E47", "NS"},
        {"1e1", "NS"},
        {"47\xB0" "12.3.45", "NS"},
        {"47\xB0" "12,345'x", "NS"},
        {"N47\x01", "NS"},
        {"47'12", "NS"},
    };
    for (const auto& b : bad) EXPECT_FALSE(field::degrees(b.text, b.letters)) << sweep::shown(b.text);
}

// ---- the readers -----------------------------------------------------------------------------

// The waypoints and track points of a read (a track point's break left aside: a point left out
// moves the first point's break to the next one).
std::vector<std::string> points(const std::vector<std::string>& records)
{
    std::vector<std::string> r;
    for (std::string s : records) {
        if (s.rfind("R ", 0) == 0) continue;
        if (const size_t b = s.find("|break"); b != std::string::npos) s.erase(b);
        r.push_back(s);
    }
    return r;
}

struct FieldCase {
    const char* what;
    sweep::ReadAs as;
    std::string fixture;   // under tests/fixtures/formats/sweep; empty: `text`
    std::string text;
    std::string from, to;   // the damage: the first `from` becomes `to`
    bool reads = false;     // read as the undamaged file, nothing told; else told, that line left out
};

class FieldFaults : public sweep::Reads {
protected:
    void check(const FieldCase& c)
    {
        SCOPED_TRACE(testing::Message() << c.what << ": " << sweep::shown(c.to));
        const std::string text = c.fixture.empty() ? c.text : test::read_fixture("formats/sweep/" + c.fixture);
        bool partial = false;
        std::vector<std::string> whole;
        {
            sweep::Answers a;
            whole = read(c.as, text, partial);
            ASSERT_TRUE(a.told.empty()) << sweep::joined(a.told);
            ASSERT_FALSE(partial);
        }
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        const std::string damaged = text.substr(0, at) + c.to + text.substr(at + c.from.size());
        sweep::Answers a;
        const std::vector<std::string> got = read(c.as, damaged, partial);
        if (c.reads) {
            EXPECT_TRUE(a.told.empty()) << sweep::joined(a.told);
            EXPECT_FALSE(partial);
            EXPECT_EQ(got, whole) << "read\n" << sweep::joined(got) << "whole\n" << sweep::joined(whole);
            return;
        }
        EXPECT_FALSE(a.told.empty());
        EXPECT_TRUE(partial);
        const std::vector<std::string> p = points(got), w = points(whole);
        EXPECT_EQ(p.size() + 1, w.size()) << "read\n" << sweep::joined(got) << "whole\n" << sweep::joined(whole);
        for (const std::string& r : p)
            EXPECT_NE(std::find(w.begin(), w.end(), r), w.end()) << "a value the file does not hold: " << r;
    }
};

sweep::ReadAs as(const char* file, const char* word, bool track, int posform = 0)
{
    return {file, word, track, posform};
}

// A PCX5 file in decimal degrees, laid out by hand from the format's line layout.
const std::string pcx5_deg = sweep::crlf({"H  SOFTWARE NAME & VERSION", "U  LAT LON DEG",
                                          "W  WPA    N47.523500   E008.254321   05-MAR-04 14:30:00 443 first",
                                          "W  WPB    S33.860000   E151.210000   05-MAR-04 15:30:00 12 second"});

// Punctuation where a digit stood, a number's prefix, dates off the calendar or beyond what a
// receiver time holds: each told, its line left out, never read as another value.
TEST_F(FieldFaults, AFieldDamagedInsideIsTold)
{
    const FieldCase cases[] = {
        {"PCX5 decimal degrees with a sign inside", as("p.wpt", "PCX5", false), "", pcx5_deg, "N47.523500",
         "N47.5+2350"},
        {"BNA degrees with a sign after the point", as("atlas.bna", "Atlas", false), "atlas.bna", "", "-8.45000,7.00000",
         "-8.45000,7.-0000"},
        {"own list degrees with two points", as("roamkit.txt", "Roamkit", false), "roamkit.txt", "", "N 47.12345",
         "N 4..12345"},
        {"own track list degrees with two points", as("roamkit_track.txt", "Roamkit", true), "roamkit_track.txt", "",
         "N 47.12450", "N 4..12450"},
        {"CORPSCON signs that disagree", as("corpscon.geo", "CORPSCON", false), "corpscon.geo", "", "-008 27 00.0",
         "008 -27 00.0"},
        {"OziExplorer track date with a colon", as("ozi.plt", "OziExplorer", true), "ozi.plt", "", "38051.6048611",
         "38051.60:8611"},
        {"OziExplorer track date with letters", as("ozi.plt", "OziExplorer", true), "ozi.plt", "", "38051.6048611",
         "x8051.6048611"},
        {"own list altitude with a letter", as("roamkit.txt", "Roamkit", false), "roamkit.txt", "", "\t443\r\n",
         "\tx43\r\n"},
        {"own list symbol with a letter", as("roamkit.txt", "Roamkit", false), "roamkit.txt", "", "\t 18 \t", "\t l8 \t"},
        {"own list time with a letter", as("roamkit.txt", "Roamkit", false), "roamkit.txt", "", " 899201730 ",
         " x99201730 "},
        {"own track list time with a letter", as("roamkit_track.txt", "Roamkit", true), "roamkit_track.txt", "",
         " 899201760 ", " x99201760 "},
        {"own track list altitude with a letter", as("roamkit_track.txt", "Roamkit", true), "roamkit_track.txt", "",
         "\t-12\r\n", "\tx12\r\n"},
        {"Garlink month 13", as("garlink.swp", "Garlink", false), "garlink.swp", "", "04.03.05 14:30", "04.13.05 14:30"},
        {"Garlink 30 February", as("garlink.swp", "Garlink", false), "garlink.swp", "", "04.03.05 14:30",
         "04.02.30 14:30"},
        {"Garlink track month 13", as("garlink.twp", "Garlink", true), "garlink.twp", "", "04.03.05 14:31:30",
         "04.13.05 14:31:30"},
        {"Garlink track 30 February", as("garlink.twp", "Garlink", true), "garlink.twp", "", "04.03.05 14:31:30",
         "04.02.30 14:31:30"},
        {"Gardown year 2099", as("gardown.gd", "Gardown", false), "gardown.gd", "", "14:30:00 2004", "14:30:00 2099"},
        {"Gardown year 1950", as("gardown.gd", "Gardown", false), "gardown.gd", "", "14:30:00 2004", "14:30:00 1950"},
        {"Gardown year 2100", as("gardown.gd", "Gardown", false), "gardown.gd", "", "14:30:00 2004", "14:30:00 2100"},
        {"Gardown track year 2099", as("gardown_track.gd", "Gardown", true), "gardown_track.gd", "", "14:31:30 2004",
         "14:31:30 2099"},
        {"Waypoint+ year 2099", as("wpplus.txt", "Waypoint+", false), "wpplus.txt", "", "07/03/2018,09:30:00",
         "07/03/2099,09:30:00"},
        {"Waypoint+ year 1950", as("wpplus.txt", "Waypoint+", false), "wpplus.txt", "", "07/03/2018,09:30:00",
         "07/03/1950,09:30:00"},
        {"Waypoint+ year 2100", as("wpplus.txt", "Waypoint+", false), "wpplus.txt", "", "07/03/2018,09:30:00",
         "07/03/2100,09:30:00"},
        {"Waypoint+ track year 2099", as("wpplus_track.txt", "Waypoint+", true), "wpplus_track.txt", "",
         "06/30/2018,10:16:00", "06/30/2099,10:16:00"},
        {"PCX5 track year 2060 (beyond the receiver's time)", as("pcx5.trk", "PCX5", true), "pcx5.trk", "",
         "05-MAR-04 14:31:00", "05-MAR-60 14:31:00"},
        {"Fugawi year 2099", as("fugawi.txt", "Fugawi", false), "fugawi.txt", "", "20180702", "20990702"},
        {"Fugawi year 1984", as("fugawi.txt", "Fugawi", false), "fugawi.txt", "", "20180702", "19840702"},
        {"Fugawi track year 2099", as("fugawi_track.txt", "Fugawi", true), "fugawi_track.txt", "", "20180630,101600",
         "20990630,101600"},
        // found by the sweep of each character's class (DamageSweep.EachCharacterOfAField...)
        {"PCX5 altitude with a point in a digit's place", as("pcx5.trk", "PCX5", true), "pcx5.trk", "",
         "14:31:00 450", "14:31:00 4.0"},
        {"own list time with a point in a digit's place", as("roamkit.txt", "Roamkit", false), "roamkit.txt", "",
         " 899201730 ", " 8.9201730 "},
        {"Gardown minutes with a mark in a digit's place", as("gardown.gd", "Gardown", false), "gardown.gd", "",
         "N47 30.7410", "N47 3'.7410"},
        {"BNA point line with a comma in a digit's place", as("atlas.bna", "Atlas", false), "atlas.bna", "",
         "-8.45000,7.00000", ",8.45000,7.00000"},
        {"StreetAtlas latitude with a comma in a digit's place", as("streetatlas_track.txt", "StreetAtlas", true),
         "streetatlas_track.txt", "", "47.12450,8.54400", "4,.12450,8.54400"},
        {"StreetAtlas longitude with a comma in a digit's place", as("streetatlas_track.txt", "StreetAtlas", true),
         "streetatlas_track.txt", "", "47.12450,8.54400", "47.12450,8,54400"},
    };
    for (const FieldCase& c : cases) check(c);
}

// The low items: control bytes in track points' texts, OziExplorer altitudes and symbols beyond
// their range.
TEST_F(FieldFaults, ControlBytesInTextsAndValuesBeyondTheirRangeAreTold)
{
    const std::string plt = test::read_fixture("formats/sweep/ozi.plt");
    const size_t first_point = plt.find("47.512340");
    const std::string plt_text = plt.substr(0, first_point) + "0,0,3,Start\r\n" + plt.substr(first_point);
    const FieldCase cases[] = {
        {"StreetAtlas track text with a control byte", as("streetatlas_track.txt", "StreetAtlas", true),
         "streetatlas_track.txt", "", "End\r\n", "E\x01nd\r\n"},
        {"StreetAtlas track text with a closing Ctrl-Z", as("streetatlas_track.txt", "StreetAtlas", true),
         "streetatlas_track.txt", "", "End\r\n", "End\x1A"},
        {"OziExplorer text line with a control byte", as("t.plt", "OziExplorer", true), "", plt_text, "Start",
         "St\x01rt"},
        {"own track list text with a control byte", as("roamkit_track.txt", "Roamkit", true), "roamkit_track.txt", "",
         "\tEnd\r\n", "\tE\x01nd\r\n"},
        {"OziExplorer altitude NaN", as("ozi.plt", "OziExplorer", true), "ozi.plt", "", "360.9", "NaN"},
        {"OziExplorer altitude beyond 32767 m", as("ozi.plt", "OziExplorer", true), "ozi.plt", "", "360.9", "107508"},
        {"OziExplorer waypoint altitude beyond 32767 m", as("ozi.wpt", "OziExplorer", false), "ozi.wpt", "", ",328,",
         ",107508,"},
        {"OziExplorer symbol 9999", as("ozi.wpt", "OziExplorer", false), "ozi.wpt", "", "8.254320,,0,", "8.254320,,9999,"},
        {"OziExplorer symbol with a letter", as("ozi.wpt", "OziExplorer", false), "ozi.wpt", "", "8.254320,,0,",
         "8.254320,,l8,"},
    };
    for (const FieldCase& c : cases) check(c);
}

// What real writers write reads whole: CORPSCON's east longitudes with every part signed, with a
// degree of 0 that lost its sign; OziExplorer altitudes in metres where the file says so.
TEST_F(FieldFaults, WritersFormsReadWhole)
{
    const FieldCase cases[] = {
        {"CORPSCON east longitude with every part signed", as("corpscon.geo", "CORPSCON", false), "corpscon.geo", "",
         "-008 27 00.0", "-008 -27 -00.0", true},
        {"CORPSCON south latitude with every part signed", as("corpscon.geo", "CORPSCON", false), "corpscon.geo", "",
         "-33 51 36.0", "-33 -51 -36.0", true},
    };
    for (const FieldCase& c : cases) check(c);

    // a PCX5 date with a day of one digit is that day (the writer writes two)
    {
        const std::string trk = test::read_fixture("formats/sweep/pcx5.trk");
        sweep::Answers a;
        bool partial = false;
        const std::vector<std::string> whole = read(as("pcx5.trk", "PCX5", true), trk, partial);
        std::string one = trk;
        one.replace(one.find("05-MAR-04 14:31:00"), 2, " 5");
        EXPECT_EQ(read(as("pcx5.trk", "PCX5", true), one, partial), whole);
        EXPECT_TRUE(a.told.empty()) << sweep::joined(a.told);
        EXPECT_FALSE(partial);
    }

    // a degree of 0 keeps its sign, before the degrees or (every part signed) in the minutes:
    // 0 27' east is 0.45 degrees east either way, and west without a sign
    const std::string geo = test::read_fixture("formats/sweep/corpscon.geo");
    const auto lon_of = [&](const char* text) {
        std::string t = geo;
        t.replace(t.find("-008 27 00.0"), 12, text);
        sweep::Answers a;
        bool partial = false;
        read(as("corpscon.geo", "CORPSCON", false), t, partial);
        EXPECT_TRUE(a.told.empty()) << text << sweep::joined(a.told);
        return core::wayp[1].pos().lon / 2147483648.0 * 180.0;
    };
    EXPECT_NEAR(lon_of("-000 27 00.0"), 0.45, 1e-6);
    EXPECT_NEAR(lon_of("000 -27 -00.0"), 0.45, 1e-6);
    EXPECT_NEAR(lon_of("-000 -27 -00.0"), 0.45, 1e-6);
    EXPECT_NEAR(lon_of("000 27 00.0"), -0.45, 1e-6);
}

// gpsbabel's track file with its altitudes in metres (line 3 "Altitude is in Meters", see
// tests/fixtures/formats/README.md) reads them as metres: 8848 m stays 8848 m; -777 is none.
TEST_F(FieldFaults, OziTrackAltitudesInMetresAsTheFileSays)
{
    sweep::Answers a;
    bool partial = false;
    read(as("m.plt", "OziExplorer", true), test::read_fixture("formats/ozi_gpsbabel_metres.plt"), partial);
    EXPECT_TRUE(a.told.empty()) << sweep::joined(a.told);
    EXPECT_FALSE(partial);
    ASSERT_EQ(core::track_anz, 2);
    EXPECT_EQ(core::track_pts[0].alt, 8848);
    EXPECT_EQ(core::track_pts[1].alt, 100);
    EXPECT_EQ(core::track_pts[2].alt, -32768);
    // the same file in feet (gpsbabel's default): 328.1 ft = 100 m
    read(as("f.plt", "OziExplorer", true), test::read_fixture("formats/ozi_gpsbabel.plt"), partial);
    EXPECT_EQ(core::track_pts[0].alt, 100);
}

}   // namespace
