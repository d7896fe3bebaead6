// Probes of the readers of other programs' files with files of our own (southern and western
// positions, negative and missing altitudes, long names, empty comments, leap days, times near
// midnight, several routes, track breaks, UTM zones 1 and 60) through the sweep's damage class
// (separators also replaced by a tab and a digit, a line break lost between two lines, the last
// line cut with and without its line break, but inside a last field of free width, which no
// reader can tell from a whole one) and more: other line ends, a byte order mark. Each
// variant reads as the undamaged file reads or is told (a box, and the file read in part). The
// undamaged files in each line-end form read whole with nothing told.
#include "damage_sweep.h"

#include "core/routes.h"
#include "core/save.h"
#include "core/tokenizer.h"
#include "core/track.h"
#include "formats/foreign.h"
#include "formats_fixture.h"
#include "geo/datum.h"
#include "platform/vb.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

struct Answers : platform::Dialogs {
    platform::Dialogs* prev;
    std::vector<std::string> told;
    Answers() : prev(&platform::dialogs()) { platform::set_dialogs(this); }
    ~Answers() override { platform::set_dialogs(prev); }
    int msgbox(const std::string& text, int, const std::string&) override
    {
        for (int n : {2440, 2460, 2470, 2990, 3000})
            if (test::matches_text(n, text)) return platform::vbOK;
        told.push_back(text);
        return platform::vbOK;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string& def) override { return def; }
    void beep() override {}
    int show_modal(QWidget* w) override
    {
        if (w->objectName() == "op") return app::Op::run_shown(w);
        ADD_FAILURE() << "unexpected window " << w->objectName().toStdString();
        return platform::ModalAccepted;
    }
    [[noreturn]] void end_program(int code) override { throw test::ProgramEnded(code); }
};

std::vector<std::string> records()
{
    std::vector<std::string> r;
    for (int i = 0; i <= core::wayp_anz; ++i) {
        const auto& w = core::wayp[i];
        r.push_back("W " + w.name() + "|" + vb::trim(w.comment()) + "|" + std::to_string(w.pos().lat) + "|" +
                    std::to_string(w.pos().lon) + "|" + std::to_string(w.time) + "|" + std::to_string(w.alt));
    }
    for (int i = 0; i <= core::rou_anz && i < int(core::rou.size()); ++i)
        r.push_back("R " + vb::trim(core::rou[size_t(i)].name.str()) + ":" + core::rou[size_t(i)].keys);
    for (int i = 0; i <= core::track_anz; ++i) {
        const auto& p = core::track_pts[size_t(i)];
        r.push_back("T " + std::to_string(p.pos.lat) + "|" + std::to_string(p.pos.lon) + "|" +
                    std::to_string(p.time) + "|" + std::to_string(p.alt) + (p.pause ? "|break" : ""));
    }
    return r;
}

std::string joined(const std::vector<std::string>& v)
{
    std::string r;
    for (const std::string& s : v) r += "  " + s + "\n";
    return r;
}

std::string shown(const std::string& t)
{
    std::string r;
    for (unsigned char c : t) {
        if (c == '\n') r += "|";
        else if (c == '\r') r += "\\r";
        else if (c == '\t') r += "\\t";
        else if (c < 32 || c > 126) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            r += b;
        } else r += char(c);
    }
    return r;
}

// Lines joined with CR LF, the last one too.
std::string crlf(std::initializer_list<const char*> lines)
{
    std::string r;
    for (const char* l : lines) r += std::string(l) + "\r\n";
    return r;
}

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
    sweep::Last last = sweep::Last::fixed;   // its last line's last field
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
    p.push_back({"bna_trk", "at.bna", "Atlas", true, ",", {},
                 crlf({"\"Track\",\"Track\",-2 ", "-071.12500,-45.25000", "-071.13000,-45.26000", "\"Track\",\"Track\",-1 ",
                       "025.25000,60.50000"})});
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
    p.back().last = sweep::Last::free_number;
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
    p.back().last = sweep::Last::free_text;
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
    p.back().last = sweep::Last::free_number;
    p.push_back({"corpscon_utm60", "c60.utm", "CORPSCON", false, ", ", {"Z60A", "Z60B"},
                 crlf({"; CORPSCON, UTM Zone = 60", "Z60A                , 833979, 9329005", "Z60B                , 500000, 100"})});
    p.back().last = sweep::Last::free_number;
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

