// Files the program writes read back to the same data, through its own jobs (the write job, then
// the read job into empty tables): the own waypoint and track text lists in every position format
// and with every separator, points on both sides of the equator and of the prime meridian, texts
// that hold the separators or the column titles; Waypoint+, BNA, CORPSCON and Garlink. Where a
// format cannot hold a point, the write says so with the count and does not count as a save.
#include "core/count_text.h"
#include "core/datum_file.h"
#include "core/routes.h"
#include "core/times.h"
#include "core/tokenizer.h"
#include "core/track.h"
#include "formats/foreign.h"
#include "formats/selfil.h"
#include "formats_fixture.h"
#include "geo/datum.h"
#include "geo/grids.h"
#include "geo/select.h"
#include "geo/state.h"
#include "platform/vb.h"
#include "support/track_points.h"

#include <QComboBox>
#include <cmath>

namespace {

int32_t semi(double deg) { return int32_t(std::lround(deg / 180.0 * 2147483648.0)); }
double deg(int32_t s) { return s / 2147483648.0 * 180.0; }

struct Place {
    double lat, lon;
};

class Readback : public test::FormatsTest {
protected:
    void SetUp() override
    {
        FormatsTest::SetUp();
        list_window_fill();
        use(0);
    }
    void TearDown() override
    {
        core::track_reset();
        geo::geo_reset();
        FormatsTest::TearDown();
    }
    // The position format and the datum that goes with it (WGS 84 for the degree formats).
    void use(int format)
    {
        formats::posform_choose(format);
        if (geo::format_datum_index(format) < 0) formats::datum_choose(geo::datum_wgs);
    }
    // Runs a job on `file` with the format word; `more` scripts the boxes; the job's result.
    std::string job(const std::string& code, const std::string& word, const std::string& file,
                    const std::function<void(test::Scripted&)>& more = {})
    {
        core::selfil_name = path(file);
        (code[0] == 'T' ? core::track_fmt : core::wp_fmt) = word;
        test::Scripted s;
        expect_job(s);
        if (more) more(s);
        const std::string r = run_job(code);
        EXPECT_TRUE(s.done()) << code << " " << file;
        return r;
    }
    static void expect_at(double lat_got, double lon_got, const Place& p, double tol)
    {
        EXPECT_NEAR(lat_got, p.lat, tol);
        EXPECT_NEAR(lon_got, p.lon, tol);
    }
};

// Places inside each built-in position format's area: for the degree formats and UTM/MGRS one in
// each quarter of the earth (north and south of the equator, east and west of Greenwich).
std::vector<Place> places_of(int format)
{
    switch (format) {
    case 5: return {{50.0, 9.0}, {52.5, 13.4}};             // Gauss-Krueger
    case 6: return {{46.95, 7.44}, {46.2, 6.15}};           // Swiss grid
    case 7: return {{48.85, 2.35}, {43.6, 1.44}};           // Lambert
    case 8: return {{51.5, -0.12}, {57.15, -2.1}};          // British grid
    case 9: return {{53.2, -7.2}, {53.35, -6.26}};          // Irish grid
    case 10: return {{-41.29, 174.78}, {-36.85, 174.76}};   // New Zealand
    default: return {{47.5, 8.25}, {-33.865, 151.209}, {40.7, -74.0}, {-22.9, -43.2}};
    }
}

// The texts that broke lines before: each separator, a quote at the start, and in track point
// texts the column titles.
std::string awkward_text(int i, bool track = false)
{
    switch (i % 4) {
    case 0: return "Hut, upper; low";
    case 1: return "\"quoted\" one\tand a tab";
    case 2: return track ? core::lang_text(930) + " 5 km" : "a;b,c";
    default: return track ? core::lang_text(960) + " " + core::lang_text(2300) : "Time";
    }
}

// Waypoints and routes in every built-in position format with every separator: written by the
// text branch of "W_C" and read back by "W_O" into an empty list, in the format the title names.
TEST_F(Readback, OwnWaypointListInEveryFormatAndSeparator)
{
    for (int format = 0; format <= 10; ++format) {
        for (int sep = 0; sep < 3; ++sep) {
            SCOPED_TRACE(testing::Message() << "format " << format << " separator " << sep);
            reset_tables();
            use(format);
            const std::vector<Place> places = places_of(format);
            std::string keys;
            for (size_t i = 0; i < places.size(); ++i) {
                const std::string name = "P" + std::to_string(i);
                add_wp(name, awkward_text(int(i)), {semi(places[i].lat), semi(places[i].lon)}, 1000 + int(i), 0, 0, 0,
                       int16_t(i == 0 ? -32768 : 100 * int(i)));
                keys += core::pad_right(name, 6) + "$";
            }
            add_route("Tour, north; \"a\"", keys);
            formats::selfil::instance().Trenn->setCurrentIndex(sep);
            ASSERT_EQ(job("W_CWR", "Roamkit", "list.txt"), "OK");
            reset_tables();
            use(0);
            job("W_O", "Roamkit", "list.txt");
            EXPECT_EQ(lw.posform_i, format);
            ASSERT_EQ(core::wayp_anz, int(places.size()) - 1) << dir().read("list.txt");
            for (size_t i = 0; i < places.size(); ++i) {
                SCOPED_TRACE(i);
                const core::wayp_rec& w = core::wayp[int(i)];
                EXPECT_EQ(w.name(), core::pad_right("P" + std::to_string(i), 6));
                expect_at(deg(w.pos().lat), deg(w.pos().lon), places[i], 3e-5);
                EXPECT_EQ(w.comment(), vb::ucase(awkward_text(int(i))));   // the reader's upper case
                EXPECT_EQ(w.time, 1000 + int(i));
                EXPECT_EQ(w.alt, i == 0 ? -32768 : 100 * int(i));
            }
            ASSERT_EQ(core::rou_anz, 0);
            EXPECT_EQ(core::rou[0].name.str(), core::pad_right("Tour, north; \"a\"", 16));
            EXPECT_EQ(core::rou[0].keys, keys);
        }
    }
}

// The track in every built-in position format with every separator ("T_C", then "T_O"): the
// zone of MGRS and the Irish grid is written (their in-square digits alone name another place),
// point texts keep separators and column-title words.
TEST_F(Readback, OwnTrackListInEveryFormatAndSeparator)
{
    for (int format = 0; format <= 10; ++format) {
        for (int sep = 0; sep < 3; ++sep) {
            SCOPED_TRACE(testing::Message() << "format " << format << " separator " << sep);
            core::track_reset();
            use(format);
            const std::vector<Place> places = places_of(format);
            for (size_t i = 0; i < places.size(); ++i)
                test::track_add(semi(places[i].lat), semi(places[i].lon), 5000 + int(i), i == 0, 1,
                                awkward_text(int(i), true), i == 1 ? -32768 : 10 * int(i));
            formats::selfil::instance().Trenn->setCurrentIndex(sep);
            ASSERT_EQ(job("T_C", "Roamkit", "track.txt"), "OK");
            core::track_reset();
            use(0);
            job("T_O", "Roamkit", "track.txt");
            EXPECT_EQ(lw.posform_i, format);
            ASSERT_EQ(core::track_anz, int(places.size()) - 1) << dir().read("track.txt");
            for (size_t i = 0; i < places.size(); ++i) {
                SCOPED_TRACE(i);
                const core::track_rec& r = core::track_pts[i];
                expect_at(deg(r.pos.lat), deg(r.pos.lon), places[i], 3e-5);
                EXPECT_EQ(r.text, awkward_text(int(i), true));
                EXPECT_EQ(r.time, 5000 + int(i));
                EXPECT_EQ(r.alt, i == 1 ? -32768 : 10 * int(i));
            }
        }
    }
}

// Track lists written before the zone was written for MGRS and the Irish grid, and with an empty
// zone field for the Swiss grid, read as their title line shows them.
TEST_F(Readback, OwnTrackListReadsItsTitleLinesZoneField)
{
    use(6);
    dir().write("old.txt", "Track " + lw.posform[6] + " " + lw.datum_text() +
                               "\r\nZone ;Easting     ;Northing    ; Time     ; Flag;Descr.;Alt\r\n"
                               ";600000      ;200000      ; 7 ; 0 ;Bern\r\n");
    core::track_reset();
    use(0);
    job("T_O", "Roamkit", "old.txt");
    ASSERT_EQ(core::track_anz, 0);
    EXPECT_EQ(core::track_pts[0].text, "Bern");
    // cs2cs -f "%.5f" EPSG:21781 EPSG:4326: 600000 200000 is 46.95108 7.43863
    EXPECT_NEAR(deg(core::track_pts[0].pos.lat), 46.95108, 5e-5);
    EXPECT_NEAR(deg(core::track_pts[0].pos.lon), 7.43863, 5e-5);
}

// Points a grid cannot name (south of the equator in Gauss-Krueger without a chosen zone, far
// from Switzerland, France, Ireland or New Zealand in their grids) are left out of the file, and
// the write says how many: a box with the count and no "OK", so the list or track is not taken as
// saved. The file holds the others and reads back without a complaint.
TEST_F(Readback, PointsOutsideTheGridAreCountedNotWrittenEmpty)
{
    for (int format : {5, 6, 7, 9, 10}) {
        SCOPED_TRACE(format);
        const Place in = places_of(format)[0];
        const Place out = format == 10 ? Place{47.5, 8.25} : Place{-33.9, 151.2};
        reset_tables();
        use(format);
        add_wp("IN", "", {semi(in.lat), semi(in.lon)});
        add_wp("OUT1", "", {semi(out.lat), semi(out.lon)});
        add_wp("OUT2", "", {semi(-22.9), semi(-43.2)});
        add_route("R", "IN    $");
        const std::string box = core::lang_text(core::count_text(core::wp_outside_grid_texts, 2), 2, lw.posform[size_t(format)], formats::path_msg(path("g.txt")));
        EXPECT_EQ(job("W_CWR", "Roamkit", "g.txt", [&](test::Scripted& s) { s.box(box); }), "");
        EXPECT_EQ(dir().read("g.txt").find("OUT"), std::string::npos);
        reset_tables();
        use(0);
        job("W_O", "Roamkit", "g.txt");
        ASSERT_EQ(core::wayp_anz, 0);
        EXPECT_EQ(core::wayp[0].name(), "IN    ");

        use(format);
        core::track_reset();
        test::track_add(semi(in.lat), semi(in.lon), 1, true, 1, "in", -32768);
        test::track_add(semi(out.lat), semi(out.lon), 2, false, 1, "out", -32768);
        const std::string tbox = core::lang_text(core::count_text(core::tp_outside_grid_texts, 1), 1, lw.posform[size_t(format)], formats::path_msg(path("t.txt")));
        EXPECT_EQ(job("T_C", "Roamkit", "t.txt", [&](test::Scripted& s) { s.box(tbox); }), "");
        core::track_reset();
        job("T_O", "Roamkit", "t.txt");
        ASSERT_EQ(core::track_anz, 0);
        EXPECT_EQ(core::track_pts[0].text, "in");
    }
}

// The notices of points left out read right for one point and for more, in German and in English
// (the texts written out by hand): one waypoint, one route point, one track point; and two.
TEST_F(Readback, PointsLeftOutAreToldInTheFormTheirCountTakes)
{
    const Place in = places_of(6)[0];
    const Place outs[] = {{-33.9, 151.2}, {-22.9, -43.2}};
    const struct {
        int lang;
        int n;
        const char* wp;   // "#" the format, "%" the file
        const char* rp;
        const char* tp;
    } cases[] = {
        {0, 1,
         "1 Wegpunkt liegt au\xdf" "erhalb des Gebiets des Positionsformats \"#\" und wurde nicht geschrieben. "
         "Die Datei % enth\xe4lt alle anderen.",
         "1 Routenpunkt liegt au\xdf" "erhalb des Gebiets des Positionsformats \"#\" und wurde nicht geschrieben; "
         "eine Route, der kein Punkt blieb, fehlt ganz. Die Datei % enth\xe4lt alle anderen.",
         "1 Trackpunkt liegt au\xdf" "erhalb des Gebiets des Positionsformats \"#\" und wurde nicht geschrieben. "
         "Die Datei % enth\xe4lt alle anderen."},
        {0, 2,
         "2 Wegpunkte liegen au\xdf" "erhalb des Gebiets des Positionsformats \"#\" und wurden nicht geschrieben. "
         "Die Datei % enth\xe4lt alle anderen.",
         "2 Routenpunkte liegen au\xdf" "erhalb des Gebiets des Positionsformats \"#\" und wurden nicht geschrieben; "
         "Routen, denen kein Punkt blieb, fehlen ganz. Die Datei % enth\xe4lt alle anderen.",
         "2 Trackpunkte liegen au\xdf" "erhalb des Gebiets des Positionsformats \"#\" und wurden nicht geschrieben. "
         "Die Datei % enth\xe4lt alle anderen."},
        {1, 1,
         "1 waypoint lies outside the area of the position format \"#\" and was not written. The file % holds all "
         "the others.",
         "1 route point lies outside the area of the position format \"#\" and was not written; a route left "
         "without a point is missing entirely. The file % holds all the others.",
         "1 track point lies outside the area of the position format \"#\" and was not written. The file % holds "
         "all the others."},
        {1, 2,
         "2 waypoints lie outside the area of the position format \"#\" and were not written. The file % holds all "
         "the others.",
         "2 route points lie outside the area of the position format \"#\" and were not written; routes left "
         "without a point are missing entirely. The file % holds all the others.",
         "2 track points lie outside the area of the position format \"#\" and were not written. The file % holds "
         "all the others."},
    };
    const auto fill = [](std::string text, const std::string& format, const std::string& file) {
        text.replace(text.find('#'), 1, format);
        text.replace(text.find('%'), 1, file);
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lang) + " " + std::to_string(c.n));
        core::lang_akt = c.lang;
        reset_tables();
        use(6);
        const std::string format = lw.posform[6];
        add_wp("IN", "", {semi(in.lat), semi(in.lon)});
        std::string keys = "IN    $";
        for (int i = 0; i < c.n; ++i) {
            const std::string name = "OUT" + std::to_string(i + 1);
            add_wp(name, "", {semi(outs[i].lat), semi(outs[i].lon)});
            keys += name + std::string(6 - name.size(), ' ') + "$";
        }
        add_route("R", keys);
        const std::string box = fill(c.wp, format, formats::path_msg(path("g.txt"))) + core::crlf +
                                fill(c.rp, format, formats::path_msg(path("g.txt")));
        EXPECT_EQ(job("W_CWR", "Roamkit", "g.txt", [&](test::Scripted& s) { s.box(box); }), "");

