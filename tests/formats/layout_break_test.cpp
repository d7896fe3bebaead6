// Probes of the readers of other programs' files with files of our own (southern and western
// positions, negative and missing altitudes, long names, empty comments, leap days, times near
// midnight, several routes, track breaks, UTM zones 1 and 60) through the sweep's damage class
// and runner (with its rule for what no reader can see, sweep::Unseen) and more: CR line ends, a
// byte order mark. Each variant reads as the undamaged file reads or is told (a box, and the file
// read in part). The undamaged files in each line-end form read whole with nothing told.
#include "damage_sweep.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using sweep::Answers;
using sweep::joined;

using sweep::crlf;

// A PCX5 waypoint line: name in 6 columns, the comment padded to 40 and the proximity after it.
std::string pcx5_wp(std::string name, const char* lat, const char* lon, const char* when, const char* alt,
                    std::string comment)
{
    name.resize(6, ' ');
    comment.resize(40, ' ');
    return "W  " + name + " " + lat + "   " + lon + "   " + when + " " + alt + " " + comment + " 0.00000e+00\r\n";
}

const std::string pcx5_head = crlf({
    "H  SOFTWARE NAME & VERSION", "I  PCX5 2.09", "",
    "H  R DATUM                IDX DA            DF            DX            DY            DZ",
    "M  G WGS 84               100 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00", "",
    "H  COORDINATE SYSTEM", "U  LAT LON DM", ""});

struct Probe {
    std::string name;   // test-visible name
    std::string file;   // the file name read (its extension matters to some formats)
    const char* word;
    bool track;
    const char* seps;
    std::set<std::string> texts;   // padded free texts
    std::string text;              // the file; empty: the fixture `fixture`
    const char* fixture = nullptr;
    std::set<std::string> loose = {};   // free texts after a key and a blank
    bool blank_texts = false;           // it holds empty texts padded with blanks (a run of 3 or more)
    sweep::Last last = sweep::Last::fixed;   // its last line's last field (sweep::cut_in_free_last)
};
void PrintTo(const Probe& p, std::ostream* os) { *os << p.name; }

