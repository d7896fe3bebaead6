// The own track text list: the lines as written, reading back in degree and grid formats, the
// order of the two degree coordinates, the separator taken from the first line that has one,
// the flag rules, and the title line that names no format.
#include "formats/selfil.h"
#include "formats/trackjobs.h"
#include "formats/foreign.h"
#include "formats/tracktext.h"
#include "formats_fixture.h"
#include "core/datum_file.h"
#include "geo/datum.h"
#include "geo/grids.h"
#include "geo/select.h"
#include "core/track.h"
#include "support/track_points.h"

#include <QComboBox>
#include <fstream>

using namespace platform;

namespace {

// 47.5 N 8.25 E and 33.75 S 151.125 W in semicircles (degrees * 2^31 / 180, rounded).
constexpr int32_t kLat1 = 566697074, kLon1 = 98426334;
constexpr int32_t kLat2 = -402653184, kLon2 = -1802991479;

// Each test starts from a reset track and reset geo state, with the datum file read, the datum
// list widget filled from geo::datum with WGS selected, format 1 chosen and track.txt in the
// fixture's path() as the file name; TearDown resets track and geo state again before the base
// fixture's teardown.
class TrackText : public test::FormatsTest {
protected:
    void SetUp() override
    {
        FormatsTest::SetUp();
        core::track_reset();
        geo::geo_reset();
        core::datum_file_read();
        geo::datum_select_start();
        lw.posform = geo::posform_texts();
        // The widget list is copied from geo::datum only after the datum file is read and datum
        // selection has started.
        for (const auto& d : geo::datum) lw.datum.push_back(d.name);
        lw.datum_i = geo::datum_wgs;
        select_format(1);
        core::track_fmt = "Roamkit";
        core::selfil_name = path("track.txt");
    }
    void TearDown() override
    {
        core::track_reset();
        geo::geo_reset();
        FormatsTest::TearDown();
    }
    // The widget index, geo::posform_sel and geo::datum_sel are set together; a read reports the
    // format it found through lw.posform_i, which WrittenTracksReadBack checks.
    void select_format(int f)
    {
        lw.posform_i = f;
        geo::posform_sel = f;
        geo::datum_sel = lw.datum_i;
    }
    // The index picks an entry of the separator combo box; index 1 gives the semicolons that
    // DegreeLinesAsWrittenWithSemicolons expects.
    static void separator(int index) { formats::selfil::instance().Trenn->setCurrentIndex(index); }
    static void add_pt(int32_t lat, int32_t lon, int32_t time, bool pause, int col, const std::string& text, int alt)
    {
        test::track_add(lat, lon, time, pause, col, text, alt);
    }
    // Binary mode keeps the \r\n line ends exactly as given.
    void put(const std::string& text) const { std::ofstream(path("track.txt"), std::ios::binary) << text; }
    // An absent file reads as "<missing>", so it can never equal an expected text, not even an
    // empty one.
    std::string get() const { return platform::read_file(path("track.txt")).value_or("<missing>"); }
    // T_C writes the track text and T_O, in read, reads it; each runs inside a Scripted that
    // expects the job's own steps, and write returns the job's result text, "OK" on success.
    std::string write()
    {
        test::Scripted s;
        expect_job(s);
        return run_job("T_C");
    }
    void read()
    {
        test::Scripted s;
        expect_job(s);
        run_job("T_O");
    }
    // 2^31 semicircles make 180 degrees: kLat2 = -402653184 is -0.1875 * 2^31, so -0.1875 * 180 =
    // -33.75.
    static double deg(int32_t semi) { return semi * 180.0 / 2147483648.0; }
};

TEST_F(TrackText, DegreeLinesAsWrittenWithSemicolons)
{
    separator(1);
    // The Flag column packs colour and pause as 2 * col + pause: colour 2 with pause gives 5, and
    // colour 0 without pause gives 0.
    add_pt(kLat1, kLon1, 1000, true, 2, "Start", 512);
    // An empty text and altitude -32768 leave the line ending after the flag's separator, with no
    // description or altitude written.
    add_pt(kLat2, kLon2, 0, false, 0, "", -32768);
    core::track_changed = true;
    EXPECT_EQ(write(), "OK");
    const std::string t930 = core::lang_text(930), t940 = core::lang_text(940);
    auto pad12 = [](std::string s) {
        s.resize(12, ' ');
        return s;
    };
    // The title line names the format and the datum; both column headers are padded to 12
    // characters, latitude (text 940) before longitude (text 930).
    std::string expected = "Track hddd\xB0mm.mmm' WGS 84\r\n" + pad12(t940) + ";" + pad12(t930) +
                           "; Time     ; Flag;Descr.;Alt\r\n"
                           "N 47\xB0"
                           "30.000';E008\xB0"
                           "15.000'; 1000 ; 5 ;Start;512\r\n"
                           "S 33\xB0"
                           "45.000';W151\xB0"
                           "07.500'; 0 ; 0 ;\r\n";
    EXPECT_EQ(get(), expected);
    EXPECT_TRUE(core::track_changed);   // a text list is no save of the track
    EXPECT_EQ(app::Op::instance().anz_text(), "TXT file");
}

TEST_F(TrackText, WrittenTracksReadBack)
{
    struct Case {
        int format;
        int sep;
    };
    // Each case pairs a format index with a separator index.
    for (Case c : {Case{1, 1}, Case{0, 0}, Case{2, 2}, Case{3, 0}}) {
        SCOPED_TRACE(c.format);
        core::track_reset();
        select_format(c.format);
        separator(c.sep);
        add_pt(kLat1, kLon1, 1000, true, 2, "Start", 512);
        add_pt(kLat2, kLon2, 0, false, 0, "", -32768);
        // The third point sits 100000 semicircles off the second; only its non-position fields are
        // compared.
        add_pt(kLat2 + 100000, kLon2 - 100000, 77, true, 3, "third", -5);
        ASSERT_EQ(write(), "OK");
        core::track_reset();
        // Format 0 is chosen before reading, so the format can only come from the title line, as
        // the check after read requires.
        select_format(0);
        read();
        EXPECT_EQ(lw.posform_i, c.format);
        // track_anz holds the index of the last point, so 2 means three points.
        ASSERT_EQ(core::track_anz, 2);
        const auto& p = core::track_pts;
        EXPECT_NEAR(deg(p[0].pos.lat), 47.5, 1e-4);
        EXPECT_NEAR(deg(p[0].pos.lon), 8.25, 1e-4);
        EXPECT_NEAR(deg(p[1].pos.lat), -33.75, 1e-4);
        EXPECT_NEAR(deg(p[1].pos.lon), -151.125, 1e-4);
        EXPECT_EQ(p[0].time, 1000);
        EXPECT_TRUE(p[0].pause);
        EXPECT_EQ(p[0].section_col, 2);
        EXPECT_EQ(p[0].text, "Start");
        EXPECT_EQ(p[0].alt, 512);
        EXPECT_FALSE(p[1].pause);
        EXPECT_EQ(p[1].section_col, 0);
        EXPECT_EQ(p[1].alt, -32768);
        EXPECT_EQ(p[2].time, 77);
        EXPECT_TRUE(p[2].pause);
        EXPECT_EQ(p[2].section_col, 3);
        EXPECT_EQ(p[2].text, "third");
        EXPECT_EQ(p[2].alt, -5);
    }
}

TEST_F(TrackText, LinesOfHandMadeFiles)
{
    // longitude first is parsed as it stands; a first data line without separator is lost;
    // the flags of later points
    put("Track hddd.ddddd\xB0 WGS 84\r\n"
        "no separator here\r\n"
        "E008.25000\xB0,N 47.50000\xB0, 5 , 0 ,first\r\n"
        "N 47.50000\xB0,E008.25000\xB0, 6 , 5 ,a,100\r\n"
        "\r\n"
        "N 47.50000\xB0,E008.25000\xB0, 7 , 4 ,b\r\n"
        "N 47.50000\xB0,E008.25000\xB0, 8 ,-1 ,  c  , 12 \r\n");
    // The comma separator comes from the second data line, the first one that has a separator, so
    // "no separator here" adds no point; the blank line adds none either.
    read();
    ASSERT_EQ(core::track_anz, 3);
    const auto& p = core::track_pts;
    // track_anz 3 means four points; the first one, with longitude written first, still gives 47.5
    // N 8.25 E.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(deg(p[size_t(i)].pos.lat), 47.5, 1e-5);
        EXPECT_NEAR(deg(p[size_t(i)].pos.lon), 8.25, 1e-5);
    }
    // The first point reads as a pause with colour 1 although its flag is 0.
    EXPECT_TRUE(p[0].pause);
    EXPECT_EQ(p[0].section_col, 1);
    EXPECT_TRUE(p[1].pause);
    EXPECT_EQ(p[1].section_col, 2);
    EXPECT_EQ(p[1].alt, 100);
    // Flag 4 = 2 * 2 + 0: colour 2, no pause.
    EXPECT_FALSE(p[2].pause);
    EXPECT_EQ(p[2].section_col, 2);
    // Flag -1 gives a pause with colour 0, and the blanks around "c" and 12 are dropped.
    EXPECT_TRUE(p[3].pause);
    EXPECT_EQ(p[3].section_col, 0);
    EXPECT_EQ(p[3].text, "c");
    EXPECT_EQ(p[3].alt, 12);
    EXPECT_EQ(p[3].time, 8);
}

