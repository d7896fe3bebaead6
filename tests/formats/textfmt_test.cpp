// The text branches of the waypoint jobs: the datum of foreign files, the own text list and the
// OziExplorer waypoint and route files, against files gpsbabel wrote and read
// (tests/fixtures/formats/README.md names the commands).
#include "support/user_locale.h"
#include "support/c_numbers.h"
#include "core/count_text.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/wayp_box.h"
#include "core/settings.h"
#include "formats/foreign.h"
#include "formats/fugawi.h"
#include "core/track.h"
#include "support/track_points.h"
#include "core/times.h"
#include "core/tokenizer.h"
#include "formats/ozi.h"
#include "formats/selfil.h"
#include "formats_fixture.h"
#include "core/datum_file.h"
#include "geo/datum.h"
#include "geo/grids.h"
#include "geo/select.h"
#include "geo/state.h"
#include "platform/vb.h"

#include <QComboBox>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sys/stat.h>

namespace {

int32_t semi(double deg) { return int32_t(std::lround(deg / 180.0 * 2147483648.0)); }
double deg(int32_t s) { return s / 2147483648.0 * 180.0; }

class TextFmt : public test::FormatsTest {
protected:
    void SetUp() override
    {
        FormatsTest::SetUp();
        list_window_fill();
        use(0, geo::datum_wgs);
    }
    void TearDown() override
    {
        core::track_reset();
        geo::geo_reset();
        FormatsTest::TearDown();
    }
    void use(int format, int datum)
    {
        formats::posform_choose(format);
        formats::datum_choose(datum);
    }
    static int datum_of(const std::string& name)
    {
        for (size_t i = 0; i < geo::datum.size(); ++i)
            if (geo::datum[i].name == name) return int(i);
        return -1;
    }
    std::string read_file(const std::string& name, const std::string& bytes, const std::string& word, test::Scripted& s)
    {
        dir().write(name, bytes);
        core::selfil_name = path(name);
        core::wp_fmt = word;
        return run_job("W_O");
    }
    // Writes the list with the format word and options into `file`; `more` scripts the boxes of
    // the branch. The job must report "OK" when the whole list goes into the file, else nothing.
    void write_list(const std::string& word, const std::string& file, const std::string& options,
                    const std::function<void(test::Scripted&)>& more = {}, bool whole = true)
    {
        core::selfil_name = path(file);
        core::wp_fmt = word;
        test::Scripted s;
        expect_job(s);
        if (more) more(s);
        EXPECT_EQ(run_job("W_C" + options), whole ? "OK" : "");
    }
    void expect_near(int i, const std::string& name, double lat, double lon, double tol = 2e-5)
    {
        SCOPED_TRACE(name);
        ASSERT_LE(i, core::wayp_anz);
        EXPECT_EQ(core::wayp[i].name(), core::pad_right(name, 6));
        EXPECT_NEAR(deg(core::wayp[i].pos().lat), lat, tol);
        EXPECT_NEAR(deg(core::wayp[i].pos().lon), lon, tol);
    }
    // The list of the gpsbabel source file (ozi_source.gpx).
    void source_list()
    {
        add_wp("ALPHA", "Hut, upper", {semi(47.51234), semi(8.25432)}, 0, 0, 0, 0, 100);
        add_wp("BETA", "South west", {semi(-33.865), semi(-151.209)});
        add_wp("GAMMA", "near line", {semi(0.0005), semi(179.999)}, 0, 0, 0, 0, 2962);
        add_route("Ridge", "ALPHA $GAMMA $");
    }
};

// ---- datum of foreign files ------------------------------------------------------------------------

TEST_F(TextFmt, DatumOfAFileSelectsWgsTheFirstContainedNameOrAsks)
{
    const int wgs = geo::datum_wgs, potsdam = datum_of("DHDN Potsdam (Germany)");
    ASSERT_GE(potsdam, 0);
    struct Case {
        std::string file, spelling;
        int start, answer, want;   // answer 0: no box
        const char* box;
    } cases[] = {
        {"WGS 84", "WGS 84", potsdam, 0, wgs, nullptr},
        {"  datum WGS 84 here", "WGS 84", potsdam, 0, wgs, nullptr},
        {"Waypoints UTM DHDN Potsdam (Germany) and more", "", wgs, 0, potsdam, nullptr},
        {"Germany", "WGS 84", potsdam, platform::vbNo, potsdam, "Potsdam"},   // shorter than every entry
        {"Potsdam Rauenberg DHDN", "WGS 84", wgs, 0, potsdam, nullptr},       // through an alias
        {"European 1950", "WGS 84", wgs, 0, datum_of("European 1950 (west mean)"), nullptr},
        {"Nowhere 1900", "WGS 84", potsdam, platform::vbYes, wgs, "Potsdam"},
        {"Nowhere 1900", "WGS 84", wgs, platform::vbOK, wgs, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        formats::datum_choose(c.start);
        test::Scripted s;
        if (c.answer && c.box) s.box(c.box, c.answer);
        else if (c.answer) s.box_text(2990, c.answer);
        formats::datum_lesen(c.file, c.spelling);
        EXPECT_EQ(lw.datum_i, c.want);
        EXPECT_EQ(geo::datum_sel, c.want);
    }
}

// The text writers report their counts only once the file is in place: a read-only file or a
// cancel leaves the file as it was, no "OK", and the progress window tells the failure.
TEST_F(TextFmt, WritersReportTheCountOnlyOnceTheFileIsInPlace)
{
    add_wp("ALPHA", "", {semi(47.5), semi(8.5)});
    add_wp("BRAVO", "", {semi(-33.5), semi(151.25)});
    const struct {
        const char* word;
        const char* file;
    } cases[] = {{"Roamkit", "r.txt"}, {"OziExplorer", "o.wpt"}, {"Waypoint+", "w.txt"}, {"Gardown", "g.gd"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        core::wp_fmt = c.word;
        const std::string file = path(c.file), shown = formats::path_msg(file);
        dir().write(c.file, "old contents");

        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        core::selfil_name = file;
        {
            test::Scripted s;
            expect_job(s);
            s.box(core::lang_text(8600, shown), platform::vbOK, true);
            EXPECT_EQ(run_job("W_CW"), "");
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(dir().read(c.file), "old contents");
        EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(8600, shown));

        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        core::selfil_name = file;
        clock.on_read = [&] {
            clock.t += 2;
            core::op_abort = true;
        };
        {
            test::Scripted s;
            expect_job(s);
            s.box_text(2500);
            EXPECT_EQ(run_job("W_CW"), "");
            EXPECT_TRUE(s.done());
        }
        clock.on_read = nullptr;
        core::op_abort = false;
        EXPECT_EQ(dir().read(c.file), "old contents");
        EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2500));

        core::selfil_name = file;
        {
            test::Scripted s;
            expect_job(s);
            EXPECT_EQ(run_job("W_CW"), "OK");
        }
        EXPECT_NE(dir().read(c.file), "old contents");
        EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2580, 2, 0));
    }
}

TEST_F(TextFmt, DatumForAHeaderOffersWgs)
{
    const int potsdam = datum_of("DHDN Potsdam (Germany)");
    {
        test::Scripted s;
        EXPECT_EQ(formats::datum_schreiben("WGS84"), "WGS84");
        EXPECT_EQ(formats::datum_schreiben(""), "WGS 84");   // no spelling: the list's name
    }
    formats::datum_choose(potsdam);
    {
        test::Scripted s;
        s.box("Potsdam", platform::vbNo);
        EXPECT_EQ(formats::datum_schreiben("WGS84"), "DHDN Potsdam (Germany)");
        s.box("Potsdam", platform::vbYes);
        EXPECT_EQ(formats::datum_schreiben("WGS84"), "WGS84");
    }
    EXPECT_EQ(lw.datum_i, geo::datum_wgs);
}

// ---- own text list ---------------------------------------------------------------------------------

TEST_F(TextFmt, OwnTextListRoundTripWithEverySeparatorAndFormat)
{
    struct Case {
        int sep, format;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {1, 3}, {0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "separator " << c.sep << " format " << c.format);
        reset_tables();
        add_wp("ALPHA", "  upper hut ", {semi(47.51234), semi(8.25432)}, 123456789, 0, 18, 1, 100);
        add_wp("BETA", "@XYZ summit", {semi(48.1), semi(11.5)});
        add_wp("GAMMA", "", {semi(47.9), semi(9.1)}, 0, 0, 3, 0, -12);
        add_route("Tour", "ALPHA $BETA  @XYZ$GAMMA $");
        use(c.format, c.format == 5 ? datum_of("DHDN Potsdam (Germany)") : geo::datum_wgs);
        formats::selfil::instance().Trenn->setCurrentIndex(c.sep);
        core::selfil_name = path("list.txt");
        core::wp_fmt = "Roamkit";
        {
            test::Scripted s;
            expect_job(s);
            EXPECT_EQ(run_job("W_CWR"), "OK");
        }
        std::string text = dir().read("list.txt");
        EXPECT_EQ(text.rfind("Waypoints " + lw.posform[size_t(c.format)], 0), 0u);
        const int written_format = c.format;
        reset_tables();
        use(0, geo::datum_wgs);
        core::selfil_name = path("list.txt");
        core::wp_fmt = "Roamkit";
        {
            test::Scripted s;
            expect_job(s);
            run_job("W_O");
        }
        EXPECT_EQ(lw.posform_i, written_format);
        ASSERT_EQ(core::wayp_anz, 2);
        const double tol = c.format >= 3 ? 2e-5 : c.format == 2 ? 3e-5 : 2e-5;
        expect_near(0, "ALPHA", 47.51234, 8.25432, tol);
        expect_near(1, "BETA", 48.1, 11.5, tol);
        expect_near(2, "GAMMA", 47.9, 9.1, tol);
        EXPECT_EQ(core::wayp[0].comment(), "UPPER HUT");
        EXPECT_EQ(core::wayp[1].comment(), "@XYZ SUMMIT");
        EXPECT_EQ(core::wayp[0].time, 123456789);
        EXPECT_EQ(core::wayp[0].symb, 18);
        EXPECT_EQ(core::wayp[0].disp_mode, 1);
        EXPECT_EQ(core::wayp[0].alt, 100);
        EXPECT_EQ(core::wayp[1].alt, -32768);
        EXPECT_EQ(core::wayp[2].alt, -12);
        ASSERT_EQ(core::rou_anz, 0);
        EXPECT_EQ(core::rou[0].name.str(), core::pad_right("Tour", 16));
        EXPECT_EQ(core::rou[0].keys, "ALPHA $BETA  @XYZ$GAMMA $");
    }
}