std::vector<Probe> probes()
{
    std::vector<Probe> p;
    p.push_back({"ozi_gb_wpt", "ozi_gb.wpt", "OziExplorer", false, ",", {}, "", "formats/brk/ozi_gb.wpt"});
    p.push_back({"ozi_gb_rte", "ozi_gb.rte", "OziExplorer", false, ",", {}, "", "formats/brk/ozi_gb.rte"});
    p.push_back({"ozi_gb_plt", "ozi_gb.plt", "OziExplorer", true, ",", {}, "", "formats/brk/ozi_gb.plt"});
    p.push_back({"fugawi_wpt", "f.txt", "Fugawi", false, ",", {},
                 crlf({"SOUTHW,Leap night,-45.25000,-071.12500,20240229", "NOALT,,12.50000,-000.50000,20231231",
                       "EASTN,x,-00.25000,179.75000,20210131"})});
    p.push_back({"fugawi_trk", "ft.txt", "Fugawi", true, ",", {},
                 crlf({"-45.25000,-071.12500,-10000000,20240229,235950", "-45.26000,-071.13000,-10000000,20240301,000010",
                       "60.50000,025.25000,-10000000,20240630,100000"})});
    p.push_back({"streetatlas_wpt", "s.txt", "StreetAtlas", false, ",", {},
                 crlf({"-45.25000,-71.12500,SOUTHW Leap night", "12.50000,-0.50000,NOALT ", "-0.25000,179.75000,EASTN x"})});
    p.back().last = sweep::Last::free;
    p.push_back({"streetatlas_trk", "st.txt", "StreetAtlas", true, ",", {},
                 crlf({"-45.25000,-71.12500,Start", "-45.26000,-71.13000,", "60.50000,25.25000,End"})});
    p.push_back({"wpplus_wpt", "w.txt", "Waypoint+", false, ",", {},
                 crlf({"Datum,WGS84,WGS84,0,0,0,0,0",
                       "WP,D,SOUTHW, -45.25000, -071.12500,02/29/2024,23:59:30,Leap night ",
                       "WP,D,NOALT , 12.50000, -000.50000,12/31/2023,00:00:10, ", "RN,0 ,RA",
                       "RP,D,SOUTHW, -45.25000, -071.12500,02/29/2024,23:59:30,Leap night ",
                       "RP,D,NOALT , 12.50000, -000.50000,12/31/2023,00:00:10, ", "RN,1 ,RB",
                       "RP,D,NOALT , 12.50000, -000.50000,12/31/2023,00:00:10, ",
                       "RP,D,EASTN , -00.25000, 179.75000,01/31/2021,12:00:00,x "})});
    p.push_back({"wpplus_trk", "wt.txt", "Waypoint+", true, ",", {},
                 crlf({"Datum,WGS84,WGS84,0,0,0,0,0", "TP,D, -45.25000, -071.12500,02/29/2024,23:59:50, 1 ",
                       "TP,D, -45.26000, -071.13000,03/01/2024,00:00:10, 0 ",
                       "TP,D, 60.50000, 025.25000,06/30/2024,10:00:00, 1 "})});
    p.push_back({"bna_wpt", "a.bna", "Atlas", false, ",", {},
                 crlf({"\"SOUTHW\",\"Leap night\", 1 ", "-071.12500,-45.25000", "\"NOALT \",\"\", 1 ", "-0.50000,12.50000",
                       "\"EASTN \",\"x\", 1 ", "179.75000,-0.25000", "\"Route 1 \",\"RA              \",-2 ",
                       "-071.12500,-45.25000", "-0.50000,12.50000", "\"Route 2 \",\"RB              \",-2 ",
                       "-0.50000,12.50000", "179.75000,-0.25000"})});
    p.back().last = sweep::Last::free;   // a coordinate's decimals are of free width
    p.push_back({"bna_trk", "at.bna", "Atlas", true, ",", {},
                 crlf({"\"Track\",\"Track\",-2 ", "-071.12500,-45.25000", "-071.13000,-45.26000", "\"Track\",\"Track\",-1 ",
                       "025.25000,60.50000"})});
    p.back().last = sweep::Last::free;
    p.push_back({"pcx5_wpt", "p.wpt", "PCX5", false, " -:", {"SOUTHW", "NOALT", "EASTN", "LONGCM", "Leapnight", "x", "-9999", "A_comment_of_exactly_forty_characters_.."},
                 pcx5_head +
                     crlf({"H  IDNT   LATITUDE    LONGITUDE    DATE      TIME     ALT   DESCRIPTION                              PROXIMITY",
                           "R  RA"}) +
                     pcx5_wp("SOUTHW", "S4515.000", "W07107.500", "29-FEB-24 23:59:30", "-12", "Leapnight") +
                     pcx5_wp("NOALT", "N1230.000", "W00030.000", "31-DEC-23 00:00:10", "-9999", "") +
                     crlf({"", "R  RB"}) +
                     pcx5_wp("EASTN", "S0015.000", "E17945.000", "31-JAN-21 12:00:00", "3210", "x") +
                     pcx5_wp("LONGCM", "N0000.500", "W17959.999", "28-FEB-23 00:00:00", "0",
                             "A_comment_of_exactly_forty_characters_..")});
    p.back().loose = {"RA", "RB"};
    p.back().blank_texts = true;
    p.push_back({"pcx5_trk", "p.trk", "PCX5", true, " -:", {},
                 pcx5_head + crlf({"H  LATITUDE    LONGITUDE    DATE      TIME     ALT",
                                   "T  S4515.000   W07107.500   29-FEB-24 23:59:50 -5",
                                   "T  S4515.600   W07107.800   01-MAR-24 00:00:10 0", "",
                                   "H  LATITUDE    LONGITUDE    DATE      TIME     ALT",
                                   "T  N6030.000   E02515.000   30-JUN-24 10:00:00 100"})});
    p.back().last = sweep::Last::free;
    p.push_back({"gardown_wpt", "g.gd", "Gardown", false, " :", {"SOUTHW", "NOALT", "EASTN", "RA", "RB", "Leapnight"},
                 crlf({"D  100   WGS 84", "W  SOUTHW S45 15.0000 W071 07.5000     Feb 29 23:59:30 2024 Leapnight",
                       "W  NOALT  N12 30.0000 W000 30.0000     Dec 31 00:00:10 2023 ",
                       "W  EASTN  S00 15.0000 E179 45.0000     Jan 31 12:00:00 2021 x", "R  01 RA              ",
                       "WR SOUTHW", "WR NOALT ", "E  01 ", "R  02 RB              ", "WR NOALT ", "WR EASTN ", "E  02 "})});
    p.push_back({"gardown_trk", "gt.gd", "Gardown", true, " :", {},
                 crlf({"D  100   WGS 84", "T  S45 15.0000 W071 07.5000     Feb 29 23:59:50 2024 ",
                       "T  S45 15.6000 W071 07.8000     Mar 01 00:00:10 2024 ",
                       "T  N60 30.0000 E025 15.0000     Jun 30 10:00:00 2024 "})});
    p.push_back({"garlink_wpt", "g.swp", "Garlink", false, " .:", {"SOUTHW", "NOALT", "EASTN", "Leapnight"},
                 crlf({"Description:Lat/Lon,,WGS-84", "SOUTHW 045\xB0" "15.000'S 071\xB0" "07.500'W 24.02.29 23:59 Leapnight",
                       "NOALT  012\xB0" "30.000'N 000\xB0" "30.000'W 23.12.31 00:00 ",
                       "EASTN  000\xB0" "15.000'S 179\xB0" "45.000'E 21.01.31 12:00 x"})});
    p.back().last = sweep::Last::free_or_empty;
    p.push_back({"garlink_trk", "g.twp", "Garlink", true, " .:", {},
                 crlf({"Description:Lat/Lon,,WGS-84", "045\xB0" "15.000'S 071\xB0" "07.500'W 24.02.29 23:59:50 ",
                       "045\xB0" "15.600'S 071\xB0" "07.800'W 24.03.01 00:00:10 ",
                       "060\xB0" "30.000'N 025\xB0" "15.000'E 24.06.30 10:00:00 "})});
    p.push_back({"corpscon_geo", "c.geo", "CORPSCON", false, ", ", {"SOUTHW", "NOALT", "EASTN"},
                 crlf({"; CORPSCON geographic, WGS 84", "SOUTHW              ,-45 15 00.0,071 07 30.0",
                       "NOALT               ,12 30 00.0,000 30 00.0", "EASTN               ,-00 15 00.0,-179 45 00.0"})});
    // their places checked against GeographicLib's GeoConvert (UtmProbesReadAtTheirPlaces)
    p.push_back({"corpscon_utm1", "c1.utm", "CORPSCON", false, ", ", {"Z1A", "Z1B"},
                 crlf({"; CORPSCON, UTM Zone = 1", "Z1A                 , 500000, 4000000", "Z1B                 , 166021, 0"})});
    p.back().last = sweep::Last::free;
    p.push_back({"corpscon_utm60", "c60.utm", "CORPSCON", false, ", ", {"Z60A", "Z60B"},
                 crlf({"; CORPSCON, UTM Zone = 60", "Z60A                , 833979, 9329005", "Z60B                , 500000, 100"})});
    p.back().last = sweep::Last::free;
    return p;
}