        core::track_reset();
        test::track_add(semi(in.lat), semi(in.lon), 1, true, 1, "in", -32768);
        for (int i = 0; i < c.n; ++i) test::track_add(semi(outs[i].lat), semi(outs[i].lon), 2 + i, false, 1, "", -32768);
        const std::string tbox = fill(c.tp, format, formats::path_msg(path("t.txt")));
        EXPECT_EQ(job("T_C", "Roamkit", "t.txt", [&](test::Scripted& s) { s.box(tbox); }), "");
    }
    core::lang_akt = 0;
}

// Waypoint+: the comment is the last field of its line; commas in it are the comment's.
TEST_F(Readback, WaypointPlusCommentsKeepTheirCommas)
{
    add_wp("HUT", "Hut, upper, 2 beds", {semi(-33.5), semi(-70.25)});
    add_wp("PLAIN", "plain", {semi(47.5), semi(8.25)});
    ASSERT_EQ(job("W_CW", "Waypoint+", "w.txt"), "OK");
    reset_tables();
    job("W_O", "Waypoint+", "w.txt");
    ASSERT_EQ(core::wayp_anz, 1);
    EXPECT_EQ(core::wayp[0].comment(), "Hut, upper, 2 beds");
    EXPECT_EQ(core::wayp[1].comment(), "plain");
}