// UTM with zone 32 chosen in the zone list: the own text list holds eastings far from the zone's
// meridian (50 N 25 E lies 1150 km east of its 1000 km edge) and reads every one back within 2 m
// (the reader refuses no easting for lying outside 0 to 1000 km). Gauss-Krueger zone 3 likewise, to
// its 500 km from the meridian.
TEST_F(TextFmt, OwnTextListInAChosenZoneReadsBack)
{
    struct Pt {
        const char* name;
        double lat, lon;
    };
    struct Case {
        int format, zone;
        std::vector<Pt> pts;
    } cases[] = {
        {3, 32, {{"FAR", 50, 25}, {"HOME", 47.5, 8.5}, {"WEST", 60, -5}, {"CAPE", -33.9, 18.4}, {"NORTH", 70, 30}}},
        {5, 3, {{"EAST", 50, 14}, {"HOME", 47.5, 8.5}, {"WEST", 52, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        reset_tables();
        for (const Pt& p : c.pts) add_wp(p.name, "", {semi(p.lat), semi(p.lon)});
        use(c.format, geo::datum_wgs);
        geo::zone_sel = c.zone;
        write_list("Roamkit", "zone.txt", "WR");
        const std::string text = dir().read("zone.txt");
        if (c.format == 3) {
            EXPECT_NE(text.find("32U"), std::string::npos) << text;
        }
        reset_tables();
        use(0, geo::datum_wgs);
        geo::zone_sel = 0;
        core::selfil_name = path("zone.txt");
        core::wp_fmt = "Roamkit";
        {
            test::Scripted s;
            expect_job(s);
            run_job("W_O");
        }
        ASSERT_EQ(core::wayp_anz + 1, int(c.pts.size())) << text;
        for (size_t i = 0; i < c.pts.size(); ++i) {
            const Pt& p = c.pts[i];
            SCOPED_TRACE(p.name);
            EXPECT_EQ(core::wayp[int(i)].name(), core::pad_right(p.name, 6));
            const double dlat = (deg(core::wayp[int(i)].pos().lat) - p.lat) * 111320;
            const double dlon = (deg(core::wayp[int(i)].pos().lon) - p.lon) * 111320 * std::cos(p.lat * M_PI / 180);
            EXPECT_LT(std::hypot(dlat, dlon), 2.0);
        }
    }
}

TEST_F(TextFmt, OwnTextListReaderRules)
{
    const std::string text =
        "Waypoints hddd\xB0mm.mmm' WGS 84, with; separators\r\n"
        "      ;;Latitude    ;Longitude   ; Time    ;Symbol;Alt\r\n"
        "A B   ;swapped;E008\xB0"
        "15.259';N47\xB0"
        "30.740'; 0 ; 0 ;\r\n"
        "C\xC4   ;k\xE4se;S33\xB0"
        "51.900';W151\xB0"
        "12.540';0;0;12\r\n"
        "XYZ   ;fields no numbers;S33\xB0"
        "51.900';W151\xB0"
        "12.540';x;y;z\r\n"
        "RouteX;Direct keys;A-B;CAE\r\n"
        "\r\n"
        "Route 02;Listed\r\n"
        "      ;heading\r\n"
        "CAE   ;KASE\r\n"
        "A B;\r\n"
        "CAE;KASE\r\n"
        "<end> ;Summ\r\n"
        "      ;Direct    ;  1.0\r\n";
    test::Scripted s;
    expect_job(s);
    s.box_text(2536);   // the fields that are no numbers (a number field reads whole or is told)
    // the listed route's "A B" is converted as the waypoint's name was: it names "A-B"
    read_file("r.txt", text, "Roamkit", s);
    EXPECT_EQ(lw.posform_i, 1);
    ASSERT_EQ(core::wayp_anz, 1);
    expect_near(0, "A-B", 47.0 + 30.740 / 60, 8.0 + 15.259 / 60, 2e-5);   // swapped fields
    EXPECT_EQ(core::wayp[0].alt, -32768);                                 // empty altitude field
    expect_near(1, "CAE", -(33 + 51.9 / 60), -(151 + 12.54 / 60), 2e-5);
    EXPECT_EQ(core::wayp[1].comment(), "KAESE");
    EXPECT_EQ(core::wayp[1].time, 0);
    EXPECT_EQ(core::wayp[1].alt, 12);
    ASSERT_EQ(core::rou_anz, 1);
    EXPECT_EQ(core::rou[0].name.str(), core::pad_right("Direct keys", 16));
    EXPECT_EQ(core::rou[0].keys, "A-B   $CAE   $");
    EXPECT_EQ(core::rou[1].name.str(), core::pad_right("Listed", 16));
    EXPECT_EQ(core::rou[1].keys, "CAE   $A-B   $CAE   $");
}

// Route points whose waypoints have an "@" comment in lower case or a name with an umlaut: the
// route's keys are converted as the waypoints' names and comments are, so the list written by
// the program reads back with whole routes.
TEST_F(TextFmt, OwnTextListRoutesOfConvertedKeysReadBackWhole)
{
    add_wp("VBAZ28", "@See", {semi(47.5), semi(8.5)});
    add_wp("M\xDCHLE", "mill", {semi(47.6), semi(8.6)});
    add_wp("PLAIN", "", {semi(47.7), semi(8.7)});
    add_route("Lake", "VBAZ28@See$M\xDCHLE $PLAIN $");
    write_list("Roamkit", "rt.txt", "WR");
    reset_tables();
    test::Scripted s;
    expect_job(s);   // no "waypoints not found" box
    read_file("rt.txt", dir().read("rt.txt"), "Roamkit", s);
    EXPECT_TRUE(s.done());
    ASSERT_EQ(core::wayp_anz, 2);
    EXPECT_EQ(core::wayp[0].name(), "VBAZ28");
    EXPECT_EQ(core::wayp[0].comment(), "@SEE");
    EXPECT_EQ(core::wayp[1].name(), "MUEHLE");
    ASSERT_EQ(core::rou_anz, 0);
    EXPECT_EQ(core::rou[0].keys, "VBAZ28@SEE$MUEHLE$PLAIN $");
}

TEST_F(TextFmt, OwnTextListRejectsAForeignFirstLine)
{
    add_wp("KEEP");
    test::Scripted s;
    expect_job(s);
    s.box_text(2430);
    read_file("x.txt", "Something else\r\nA;b;N1;E1; 0 ; 0 \r\n", "Roamkit", s);
    EXPECT_EQ(core::wayp_anz, 0);
}

// ---- OziExplorer ------------------------------------------------------------------------------------

TEST_F(TextFmt, OziFilesOfGpsbabelAreRead)
{
    const int potsdam = datum_of("DHDN Potsdam (Germany)");
    use(5, potsdam);   // the job puts the user's format and datum back
    core::max_wp_rou = 1;
    test::Scripted s;
    expect_job(s);
    read_file("g.wpt", test::read_fixture("formats/ozi_gpsbabel.wpt"), "OziExplorer", s);
    ASSERT_EQ(core::wayp_anz, 2);
    expect_near(0, "ALPHA", 47.51234, 8.25432);
    expect_near(1, "BETA", -33.865, -151.209);
    expect_near(2, "GAMMA", 0.0005, 179.999);
    EXPECT_EQ(core::wayp[0].comment(), "Hut upper");
    EXPECT_EQ(core::wayp[0].alt, 100);      // 328 ft
    EXPECT_EQ(core::wayp[1].alt, -32768);   // -777
    EXPECT_EQ(core::wayp[2].alt, 2962);     // 9718 ft
    EXPECT_EQ(core::wayp[0].time, 0);       // an empty date is no time
    EXPECT_EQ(lw.posform_i, 5);
    EXPECT_EQ(lw.datum_i, potsdam);

    reset_tables();
    core::max_wp_rou = 30;
    test::Scripted s2;
    expect_job(s2);
    read_file("g.rte", test::read_fixture("formats/ozi_gpsbabel.rte"), "OziExplorer", s2);
    ASSERT_EQ(core::wayp_anz, 1);
    expect_near(1, "GAMMA", 0.0005, 179.999);
    ASSERT_EQ(core::rou_anz, 0);
    EXPECT_EQ(core::rou[0].name.str(), core::pad_right("Ridge", 16));
    EXPECT_EQ(core::rou[0].keys, "ALPHA $GAMMA $");
}

// A mean waypoint keeps its count and day in a negative time; the foreign files get the day it
// stands for, as the list shows it (5 March 2004: day 5178 after 1989-12-31, OLE day 38051;
// python3: date(1899,12,30) + timedelta(38051)).
TEST_F(TextFmt, MeanWaypointsGetTheirRealDayInForeignFiles)
{
    const int32_t mean = -(5178 * 86400 + 3);   // the mean of 3 waypoints, the latest on that day
    const struct {
        const char *word, *file, *input, *date;
    } cases[] = {
        {"OziExplorer", "m.wpt", nullptr, ", 38051,"},        {"PCX5", "m.wpt", "PCX5", " 05-MAR-04 00:00:00 "},
        {"Gardown", "m.gd", nullptr, "Mar 05 00:00:00 2004"}, {"Waypoint+", "m.txt", nullptr, ",03/05/2004,00:00:00,"},
        {"Garlink", "m.swp", nullptr, " 04.03.05 00:00 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        reset_tables();
        add_wp("MEAN", "avg", {semi(47.5), semi(8.5)}, mean);
        write_list(c.word, c.file, "W", [&](test::Scripted& s) {
            if (c.input) s.input(c.input, "2.08");
        });
        const std::string text = dir().read(c.file);
        EXPECT_NE(text.find(c.date), std::string::npos) << text;
        EXPECT_EQ(core::wayp[0].time, mean);   // the list keeps the encoding
    }
}

// A date that a receiver time cannot hold (before 31 December 1989) is never read as some other
// date (a negative time is the mark of a mean waypoint): 14 November 1984 (OLE day 31000) is told,
// its line left out; 1 January 1970 (other programs' "no date" in Fugawi files) reads as no time.
// The other waypoint keeps 5 March 2004, 5178 days after 1989-12-31: 447379200 s; Garlink's dates
// without a time of day are its date of reception (one second more). python3: (date(2004,3,5) -
// date(1989,12,31)).days * 86400 and (date(1984,11,14) - date(1899,12,30)).days.
TEST_F(TextFmt, DatesBeforeTheReceiversTimeAreToldOrNoTime)
{
    const struct {
        const char *word, *file, *input, *answer, *date, *old_date;
        int32_t kept;
    } cases[] = {
        {"OziExplorer", "d.wpt", nullptr, nullptr, ", 38051,", ", 31000,", 447379200},
        {"PCX5", "d.wpt", "PCX5", "2.08", "05-MAR-04", "14-NOV-84", 447379200},
        {"Gardown", "d.gd", nullptr, nullptr, "Mar 05 00:00:00 2004", "Nov 14 00:00:00 1984", 447379200},
        {"Waypoint+", "d.txt", nullptr, nullptr, "03/05/2004", "11/14/1984", 447379200},
        {"Garlink", "d.swp", nullptr, nullptr, "04.03.05", "84.11.14", 447379201},
        {"Fugawi", "d.txt", "Fugawi", "3", "20040305", "19700101", 447379200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        reset_tables();
        add_wp("OLD", "old", {semi(47.5), semi(8.5)}, 447379200);
        add_wp("NEW", "new", {semi(47.6), semi(8.6)}, 447379200);
        write_list(c.word, c.file, "W", [&](test::Scripted& s) {
            if (c.input) s.input(c.input, c.answer);
        });
        std::string text = dir().read(c.file);
        const size_t line = text.find("OLD");
        ASSERT_NE(line, std::string::npos) << text;
        const size_t at = text.find(c.date, line);
        ASSERT_LT(at, text.find('\n', line)) << text;
        text.replace(at, std::string(c.date).size(), c.old_date);
        reset_tables();
        test::Scripted s;
        expect_job(s);
        const bool fugawi = std::string(c.word) == "Fugawi";
        if (fugawi) s.box_text(2990);   // the file names no datum
        else s.box_text(2536);          // the line of the date the receiver cannot hold
        read_file(c.file, text, c.word, s);
        EXPECT_TRUE(s.done());
        if (fugawi) {
            ASSERT_EQ(core::wayp_anz, 1) << text;
            EXPECT_EQ(core::wayp[0].name(), "OLD   ");
            EXPECT_EQ(core::wayp[0].time, 0) << text;
        }
        ASSERT_EQ(core::wayp_anz, fugawi ? 1 : 0) << text;
        EXPECT_EQ(core::wayp[core::wayp_anz].time, c.kept) << text;
    }
}

TEST_F(TextFmt, OziFilesWrittenAreThoseGpsbabelRead)
{
    source_list();
    core::wayp[1].time = 86400 * 10 + 43200;   // noon: the waypoint file keeps only the day
    write_list("OziExplorer", "out.txt", "WR");
    // the list's file is the waypoint file, whichever was written last
    EXPECT_EQ(core::selfil_name, path("out.wpt"));
    EXPECT_EQ(dir().read("out.wpt"), test::read_fixture("formats/ozi_ours.wpt"));
    EXPECT_EQ(dir().read("out.rte"), test::read_fixture("formats/ozi_ours.rte"));

    // gpsbabel found the names and positions of the list in them
    for (const char* f : {"formats/ozi_ours_wpt_gpsbabel.gpx", "formats/ozi_ours_rte_gpsbabel.gpx"}) {
        SCOPED_TRACE(f);
        const std::string gpx = test::read_fixture(f);
        const std::regex pt("lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\">[^]*?<name>([A-Z]+) *</name>");
        int n = 0;
        for (std::sregex_iterator it(gpx.begin(), gpx.end(), pt), end; it != end; ++it, ++n) {
            int k = core::wayp_find(core::pad_right((*it)[3].str(), 6), -1, core::wayp_anz);
            ASSERT_GE(k, 0);
            EXPECT_NEAR(test::c_stod((*it)[1].str()), deg(core::wayp[k].pos().lat), 1e-5);
            EXPECT_NEAR(test::c_stod((*it)[2].str()), deg(core::wayp[k].pos().lon), 2e-5);
        }
        EXPECT_GE(n, 2);
    }

    // and back: the comma of the waypoint file survives, the time of day does not
    reset_tables();
    test::Scripted s;
    expect_job(s);
    read_file("back.wpt", dir().read("out.wpt"), "OziExplorer", s);
    ASSERT_EQ(core::wayp_anz, 2);
    EXPECT_EQ(core::wayp[0].comment(), "Hut, upper");
    EXPECT_EQ(core::wayp[0].alt, 100);
    EXPECT_EQ(core::wayp[1].alt, -32768);
    EXPECT_EQ(core::wayp[1].time, 86400 * 10);
    EXPECT_EQ(core::wayp[2].alt, 2962);
}

TEST_F(TextFmt, OziFileOnAPlainDatumNameLandsWhereProjPutsIt)
{
    test::Scripted s;
    expect_job(s);
    read_file("e.wpt", test::read_fixture("formats/ozi_ed50.wpt"), "OziExplorer", s);
    ASSERT_EQ(core::wayp_anz, 2);
    EXPECT_EQ(lw.datum_i, geo::datum_wgs);   // the user's datum is put back
    // cs2cs EPSG:4230 EPSG:4326 (see the fixtures' README)
    const double want[3][2] = {{49.99920016, 9.99887109}, {47.49911613, 8.49889152}, {47.99906210, 1.99874028}};
    for (int i = 0; i <= 2; ++i) {
        const double dlat = (deg(core::wayp[i].pos().lat) - want[i][0]) * 111320;
        const double dlon = (deg(core::wayp[i].pos().lon) - want[i][1]) * 111320 * std::cos(want[i][0] * M_PI / 180);
        EXPECT_LT(std::hypot(dlat, dlon), 5.0) << core::wayp[i].name();
    }
}

TEST_F(TextFmt, OziRouteRules)
{
    const std::string text =
        "OziExplorer Route File Version 1.0\r\n"
        "WGS 84\r\nReserved 1\r\nReserved 2\r\n"
        "R,0 ,,\r\n"
        "W,0 ,1 , 1 ,P1    , 47.00000, 008.00000, 32873 , 0 , 1, 0, 0, 0,x, 0, 0\r\n"
        "W,0 ,2 , 2 ,P2    , 47.10000, 008.10000, 32873 , 0 , 1, 0, 0, 0,y, 0, 0\r\n"
        "W,0 ,3 , 3 ,P3    , 47.20000, 008.20000, 32873 , 0 , 1, 0, 0, 0,z, 0, 0\r\n"
        "4,P4    , 47.30000, 008.30000,, 7 , 1, 3, 0, 0,w, 0, 0, 0, -777\r\n"
        "\r\n"
        "5,AFTER , 1.0, 1.0,, 0 , 1, 3, 0, 0,after the empty line, 0, 0, 0, 0\r\n";
    core::max_wp_rou = 2;
    test::Scripted s;
    expect_job(s);
    s.box(core::lang_text(9300, "", 3, 2), platform::vbOK, true);   // a route without a name
    read_file("r.rte", text, "OziExplorer", s);
    EXPECT_TRUE(s.done());
    ASSERT_EQ(core::wayp_anz, 4);   // every point inserted; the empty line is passed over
    EXPECT_EQ(core::wayp[3].symb, 7);
    EXPECT_EQ(core::wayp[4].name(), "AFTER ");
    ASSERT_EQ(core::rou_anz, 0);
    EXPECT_NE(core::rou[0].name.str()[0], '_');   // "_" is given a name by the route table check
    EXPECT_EQ(core::rou[0].keys, "P1    $P2    $");
}

// A route longer than a route may be keeps its first max_wp_rou points, and the read says so once,
// naming the first route cut with the number of points the file gave it, and how many more were
// cut; every point is taken as a waypoint.
TEST_F(TextFmt, RoutesCutToTheLimitAreToldByNameAndCount)
{
    core::max_wp_rou = 30;
    const auto route = [](int number, const std::string& name, int points, int& next) {
        std::string t = "R," + std::to_string(number) + " ," + name + ",\r\n";
        for (int i = 1; i <= points; ++i, ++next)
            t += "W," + std::to_string(number) + " ," + std::to_string(i) + " , " + std::to_string(next) + " ,P" +
                 std::to_string(next) + "    , " + test::c_to_string(10 + next * 0.001) +
                 ", 008.00000, 32873 , 0 , 1, 0, 0, 0,x, 0, 0\r\n";
        return t;
    };
    const std::string head = "OziExplorer Route File Version 1.0\r\nWGS 84\r\nReserved 1\r\nReserved 2\r\n";
    const struct {
        const char* what;
        std::vector<std::pair<std::string, int>> routes;
        std::string message;
    } cases[] = {
        {"one point too many", {{"WALK", 31}}, core::lang_text(9300, "WALK", 31, 30)},
        {"two cut, one whole",
         {{"SHORT", 30}, {"LONG", 5000}, {"WALK", 31}},
         core::lang_text(9300, "LONG", 5000, 30) + "\r\n" + core::lang_text(core::count_text(core::more_routes_cut_texts, 1), 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::wayp_anz = -1;
        core::rou_anz = -1;
        core::rou.clear();
        std::string text = head;
        int next = 1, number = 0, points = 0;
        for (const auto& [name, n] : c.routes) {
            text += route(number++, name, n, next);
            points += n;
        }
        test::Scripted s;
        expect_job(s);
        s.box(c.message, platform::vbOK, true);
        read_file("long.rte", text, "OziExplorer", s);
        EXPECT_TRUE(s.done());
        EXPECT_EQ(core::wayp_anz + 1, points);
        ASSERT_EQ(core::rou_anz + 1, int(c.routes.size()));
        for (int r = 0; r <= core::rou_anz; ++r)
            EXPECT_EQ(core::token_count(core::rou[size_t(r)].keys, '$'), std::min(c.routes[size_t(r)].second, 30));
    }
}

// A file with more waypoints than the table can still take: the read stops when the table is
// full, says so with the number of the file's waypoints it took, and keeps them.
TEST_F(TextFmt, AFullWaypointTableSaysHowManyWereTaken)
{
    const struct {
        const char* word;
        const char* file;
        std::string bytes;
    } cases[] = {
        {"Waypoints", "g.wp", test::read_fixture("formats/golden203.wp")},
        {"OziExplorer", "g.wpt", test::read_fixture("formats/ozi_gpsbabel.wpt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        core::rou_anz = -1;
        core::rou.clear();
        core::wayp.resize(32767);   // room for one more
        for (int i = 0; i < 32767; ++i) core::wayp[i].set_name("X" + std::to_string(i));
        core::wayp_anz = 32766;
        test::Scripted s;
        expect_job(s);
        // one waypoint taken: the singular
        s.box("Die Wegpunktliste ist voll (h\xf6" "chstens 32768 Wegpunkte). Aus der Datei wurde 1 Wegpunkt "
              "\xfc" "bernommen, die weiteren nicht.",
              platform::vbOK, true);
        read_file(c.file, c.bytes, c.word, s);
        EXPECT_TRUE(s.done());
        EXPECT_EQ(s.styles.back() & 0x70, platform::vbCritical);
        EXPECT_EQ(core::wayp_anz, 32767);
        EXPECT_TRUE(core::file_is_partial(path(c.file)));
    }
}

// The waypoints are taken while the file is read: a cancel keeps the route's points so far as
// the route, and the lines after it are not read (so a damaged one there is not reported).
TEST_F(TextFmt, OziReadCancelledInARouteKeepsTheRouteSoFarAndReadsNoFurther)
{
    std::string text = "OziExplorer Route File Version 1.0\r\nWGS 84\r\nReserved 1\r\nReserved 2\r\nR,0 ,WALK,\r\n";
    for (int i = 1; i <= 40; ++i)
        text += "W,0 ," + std::to_string(i) + " , " + std::to_string(i) + " ,P" + std::to_string(i) + "    , 47." +
                std::to_string(10 + i) + ", 008.00000, 32873 , 0 , 1, 0, 0, 0,x, 0, 0\r\n";
    text += "W,0 ,41 , 41 ,BAD   , north, 008.00000, 32873 , 0 , 1, 0, 0, 0,x, 0, 0\r\n";
    int reads = 0;
    clock.on_read = [&] {
        clock.t += 0.4;
        if (++reads == 7) core::op_abort = true;
    };
    test::Scripted s;
    expect_job(s);
    s.box_text(2420);
    read_file("c.rte", text, "OziExplorer", s);
    EXPECT_TRUE(s.done());   // no message about the damaged last line
    clock.on_read = nullptr;
    core::op_abort = false;
    ASSERT_GE(core::wayp_anz, 1);
    ASSERT_LT(core::wayp_anz, 39);
    ASSERT_EQ(core::rou_anz, 0);
    std::string keys;
    for (int i = 0; i <= core::wayp_anz; ++i)
        keys += "P" + std::to_string(i + 1) + std::string(i + 1 < 10 ? 4 : 3, ' ') + "$";
    EXPECT_EQ(core::rou[0].keys, keys);
}

// A line whose position or numbers cannot be read is skipped; the good lines before and after
// it are kept, and one message at the end names the count and the line numbers.
TEST_F(TextFmt, OziDamagedLinesAreSkippedCountedAndReportedOnce)
{
    const std::string text =
        "OziExplorer Waypoint File Version 1.0\r\n"
        "WGS 84\r\nReserved 2\r\nReserved 3\r\n"
        "1,GOOD  , 47.00000, 008.00000, 32873.5 , 0 , 1, 3, 0, 0,fine, 0, 0, 0, 328\r\n"
        "2,SHORT , 47.5\r\n"
        "3,JUNK  ,abc,def,zz, 1 , 1, 3, 0, 0,junk, 0, 0, 0, x\r\n"
        "4,HUGE  , 1.0, 1.0, 1e300 , 99999 , 1, 3, 0, 0,symbol, 0, 0, 0, 0\r\n"
        "5,FAR   , 4700000000000000000000.5, 8.0,, 0 , 1, 3, 0, 0,latitude, 0, 0, 0, 0\r\n"
        "6,WEST  , 47.0, -180.5,, 0 , 1, 3, 0, 0,longitude, 0, 0, 0, 0\r\n"
        "7,HIGH  , 47.1, 8.1,, 0 , 1, 3, 0, 0,altitude, 0, 0, 0, 99999999\r\n"
        "8,AFTER , -1.5, 1.0,, 0 , 1, 3, 0, 0,kept, 0, 0, 0, 0\r\n";
    test::Scripted s;
    expect_job(s);
    // an altitude beyond what the list holds is told, as every value beyond its range
    s.box(core::lang_text(2535, 6, formats::path_msg(path("d.wpt")), "6, 7, 8, 9, 10, 11"));
    read_file("d.wpt", text, "OziExplorer", s);
    EXPECT_TRUE(s.done());
    ASSERT_EQ(core::wayp_anz, 1);
    expect_near(0, "GOOD", 47.0, 8.0);
    EXPECT_EQ(core::wayp[0].time, 0);   // day 32873 is the time base: time of day dropped
    EXPECT_EQ(core::wayp[0].alt, 100);
    expect_near(1, "AFTER", -1.5, 1.0);
}

TEST_F(TextFmt, OziRejectsAForeignFirstLine)
{
    test::Scripted s;
    expect_job(s);
    s.box_text(2430);
    read_file("x.wpt", "OziExplorer Track Point File Version 2.0\r\nWGS 84\r\n", "OziExplorer", s);
    EXPECT_EQ(core::wayp_anz, -1);
}

}   // namespace

namespace {

// ---- Waypoint+ ---------------------------------------------------------------------------------------

TEST_F(TextFmt, WaypointPlusWrittenAsLaidOutAndReadBack)
{
    add_wp("WPT1", "FOUNTAIN", {semi(47.12345), semi(8.12345)}, 279233362);   // 1998-11-05 20:49:22
    add_wp("SOUTH", "", {semi(-33.5), semi(-70.25)});
    add_route("Loop", "WPT1  $GONE  $SOUTH $");
    write_list("Waypoint+", "p.txt", "WR");
    EXPECT_EQ(dir().read("p.txt"),
              "Datum,WGS84,WGS84,0,0,0,0,0\r\n"
              "WP,D,WPT1  , 47.12345, 008.12345,11/05/1998,20:49:22,FOUNTAIN \r\n"
              "WP,D,SOUTH , -33.50000, -070.25000,12/31/1989,00:00:00, \r\n"
              "RN,0 ,Loop            \r\n"
              "RP,D,WPT1  , 47.12345, 008.12345,11/05/1998,20:49:22,FOUNTAIN \r\n"
              "RP,D,SOUTH , -33.50000, -070.25000,12/31/1989,00:00:00, \r\n");
    reset_tables();
    test::Scripted s;
    expect_job(s);
    read_file("p.txt", dir().read("p.txt"), "Waypoint+", s);
    ASSERT_EQ(core::wayp_anz, 1);
    expect_near(0, "WPT1", 47.12345, 8.12345);
    expect_near(1, "SOUTH", -33.5, -70.25);
    EXPECT_EQ(core::wayp[0].time, 279158400);   // the day only
    EXPECT_EQ(core::wayp[0].comment(), "FOUNTAIN");
    EXPECT_EQ(core::wayp[0].alt, -32768);
    ASSERT_EQ(core::rou_anz, 0);
    EXPECT_EQ(core::rou[0].keys, "WPT1  $SOUTH $");
}

TEST_F(TextFmt, WaypointPlusReaderRules)
{
    const std::string text =
        "Datum,WGS84,WGS84,0,0,0,0,0\r\n"
        "RN,3 ,Two points\r\n"
        "RP,D,A1, 47.00000, 008.00000,00/05/1998,20:49:22,first, with comma\r\n"
        "RP,D,A2, 47.10000, 008.10000,11/05/1998,20:49:22,second\r\n"
        "WP,D,LONE, 47.20000, 008.20000,11/05/1998,20:49:22,not in the route\r\n"
        "XX,anything\r\n"
        "WP,G,BAD, 47.3, 8.3,11/05/1998,20:49:22,other kind\r\n"
        "WP,D,NEVER, 47.4, 8.4,11/05/1998,20:49:22,after\r\n";
    test::Scripted s;
    expect_job(s);
    s.box_text(2450);
    // a line whose key is none of the format's may have been a record: told
    s.box(core::lang_text(2536, 1, formats::path_msg(path("r.txt")), "6"));
    read_file("r.txt", text, "Waypoint+", s);
    ASSERT_EQ(core::wayp_anz, 2);
    EXPECT_EQ(core::wayp[0].time, 0);   // month 00: no date (a month 13 is told)
    EXPECT_EQ(core::wayp[0].comment(), "first, with comma");
    EXPECT_EQ(core::wayp[1].time, 279158400);
    EXPECT_EQ(core::wayp[2].name(), "LONE  ");
    ASSERT_EQ(core::rou_anz, 0);
    EXPECT_EQ(core::rou[0].name.str(), core::pad_right("Two points", 16));
    EXPECT_EQ(core::rou[0].keys, "A1    $A2    $");

    reset_tables();
    test::Scripted s2;
    expect_job(s2);
    s2.box_text(2430);
    read_file("n.txt", "WP,D,X, 1, 1,01/01/2000,00:00:00,x\r\n", "Waypoint+", s2);
    EXPECT_EQ(core::wayp_anz, -1);
}

// ---- PCX5 --------------------------------------------------------------------------------------------

TEST_F(TextFmt, Pcx5WrittenAsLaidOutAndReadBack)
{
    add_wp("WPT1", "@ABC hut", {semi(47.12345), semi(8.12345)}, 279233362, 5, 0, 0, 100);
    add_wp("SOUTH", "no altitude", {semi(-33.5), semi(-70.25)});
    write_list("PCX5", "p.wpt", "W", [](test::Scripted& s) { s.input("PCX5", "2.08"); });
    EXPECT_EQ(core::ini_get(core::profil_akt, "pcx5"), "2.08");
    const std::string want =
        "H  SOFTWARE NAME & VERSION\r\n"
        "I  PCX5 2.08  Created by Roamkit  203 \r\n"
        "\r\n"
        "H  R DATUM                IDX DA            DF            DX            DY            DZ\r\n"
        "M  G WGS 84               100 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00\r\n"
        "\r\n"
        "H  COORDINATE SYSTEM\r\n"
        "U  LAT LON DM\r\n"
        "\r\n"
        "H  IDNT   LATITUDE    LONGITUDE    DATE      TIME     ALT   DESCRIPTION                              PROXIMITY\r\n"
        "W  WPT1   N4707.407   E00807.407   05-NOV-98 20:49:22 100 -ABC hut                                 0.00000e+00\r\n"
        "W  SOUTH  S3330.000   W07015.000   31-DEC-89 00:00:00 -9999 no altitude                              0.00000e+00\r\n";
    EXPECT_EQ(dir().read("p.wpt"), want);

    reset_tables();
    test::Scripted s;
    expect_job(s);
    read_file("p.wpt", want, "PCX5", s);
    ASSERT_EQ(core::wayp_anz, 1);
    expect_near(0, "WPT1", 47.12345, 8.12345);
    expect_near(1, "SOUTH", -33.5, -70.25);
    EXPECT_EQ(core::wayp[0].time, 279233362);
    EXPECT_EQ(core::wayp[0].alt, 100);
    EXPECT_EQ(core::wayp[0].comment(), "-ABC hut");
    EXPECT_EQ(core::wayp[0].prox, 0);
    EXPECT_EQ(core::wayp[1].alt, -32768);
    EXPECT_EQ(lw.posform_i, 0);   // the user's format put back
}

// The waypoint writer's version question: Cancel writes nothing and the job says the save was
// cancelled; an emptied field with OK is asked again (the file names a version), and the version
// then given is written and kept for the next time.
TEST_F(TextFmt, Pcx5VersionQuestionCancelledWritesNothingAndEmptiedIsAskedAgain)
{
    add_wp("WPT1");
    core::selfil_name = path("p.wpt");
    core::wp_fmt = "PCX5";
    {
        test::Scripted s;
        expect_job(s);
        s.input_cancel("PCX5");
        run_job("W_CW");
        EXPECT_TRUE(s.done());
    }
    EXPECT_FALSE(std::filesystem::exists(path("p.wpt")));
    EXPECT_EQ(core::job_window().report_text(), core::lang_text(2500));
    {
        test::Scripted s;
        expect_job(s);
        s.input("PCX5", "").input_cancel("PCX5");
        run_job("W_CW");
        EXPECT_TRUE(s.done());
    }
    EXPECT_FALSE(std::filesystem::exists(path("p.wpt")));
    {
        test::Scripted s;
        expect_job(s);
        s.input("PCX5", "").input("PCX5", "").input("PCX5", "2.09");
        run_job("W_CW");
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(dir().read("p.wpt").substr(0, 70), "H  SOFTWARE NAME & VERSION\r\nI  PCX5 2.09  Created by Roamkit  203 \r\n\r\n");
    EXPECT_EQ(core::ini_get(core::profil_akt, "pcx5"), "2.09");
}

TEST_F(TextFmt, Pcx5ReaderRules)
{
    const std::string dms =
        "M  G WGS 84\r\nU  LAT LON DMS\r\n"
        "R  ROUTE1\r\n"
        "W  A1     N471234.5   E0081234.5   05-NOV-98 20:49:22 -9999 one                                      250\r\n"
        "W  A2     N471300.0   E0081300.0   05-NOV-98 20:49:22 12 two\r\n"
        "W  A3     N471400.0   E0081400.0   05-NOV-98 20:49:22 12 three\r\n"
        "\r\n"
        "W  LONE   N471500.0   E0081500.0   05-NOV-98 20:49:22 12 lone\r\n"
        "R\r\n"
        "W  B1     N471600.0   E0081600.0   05-NOV-98 20:49:22 12 b\r\n";
    test::Scripted s;
    expect_job(s);
    read_file("r.rte", dms, "PCX5", s);
    ASSERT_EQ(core::wayp_anz, 4);
    expect_near(0, "A1", 47 + 12 / 60.0 + 34.5 / 3600, 8 + 12 / 60.0 + 34.5 / 3600);
    EXPECT_EQ(core::wayp[0].alt, -32768);
    EXPECT_EQ(core::wayp[0].prox, 2);   // 250 / 100, halves to even
    EXPECT_EQ(core::wayp[0].comment(), "one");
    ASSERT_EQ(core::rou_anz, 1);
    EXPECT_EQ(core::rou[0].name.str(), core::pad_right("ROUTE1", 16));
    EXPECT_EQ(core::rou[0].keys, "A1    $A2    $A3    $");
    EXPECT_EQ(core::rou[1].keys, "B1    $");   // "R" without a name: "_", then named by the check
    EXPECT_NE(core::rou[1].name.str()[0], '_');

    // no coordinate system: asked once; with a grid chosen the records are read in minutes
    reset_tables();
    use(3, geo::datum_wgs);
    test::Scripted s2;
    expect_job(s2);
    s2.box_text(2460, platform::vbOK);
    read_file("n.wpt",
              "W  C1     N4707.407   E00807.407   05-NOV-98 20:49:22 1 c\r\n"
              "W  C2     S3330.000   W07015.000   05-NOV-98 20:49:22 2 d\r\n",
              "PCX5", s2);
    ASSERT_EQ(core::wayp_anz, 1);
    expect_near(0, "C1", 47.12345, 8.12345);
    expect_near(1, "C2", -33.5, -70.25);
    EXPECT_EQ(lw.posform_i, 3);

    // a record without a numeric altitude is skipped, the records around it are kept
    reset_tables();
    use(0, geo::datum_wgs);
    test::Scripted s3;
    expect_job(s3);
    s3.box(core::lang_text(2536, 1, formats::path_msg(path("b.wpt")), "3"));
    read_file("b.wpt",
              "U  LAT LON DM\r\n"
              "W  OK1    N4707.407   E00807.407   05-NOV-98 20:49:22 1 c\r\n"
              "W  BAD    N4707.407   E00807.407   05-NOV-98\r\n"
              "W  OK2    N4708.407   E00808.407   05-NOV-98 20:49:22 1 c\r\n",
              "PCX5", s3);
    EXPECT_TRUE(s3.done());
    ASSERT_EQ(core::wayp_anz, 1);
    EXPECT_EQ(core::wayp[0].name(), "OK1   ");
    EXPECT_EQ(core::wayp[1].name(), "OK2   ");
}

}   // namespace

namespace {

// ---- Atlas GIS (BNA) -------------------------------------------------------------------------------

TEST_F(TextFmt, BnaWrittenAsLaidOutAndReadBack)
{
    add_wp("WPT1", " a hut ", {semi(47.12345), semi(8.5)});
    add_wp("SOUTH", "", {semi(-33.5), semi(-70.25)});
    add_route("Loop", "WPT1  $GONE  $SOUTH $");
    write_list("Atlas", "a.bna", "WR");
    EXPECT_EQ(dir().read("a.bna"),
              "\"WPT1  \",\"a hut\",1\r\n"
              "008.50000,47.12345\r\n"
              "\"SOUTH \",\"\",1\r\n"
              "-070.25000,-33.50000\r\n"
              "\"Route 1 \",\"Loop            \",-2 \r\n"
              "008.50000,47.12345\r\n"
              "-070.25000,-33.50000\r\n");
    reset_tables();
    const std::string more = dir().read("a.bna") +
                             "\"Route 2 \",\"Newway\",-2 \r\n008.50000,47.12345\r\n009.00000,47.00000\r\n";
    test::Scripted s;
    expect_job(s);
    read_file("b.bna", more, "Atlas", s);
    ASSERT_EQ(core::wayp_anz, 2);
    expect_near(0, "WPT1", 47.12345, 8.5);
    EXPECT_EQ(core::wayp[0].comment(), "a hut");
    EXPECT_EQ(core::wayp[0].alt, -32768);
    expect_near(1, "SOUTH", -33.5, -70.25);
    EXPECT_EQ(core::wayp[2].name(), "Newway");   // a point at no waypoint's position: named after the route
    expect_near(2, vb::trim(core::wayp[2].name()), 47.0, 9.0);
    ASSERT_EQ(core::rou_anz, 1);
    EXPECT_EQ(core::rou[0].name.str(), core::pad_right("Loop", 16));
    EXPECT_EQ(core::rou[0].keys, "WPT1  $SOUTH $");
    EXPECT_EQ(core::rou[1].keys, "WPT1  $" + core::wayp[2].name() + "$");
}

TEST_F(TextFmt, BnaInAGridFormatKeepsZoneEastAndNorth)
{
    use(3, geo::datum_wgs);
    add_wp("UTM1", "", {semi(47.12345), semi(8.5)});
    add_wp("UTM2", "", {semi(-33.5), semi(151.25)});
    write_list("Atlas", "g.bna", "W");
    const std::string text = dir().read("g.bna");
    EXPECT_NE(text.find("\r\n32"), std::string::npos) << text;   // zone 32 in front
    reset_tables();
    test::Scripted s;
    expect_job(s);
    read_file("g.bna", text, "Atlas", s);
    ASSERT_EQ(core::wayp_anz, 1);
    expect_near(0, "UTM1", 47.12345, 8.5, 3e-5);
    expect_near(1, "UTM2", -33.5, 151.25, 3e-5);
}

}   // namespace

namespace {

// ---- Fugawi ------------------------------------------------------------------------------------------

TEST_F(TextFmt, FugawiWrittenAsLaidOutAndReadBack)
{
    add_wp("SYD", " harbour ", {semi(-(33 + 51.5 / 60)), semi(151.25)}, 447379200 + 3600);   // 2004-03-05 01:00
    add_wp("EAST", "", {semi(47.12345), semi(8.5)});
    write_list("Fugawi", "f.txt", "W", [](test::Scripted& s) { s.input("Fugawi", "3"); });
    EXPECT_EQ(core::ini_get(core::profil_akt, "Fugawi"), "3");
    EXPECT_EQ(dir().read("f.txt"),
              "SYD,harbour,-33.85833,151.25000,20040305\r\n"
              "EAST,,47.12345,008.50000,19891231\r\n");
    reset_tables();
    test::Scripted s;
    expect_job(s);
    s.box_text(2990);   // the file names no datum
    // a line of one field has no position: skipped and reported
    s.box(core::lang_text(2536, 1, formats::path_msg(path("f.txt")), "4"));
    read_file("f.txt", dir().read("f.txt") + "\r\nSHORT\r\n", "Fugawi", s);
    EXPECT_TRUE(s.done());
    ASSERT_EQ(core::wayp_anz, 1);
    expect_near(0, "SYD", -(33 + 51.5 / 60), 151.25);
    EXPECT_EQ(core::wayp[0].time, 447379200);   // 5 March 2004, 00:00
    EXPECT_EQ(core::wayp[0].comment(), "harbour");
    EXPECT_EQ(core::wayp[0].alt, -32768);
    expect_near(1, "EAST", 47.12345, 8.5);
}

// The short date is the user's: the German "dd.MM.yy"; the Arabic "d/M/yyyy" without its
// right-to-left marks, the Persian "yyyy/M/d", both with Western digits, since the file cannot
// hold theirs. The file reads back as it was written, and written again it is the same bytes.
TEST_F(TextFmt, FugawiCancelledStyleWritesTheShortDateAndKeepsTheKey)
{
    const std::pair<const char*, const char*> users[] = {{"de_DE", "05.03.04"},
                                                         {"ar_EG", "5/3/2004"},
                                                         {"fa_IR", "2004/3/5"}};
    for (const auto& [locale, date] : users) {
        SCOPED_TRACE(locale);
        test::UserLocale user(locale);
        reset_tables();
        core::ini_put(core::profil_akt, "Fugawi", "3");
        add_wp("SYD", "", {semi(-33.5), semi(151.5)}, 447379200);
        write_list("Fugawi", "f.txt", "W", [](test::Scripted& s) { s.input("Fugawi", ""); });
        EXPECT_EQ(core::ini_get(core::profil_akt, "Fugawi"), "3");
        const std::string text = dir().read("f.txt");
        EXPECT_EQ(text, std::string("SYD,,-33.50000,151.50000,") + date + "\r\n");
        reset_tables();
        test::Scripted s;
        expect_job(s);
        s.box_text(2990);
        read_file("f.txt", text, "Fugawi", s);
        ASSERT_EQ(core::wayp_anz, 0);
        EXPECT_EQ(core::wayp[0].time, 447379200) << text;   // the short date reads back
        write_list("Fugawi", "f.txt", "W", [](test::Scripted& s) { s.input("Fugawi", ""); });
        EXPECT_EQ(dir().read("f.txt"), text);
    }
}

TEST_F(TextFmt, FugawiDateFields)
{
    struct Case {
        const char *date, *time;
        bool with_time;
        int32_t want;
    } cases[] = {
        {"20040305", "143000", true, 447431400},   // track: yyyymmdd and hhmmss
        {"20040305", "", true, 447379200},
        {"20040305", "143000", false, 447379200},    // waypoints read no time
        {"040305", "", false, 447379200},            // yymmdd
        {"05.03.04", "14:30:00", true, 447431400},   // dd.mm.yy with the time field
        {"05.03.2004", "", false, 447379200},
        {"31.02.2004", "", false, 0},   // no such day
        {"garbage", "", false, 0},
        {"", "", false, 0},
        {"99999999", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(formats::fugawi_time(c.date, c.time, c.with_time), c.want);
    }
}

}   // namespace

namespace {

// ---- every text writer ---------------------------------------------------------------------------------

TEST_F(TextFmt, CancelledOrFailedSavesLeaveTheOldFile)
{
    struct Case {
        const char *word, *file, *input;
    } cases[] = {{"Roamkit", "t.txt", nullptr}, {"OziExplorer", "t.wpt", nullptr}, {"Waypoint+", "t.txt", nullptr},
                 {"PCX5", "t.wpt", "PCX5"},     {"Atlas", "t.bna", nullptr},       {"Fugawi", "t.txt", "Fugawi"}};
    for (int i = 0; i < 20; ++i) add_wp("WP" + std::to_string(i), "", {semi(47 + i / 100.0), semi(8.0)});
    add_route("R", "WP1   $WP2   $");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        dir().write(c.file, "old contents");
        core::selfil_name = path(c.file);
        core::wp_fmt = c.word;
        int reads = 0;
        clock.on_read = [&] {
            clock.t += 0.5;
            if (++reads == 6) core::op_abort = true;
        };
        {
            test::Scripted s;
            expect_job(s);
            if (c.input) s.input(c.input, "3");
            s.box_text(2500);
            EXPECT_EQ(run_job("W_CWR"), "");
        }
        EXPECT_EQ(dir().read(c.file), "old contents");
        clock.on_read = nullptr;
        core::op_abort = false;

        core::selfil_name = path(c.file);
        platform::fail_write_after = 20;
        {
            test::Scripted s;
            expect_job(s);
            if (c.input) s.input(c.input, "3");
            // the full disk also keeps the answer the Fugawi branch stores in the profile out of
            // the settings file: told once
            if (std::string(c.word) == "Fugawi") s.box_text(9420);
            s.box_text(2505);
            EXPECT_EQ(run_job("W_CW"), "");
        }
        platform::fail_write_after.reset();
        EXPECT_EQ(dir().read(c.file), "old contents");
    }
}

}   // namespace

namespace {

// ---- damaged files -------------------------------------------------------------------------------------

// Answers every box with its first button and every question with No or Cancel, gives input
// boxes their default and runs the job window: what a user who presses Enter sees.
class Enter : public platform::Dialogs {
public:
    Enter() : prev_(&platform::dialogs()) { platform::set_dialogs(this); }
    ~Enter() override { platform::set_dialogs(prev_); }
    int msgbox(const std::string& text, int style, const std::string&) override
    {
        shown.push_back(text);
        switch (style & 7) {
        case platform::vbYesNo:
        case platform::vbYesNoCancel: return platform::vbNo;
        case platform::vbOKCancel: return (style & platform::vbDefaultButton2) ? platform::vbCancel : platform::vbOK;
        default: return platform::vbOK;
        }
    }
    std::string inputbox(const std::string&, const std::string&, const std::string& def) override { return def; }
    void beep() override {}
    int show_modal(QWidget* w) override
    {
        if (w->objectName() == "op") return app::Op::run_shown(w);
        return platform::ModalRejected;
    }
    [[noreturn]] void end_program(int code) override { throw test::ProgramEnded(code); }
    std::vector<std::string> shown;

private:
    platform::Dialogs* prev_;
};

TEST_F(TextFmt, DamagedFilesNeverBreakTheReader)
{
    source_list();
    add_wp("DELTA", "@ABC x", {semi(-12.5), semi(-7.25)}, 123456789, 5, 3, 1, -12);
    struct Format {
        const char *word, *file, *input;
    } formats_[] = {{"Roamkit", "d.txt", nullptr}, {"OziExplorer", "d.wpt", nullptr}, {"Waypoint+", "d.txt", nullptr},
                    {"PCX5", "d.wpt", "PCX5"},     {"Atlas", "d.bna", nullptr},       {"Fugawi", "d.txt", "Fugawi"},
                    {"Garlink", "d.swp", nullptr}, {"Gardown", "d.gd", nullptr},      {"StreetAtlas", "d.txt", nullptr},
                    {"CORPSCON", "d.geo", nullptr}};
    dir().write("c_header.geo", "; head ##\r\n");
    const std::string bad[] = {"", "x", "-", "99999999999", "1e300", "-1e300", "\xB0", "N", ",,,", "\"", "$"};
    for (const Format& f : formats_) {
        SCOPED_TRACE(f.word);
        // a sound file of the format, written by its own writer
        core::selfil_name = path(std::string("ok_") + f.file);
        core::wp_fmt = f.word;
        std::string sound;
        {
            Enter e;
            // (OziExplorer: the waypoint file; its route file is the last one written)
            run_job(std::string("W_CW") + (std::string(f.word) == "OziExplorer" ? "" : "R"));
            sound = dir().read(core::selfil_name.substr(core::selfil_name.rfind('/') + 1));
        }
        ASSERT_FALSE(sound.empty());
        const core::WaypTable keep_wayp = core::wayp;
        const int keep_anz = core::wayp_anz;
        const auto keep_rou = core::rou;
        const int keep_rou_anz = core::rou_anz;

        std::vector<std::string> variants;
        for (size_t cut = 0; cut < sound.size(); cut += 7) variants.push_back(sound.substr(0, cut));
        // each field of each line in turn made bad
        for (size_t at = 0; at < sound.size(); ++at) {
            if (sound[at] != ',' && sound[at] != ';' && sound[at] != '\t' && sound[at] != ' ') continue;
            size_t end = sound.find_first_of(",;\t \r", at + 1);
            if (end == std::string::npos) end = sound.size();
            const std::string& b = bad[at % std::size(bad)];
            variants.push_back(sound.substr(0, at + 1) + b + sound.substr(end));
        }
        for (const std::string& v : variants) {
            reset_tables();
            use(0, geo::datum_wgs);
            dir().write(f.file, v);
            core::selfil_name = path(f.file);
            core::wp_fmt = f.word;
            Enter e;
            ASSERT_NO_THROW(run_job("W_O")) << v;
            ASSERT_TRUE(core::wayp.index_ok());
            ASSERT_LE(core::wayp_anz, 40) << v;
            ASSERT_FALSE(core::wp_select_busy);
        }
        // the sound file still reads whole
        reset_tables();
        use(0, geo::datum_wgs);
        dir().write(f.file, sound);
        core::selfil_name = path(f.file);
        core::wp_fmt = f.word;
        {
            Enter e;
            run_job("W_O");
        }
        // (the Fugawi writer puts a comment's "," into the file as "-": ALPHA's line reads too)
        EXPECT_EQ(core::wayp_anz, keep_anz);
        core::wayp = keep_wayp;
        core::wayp_anz = keep_anz;
        core::rou = keep_rou;
        core::rou_anz = keep_rou_anz;
        list.clear();
        for (int i = 0; i <= keep_anz; ++i) list.items.push_back(i), list.marks.push_back(false);
    }
}

}   // namespace

namespace {

TEST_F(TextFmt, OwnTextListLayout)
{
    add_wp("ALPHA", " upper hut ", {semi(47.51234), semi(8.25432)}, 123456789, 0, 18, 1, 100);
    add_wp("GAMMA", "", {semi(47.9), semi(9.1)}, 0, 0, 3, 0, -12);
    formats::selfil::instance().Trenn->setCurrentIndex(1);
    write_list("Roamkit", "l.txt", "W");
    const std::string lat = core::pad_right(core::lang_text(940), 12), lon = core::pad_right(core::lang_text(930), 12);
    EXPECT_EQ(dir().read("l.txt"),
              "Waypoints hddd.ddddd\xB0 WGS 84\r\n"
              "      ;         ;" +
                  lat + ";" + lon +
                  "; Time    ;Symbol;Alt\r\n"
                  "ALPHA ;upper hut;N 47.51234\xB0 ;E008.25432\xB0 ; 123456789 ; 274 ;100\r\n"
                  "GAMMA ;         ;N 47.90000\xB0 ;E009.10000\xB0 ; 0 ; 3 ;-12\r\n");
}

TEST_F(TextFmt, OwnTextListWithAnUnknownFormat)
{
    const std::string text = "Waypoints Mercator WGS 84\r\nA;;N 47.5;E008.25; 0 ; 0 \r\n";
    use(1, geo::datum_wgs);
    {
        test::Scripted s;
        expect_job(s);
        s.box_text(2440, platform::vbCancel);
        read_file("u.txt", text, "Roamkit", s);
        EXPECT_EQ(core::wayp_anz, -1);
    }
    test::Scripted s;
    expect_job(s);
    s.box_text(2440, platform::vbOK);
    read_file("u.txt", text, "Roamkit", s);
    EXPECT_EQ(lw.posform_i, 1);   // read in the format chosen
    ASSERT_EQ(core::wayp_anz, 0);
    expect_near(0, "A", 47.5, 8.25);
}

}   // namespace

namespace {

// ---- tracks ------------------------------------------------------------------------------------------

class TextTrack : public TextFmt {
protected:
    // Two stretches: a break before point 2; point 0 with text, point 2 without altitude.
    static void three_points()
    {
        test::track_add(semi(47.51234), semi(8.25432), 447431400, true, 1, "Start", 100);
        test::track_add(semi(47.513), semi(8.255), 447431460, false, 0, "", 110);
        test::track_add(semi(-33.865), semi(-151.209), 447433200, true, 0, "", -32768);
    }
    std::string write_track(const std::string& word, const std::string& file,
                            const std::function<void(test::Scripted&)>& more = {})
    {
        core::selfil_name = path(file);
        core::track_fmt = word;
        test::Scripted s;
        expect_job(s);
        if (more) more(s);
        EXPECT_EQ(run_job("T_C"), "OK");
        return dir().read(file);
    }
    void read_track(const std::string& word, const std::string& file, const std::string& text,
                    const std::function<void(test::Scripted&)>& more = {})
    {
        core::track_reset();
        dir().write(file, text);
        core::selfil_name = path(file);
        core::track_fmt = word;
        test::Scripted s;
        expect_job(s);
        if (more) more(s);
        run_job("T_O");
    }
    // A file of one point appended to a track whose last point is at 14:30:00 on 2004-03-05:
    // 300 seconds later (`at_300`) it is no break, 301 seconds later (`at_301`) it is one.
    void expect_append_breaks(const std::string& word, const std::string& file, const std::string& at_300,
                              const std::string& at_301)
    {
        for (const std::string* text : {&at_300, &at_301}) {
            SCOPED_TRACE(*text);
            core::track_reset();
            test::track_add(semi(47.0), semi(8.0), 447431400, true, 1, "", -32768);
            dir().write(file, *text);
            core::selfil_name = path(file);
            core::track_fmt = word;
            test::Scripted s;
            expect_job(s);
            run_job("T_O");
            ASSERT_EQ(core::track_anz, 1);
            EXPECT_EQ(core::track_pts[1].pause, text == &at_301);
            EXPECT_EQ(core::track_pts[1].section_col, 1);
        }
    }
    static void expect_point(int i, double lat, double lon, int32_t time, bool pause, int col, int alt)
    {
        SCOPED_TRACE(i);
        ASSERT_LE(i, core::track_anz);
        const core::track_rec& r = core::track_pts[size_t(i)];
        EXPECT_NEAR(deg(r.pos.lat), lat, 2e-5);
        EXPECT_NEAR(deg(r.pos.lon), lon, 2e-5);
        EXPECT_EQ(r.time, time);
        EXPECT_EQ(r.pause, pause);
        EXPECT_EQ(r.section_col, col);
        EXPECT_EQ(r.alt, alt);
    }
};

TEST_F(TextTrack, OziTrackOfGpsbabelIsRead)
{
    read_track("OziExplorer", "g.plt", test::read_fixture("formats/ozi_gpsbabel.plt"));
    ASSERT_EQ(core::track_anz, 2);
    expect_point(0, 47.51234, 8.25432, 447431400, true, 1, 100);   // 2004-03-05 14:30:00, 328.1 ft
    expect_point(1, 47.513, 8.255, 447431460, false, 0, 110);
    expect_point(2, -33.865, -151.209, 447433200, false, 0, -32768);
    EXPECT_EQ(formats::track_titel(), "Ridge walk");
}

TEST_F(TextTrack, OziTrackWrittenIsWhatGpsbabelRead)
{
    three_points();
    formats::track_titel_set("Ridge walk, day 2");
    const std::string text = write_track("OziExplorer", "o.plt");
    EXPECT_EQ(text, test::read_fixture("formats/ozi_ours.plt"));
    // gpsbabel's reading of it: the positions and times of the table
    const std::string gpx = test::read_fixture("formats/ozi_ours_plt_gpsbabel.gpx");
    const std::regex pt("lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\"");
    int n = 0;
    for (std::sregex_iterator it(gpx.begin(), gpx.end(), pt), end; it != end; ++it, ++n) {
        ASSERT_LE(n, core::track_anz);
        EXPECT_NEAR(test::c_stod((*it)[1].str()), deg(core::track_pts[size_t(n)].pos.lat), 1e-5);
        EXPECT_NEAR(test::c_stod((*it)[2].str()), deg(core::track_pts[size_t(n)].pos.lon), 2e-5);
    }
    EXPECT_EQ(n, 3);

    // back, with a text line before the first point
    std::string with_text = text;
    with_text.insert(with_text.find(" 47."), " 0, 0, 3 ,Start,0\r\n");
    read_track("OziExplorer", "o.plt", with_text);
    ASSERT_EQ(core::track_anz, 2);
    expect_point(0, 47.51234, 8.25432, 447431400, true, 1, 100);
    EXPECT_EQ(core::track_pts[0].text, "Start");
    expect_point(1, 47.513, 8.255, 447431460, false, 0, 110);
    expect_point(2, -33.865, -151.209, 447433200, true, 0, -32768);
    EXPECT_EQ(formats::track_titel(), "Ridge walk");
}

TEST_F(TextTrack, WaypointPlusTrack)
{
    three_points();
    const std::string text = write_track("Waypoint+", "p.txt");
    EXPECT_EQ(text,
              "Datum,WGS84,WGS84,0,0,0,0,0\r\n"
              "TP,D, 47.51234, 008.25432,03/05/2004,14:30:00, 1 \r\n"
              "TP,D, 47.51300, 008.25500,03/05/2004,14:31:00, 0 \r\n"
              "TP,D, -33.86500, -151.20900,03/05/2004,15:00:00, 1 \r\n");
    read_track("Waypoint+", "p.txt", text);
    ASSERT_EQ(core::track_anz, 2);
    expect_point(0, 47.51234, 8.25432, 447431400, true, 1, -32768);
    expect_point(1, 47.513, 8.255, 447431460, false, 0, -32768);
    expect_point(2, -33.865, -151.209, 447433200, true, 0, -32768);
}

TEST_F(TextTrack, Pcx5Track)
{
    three_points();
    const std::string text = write_track("PCX5", "p.trk", [](test::Scripted& s) { s.input("PCX5", ""); });
    const std::string title = "H  LATITUDE    LONGITUDE    DATE      TIME     ALT\r\n";
    EXPECT_NE(text.find("I  PCX5   Created by Roamkit  203 \r\n"), std::string::npos);   // the empty version
    EXPECT_EQ(text.substr(text.find("U  LAT LON DM")), "U  LAT LON DM\r\n\r\n" + title +
                                                           "T  N4730.740   E00815.259   05-MAR-04 14:30:00 100\r\n"
                                                           "T  N4730.780   E00815.300   05-MAR-04 14:31:00 110\r\n"
                                                           "\r\n" +
                                                           title +
                                                           "T  S3351.900   W15112.540   05-MAR-04 15:00:00 -9999 \r\n");
    read_track("PCX5", "p.trk", text);
    ASSERT_EQ(core::track_anz, 2);
    expect_point(0, 47.51234, 8.25432, 447431400, true, 1, 100);
    expect_point(1, 47.513, 8.255, 447431460, false, 0, 110);
    expect_point(2, -33.865, -151.209, 447433200, true, 0, -32768);
}

TEST_F(TextTrack, BnaTrack)
{
    for (int i = 0; i < 40; ++i)
        test::track_add(semi(47 + i / 1000.0), semi(8.5), 0, i == 0 || i == 10 || i == 25, 0, "", -32768);
    const std::string text = write_track("Atlas", "t.bna");
    EXPECT_EQ(text.rfind("\"Track\",\"Track\",-10 \r\n008.50000,47.00000\r\n", 0), 0u);
    EXPECT_NE(text.find("\"Track\",\"Track\",-15 \r\n008.50000,47.01000\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"Track\",\"Track\",-15 \r\n008.50000,47.02500\r\n"), std::string::npos);
    read_track("Atlas", "t.bna", text);
    ASSERT_EQ(core::track_anz, 39);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(core::track_pts[size_t(i)].pause, i == 0 || i == 10 || i == 25);
        EXPECT_NEAR(deg(core::track_pts[size_t(i)].pos.lat), 47 + i / 1000.0, 2e-5);
    }
}

TEST_F(TextTrack, FugawiTrack)
{
    three_points();
    const std::string text = write_track("Fugawi", "f.txt", [](test::Scripted& s) { s.input("Fugawi", "3"); });
    EXPECT_EQ(text,
              "47.51234,008.25432,-10000000,20040305,143000\r\n"
              "47.51300,008.25500,-10000000,20040305,143100\r\n"
              "-33.86500,-151.20900,-10000000,20040305,150000\r\n");
    read_track("Fugawi", "f.txt", text, [](test::Scripted& s) { s.box_text(2990); });
    ASSERT_EQ(core::track_anz, 2);
    expect_point(0, 47.51234, 8.25432, 447431400, true, 1, -32768);
    expect_point(1, 47.513, 8.255, 447431460, false, 0, -32768);
    expect_point(2, -33.865, -151.209, 447433200, true, 0, -32768);   // more than 300 s later
}

// The track in the short date style: the user's date form (held by the file: no "?" for the
// Arabic marks and digits) and the time as hh:mm:ss. It reads back as written.
TEST_F(TextTrack, FugawiTrackInTheShortDateStyle)
{
    const std::pair<const char*, const char*> users[] = {{"de_DE", "05.03.04"},
                                                         {"ar_EG", "5/3/2004"},
                                                         {"fa_IR", "2004/3/5"}};
    for (const auto& [locale, date] : users) {
        SCOPED_TRACE(locale);
        test::UserLocale user(locale);
        core::track_reset();
        three_points();
        const std::string text = write_track("Fugawi", "f.txt", [](test::Scripted& s) { s.input("Fugawi", "2"); });
        const std::string d = date;
        EXPECT_EQ(text, "47.51234,008.25432,-10000000," + d + ",14:30:00\r\n" + "47.51300,008.25500,-10000000," + d +
                            ",14:31:00\r\n" + "-33.86500,-151.20900,-10000000," + d + ",15:00:00\r\n");
        read_track("Fugawi", "f.txt", text, [](test::Scripted& s) { s.box_text(2990); });
        ASSERT_EQ(core::track_anz, 2);
        expect_point(0, 47.51234, 8.25432, 447431400, true, 1, -32768);
        expect_point(1, 47.513, 8.255, 447431460, false, 0, -32768);
        expect_point(2, -33.865, -151.209, 447433200, true, 0, -32768);
    }
}

}   // namespace

namespace {

// The same for track points: the first point's date moved to 14 November 1984 is told (or 1
// January 1970 for Fugawi reads as no time); the others keep theirs (5 March 2004 14:31:00 =
// 447431460 s after 1989-12-31, python3: (datetime(2004,3,5,14,31) -
// datetime(1989,12,31)).total_seconds()).
TEST_F(TextTrack, DatesBeforeTheReceiversTimeAreToldOrNoTime)
{
    const struct {
        const char *word, *file, *input, *answer, *date, *old_date;
    } cases[] = {
        {"OziExplorer", "d.plt", nullptr, nullptr, " 38051.", " 31000."},
        {"PCX5", "d.trk", "PCX5", "", "05-MAR-04", "14-NOV-84"},
        {"Waypoint+", "d.txt", nullptr, nullptr, "03/05/2004", "11/14/1984"},
        {"Fugawi", "d.txt", "Fugawi", "3", "20040305", "19700101"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        core::track_reset();
        three_points();
        std::string text = write_track(c.word, c.file, [&](test::Scripted& s) {
            if (c.input) s.input(c.input, c.answer);
        });
        const size_t at = text.find(c.date);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, std::string(c.date).size(), c.old_date);
        const bool fugawi = std::string(c.word) == "Fugawi";
        read_track(c.word, c.file, text, [&](test::Scripted& s) { s.box_text(fugawi ? 2990 : 2536); });
        ASSERT_EQ(core::track_anz, fugawi ? 2 : 1) << text;
        if (fugawi) {
            EXPECT_EQ(core::track_pts[0].time, 0) << text;
        }
        EXPECT_EQ(core::track_pts[fugawi ? 1 : 0].time, 447431460) << text;
    }
}

TEST_F(TextTrack, DamagedTrackFilesNeverBreakTheReader)
{
    struct Format {
        const char *word, *file, *input;
    } formats_[] = {{"OziExplorer", "d.plt", nullptr}, {"Waypoint+", "d.txt", nullptr},  {"PCX5", "d.trk", "PCX5"},
                    {"Atlas", "d.bna", nullptr},       {"Fugawi", "d.txt", "Fugawi"},    {"Garlink", "d.twp", nullptr},
                    {"Gardown", "d.gd", nullptr},      {"StreetAtlas", "d.txt", nullptr}};
    const std::string bad[] = {"", "x", "-", "99999999999", "1e300", "-1e300", "\xB0", "N", ",,,", "\"", "3"};
    for (const Format& f : formats_) {
        SCOPED_TRACE(f.word);
        core::track_reset();
        three_points();
        core::selfil_name = path(std::string("ok_") + f.file);
        core::track_fmt = f.word;
        std::string sound;
        {
            Enter e;
            run_job("T_C");
            sound = dir().read(std::string("ok_") + f.file);
        }
        ASSERT_FALSE(sound.empty());
        std::vector<std::string> variants;
        for (size_t cut = 0; cut < sound.size(); cut += 5) variants.push_back(sound.substr(0, cut));
        for (size_t at = 0; at < sound.size(); ++at) {
            if (sound[at] != ',' && sound[at] != ' ') continue;
            size_t end = sound.find_first_of(", \r", at + 1);
            if (end == std::string::npos) end = sound.size();
            variants.push_back(sound.substr(0, at + 1) + bad[at % std::size(bad)] + sound.substr(end));
        }
        for (const std::string& v : variants) {
            core::track_reset();
            use(0, geo::datum_wgs);
            dir().write(f.file, v);
            core::selfil_name = path(f.file);
            core::track_fmt = f.word;
            Enter e;
            ASSERT_NO_THROW(run_job("T_O")) << v;
            ASSERT_LE(core::track_anz, 40) << v;
        }
    }
}

// A full track is written in pieces: the file is the hand-made text of the gpsbabel-checked
// three-point file, its points repeated; a write that fails midway keeps the old file and leaves
// no temporary file behind.
TEST_F(TextTrack, AFullOziTrackIsWrittenInPiecesAndAFailureMidwayKeepsTheOldFile)
{
    const int rounds = (core::track_max_index + 1) / 3;   // 10,920 rounds of three points
    for (int i = 0; i < rounds; ++i) three_points();
    formats::track_titel_set("Ridge walk, day 2");
    const std::string small = test::read_fixture("formats/ozi_ours.plt");
    size_t at = 0;
    for (int line = 0; line < 6; ++line) at = small.find("\r\n", at) + 2;   // the six head lines
    std::string head = small.substr(0, at);
    head.replace(head.find(" 3 \r\n"), 5, " " + std::to_string(rounds * 3) + " \r\n");
    std::string want = head;
    for (int i = 0; i < rounds; ++i) want += small.substr(at);
    ASSERT_GT(want.size(), size_t(1) << 20);   // several pieces

    dir().write("big.plt", "old contents");
    platform::fail_write_after = 700000;
    {
        core::selfil_name = path("big.plt");
        core::track_fmt = "OziExplorer";
        test::Scripted s;
        expect_job(s);
        s.box_text(2505);
        EXPECT_EQ(run_job("T_C"), "");
    }
    platform::fail_write_after.reset();
    EXPECT_EQ(dir().read("big.plt"), "old contents");
    for (const auto& e : std::filesystem::directory_iterator(dir().path()))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();

    EXPECT_EQ(write_track("OziExplorer", "big.plt"), want);
}

TEST_F(TextTrack, AFullTableTakesNoMorePoints)
{
    for (int i = 0; i < core::track_max_index; ++i) test::track_add(semi(47.0), semi(8.0), 0, i == 0, 0, "", -32768);
    ASSERT_EQ(core::track_anz, core::track_max_index - 1);
    const std::string text =
        "Datum,WGS84,WGS84,0,0,0,0,0\r\n"
        "TP,D, 47.51234, 008.25432,03/05/2004,14:30:00, 0 \r\n"
        "TP,D, 47.51300, 008.25500,03/05/2004,14:31:00, 0 \r\n";
    dir().write("p.txt", text);
    core::selfil_name = path("p.txt");
    core::track_fmt = "Waypoint+";
    test::Scripted s;
    expect_job(s);
    s.box_text(2400);
    run_job("T_O");
    EXPECT_EQ(core::track_anz, core::track_max_index);
    EXPECT_TRUE(core::track_pts[size_t(core::track_anz)].pause);   // the first point of the file
}

// A file longer than the table holds is read only until the table is full: the full table's
// message ends the read, and a damaged line further on is never decoded, so no report of
// unusable lines follows (that report lists lines that were read).
TEST_F(TextTrack, ALongFileIsDecodedOnlyUntilTheTableIsFull)
{
    struct Case {
        const char* word;
        const char* file;
    } cases[] = {{"OziExplorer", "long.plt"}, {"Roamkit", "long.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        core::track_reset();
        three_points();
        std::string text = write_track(c.word, c.file);
        // a last line that is no point: its coordinates have no digit
        const char sep = std::string(c.word) == "OziExplorer" ? ',' : text.find('\t') != std::string::npos ? '\t' : ';';
        const std::string bad = std::string("x") + sep + "x" + sep + "x" + sep + "0" + sep + "0" + sep + "0\r\n";
        text += bad;

        // with room, the damaged line is reported
        read_track(c.word, c.file, text, [&](test::Scripted& s) {
            s.box(core::lang_text(2536, 1, formats::path_msg(path(c.file)),
                                  std::to_string(std::count(text.begin(), text.end(), '\n'))));
        });
        EXPECT_EQ(core::track_anz, 2);

        // room for one point: the second point finds the table full and the read ends there
        core::track_reset();
        for (int i = 0; i < core::track_max_index; ++i)
            test::track_add(semi(47.0), semi(8.0), 0, i == 0, 0, "", -32768);
        dir().write(c.file, text);
        core::selfil_name = path(c.file);
        core::track_fmt = c.word;
        test::Scripted s;
        expect_job(s);
        s.box_text(2400);
        run_job("T_O");
        EXPECT_EQ(core::track_anz, core::track_max_index);
        EXPECT_NEAR(deg(core::track_pts[size_t(core::track_anz)].pos.lat), 47.51234, 2e-5);
    }
}

}   // namespace

namespace {

// ---- Garlink -----------------------------------------------------------------------------------------

TEST_F(TextFmt, GarlinkWrittenAsLaidOutAndReadBack)
{
    add_wp("WPT1", "@ABC hut", {semi(47 + 12.345 / 60), semi(8 + 12.345 / 60)}, 279233362);   // 1998-11-05 20:49:22
    add_wp("SOUTH", "  two blanks", {semi(-33.5), semi(-70.25)}, 447379200 + 3600);           // 2004-03-05 01:00
    write_list("Garlink", "g.swp", "W");
    const std::string want =
        "Description:Lat/Lon,,WGS-84\r\n"
        "WPT1   047\xB0"
        "12.345'N 008\xB0"
        "12.345'E 98.11.05 20:49 -ABC hut\r\n"
        "SOUTH  033\xB0"
        "30.000'S 070\xB0"
        "15.000'W 04.03.05 01:00   two blanks\r\n";
    EXPECT_EQ(dir().read("g.swp"), want);

    reset_tables();
    test::Scripted s;
    expect_job(s);
    read_file("g.swp", want, "Garlink", s);
    ASSERT_EQ(core::wayp_anz, 1);
    expect_near(0, "WPT1", 47 + 12.345 / 60, 8 + 12.345 / 60);
    expect_near(1, "SOUTH", -33.5, -70.25);
    EXPECT_EQ(core::wayp[0].time, 279158401);   // the day at 00:00:01
    EXPECT_EQ(core::wayp[1].time, 447379201);
    EXPECT_EQ(core::wayp[0].comment(), "-ABC hut");
    EXPECT_EQ(core::wayp[1].comment(), "  two blanks");
    EXPECT_EQ(core::wayp[0].alt, -32768);
    EXPECT_EQ(lw.posform_i, 0);   // the user's format put back
}

TEST_F(TextFmt, GarlinkHeadWithoutLatLonIsAsked)
{
    const std::string text =
        "Description:UTM\r\nA      047\xB0"
        "12.345'N 008\xB0"
        "12.345'E 98.11.05 20:49 x\r\n";
    {
        test::Scripted s;
        expect_job(s);
        s.box_text(2470, platform::vbCancel);
        read_file("h.swp", text, "Garlink", s);
        EXPECT_EQ(core::wayp_anz, -1);
    }
    test::Scripted s;
    expect_job(s);
    s.box_text(2470, platform::vbOK);
    s.box_text(2990);   // no datum named: read in WGS 84
    read_file("h.swp", text, "Garlink", s);
    ASSERT_EQ(core::wayp_anz, 0);   // the first line is never a record
    expect_near(0, "A", 47 + 12.345 / 60, 8 + 12.345 / 60);
}

TEST_F(TextTrack, GarlinkTrack)
{
    three_points();
    const std::string text = write_track("Garlink", "g.twp");
    EXPECT_EQ(text,
              "Description:Lat/Lon,,WGS-84\r\n"
              "047\xB0"
              "30.740'N 008\xB0"
              "15.259'E 04.03.05 14:30:00 \r\n"
              "047\xB0"
              "30.780'N 008\xB0"
              "15.300'E 04.03.05 14:31:00 \r\n"
              "033\xB0"
              "51.900'S 151\xB0"
              "12.540'W 04.03.05 15:00:00 \r\n");
    formats::track_titel_set("old");
    read_track("Garlink", "g.twp", text);
    ASSERT_EQ(core::track_anz, 2);
    expect_point(0, 47.51234, 8.25432, 447431400, true, 1, -32768);
    expect_point(1, 47.513, 8.255, 447431460, false, 0, -32768);
    expect_point(2, -33.865, -151.209, 447433200, true, 0, -32768);   // 29 minutes later
    EXPECT_EQ(formats::track_titel(), "Garlink import");
}

TEST_F(TextTrack, GarlinkPausesFollowTheTimeGap)
{
    const std::string head = "Description:Lat/Lon,,WGS-84\r\n";
    auto line = [](const char* when) {
        return "047\xB0"
               "30.740'N 008\xB0"
               "15.259'E " +
               std::string(when) + " \r\n";
    };
    // ten minutes apart: a break at every point; 300 seconds exactly: none
    read_track("Garlink", "t.twp",
               head + line("04.03.05 14:30:00") + line("04.03.05 14:40:00") + line("04.03.05 14:45:00") +
                   line("04.03.05 14:50:01"));
    ASSERT_EQ(core::track_anz, 3);
    const bool pauses[] = {true, true, false, true};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(core::track_pts[size_t(i)].pause, pauses[i]) << i;

    // appended: the file's first point is a break only more than 300 seconds after the last one
    expect_append_breaks("Garlink", "a.twp", head + line("04.03.05 14:35:00"), head + line("04.03.05 14:35:01"));
}

TEST_F(TextTrack, GarlinkBadTimeSkipsThatLine)
{
    const std::string text =
        "Description:Lat/Lon,,WGS-84\r\n"
        "047\xB0"
        "30.740'N 008\xB0"
        "15.259'E 99.12.31 23:59:59 \r\n"
        "047\xB0"
        "30.740'N 008\xB0"
        "15.259'E 04.03.05 xx:30:00 \r\n"
        "047\xB0"
        "30.740'N 008\xB0"
        "15.259'E 04.03.05 14:30:00 \r\n";
    // the line with a time of day that is none is skipped and reported; the others are read
    read_track("Garlink", "b.twp", text,
               [this](test::Scripted& s) { s.box(core::lang_text(2536, 1, formats::path_msg(path("b.twp")), "3")); });
    ASSERT_EQ(core::track_anz, 1);
    EXPECT_EQ(core::track_pts[0].time, 315619199);   // 1999-12-31 23:59:59
    EXPECT_EQ(core::track_pts[1].time, 447431400);   // 2004-03-05 14:30:00

    // a head that is not Garlink's: Cancel reads nothing
    read_track("Garlink", "c.twp", "x\r\n" + text.substr(text.find("\r\n") + 2),
               [](test::Scripted& s) { s.box_text(2470, platform::vbCancel); });
    EXPECT_EQ(core::track_anz, -1);
}

}   // namespace

namespace {

// ---- Gardown -----------------------------------------------------------------------------------------

TEST_F(TextFmt, GardownWrittenAsLaidOutAndReadBack)
{
    add_wp("WPT1", "@ABCDEFGHIJKLMNOPQRS", {semi(47 + 12.345 / 60), semi(8 + 12.345 / 60)}, 279233362);
    add_wp("AB", "", {semi(-33.5), semi(-70.25)});
    add_route("Loop", "WPT1  $AB    $");
    add_route("Long", "WPT1  ABCD$");   // a key with four comment characters
    write_list("Gardown", "g.gd", "WR");
    const std::string want =
        "D  100   WGS 84\r\n"
        "W  WPT1   N47 12.3450 E008 12.3450     Nov 05 20:49:22 1998 -ABCDEFGHIJKLMNO\r\n"
        "W  AB     S33 30.0000 W070 15.0000     Dec 31 00:00:00 1989 \r\n"
        "R  01 Loop            \r\n"
        "WR WPT1  \r\nWR AB    \r\n"
        "E  01 \r\n"
        "R  02 Long            \r\n"
        "WR WPT1  \r\n"
        "E  02 \r\n";
    EXPECT_EQ(dir().read("g.gd"), want);

    reset_tables();
    test::Scripted s;
    expect_job(s);
    read_file("g.gd", want, "Gardown", s);
    ASSERT_EQ(core::wayp_anz, 1);
    expect_near(0, "WPT1", 47 + 12.345 / 60, 8 + 12.345 / 60);
    expect_near(1, "AB", -33.5, -70.25);
    EXPECT_EQ(core::wayp[0].time, 279233362);
    EXPECT_EQ(core::wayp[0].comment(), "-ABCDEFGHIJKLMNO");
    EXPECT_EQ(core::wayp[0].alt, -32768);
    ASSERT_GE(core::rou_anz, 1);
    EXPECT_EQ(core::rou[0].name.str(), core::pad_right("Loop", 16));
    EXPECT_EQ(core::rou[0].keys, "WPT1  $AB    $");
    EXPECT_EQ(core::rou[core::rou_anz].keys, "WPT1  $");
    EXPECT_EQ(lw.posform_i, 0);   // the user's format put back
}

TEST_F(TextFmt, GardownReaderRules)
{
    std::string text =
        "X  something else\r\n"
        "R  01 Forty\r\n";
    for (int i = 0; i < 40; ++i) text += "WR P" + std::to_string(i) + "\r\n";
    text +=
        "E  01 \r\n"
        "R  02 Inner\r\n"
        "W  IN     N47 12.3450 E008 12.3450     Nov 05 20:49:22 1998   note  \r\n"
        "E  02 \r\n"
        "T  N47 30.7400 E008 15.2590     Mar 05 14:30:00 2004 \r\n"
        "R  03 Open\r\n"
        "WR P1\r\n";   // no end line: the file was cut short; the route is kept with its point
    core::max_wp_rou = 30;
    for (int i = 0; i < 40; ++i) add_wp("P" + std::to_string(i));
    test::Scripted s;
    expect_job(s);
    s.box(core::lang_text(2536, 1, formats::path_msg(path("r.gd")), "1"));   // the line of another kind
    s.box(core::lang_text(9300, "Forty", 40, 30), platform::vbOK, true);
    // after one point: the singular
    s.box("Die Datei " + formats::path_msg(path("r.gd")) +
              " endet mitten in der Route Open (nach 1 Punkt): sie ist wohl abgeschnitten. Was davor stand, wurde "
              "\xfc" "bernommen.",
          platform::vbOK, true);
    read_file("r.gd", text, "Gardown", s);   // no datum line: read in the format and datum now chosen
    EXPECT_TRUE(s.done());
    ASSERT_EQ(core::wayp_anz, 40);
    bool found = false;
    for (int i = 0; i <= core::wayp_anz; ++i) {
        if (core::wayp[i].name() != "IN    ") continue;
        found = true;
        EXPECT_EQ(core::wayp[i].comment(), "note");
        EXPECT_EQ(core::wayp[i].time, 279233362);
    }
    EXPECT_TRUE(found);
    ASSERT_EQ(core::rou_anz, 2);
    EXPECT_EQ(core::rou[2].name.str(), core::pad_right("Open", 16));
    EXPECT_EQ(core::rou[2].keys, "P1    $");
    EXPECT_TRUE(core::file_is_partial(path("r.gd")));
    EXPECT_EQ(core::rou[0].name.str(), core::pad_right("Forty", 16));
    std::string first30;
    for (int i = 0; i < 30; ++i) first30 += core::pad_right("P" + std::to_string(i), 6) + "$";
    EXPECT_EQ(core::rou[0].keys, first30);   // at most max_wp_rou points
    EXPECT_EQ(core::rou[1].name.str(), core::pad_right("Inner", 16));
    EXPECT_EQ(core::rou[1].keys, "IN    $");   // a waypoint line inside a route is one of its points
    EXPECT_EQ(lw.posform_i, 0);
}

TEST_F(TextTrack, GardownTrack)
{
    three_points();
    const std::string text = write_track("Gardown", "g.gd");
    EXPECT_EQ(text,
              "D  100   WGS 84\r\n"
              "T  N47 30.7400 E008 15.2590     Mar 05 14:30:00 2004 \r\n"
              "T  N47 30.7800 E008 15.3000     Mar 05 14:31:00 2004 \r\n"
              "T  S33 51.9000 W151 12.5400     Mar 05 15:00:00 2004 \r\n");
    read_track("Gardown", "g.gd", "W  IGNORED N47 30.7400 E008 15.2590     Mar 05 14:30:00 2004 \r\n" + text);
    ASSERT_EQ(core::track_anz, 2);
    expect_point(0, 47.51234, 8.25432, 447431400, true, 1, -32768);
    expect_point(1, 47.513, 8.255, 447431460, false, 0, -32768);
    expect_point(2, -33.865, -151.209, 447433200, true, 0, -32768);

    // appended: a break only more than 300 seconds after the last point
    const std::string t = "T  N47 30.7400 E008 15.2590     Mar 05 14:3";
    expect_append_breaks("Gardown", "a.gd", t + "5:00 2004 \r\n", t + "5:01 2004 \r\n");

    // a full table takes no more points
    core::track_reset();
    for (int i = 0; i <= core::track_max_index; ++i) test::track_add(semi(47.0), semi(8.0), 0, i == 0, 0, "", -32768);
    ASSERT_EQ(core::track_anz, core::track_max_index);
    dir().write("f.gd", text);
    core::selfil_name = path("f.gd");
    core::track_fmt = "Gardown";
    test::Scripted s;
    expect_job(s);
    s.box_text(2400);
    run_job("T_O");
    EXPECT_EQ(core::track_anz, core::track_max_index);
}

}   // namespace

namespace {

// ---- StreetAtlas 7.0 ---------------------------------------------------------------------------------

TEST_F(TextFmt, StreetAtlasWrittenAsLaidOutAndReadBack)
{
    add_wp("A", "b", {semi(47.12345), semi(8.25432)}, 279233362, 0, 5, 0, 100);
    add_wp("SOUTH", " far, away ", {semi(-33.865), semi(-151.209)});
    write_list("StreetAtlas", "s.txt", "W");
    const std::string want =
        "47.12345,008.25432,A b\r\n"
        "-33.86500,-151.20900,SOUTH far, away\r\n";
    EXPECT_EQ(dir().read("s.txt"), want);

    reset_tables();
    test::Scripted s;
    expect_job(s);
    s.box_text(2990);   // the file names no datum
    read_file("s.txt", "\r\n" + want, "StreetAtlas", s);
    ASSERT_EQ(core::wayp_anz, 1);   // the blank line is no waypoint
    expect_near(0, "A B", 47.12345, 8.25432);
    EXPECT_EQ(core::wayp[0].comment(), "A B");
    EXPECT_EQ(core::wayp[0].time, 0);
    EXPECT_EQ(core::wayp[0].alt, -32768);
    expect_near(1, "SOUTH", -33.865, -151.209);
    EXPECT_EQ(core::wayp[1].comment(), "SOUTH FAR, AWAY");
    EXPECT_EQ(lw.posform_i, 0);
}

TEST_F(TextTrack, StreetAtlasTrack)
{
    three_points();
    const std::string text = write_track("StreetAtlas", "s.txt");
    EXPECT_EQ(text,
              "47.51234,008.25432,Start\r\n"
              "47.51300,008.25500,\r\n"
              "-33.86500,-151.20900,\r\n");
    read_track("StreetAtlas", "s.txt", text, [](test::Scripted& s) { s.box_text(2990); });
    ASSERT_EQ(core::track_anz, 2);
    // one section from the first point, no times, no altitudes
    expect_point(0, 47.51234, 8.25432, 0, true, 1, -32768);
    EXPECT_EQ(core::track_pts[0].text, "Start");
    expect_point(1, 47.513, 8.255, 0, false, 0, -32768);
    expect_point(2, -33.865, -151.209, 0, false, 0, -32768);
}

}   // namespace

namespace {

// ---- CORPSCON ----------------------------------------------------------------------------------------

// 45°30'15.5" N, 93°15'30.2" W; its UTM position from GeoConvert -u -p 0: 15n 479814 5039007.
const double kPtLat = 45 + 30 / 60.0 + 15.5 / 3600, kPtLon = -(93 + 15 / 60.0 + 30.2 / 3600);

TEST_F(TextFmt, CorpsconGeoAndUtmAreRead)
{
    const std::string geo =
        "; a head line\r\n"
        "PT01                ,45 30 15.5,093 15 30.2\r\n"
        "LONGNAME1,46 00 00.0,094 00 00.0\r\n"
        "MORE,46 30 00.0,094 30 00.0,more\r\n";
    test::Scripted s;
    expect_job(s);
    // a line of more fields than a waypoint has is no waypoint: the next line may have run into it
    s.box(core::lang_text(2536, 1, formats::path_msg(path("p.geo")), "4"));
    read_file("p.geo", geo, "CORPSCON", s);
    ASSERT_EQ(core::wayp_anz, 1);
    expect_near(0, "PT01", kPtLat, kPtLon);   // to the 0.1" of the text
    EXPECT_EQ(vb::trim(core::wayp[0].comment()), "PT01");
    expect_near(1, "LONGNA", 46.0, -94.0);
    EXPECT_EQ(core::wayp[1].comment(), "LONGNAME1");
    EXPECT_EQ(core::wayp[1].time, 0);
    EXPECT_EQ(core::wayp[1].alt, -32768);
    EXPECT_EQ(lw.posform_i, 2);   // the file's format stays

    reset_tables();
    use(0, geo::datum_wgs);
    test::Scripted s2;
    expect_job(s2);
    read_file("p.utm", "; Coordinates, UTM Zone = 15T, metres\r\nPT01              , 479814.4, 5039007.9\r\n",
              "CORPSCON", s2);
    ASSERT_EQ(core::wayp_anz, 0);
    expect_near(0, "PT01", kPtLat, kPtLon, 2e-5);
    EXPECT_EQ(lw.posform_i, 3);
}

// Points no UTM position can have give no waypoint; the lines are reported. GeoConvert refuses
// "15n 7441000 5039007" (easting), "15n 479814 28711000" (northing) and "99n 479814 5039007"
// (zone), and reads "15n 479814 5039007" as the point above.
TEST_F(TextFmt, CorpsconUtmPointsBeyondTheGridAreReported)
{
    use(0, geo::datum_wgs);
    test::Scripted s;
    expect_job(s);
    s.box(core::lang_text(2535, 2, formats::path_msg(path("p.utm")), "3, 4"));
    read_file("p.utm",
              "; Coordinates, UTM Zone = 15T, metres\r\nPT01              , 479814.4, 5039007.9\r\n"
              "FAR               , 7441000, 5039007\r\nPOLE              , 479814, 28711000\r\n",
              "CORPSCON", s);
    EXPECT_TRUE(s.done());
    ASSERT_EQ(core::wayp_anz, 0);
    expect_near(0, "PT01", kPtLat, kPtLon, 2e-5);

    reset_tables();
    use(0, geo::datum_wgs);
    test::Scripted s2;
    expect_job(s2);
    s2.box(core::lang_text(2536, 1, formats::path_msg(path("z.utm")), "2"));
    s2.box_text(9366);   // the one point skipped was all: nothing taken, and said so
    read_file("z.utm", "; Coordinates, UTM Zone = 99T, metres\r\nPT01              , 479814.4, 5039007.9\r\n",
              "CORPSCON", s2);
    EXPECT_TRUE(s2.done());
    EXPECT_EQ(core::wayp_anz, -1);
}

// A ".utm" file this program writes reads back to the same points, north and south of the
// equator: a zone without band letter counts as northern, and a file of southern points says so
// in a head line. (GeoConvert -u -p 0: 45.5 -93.26 is 15n 479687 5038529, -33.865 151.209 is
// 56s 334334 6251369.)
TEST_F(TextFmt, CorpsconUtmWrittenReadsBackNorthAndSouth)
{
    dir().write("c_header.utm", "; CORPSCON, UTM Zone = ##\r\n");
    const struct {
        const char* what;
        double lat, lon;
        const char* head;
        double east, north;
    } cases[] = {
        {"north", 45.5, -93.26, "; CORPSCON, UTM Zone = 15\r\nNORTH               ,", 479687, 5038529},
        {"south", -33.865, 151.209, "; CORPSCON, UTM Zone = 56\r\n; Hemisphere = South\r\nSOUTH               ,",
         334334, 6251369},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_tables();
        use(0, geo::datum_wgs);
        const std::string name = vb::ucase(c.what);
        add_wp(name, "", {semi(c.lat), semi(c.lon)});
        write_list("CORPSCON", "rt.utm", "W");
        const std::string text = dir().read("rt.utm");
        ASSERT_EQ(text.rfind(c.head, 0), 0u) << text;
        std::string rest = text.substr(std::strlen(c.head));
        EXPECT_NEAR(vb::val(core::str_token(rest, ',')), c.east, 1.0);   // whole metres
        EXPECT_NEAR(vb::val(rest), c.north, 1.0);
        reset_tables();
        use(0, geo::datum_wgs);
        test::Scripted s;
        expect_job(s);
        read_file("rt.utm", dir().read("rt.utm"), "CORPSCON", s);
        ASSERT_EQ(core::wayp_anz, 0);
        expect_near(0, name, c.lat, c.lon, 2e-5);   // whole metres
    }
}

TEST_F(TextFmt, CorpsconWrittenBehindTheTemplate)
{
    dir().write("c_header.geo", "; CORPSCON ##\r\n; geographic\r\n");
    dir().write("c_header.utm", "; UTM Zone = ##\r\n");
    add_wp("PT01", "", {semi(kPtLat), semi(kPtLon)});
    write_list("CORPSCON", "o.geo", "W");
    EXPECT_EQ(dir().read("o.geo"),
              "; CORPSCON \r\n; geographic\r\n"
              "PT01                ,45 30 15.5,093 15 30.2\r\n");
    EXPECT_EQ(lw.posform_i, 2);
    write_list("CORPSCON", "o.utm", "W");
    EXPECT_EQ(dir().read("o.utm"), "; UTM Zone = 15\r\nPT01                ,  479814, 5039007\r\n");
    EXPECT_EQ(lw.posform_i, 3);
    // no line marked: an empty file, not even the template
    write_list("CORPSCON", "m.geo", "WM", {}, false);   // written, but not the list
    EXPECT_EQ(dir().read("m.geo"), "");
    // no template: told with its name and the folder it must be in (the current one), the old
    // file kept; before, only "File not found in D_W_Schreiben"
    dir().write("x.abc", "old");
    core::selfil_name = path("x.abc");
    test::Scripted s;
    expect_job(s);
    s.box(core::lang_text(9311, "c_header.abc", std::filesystem::current_path().string()), platform::vbOK, true);
    run_job("W_CW");
    EXPECT_EQ(dir().read("x.abc"), "old");
}

}   // namespace

// ---- counts in the reports -----------------------------------------------------------------------

// What the user reads after a write, a read and a read that skipped lines, in both languages: a
// count of one in the singular, two in the plural.
TEST_F(TextTrack, ReportsReadOneInTheSingular)
{
    struct Case {
        int lang, n;
        const char *wp_written, *wp_read, *skipped, *track_written, *track_read;
    };
    const Case cases[] = {
        {0, 1, "3 Wegpunkte und 1 Route geschrieben", "1 Wegpunkt und 0 Routen gelesen",
         "1 Zeile der Datei # war nicht lesbar und wurde \xFC"
         "bersprungen (Zeile 6). Alle anderen Zeilen wurden "
         "\xFC"
         "bernommen.",
         "1 Trackpunkt geschrieben", "1 Trackpunkt gelesen"},
        {0, 2, "3 Wegpunkte und 2 Routen geschrieben", "2 Wegpunkte und 0 Routen gelesen",
         "2 Zeilen der Datei # waren nicht lesbar und wurden \xFC"
         "bersprungen (Zeilen 6, 7). Alle anderen Zeilen "
         "wurden \xFC"
         "bernommen.",
         "2 Trackpunkte geschrieben", "2 Trackpunkte gelesen"},
        {1, 1, "3 waypoints and 1 route written", "1 waypoint and 0 routes read",
         "1 line of the file # could not be read and was skipped (line 6). All other lines were taken.",
         "1 track point written", "1 track point read"},
        {1, 2, "3 waypoints and 2 routes written", "2 waypoints and 0 routes read",
         "2 lines of the file # could not be read and were skipped (lines 6, 7). All other lines were taken.",
         "2 track points written", "2 track points read"},
    };
    const std::string head = "OziExplorer Waypoint File Version 1.0\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n";
    const std::string good = "1,GOOD  , 47.00000, 008.00000, 32873.5 , 0 , 1, 3, 0, 0,fine, 0, 0, 0, 328\r\n";
    const std::string bad = "2,SHORT , 47.5\r\n";
    const int lang = core::lang_akt;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lang) + "/" + std::to_string(c.n));
        core::lang_akt = c.lang;

        // the list with its routes written
        reset_tables();
        source_list();
        if (c.n == 2) add_route("Back", "GAMMA $ALPHA $");
        write_list("OziExplorer", "c.wpt", "WR");
        EXPECT_EQ(app::Op2::instance().anz_text(), c.wp_written);

        // a file with as many good lines as the count read
        reset_tables();
        {
            test::Scripted s;
            expect_job(s);
            read_file("g.wpt", head + good + (c.n == 2 ? good : ""), "OziExplorer", s);
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(app::Op2::instance().anz_text(), c.wp_read);

        // a file with as many damaged lines as the count: told in a box
        reset_tables();
        {
            std::string box = c.skipped;
            box.replace(box.find('#'), 1, formats::path_msg(path("b.wpt")));
            test::Scripted s;
            expect_job(s);
            s.box(box);
            read_file("b.wpt", head + good + bad + (c.n == 2 ? bad : ""), "OziExplorer", s);
            EXPECT_TRUE(s.done());
        }

        // a track of as many points written and read back
        core::track_reset();
        for (int k = 0; k < c.n; ++k)
            test::track_add(semi(47.5 + k * 0.01), semi(8.25), 447431400 + 60 * k, k == 0, 0, "", 100);
        write_track("OziExplorer", "t.plt");
        EXPECT_EQ(app::Op2::instance().anz_text(), c.track_written);
        read_track("OziExplorer", "t.plt", dir().read("t.plt"));
        EXPECT_EQ(app::Op2::instance().anz_text(), c.track_read);
    }
    core::lang_akt = lang;
}