// The file in another line-end form: "\n", "\r", no final break, a blank before each break.
std::string ends(const std::string& t, const std::string& eol, bool final_break = true, bool blank = false)
{
    std::string r;
    for (const sweep::LineAt& l : sweep::lines_at(t)) r += t.substr(l.at, l.len) + (blank ? " " : "") + eol;
    if (!final_break) r.resize(r.size() - eol.size());
    return r;
}

// What the sweep does not make: a byte order mark and CR line ends.
std::vector<sweep::Variant> more(const std::string& text)
{
    sweep::Collect c(text);
    c.add("\xEF\xBB\xBF" + text, "UTF-8 byte order mark");
    c.add(ends(text, "\r"), "CR line ends");
    return std::move(c.r);
}

class LayoutBreak : public sweep::Reads {
protected:
    std::vector<std::string> read(const Probe& p, const std::string& text, bool& partial)
    {
        return Reads::read({p.file, p.word, p.track}, text, partial);
    }
    std::string text_of(const Probe& p) { return p.fixture ? test::read_fixture(p.fixture) : p.text; }
};

// The undamaged file, with CR LF, LF, without its final line break and with a blank at each
// line's end, reads whole with nothing told, each form as the others.
class Controls : public LayoutBreak, public testing::WithParamInterface<Probe> {};
class Damage : public LayoutBreak, public testing::WithParamInterface<Probe> {};