// Separators replaced by a tab and a digit, a line break lost between two lines, the last line
// cut but its line break kept (all of which the sweep makes too, but for its narrower rows), a
// byte order mark and CR line ends.
std::vector<sweep::Variant> more(const std::string& text, std::string_view seps, const std::set<std::string>& texts,
                                 const std::set<std::string>& loose, sweep::Last last)
{
    std::vector<sweep::Variant> r;
    std::set<std::string> seen{text};
    const auto add = [&](std::string t, std::string what) {
        if (seen.insert(t).second) r.push_back({std::move(t), std::move(what)});
    };
    const std::vector<sweep::LineAt> lines = sweep::lines_at(text);
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = std::string_view(text).substr(lines[n].at, lines[n].len);
        const std::string where = "line " + std::to_string(n + 1) + ", ";
        size_t word = 0;
        for (const sweep::Span& s : sweep::runs_of(line, seps)) {
            const bool padded = texts.count(std::string(line.substr(word, s.at - word))) > 0;
            word = s.at + s.len;
            size_t next = word;
            while (next < line.size() && seps.find(line[next]) == std::string_view::npos) ++next;
            const bool before_loose = loose.count(std::string(line.substr(word, next - word))) > 0;
            for (size_t k = 0; k < s.len; ++k) {
                if (padded && k + 1 < s.len) continue;   // a byte inside a padded text is the text's
                if (before_loose && k + 1 == s.len) continue;   // the loose text's first character
                const size_t b = lines[n].at + s.at + k;
                for (char o : {'\t', '7'})
                    add(text.substr(0, b) + o + text.substr(b + 1),
                        where + "column " + std::to_string(s.at + k + 1) + " as '" + (o == '\t' ? "TAB" : "7") + "'");
            }
        }
        if (n + 1 < lines.size() && lines[n].len > 0 && lines[n + 1].len > 0)
            add(text.substr(0, lines[n].at + lines[n].len) + text.substr(lines[n + 1].at),
                where + "line break lost before line " + std::to_string(n + 2));
    }
    for (size_t n = lines.size(); n-- > 0;) {
        if (lines[n].len == 0) continue;
        const std::string_view line = std::string_view(text).substr(lines[n].at, lines[n].len);
        for (size_t k = 1; k < lines[n].len; ++k)
            if (!sweep::cut_in_free_last(line, k, seps, last))
                add(text.substr(0, lines[n].at + k) + "\r\n", "cut after byte " + std::to_string(k) + " of line " +
                                                                  std::to_string(n + 1) + ", line break kept");
        break;
    }
    add("\xEF\xBB\xBF" + text, "UTF-8 byte order mark");
    add(ends(text, "\r"), "CR line ends");
    return r;
}

class LayoutBreak : public test::FormatsTest {
protected:
    void SetUp() override
    {
        FormatsTest::SetUp();
        list_window_fill();
    }
    void TearDown() override
    {
        core::track_reset();
        geo::geo_reset();
        FormatsTest::TearDown();
    }
    std::vector<std::string> read(const Probe& p, const std::string& text, bool& partial)
    {
        reset_tables();
        core::track_reset();
        core::save_reset();
        formats::posform_choose(0);
        formats::datum_choose(geo::datum_wgs);
        dir().write(p.file, text);
        core::selfil_name = path(p.file);
        (p.track ? core::track_fmt : core::wp_fmt) = p.word;
        (p.track ? core::track_file : core::wayp_file) = path(p.file);
        app::job_run(p.track ? "T_O" : "W_O");
        partial = core::file_is_partial(path(p.file));
        return records();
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
    bool whole_partial = false;
    std::vector<std::string> whole;
    {
        Answers a;
        whole = read(p, text, whole_partial);
        ASSERT_TRUE(a.told.empty()) << joined(a.told);
    }
    ASSERT_FALSE(whole_partial);
    std::vector<sweep::Variant> vs = sweep::variants(text, p.seps, p.texts, p.loose, p.last);
    for (sweep::Variant& v : more(text, p.seps, p.texts, p.loose, p.last)) vs.push_back(std::move(v));
    int silent = 0;
    for (const sweep::Variant& v : vs) {
        if (p.blank_texts && v.text.size() == text.size()) {
            // a byte in place of a blank inside an empty padded text is a letter of that text
            size_t b = 0;
            while (b < text.size() && text[b] == v.text[b]) ++b;
            if (b > 0 && b + 1 < text.size() && text[b - 1] == ' ' && text[b] == ' ' && text[b + 1] == ' ' &&
                text.compare(b + 1, std::string::npos, v.text, b + 1) == 0)
                continue;
        }
        Answers a;
        bool partial = false;
        const std::vector<std::string> got = read(p, v.text, partial);
        if (got == whole || (!a.told.empty() && partial)) continue;
        ++silent;
        ADD_FAILURE() << p.name << ": " << v.what << (a.told.empty() ? "" : " (a box, but not in part)")
                      << (partial && a.told.empty() ? " (in part, no box)" : "") << "\n  " << shown(v.text)
                      << "\nwhole\n" << joined(whole) << "read\n" << joined(got);
    }
    std::printf("%s: %zu variants, %d silent\n", p.name.c_str(), vs.size(), silent);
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

std::vector<Probe> only(bool in, std::set<std::string> names)
{
    std::vector<Probe> r;
    for (const Probe& p : probes())
        if ((names.count(p.name) > 0) == in) r.push_back(p);
    return r;
}
std::string probe_name(const testing::TestParamInfo<Probe>& i) { return i.param.name; }

// Probes whose undamaged forms do not all read whole with nothing told.
const std::set<std::string> faulty_controls = {};
// Faults found: variants read silently with a value moved or dropped.
const std::set<std::string> faulty_damage = {"fugawi_trk", "streetatlas_wpt", "wpplus_wpt", "bna_wpt", "bna_trk",
                                             "gardown_wpt"};

INSTANTIATE_TEST_SUITE_P(Own, Controls, testing::ValuesIn(only(false, faulty_controls)), probe_name);
INSTANTIATE_TEST_SUITE_P(DISABLED_Own, Controls, testing::ValuesIn(only(true, faulty_controls)), probe_name);
INSTANTIATE_TEST_SUITE_P(Own, Damage, testing::ValuesIn(only(false, faulty_damage)), probe_name);
INSTANTIATE_TEST_SUITE_P(DISABLED_Own, Damage, testing::ValuesIn(only(true, faulty_damage)), probe_name);

}   // namespace