// BNA, written and read in the position format the list shows: every format, both sides of the
// equator and of Greenwich; commas in names and comments stay inside their quotes and read back;
// a quote, which the format cannot hold inside a text, is written as an apostrophe rather than
// cutting the text; a last record whose point line is missing is reported.
TEST_F(Readback, BnaTextsAndRecordsReadBack)
{
    for (int format = 0; format <= 10; ++format) {
        SCOPED_TRACE(format);
        reset_tables();
        use(format);
        const std::vector<Place> places = places_of(format);
        std::string keys;
        for (size_t i = 0; i < places.size(); ++i) {
            const std::string name = "P" + std::to_string(i);
            add_wp(name,
                   i == 0   ? "a, b"
                   : i == 1 ? "say \"hi\", then go"
                            : "",
                   {semi(places[i].lat), semi(places[i].lon)});
            keys += core::pad_right(name, 6) + "$";
        }
        add_route("Up, down", keys);
        ASSERT_EQ(job("W_CWR", "Atlas", "a.bna"), "OK");
        reset_tables();
        job("W_O", "Atlas", "a.bna");
        ASSERT_EQ(core::wayp_anz, int(places.size()) - 1) << dir().read("a.bna");
        for (size_t i = 0; i < places.size(); ++i)
            expect_at(deg(core::wayp[int(i)].pos().lat), deg(core::wayp[int(i)].pos().lon), places[i], 3e-5);
        EXPECT_EQ(core::wayp[0].comment(), "a, b");
        EXPECT_EQ(core::wayp[1].comment(), "say 'hi', then go");
        ASSERT_EQ(core::rou_anz, 0);
        EXPECT_EQ(core::rou[0].name.str(), core::pad_right("Up, down", 16));
        EXPECT_EQ(core::rou[0].keys, keys);
    }

    reset_tables();
    use(0);
    add_wp("A", "", {semi(47.5), semi(8.25)});
    ASSERT_EQ(job("W_CW", "Atlas", "a.bna"), "OK");
    reset_tables();
    dir().write("cut.bna", dir().read("a.bna") + "\"C     \",\"last\",1\r\n");
    const std::string box = core::lang_text(2536, 1, formats::path_msg(path("cut.bna")), "3");
    job("W_O", "Atlas", "cut.bna", [&](test::Scripted& s) { s.box(box); });
    EXPECT_EQ(core::wayp_anz, 0);

    core::track_reset();
    dir().write("cut_t.bna", "\"Track\",\"Track\",-1 \r\n008.25000,47.50000\r\n\"Track\",\"Track\",-1 \r\n");
    const std::string tbox = core::lang_text(2536, 1, formats::path_msg(path("cut_t.bna")), "3");
    job("T_O", "Atlas", "cut_t.bna", [&](test::Scripted& s) { s.box(tbox); });
    EXPECT_EQ(core::track_anz, 0);
}