TEST_P(Controls, UndamagedFormsReadWholeUntold)
{
    const Probe& p = GetParam();
    const std::string text = text_of(p);
    std::vector<std::string> whole;
    const struct {
        const char* what;
        std::string t;
    } forms[] = {{"CR LF", text},
                 {"LF", ends(text, "\n")},
                 {"CR LF without the final break", ends(text, "\r\n", false)},
                 {"LF without the final break", ends(text, "\n", false)},
                 {"a blank at each line's end", ends(text, "\r\n", true, true)}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.what);
        Answers a;
        bool partial = false;
        const std::vector<std::string> got = read(p, f.t, partial);
        EXPECT_TRUE(a.told.empty()) << joined(a.told);
        EXPECT_FALSE(partial);
        if (whole.empty()) {
            whole = got;
            EXPECT_GE(whole.size(), 2u) << joined(whole);
            std::printf("%s reads\n%s", p.name.c_str(), joined(whole).c_str());
        } else {
            EXPECT_EQ(got, whole) << "read\n" << joined(got) << "whole\n" << joined(whole);
        }
    }
}

// Each variant of the sweep's damage class and the wider one reads as the undamaged file or is told.
TEST_P(Damage, EachVariantReadsAsTheWholeFileOrIsTold)
{
    const Probe& p = GetParam();
    const std::string text = text_of(p);
    std::vector<sweep::Variant> vs = sweep::variants(text, p.seps, p.texts, p.loose);
    for (sweep::Variant& v : more(text)) vs.push_back(std::move(v));
    each_variant_whole_or_told({p.file, p.word, p.track}, p.name, text, vs, [&](const sweep::Variant& v) {
        // (PCX5 coordinates' decimals are of free width)
        if (sweep::Unseen{p.seps, p.last, false, std::string_view(p.word) == "PCX5"}(text, v.text)) return true;
        if (p.blank_texts && v.text.size() == text.size()) {
            // a byte in place of a blank inside an empty padded text is a letter of that text
            size_t b = 0;
            while (b < text.size() && text[b] == v.text[b]) ++b;
            if (b > 0 && b + 1 < text.size() && text[b - 1] == ' ' && text[b] == ' ' && text[b + 1] == ' ' &&
                text.compare(b + 1, std::string::npos, v.text, b + 1) == 0)
                return true;
        }
        return false;
    });
}

// The UTM probes read at the places GeographicLib gives for their eastings and northings in whole
// metres (a short northing is metres, not the leading digits of a longer one):
//   echo "01n 500000 4000000" | LC_ALL=C GeoConvert -p 9  ->  36.14471809881777 -177.00000000000000
//   echo "01n 166021 0" | LC_ALL=C GeoConvert -p 9        ->  0.00000000000000 179.99999602364085
//   echo "60n 833979 9329005" | LC_ALL=C GeoConvert -p 9  ->  83.30590876155767 -156.41709812494130
//   echo "60n 500000 100" | LC_ALL=C GeoConvert -p 9      ->  0.00090473136960 177.00000000000000
TEST_F(LayoutBreak, UtmProbesReadAtTheirPlaces)
{
    const struct {
        const char* probe;
        double lat[2], lon[2];
    } cases[] = {
        {"corpscon_utm1", {36.14471809881777, 0.0}, {-177.0, 179.99999602364085}},
        {"corpscon_utm60", {83.30590876155767, 0.00090473136960}, {-156.41709812494130, 177.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.probe);
        for (const Probe& p : probes()) {
            if (p.name != c.probe) continue;
            Answers a;
            bool partial = false;
            read(p, p.text, partial);
            EXPECT_TRUE(a.told.empty()) << joined(a.told);
            ASSERT_EQ(core::wayp_anz, 1);
            for (int i = 0; i < 2; ++i) {
                const auto deg = [](int32_t semi) { return semi * 180.0 / 2147483648.0; };
                EXPECT_NEAR(deg(core::wayp[i].pos().lat), c.lat[i], 1e-6) << i;
                // the longitudes 180 degrees apart are one
                EXPECT_NEAR(std::remainder(deg(core::wayp[i].pos().lon) - c.lon[i], 360.0), 0.0, 1e-6) << i;
            }
        }
    }
}

std::string probe_name(const testing::TestParamInfo<Probe>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(Own, Controls, testing::ValuesIn(probes()), probe_name);
INSTANTIATE_TEST_SUITE_P(Own, Damage, testing::ValuesIn(probes()), probe_name);

}   // namespace