TEST_F(TrackText, TitleLinesThatDoNotFit)
{
    // A title that names waypoints rather than a track is refused with message 2430 naming the
    // file, and the track stays empty (-1).
    put("Waypoints hddd.ddddd\xB0 WGS 84\r\nN 47.5,E008.25, 5 , 0 ,x\r\n");
    {
        test::Scripted s;
        expect_job(s);
        s.box(core::lang_text(2430, path("track.txt")));
        run_job("T_O");
    }
    EXPECT_EQ(core::track_anz, -1);

    // An unknown format name asks with message 2440: Cancel leaves the track empty, while OK reads
    // on and the file's one line becomes point 0.
    put("Track unheard-of WGS 84\r\nN 47.5,E008.25, 5 , 0 ,x\r\n");
    {
        test::Scripted s;
        expect_job(s);
        s.box_text(2440, vbCancel);
        run_job("T_O");
    }
    EXPECT_EQ(core::track_anz, -1);
    {
        test::Scripted s;
        expect_job(s);
        s.box_text(2440, vbOK);
        run_job("T_O");
    }
    EXPECT_EQ(core::track_anz, 0);
}

// Numbers a file cannot mean make their line unreadable: skipped, counted and reported once at
// the end, the good points kept.
TEST_F(TrackText, NumbersOutOfRangeSkipTheirLinesAndAreReportedOnce)
{
    put("Track hddd.ddddd\xB0 WGS 84\r\n"
        "N 47.50000\xB0;E008.25000\xB0; 5 ; 0 ;a\r\n"
        "N 47.50000\xB0;E008.25000\xB0; 99999999999 ; 0 ;b\r\n"
        "N 97.50000\xB0;E008.25000\xB0; 5 ; 0 ;c\r\n"
        "N 47.50000\xB0;E008.25000\xB0; 5 ; 0 ;d;70000\r\n"
        "N 4700000000000000000000.5\xB0;E008.25000\xB0; 5 ; 0 ;e\r\n"
        "N 47.60000\xB0;E008.35000\xB0; 6 ; 0 ;f\r\n");
    {
        test::Scripted s;
        expect_job(s);
        s.box(core::lang_text(2535, 4, formats::path_msg(path("track.txt")), "3, 4, 5, 6"));
        run_job("T_O");
        // done() confirms the scripted steps, the single message box included, were all used.
        EXPECT_TRUE(s.done());
    }
    // Only "a" and "f" are kept, so the last index is 1.
    ASSERT_EQ(core::track_anz, 1);
    EXPECT_EQ(core::track_pts[0].text, "a");
    EXPECT_EQ(core::track_pts[1].text, "f");
}

}   // namespace