// CORPSCON ".utm": one zone and one hemisphere per file, chosen to hold the most waypoints; the
// others are counted in a box and the write is no save. The file reads back to the points written.
// A head comment about hemispheres moves nothing. ".geo" keeps south and east (as minus signs:
// the format counts latitudes north and longitudes west).
TEST_F(Readback, CorpsconFilesReadBackAsWritten)
{
    dir().write("c_header.utm", "; CORPSCON, UTM Zone = ##\r\n");
    dir().write("c_header.geo", "; CORPSCON geographic\r\n");
    // a first waypoint beyond UTM's reach, two southern points in zone 56 and one just north of
    // the equator: the southern frame of zone 56
    add_wp("POLE", "", {semi(89.0), semi(10.0)});
    add_wp("N1", "", {semi(0.2), semi(151.0)});
    add_wp("S1", "", {semi(-33.865), semi(151.209)});
    add_wp("S2", "", {semi(-30.0), semi(151.5)});
    // on the other side of the earth
    add_wp("FAR", "", {semi(45.5), semi(-93.26)});
    const std::string box = core::lang_text(core::count_text(core::wp_other_zone_texts, 3), 3, "56 S", formats::path_msg(path("m.utm")));
    EXPECT_EQ(job("W_CW", "CORPSCON", "m.utm", [&](test::Scripted& s) { s.box(box); }), "");
    const std::string text = dir().read("m.utm");
    EXPECT_EQ(text.rfind("; CORPSCON, UTM Zone = 56\r\n; Hemisphere = South\r\n", 0), 0u) << text;
    // GeoConvert -u -p 0: -33.865 151.209 is 56s 334334 6251369
    const size_t s1 = text.find("S1    ");
    ASSERT_NE(s1, std::string::npos);
    std::string fields = text.substr(text.find(',', s1) + 1);
    EXPECT_NEAR(vb::val(core::str_token(fields, ',')), 334334, 1.0);
    EXPECT_NEAR(vb::val(fields), 6251369, 1.0);
    reset_tables();
    use(0);
    job("W_O", "CORPSCON", "m.utm");
    ASSERT_EQ(core::wayp_anz, 1) << text;
    EXPECT_EQ(core::wayp[0].name(), "S1    ");
    expect_at(deg(core::wayp[0].pos().lat), deg(core::wayp[0].pos().lon), {-33.865, 151.209}, 2e-5);
    expect_at(deg(core::wayp[1].pos().lat), deg(core::wayp[1].pos().lon), {-30.0, 151.5}, 2e-5);

    // a northern file whose head talks of a south fork and the northern hemisphere
    reset_tables();
    dir().write(
        "fork.utm",
        "; South Fork survey, northern hemisphere\r\n; UTM Zone = 15\r\nP1                  ,  479687, 5038529\r\n");
    job("W_O", "CORPSCON", "fork.utm");
    ASSERT_EQ(core::wayp_anz, 0);
    // GeoConvert -u -d -p 1: "15n 479687 5038529" is 45d29'59.99"N 093d15'36.00"W
    expect_at(deg(core::wayp[0].pos().lat), deg(core::wayp[0].pos().lon), {45.5, -93.26}, 2e-5);

    // ".geo" in all four quarters
    reset_tables();
    use(0);
    const std::vector<Place> places = places_of(0);
    for (size_t i = 0; i < places.size(); ++i)
        add_wp("G" + std::to_string(i), "", {semi(places[i].lat), semi(places[i].lon)});
    ASSERT_EQ(job("W_CW", "CORPSCON", "q.geo"), "OK");
    reset_tables();
    job("W_O", "CORPSCON", "q.geo");
    ASSERT_EQ(core::wayp_anz, 3) << dir().read("q.geo");
    for (size_t i = 0; i < places.size(); ++i)
        expect_at(deg(core::wayp[int(i)].pos().lat), deg(core::wayp[int(i)].pos().lon), places[i], 3e-5);
}

// Garlink: a name with a blank stays whole (the line is laid out in the written columns), and a
// waypoint without time comes back without one.
TEST_F(Readback, GarlinkNamesWithBlanksAndNoTime)
{
    add_wp("MY HOU", "home", {semi(47.5), semi(8.25)});
    add_wp("DATED", "", {semi(-33.5), semi(-70.25)}, 279233362);   // 1998-11-05 20:49:22
    ASSERT_EQ(job("W_CW", "Garlink", "g.swp"), "OK");
    reset_tables();
    job("W_O", "Garlink", "g.swp");
    ASSERT_EQ(core::wayp_anz, 1) << dir().read("g.swp");
    EXPECT_EQ(core::wayp[0].name(), "MY HOU");
    expect_at(deg(core::wayp[0].pos().lat), deg(core::wayp[0].pos().lon), {47.5, 8.25}, 2e-5);
    EXPECT_EQ(core::wayp[0].time, 0);
    EXPECT_EQ(core::wayp[0].comment(), "home");
    EXPECT_EQ(core::wayp[1].time, 279158401);   // the day at 00:00:01
}

// ---- readers of foreign files say what they could not read --------------------------------------

// PCX5 and Gardown: a file with no line of the format (a README, random bytes) is refused as the
// other readers refuse a foreign file (text 2430, nothing read); lines of another kind, a long
// line of junk among them, are counted in the report of the skipped lines.
TEST_F(Readback, Pcx5AndGardownReportForeignFilesAndLines)
{
    std::string random;
    for (int i = 0; i < 4096; ++i) random += char((i * 7919 + 13) % 251);
    const std::string readme = "README\r\n\r\nThis folder holds the maps of the trip.\r\nSee notes.txt.\r\n";
    const std::string junk(10 * 1024 * 1024, 'x');
    const std::string pcx5 =
        "H  SOFTWARE NAME & VERSION\r\nI  PCX5 2.08\r\n\r\nM  G WGS 84\r\n\r\nU  LAT LON DM\r\n\r\n"
        "W  WPT1   N4712.345   E00812.345   05-NOV-98 20:49:22 -9999 one\r\n"
        "Q  no such record\r\n" +
        junk +
        "\r\n"
        "W  WPT2   N4713.345   E00813.345   05-NOV-98 20:49:22 -9999 two\r\n";
    const std::string gardown =
        "D  100   WGS 84\r\n"
        "W  WPT1   N47 12.3450 E008 12.3450     Nov 05 20:49:22 1998 one\r\n"
        "Q  no such record\r\n" +
        junk + "\r\n" + "W  WPT2   N47 13.3450 E008 13.3450     Nov 05 20:49:22 1998 two\r\n";
    const struct {
        const char* word;
        const char* file;
        const std::string& good;
    } formats_[] = {{"PCX5", "p.wpt", pcx5}, {"Gardown", "g.gd", gardown}};
    for (const auto& f : formats_) {
        SCOPED_TRACE(f.word);
        for (const std::string* foreign : std::initializer_list<const std::string*>{&readme, &random}) {
            reset_tables();
            core::track_reset();
            dir().write(f.file, *foreign);
            const std::string box = core::lang_text(2430, formats::path_msg(path(f.file)));
            job("W_O", f.word, f.file, [&](test::Scripted& s) { s.box(box); });
            EXPECT_EQ(core::wayp_anz, -1);
            job("T_O", f.word, f.file, [&](test::Scripted& s) { s.box(box); });
            EXPECT_EQ(core::track_anz, -1);
        }
        reset_tables();
        use(0);
        dir().write(f.file, f.good);
        const int first_bad = f.good == pcx5 ? 9 : 3;
        const std::string box = core::lang_text(2535, 2, formats::path_msg(path(f.file)),
                                                std::to_string(first_bad) + ", " + std::to_string(first_bad + 1));
        job("W_O", f.word, f.file, [&](test::Scripted& s) { s.box(box); });
        ASSERT_EQ(core::wayp_anz, 1);
        EXPECT_EQ(core::wayp[1].name(), "WPT2  ");
    }
}

// OziExplorer: an altitude that cannot be used ("NaN", a number beyond what the list's metres
// hold, no number) is told as PCX5 tells it (the line left out, the file read in part); -777 and
// an empty field are no altitude, the waypoint or track point itself kept.
TEST_F(Readback, OziAltitudesThatCannotBeUsedAreTold)
{
    const std::string wpt =
        "OziExplorer Waypoint File Version 1.0\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n"
        "1,NAN   , 47.00000, 008.00000,, 0 , 1, 3, 0, 0,a, 0, 0, 0, NaN\r\n"
        "2,BIG   , 47.10000, 008.10000,, 0 , 1, 3, 0, 0,b, 0, 0, 0, 1e308\r\n"
        "3,HIGH  , 47.20000, 008.20000,, 0 , 1, 3, 0, 0,c, 0, 0, 0, 99999999\r\n"
        "4,WORD  , 47.30000, 008.30000,, 0 , 1, 3, 0, 0,d, 0, 0, 0, high\r\n"
        "5,NONE  , 47.40000, 008.40000,, 0 , 1, 3, 0, 0,e, 0, 0, 0, -777\r\n"
        "6,GOOD  , 47.50000, 008.50000,, 0 , 1, 3, 0, 0,f, 0, 0, 0, 328\r\n";
    dir().write("a.wpt", wpt);
    job("W_O", "OziExplorer", "a.wpt", [&](test::Scripted& s) {
        s.box(core::lang_text(2535, 4, formats::path_msg(path("a.wpt")), "5, 6, 7, 8"));
    });
    ASSERT_EQ(core::wayp_anz, 1);
    EXPECT_EQ(core::wayp[0].alt, -32768);
    EXPECT_EQ(core::wayp[1].alt, 100);   // 328 ft

    const std::string plt =
        "OziExplorer Track Point File Version 2.0\r\nWGS 84\r\nAltitude is in Feet\r\nReserved 3\r\n0,2,255,T,0\r\n5\r\n"
        " 47.1, 8.5,1, NaN,38051\r\n 47.2, 8.5,0, 1e308,38051\r\n 47.3, 8.5,0, 99999999,38051\r\n"
        " 47.35, 8.5,0, -777,38051\r\n 47.4, 8.5,0, 328,38051\r\n";
    dir().write("a.plt", plt);
    job("T_O", "OziExplorer", "a.plt", [&](test::Scripted& s) {
        s.box(core::lang_text(2535, 3, formats::path_msg(path("a.plt")), "7, 8, 9"));
    });
    ASSERT_EQ(core::track_anz, 1);
    EXPECT_EQ(core::track_pts[0].alt, -32768);
    EXPECT_EQ(core::track_pts[1].alt, 100);
}

}   // namespace
