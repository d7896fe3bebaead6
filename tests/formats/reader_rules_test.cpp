// Rules every text reader keeps, tried through the program's own write and read jobs: the datum a
// file names comes back as the datum it was written on, a read that stopped short or skipped lines
// leaves a file that a plain save does not replace without asking, Garlink's two-digit years
// within the receiver's time, and the CORPSCON ".utm" box when no zone holds a waypoint.
#include "core/count_text.h"
#include "core/save.h"
#include "core/track.h"
#include "formats/foreign.h"
#include "formats/selfil.h"
#include "formats_fixture.h"
#include "geo/datum.h"
#include "geo/select.h"
#include "platform/cp1252.h"
#include "platform/vb.h"
#include "support/track_points.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

int32_t semi(double deg) { return int32_t(std::lround(deg / 180.0 * 2147483648.0)); }

// The list window that remembers every datum selected in it: the foreign readers put the user's
// datum back at their end, so the file's datum is seen only while they read.
struct DatumPicks : formats::ListState {
    std::vector<int> picks;
    void datum_select(int i) override
    {
        picks.push_back(i);
        ListState::datum_select(i);
    }
};

class ReaderRules : public test::FormatsTest {
protected:
    void SetUp() override
    {
        FormatsTest::SetUp();
        list_window_fill();
        use(0, geo::datum_wgs);
    }
    void TearDown() override
    {
        clock.on_read = nullptr;
        core::op_abort = false;
        core::track_reset();
        geo::geo_reset();
        FormatsTest::TearDown();
    }
    void use(int format, int datum)
    {
        formats::posform_choose(format);
        formats::datum_choose(datum);
    }
    // Runs `code` on `file` with the format word; `more` scripts the boxes after the job's window.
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
    // A plain save to `file` after a read that kept less than the file: the question (text 8601,
    // No), then the file dialog of Save As, cancelled. Nothing is saved, the file stays.
    void plain_save_asks_first(const std::string& file, bool track)
    {
        const std::string before = dir().read(file);
        (track ? core::track_file : core::wayp_file) = path(file);
        core::hooks.selfil_show = formats::selfil_show;   // the tables' reset took it away
        test::Scripted s;
        s.box(core::lang_text(8601, file), platform::vbNo, true);
        s.modal("selfil", [](QWidget* w) {
            w->show();
            static_cast<formats::selfil*>(w)->OK_Click(1);   // Cancel
            return platform::ModalAccepted;
        });
        EXPECT_FALSE(track ? core::track_datei_speichern(0) : core::Wayp_Datei_Speichern(0));
        EXPECT_TRUE(s.done());
        EXPECT_EQ(dir().read(file), before);
    }
};

// Every datum of the shipped Datum.ini, written by each writer that names the datum and read back
// by its reader into the list on WGS 84, selects that datum again. Five names are the start of
// later ones ("Cape" / "Cape Canaveral", "... NIMA" and "... DMA" variants): the file's name must
// win over the shorter one it holds.
TEST_F(ReaderRules, EveryShippedDatumReadsBackAsTheDatumItWasWrittenOn)
{
    const struct {
        const char *word, *file;
        bool asks;   // the writer offers WGS 84 (text 3010) on any other datum
        const char* input;
    } formats_[] = {
        {"Roamkit", "d.txt", false, nullptr},  {"OziExplorer", "d.wpt", true, nullptr},
        {"Waypoint+", "d.txt", true, nullptr}, {"PCX5", "d.wpt", true, "PCX5"},
        {"Garlink", "d.swp", true, nullptr},   {"Gardown", "d.gd", true, nullptr},
    };
    ASSERT_GT(lw.datum.size(), 200u);
    for (const auto& f : formats_) {
        for (int d = 0; d < int(lw.datum.size()); ++d) {
            SCOPED_TRACE(testing::Message() << f.word << " " << lw.datum[size_t(d)]);
            reset_tables();
            use(0, d);
            add_wp("P1", "", {semi(10.5), semi(20.5)});
            ASSERT_EQ(job("W_CW", f.word, f.file,
                          [&](test::Scripted& s) {
                              if (f.input) s.input(f.input, "2.08");
                              if (f.asks && d != geo::datum_wgs) s.box_text(3010, platform::vbNo);
                          }),
                      "OK");
            reset_tables();
            use(0, geo::datum_wgs);
            DatumPicks seen;
            static_cast<formats::ListState&>(seen) = lw;
            formats::set_list_window(&seen);
            job("W_O", f.word, f.file);
            formats::set_list_window(&lw);
            ASSERT_EQ(core::wayp_anz, 0);
            // the datums other than the user's WGS 84 that the read selected: the file's alone
            std::vector<int> others;
            for (int i : seen.picks)
                if (i != geo::datum_wgs && std::find(others.begin(), others.end(), i) == others.end())
                    others.push_back(i);
            EXPECT_EQ(others, d == geo::datum_wgs ? std::vector<int>{} : std::vector<int>{d}) << dir().read(f.file);
            if (others.size() != (d == geo::datum_wgs ? 0u : 1u) || (d != geo::datum_wgs && others[0] != d))
                break;   // one failure of a format is enough to show
        }
    }
    // the own track list names the datum in its first line as well
    for (int d = 0; d < int(lw.datum.size()); ++d) {
        SCOPED_TRACE(lw.datum[size_t(d)]);
        core::track_reset();
        use(0, d);
        test::track_add(semi(10.5), semi(20.5), 5000, true, 1, "", 100);
        ASSERT_EQ(job("T_C", "Roamkit", "t.txt"), "OK");
        core::track_reset();
        use(0, geo::datum_wgs);
        job("T_O", "Roamkit", "t.txt");
        EXPECT_EQ(lw.datum_i, d);
    }
}

// A text read cancelled part way, or one that skipped a line it could not read (the user was told
// of the line), leaves a list or track with less than the file: the file counts as read in part,
// so that a plain save asks before it replaces the file (as after the own binary files). Own text
// list, OziExplorer and Waypoint+ for waypoints; the own text list and OziExplorer for the track.
TEST_F(ReaderRules, ATextReadThatStoppedShortOrSkippedLinesIsReadInPart)
{
    const struct {
        const char *word, *file;
    } wp_formats[] = {{"Roamkit", "w.txt"}, {"OziExplorer", "w.wpt"}, {"Waypoint+", "w.txt"}};
    for (const auto& f : wp_formats) {
        for (const bool cancel : {true, false}) {
            SCOPED_TRACE(testing::Message() << f.word << (cancel ? " cancelled" : " damaged line"));
            reset_tables();
            use(0, geo::datum_wgs);
            for (int i = 0; i < 300; ++i)
                add_wp("W" + std::to_string(1000 + i), "", {semi(47.5), semi(8.0 + i / 1000.0)});
            ASSERT_EQ(job("W_CW", f.word, f.file), "OK");
            if (!cancel) {
                // the latitude of one line in the middle becomes unreadable
                std::string text = dir().read(f.file);
                const size_t line = text.find("W1150");
                ASSERT_NE(line, std::string::npos);
                const size_t at = text.find("47.5", line);
                ASSERT_LT(at, text.find('\n', line)) << text.substr(line, 80);
                text.replace(at, 4, "ab.c");
                dir().write(f.file, text);
            }
            reset_tables();
            int reads = 0;
            if (cancel)
                clock.on_read = [&] {
                    clock.t += 0.4;
                    if (++reads == 7) core::op_abort = true;
                };
            job("W_O", f.word, f.file, [&](test::Scripted& s) {
                if (cancel) s.box_text(2420);
                else s.box_text(2536);
            });
            clock.on_read = nullptr;
            core::op_abort = false;
            ASSERT_GE(core::wayp_anz, 0);
            ASSERT_LT(core::wayp_anz, 299);
            EXPECT_TRUE(core::file_is_partial(path(f.file)));
            plain_save_asks_first(f.file, false);
        }
    }

    const struct {
        const char *word, *file, *lat;
    } track_formats[] = {{"Roamkit", "t.txt", "47.5"}, {"OziExplorer", "t.plt", "47.5"}};
    for (const auto& f : track_formats) {
        for (const bool cancel : {true, false}) {
            SCOPED_TRACE(testing::Message() << f.word << " track" << (cancel ? " cancelled" : " damaged line"));
            core::track_reset();
            use(0, geo::datum_wgs);
            for (int i = 0; i < 300; ++i)
                test::track_add(semi(47.5), semi(8.0 + i / 1000.0), 447431400 + i, i == 0, 1, "", 100);
            ASSERT_EQ(job("T_C", f.word, f.file), "OK");
            if (!cancel) {
                std::string text = dir().read(f.file);
                size_t at = 0;
                for (int n = 0; n < 150; ++n) at = text.find(f.lat, at + 1);
                ASSERT_NE(at, std::string::npos);
                text.replace(at, 4, "ab.c");
                dir().write(f.file, text);
            }
            core::track_reset();
            int reads = 0;
            if (cancel)
                clock.on_read = [&] {
                    clock.t += 0.4;
                    if (++reads == 7) core::op_abort = true;
                };
            job("T_O", f.word, f.file, [&](test::Scripted& s) {
                if (cancel) s.box_text(2420);
                else s.box_text(2536);
            });
            clock.on_read = nullptr;
            core::op_abort = false;
            ASSERT_GE(core::track_anz, 0);
            ASSERT_LT(core::track_anz, 299);
            EXPECT_TRUE(core::file_is_partial(path(f.file)));
            plain_save_asks_first(f.file, true);
        }
    }
}

// Every text reader: a well-formed file written by the program reads whole (no box, not read in
// part); the same file with the line break between its last two records lost (the two run into
// one line) is a damaged line: told with the unreadable lines (text 2535), the file read in part,
// and a plain save asks before it replaces the file. Waypoints, then the track formats.
TEST_F(ReaderRules, TwoRecordsRunTogetherAreADamagedLineAndTheReadIsInPart)
{
    const struct {
        const char *word, *file, *input;   // the version the writer asks for
    } wp_formats[] = {
        {"Roamkit", "m.txt", nullptr}, {"OziExplorer", "m.wpt", nullptr}, {"Waypoint+", "m.txt", nullptr},
        {"PCX5", "m.wpt", "2.08"},     {"Garlink", "m.swp", nullptr},     {"Gardown", "m.gd", nullptr},
        {"Atlas", "m.bna", nullptr},
    };
    // the break before the last line goes: its record runs into the one before
    auto merge_last_two = [this](const std::string& file) {
        std::string text = dir().read(file);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        const size_t at = text.rfind("\r\n");
        ASSERT_NE(at, std::string::npos) << text;
        dir().write(file, text.erase(at, 2) + "\r\n");
    };
    for (const auto& f : wp_formats) {
        SCOPED_TRACE(f.word);
        reset_tables();
        use(0, geo::datum_wgs);
        add_wp("WPA", "first", {semi(47.5), semi(8.25)});
        add_wp("WPB", "second", {semi(47.6), semi(8.35)});
        add_wp("WPC", "third", {semi(47.7), semi(8.45)});
        ASSERT_EQ(job("W_CW", f.word, f.file,
                      [&](test::Scripted& s) {
                          if (f.input) s.input(f.word, f.input);
                      }),
                  "OK");
        reset_tables();
        job("W_O", f.word, f.file);   // no box
        EXPECT_EQ(core::wayp_anz, 2);
        EXPECT_FALSE(core::file_is_partial(path(f.file)));

        merge_last_two(f.file);
        reset_tables();
        job("W_O", f.word, f.file, [](test::Scripted& s) { s.box_text(2536); });
        EXPECT_LT(core::wayp_anz, 2) << dir().read(f.file);
        EXPECT_TRUE(core::file_is_partial(path(f.file)));
        plain_save_asks_first(f.file, false);
    }

    const struct {
        const char *word, *file;
    } track_formats[] = {
        {"Roamkit", "t.txt"}, {"OziExplorer", "t.plt"}, {"Waypoint+", "t.txt"}, {"PCX5", "t.trk"},
        {"Garlink", "t.twp"}, {"Gardown", "t.gd"},      {"Atlas", "t.bna"},
    };
    for (const auto& f : track_formats) {
        SCOPED_TRACE(testing::Message() << f.word << " track");
        core::track_reset();
        use(0, geo::datum_wgs);
        for (int i = 0; i < 3; ++i)
            test::track_add(semi(47.5 + i / 10.0), semi(8.25 + i / 10.0), 447431400 + 60 * i, i == 0, 1, "", 100);
        ASSERT_EQ(job("T_C", f.word, f.file,
                      [&](test::Scripted& s) {
                          if (std::string(f.word) == "PCX5") s.input(f.word, "2.08");
                      }),
                  "OK");
        core::track_reset();
        job("T_O", f.word, f.file);
        EXPECT_EQ(core::track_anz, 2);
        EXPECT_FALSE(core::file_is_partial(path(f.file)));

        merge_last_two(f.file);
        core::track_reset();
        // a BNA track's merged line leaves its point line without a head: two lines skipped
        const int skipped_box = std::string(f.word) == "Atlas" ? 2535 : 2536;
        job("T_O", f.word, f.file, [skipped_box](test::Scripted& s) { s.box_text(skipped_box); });
        EXPECT_LT(core::track_anz, 2) << dir().read(f.file);
        EXPECT_TRUE(core::file_is_partial(path(f.file)));
        plain_save_asks_first(f.file, true);
    }
}

// Lines that carry more than the program writes but no more than the format's own record: the
// OziExplorer files gpsbabel writes (waypoint lines of 18 fields, track lines of 7, route point
// lines of 16) read whole.
// Made by: gpsbabel -w|-t|-r -i gpx -f in.gpx -o ozi -F o.wpt|o.plt|o.rte, in.gpx holding the
// waypoints AAA (47.5, 8.25, 420 m, 2009-05-01 10:00Z, "first, with comma") and BBB (47.6, 8.35),
// the route R1 through both and the track T1 of two points.
TEST_F(ReaderRules, OziExplorerFilesWithTheFormatsOwnFieldsReadWhole)
{
    dir().write("g.wpt",
                "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n"
                "1,AAA,47.500000,8.250000,39934.4166667,0,1,3,0,65535,first with comma,0,0,0,1378,6,0,17\r\n"
                "2,BBB,47.600000,8.350000,,0,1,3,0,65535,second,0,0,0,-777,6,0,17\r\n");
    dir().write("g.rte",
                "OziExplorer Route File Version 1.0\r\nWGS 84\r\nReserved 1\r\nReserved 2\r\n"
                "R,1,R1,,\r\n"
                "W,1,,1,AAA,47.500000,8.250000,,0,1,3,0,65535,,0,0\r\n"
                "W,1,,2,BBB,47.600000,8.350000,,0,1,3,0,65535,,0,0\r\n");
    dir().write("g.plt",
                "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\nReserved 3\r\n"
                "0,2,255,T1,0,0,2,8421376\r\n0\r\n"
                "47.500000,8.250000,1,1312.3,39934.4166667,,\r\n"
                "47.510000,8.260000,0,1315.6,39934.4173611,,\r\n");
    reset_tables();
    job("W_O", "OziExplorer", "g.wpt");
    EXPECT_EQ(core::wayp_anz, 1);
    EXPECT_EQ(core::wayp[0].alt, 420);   // 1378 ft
    EXPECT_FALSE(core::file_is_partial(path("g.wpt")));
    reset_tables();
    job("W_O", "OziExplorer", "g.rte");
    EXPECT_EQ(core::wayp_anz, 1);
    EXPECT_EQ(core::rou_anz, 0);
    EXPECT_FALSE(core::file_is_partial(path("g.rte")));
    job("T_O", "OziExplorer", "g.plt");
    EXPECT_EQ(core::track_anz, 1);
    EXPECT_FALSE(core::file_is_partial(path("g.plt")));
}

// A read that takes nothing from its file (a file of another kind, refused by the format's head
// check, or a question cancelled) leaves the file read in part: no plain save replaces it without
// asking. Every format family whose read can refuse a file, waypoints and track.
TEST_F(ReaderRules, AReadThatTookNothingLeavesTheFileReadInPart)
{
    const struct {
        const char* code;
        const char* word;
        int box;   // the refusal
        int answer;
    } cases[] = {
        {"W_O", "Waypoints", 2520, platform::vbOK},   {"W_O", "Roamkit", 2430, platform::vbOK},
        {"W_O", "OziExplorer", 2430, platform::vbOK}, {"W_O", "Waypoint+", 2430, platform::vbOK},
        {"W_O", "PCX5", 2430, platform::vbOK},        {"W_O", "Gardown", 2430, platform::vbOK},
        {"W_O", "Garlink", 2470, platform::vbCancel}, {"W_O", "Atlas", 2536, platform::vbOK},
        {"T_O", "Track", 2380, platform::vbOK},       {"T_O", "Roamkit", 2430, platform::vbOK},
        {"T_O", "OziExplorer", 2430, platform::vbOK}, {"T_O", "Waypoint+", 2430, platform::vbOK},
        {"T_O", "PCX5", 2430, platform::vbOK},        {"T_O", "Gardown", 2430, platform::vbOK},
        {"T_O", "Garlink", 2470, platform::vbCancel}, {"T_O", "Atlas", 2536, platform::vbOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.word);
        reset_tables();
        core::track_reset();
        core::save_reset();
        dir().write("no.list", "this is no list of any kind\r\n");
        job(c.code, c.word, "no.list", [&](test::Scripted& s) {
            s.box_text(c.box, c.answer);
            // lines skipped (2535) that were all the file held: nothing was taken, and said so
            if (c.box == 2536) s.box_text(c.code[0] == 'T' ? 9367 : 9366);
        });
        EXPECT_EQ(c.code[0] == 'T' ? core::track_anz : core::wayp_anz, -1);
        EXPECT_FALSE(core::read_took);
        EXPECT_TRUE(core::file_is_partial(path("no.list")));
        plain_save_asks_first("no.list", c.code[0] == 'T');
    }
}

// A read whose tables leave out part of the file (route points without their waypoint, a route
// left without points, a route twice, a route longer than a route holds) shows it in a box; the
// file is then read in part, and a plain save asks before it replaces the file without them.
TEST_F(ReaderRules, RoutesAndRoutePointsTheListDoesNotTakeLeaveTheFileReadInPart)
{
    // the own text list as the program writes it, with route lines added by hand (the separator
    // the writer chose between the fields: name, then the keys)
    auto own_text = [this](const std::string& file, const std::vector<std::string>& routes) {
        reset_tables();
        use(0, geo::datum_wgs);
        add_wp("W100", "", {semi(47.5), semi(8.25)});
        add_wp("W101", "", {semi(47.6), semi(8.35)});
        EXPECT_EQ(job("W_CW", "Roamkit", file), "OK");
        std::string text = dir().read(file);
        const char sep = text.find('\t') != std::string::npos ? '\t' : ';';
        text += "\r\n";
        for (const std::string& r : routes) {
            std::string line = r;
            std::replace(line.begin(), line.end(), ';', sep);
            text += line + "\r\n";
        }
        dir().write(file, text);
    };
    std::string long_route = "Datum,WGS84,WGS84,0,0,0,0,0\r\nRN,0 ,LONG\r\n";
    for (int i = 0; i <= core::max_wp_rou; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%04d", i);
        long_route += std::string("RP,D,") + name + " , 47.50000, 008." + std::to_string(10000 + i) +
                      ",05/01/2009,10:00:00,\r\n";
    }
    const struct {
        const char *what, *word, *file;
        std::vector<std::string> routes;   // own text list: its route lines
        std::string text;                  // else the file
        std::vector<int> boxes;
    } cases[] = {
        {"a route point without its waypoint", "Roamkit", "r1.txt", {"Route 01;RB;W100;W110"}, "", {1640}},
        {"a route twice", "Roamkit", "r2.txt", {"Route 01;RA;W100;W101", "Route 02;RA;W100;W101"}, "", {1750, 1760}},
        // Gardown laid out as its table says: a route whose one point names no waypoint is left
        // without points and goes
        {"a route left without points",
         "Gardown",
         "r.gd",
         {},
         "D  100   WGS 84\r\n"
         "W  W100   N47 30.0000 E008 15.0000     May 01 10:00:00 2009 \r\n"
         "R   1 RB\r\nWR W110  \r\nE   1\r\n",
         {1640, 1750}},
        // Waypoint+: a route of one point more than a route holds
        {"a route cut short", "Waypoint+", "r.txt", {}, long_route, {9300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.text.empty()) own_text(c.file, c.routes);
        else dir().write(c.file, c.text);
        // text 1760 is followed by the routes' names: its box is found by the text it begins with
        // (taken before the tables' reset, which the texts go with)
        const std::string removed = core::lang_text(1760);
        reset_tables();
        core::save_reset();
        core::hooks.selfil_show = nullptr;
        job("W_O", c.word, c.file, [&](test::Scripted& s) {
            for (int b : c.boxes) b == 1760 ? s.box(removed) : s.box_text(b);
        });
        EXPECT_GE(core::wayp_anz, 0);
        EXPECT_TRUE(core::file_is_partial(path(c.file)));
        plain_save_asks_first(c.file, false);
    }
}

// Garlink writes two-digit years; they read back within the receiver's time, which starts on
// 1989-12-31 and runs into 2058: 2030 and later stay in this century, 1999 in the last.
// python3: (date(2031,6,1) - date(1989,12,31)).days * 86400 = 1306972800;
// (date(1999,12,31) - date(1989,12,31)).days * 86400 = 315532800;
// (date(2045,1,2) - date(1989,12,31)).days * 86400 = 1735862400.
TEST_F(ReaderRules, GarlinkYearsFrom2030OnReadBack)
{
    const int32_t days_2031 = 1306972800, days_1999 = 315532800, days_2045 = 1735862400;
    reset_tables();
    add_wp("LATE", "", {semi(47.5), semi(8.5)}, days_2031 + 12 * 3600);
    add_wp("OLD", "", {semi(47.6), semi(8.6)}, days_1999 + 3600);
    ASSERT_EQ(job("W_CW", "Garlink", "y.swp"), "OK");
    ASSERT_NE(dir().read("y.swp").find(" 31.06.01 12:00 "), std::string::npos) << dir().read("y.swp");
    reset_tables();
    job("W_O", "Garlink", "y.swp");
    ASSERT_EQ(core::wayp_anz, 1);
    EXPECT_EQ(core::wayp[0].time, days_2031 + 1);   // the day at 00:00:01
    EXPECT_EQ(core::wayp[1].time, days_1999 + 1);

    test::track_add(semi(47.5), semi(8.5), days_2045 + 3661, true, 1, "", 100);
    test::track_add(semi(47.6), semi(8.6), days_1999 + 7, false, 0, "", 100);
    ASSERT_EQ(job("T_C", "Garlink", "y.twp"), "OK");
    core::track_reset();
    job("T_O", "Garlink", "y.twp");
    ASSERT_EQ(core::track_anz, 1);
    EXPECT_EQ(core::track_pts[0].time, days_2045 + 3661);
    EXPECT_EQ(core::track_pts[1].time, days_1999 + 7);
}

// A ".utm" file of waypoints that no UTM zone holds (south of the bands at 80 degrees south) names
// no zone in its box ("UTM zone 00 N" named one that does not exist); the save is not complete.
TEST_F(ReaderRules, CorpsconWithoutAnyZoneSaysSo)
{
    dir().write("c_header.utm", "; CORPSCON, UTM Zone = ##\r\n");
    reset_tables();
    add_wp("SOUTH", "", {semi(-82.0), semi(10.0)});
    add_wp("POLE", "", {semi(-89.0), semi(-60.0)});
    const std::string box = core::lang_text(core::count_text(core::wp_no_utm_zone_texts, 2), 2, formats::path_msg(path("p.utm")));
    EXPECT_EQ(job("W_CW", "CORPSCON", "p.utm", [&](test::Scripted& s) { s.box(box, platform::vbOK, true); }), "");
}

}   // namespace

// A text file saved as UTF-8 (another program's, or one of ours opened and saved in an editor)
// reads as the text it holds, in every text format: the list of a waypoint named and commented
// with letters beyond ASCII (in whatever field the format keeps) is written, its file turned into
// UTF-8 by Qt's converter (QString::toUtf8 of the Windows-1252 text), and read: the same waypoint
// as from the Windows-1252 file. A character Windows-1252 does not have (U+6771) before its euro
// sign is read as "?" and told (text 2538, with its line), and the file counts as read in
// part.
TEST_F(ReaderRules, Utf8FilesReadAsTheTextTheyHold)
{
    const struct {
        const char *word, *file, *input, *answer;
        bool no_datum;   // the read asks whether to take the file in WGS 84 (text 2990)
    } cases[] = {
        {"Roamkit", "u.txt", nullptr, nullptr, false},   {"OziExplorer", "u.wpt", nullptr, nullptr, false},
        {"Waypoint+", "u.txt", nullptr, nullptr, false}, {"Fugawi", "u.txt", "Fugawi", "3", true},
        {"StreetAtlas", "u.txt", nullptr, nullptr, true}, {"Atlas", "u.bna", nullptr, nullptr, false},
        {"PCX5", "u.wpt", "PCX5", "2.08", false},        {"Garlink", "u.swp", nullptr, nullptr, false},
        {"Gardown", "u.gd", nullptr, nullptr, false},
    };
    auto read_back = [&](const auto& c, const std::string& bytes, const std::string& told) {
        dir().write(c.file, bytes);
        reset_tables();
        job("W_O", c.word, c.file, [&](test::Scripted& s) {
            if (c.no_datum) s.box_text(2990);
            if (!told.empty()) s.box(told, platform::vbOK, true);
        });
        EXPECT_EQ(core::wayp_anz, 0) << bytes;
        return core::wayp_anz == 0 ? core::wayp[0].name() + "|" + core::wayp[0].comment() : std::string();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        reset_tables();
        use(0, geo::datum_wgs);
        add_wp("GR\xDC\xDF" "E", "Gr\xFC\xDF" "e 5 \x80", {semi(47.5), semi(8.5)});
        ASSERT_EQ(job("W_CW", c.word, c.file,
                      [&](test::Scripted& s) {
                          if (c.input) s.input(c.input, c.answer);
                      }),
                  "OK");
        const std::string written = dir().read(c.file);
        const std::string as_1252 = read_back(c, written, "");
        const std::string utf8 = platform::to_q(written).toStdString();
        ASSERT_NE(utf8, written);   // the file holds letters beyond ASCII
        EXPECT_EQ(read_back(c, utf8, ""), as_1252);
        EXPECT_FALSE(core::file_is_partial(path(c.file)));
        // a character the program's text cannot hold, before the euro sign (the last letter
        // beyond ASCII the writers keep in the waypoint's line)
        std::string unfit = utf8;
        const size_t at = unfit.rfind("\xE2\x82\xAC");
        ASSERT_NE(at, std::string::npos) << utf8;
        unfit.insert(at, "\xE6\x9D\xB1");
        const int line = int(std::count(unfit.begin(), unfit.begin() + long(at), '\n')) + 1;
        const std::string got = read_back(c, unfit, core::lang_text(2538, formats::path_msg(path(c.file)), 1, line));
        EXPECT_NE(got.find('?'), std::string::npos) << got;
        EXPECT_TRUE(core::file_is_partial(path(c.file)));
    }
}

// The encoding is decided line by line. A UTF-8 file with one line that is no UTF-8 (a byte
// damaged, a Windows-1252 letter typed in by another editor, its last character cut, an overlong
// form) reads every other line as UTF-8, the umlauts whole; the odd line is read as Windows-1252
// and told with its number (text 2542), the file read in part. Through the whole-file reading
// (StreetAtlas) and the streaming one (OziExplorer). A file without any UTF-8 line is
// Windows-1252 as before: nothing told, an overlong form's bytes its letters.
TEST_F(ReaderRules, TheEncodingIsDecidedPerLine)
{
    const std::string ozi_head = "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n";
    const auto ozi = [&](const std::string& c1, const std::string& c2, const std::string& c3, int pad = 0) {
        // `pad` waypoint lines of ASCII before (the file read in blocks as its lines are taken)
        std::string ascii;
        for (int i = 0; i < pad; ++i)
            ascii += "9,P" + std::to_string(100 + i) + ",45." + std::to_string(100 + i) + "000,7.000000,,0,1,3,0,65535,plain,0,0,0,-777,6,0,17\r\n";
        return ozi_head + ascii + "1,BRUCKE,47.502057,8.259054,,0,1,3,0,65535," + c1 + ",0,0,0,-777,6,0,17\r\n" +
               "2,NORD,47.600000,8.300000,,0,1,3,0,65535," + c2 + ",0,0,0,-777,6,0,17\r\n" +
               "3,SUED,46.000000,-7.500000,,0,1,3,0,65535," + c3 + ",0,0,0,-777,6,0,17\r\n";
    };
    const auto atlas = [](const std::string& c1, const std::string& c2, const std::string& c3) {
        return "47.50206,8.25905,BRUCKE " + c1 + "\r\n47.60000,8.30000,NORD " + c2 + "\r\n46.00000,-7.50000,SUED " + c3;
    };
    const std::string bruecke = "Br\xC3\xBC" "cke \xC3\xBC" "ber", gruesse = "Gr\xC3\xBC\xC3\x9F" "e";
    const struct {
        const char* what;
        bool streamed;        // OziExplorer, else StreetAtlas
        std::string c3;       // the third waypoint's comment as the file holds it
        int odd_line;         // the line told as no UTF-8 (0: none)
        std::string comment3; // the third comment as read (Windows-1252), when checked
        int pad = 0;          // ASCII waypoint lines before the three (OziExplorer)
    } cases[] = {
        {"a Windows-1252 letter after 500 lines of ASCII", true, "S\xFC" "d", 507, "S\xFC" "d", 500},
        {"all lines UTF-8 after 500 lines of ASCII", true, "S\xC3\xBC" "d", 0, "S\xFC" "d", 500},
        {"a Windows-1252 letter", true, "S\xFC" "d", 7, "S\xFC" "d"},
        {"a Windows-1252 letter", false, "S\xFC" "d", 3, "S\xFC" "d"},
        {"a damaged byte", true, "S\xC3(d", 7, "S\xC3(d"},
        {"a damaged byte", false, "S\xC3(d", 3, "S\xC3(d"},
        {"an overlong form", true, "S\xC1\xBC" "d", 7, "S\xC1\xBC" "d"},
        {"an overlong form of three bytes", false, "S\xE0\x83\xBC" "d", 3, "S\xE0\x83\xBC" "d"},
        {"the last character cut", false, "S\xC3", 3, "S\xC3"},
        {"all lines UTF-8", true, "S\xC3\xBC" "d", 0, "S\xFC" "d"},
        {"all lines UTF-8", false, "S\xC3\xBC" "d", 0, "S\xFC" "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << (c.streamed ? ", OziExplorer" : ", StreetAtlas"));
        const char* file = c.streamed ? "e.wpt" : "e.txt";
        dir().write(file, c.streamed ? ozi(bruecke, gruesse, c.c3, c.pad) : atlas(bruecke, gruesse, c.c3));
        reset_tables();
        job("W_O", c.streamed ? "OziExplorer" : "StreetAtlas", file, [&](test::Scripted& s) {
            if (!c.streamed) s.box_text(2990);
            if (c.odd_line)
                s.box(core::lang_text(2542, formats::path_msg(path(file)), 1, std::to_string(c.odd_line)), platform::vbOK,
                      true);
        });
        ASSERT_EQ(core::wayp_anz, 2 + c.pad);
        const auto comment = [&](int i) {
            // StreetAtlas keeps name and comment in one text, in upper case
            const std::string t = vb::trim(core::wayp[c.pad + i].comment());
            return c.streamed ? t : t.substr(t.find(' ') + 1);
        };
        const auto as_kept = [&](const std::string& t) { return c.streamed ? t : vb::ucase(t); };
        EXPECT_EQ(comment(0), as_kept("Br\xFC" "cke \xFC" "ber"));
        EXPECT_EQ(comment(1), as_kept("Gr\xFC\xDF" "e"));
        EXPECT_EQ(comment(2), as_kept(c.comment3));
        EXPECT_EQ(core::file_is_partial(path(file)), c.odd_line != 0);
    }
    // the odd line before the first UTF-8 one (the streaming read decides at the first byte above
    // ASCII, looking on to the first UTF-8 line)
    {
        SCOPED_TRACE("a Windows-1252 line first, OziExplorer");
        dir().write("f.wpt", ozi("Br\xFC" "cke", gruesse, "S\xC3\xBC" "d", 300));
        reset_tables();
        job("W_O", "OziExplorer", "f.wpt", [&](test::Scripted& s) {
            s.box(core::lang_text(2542, formats::path_msg(path("f.wpt")), 1, "305"), platform::vbOK, true);
        });
        ASSERT_EQ(core::wayp_anz, 302);
        EXPECT_EQ(vb::trim(core::wayp[300].comment()), "Br\xFC" "cke");
        EXPECT_EQ(vb::trim(core::wayp[301].comment()), "Gr\xFC\xDF" "e");
        EXPECT_EQ(vb::trim(core::wayp[302].comment()), "S\xFC" "d");
        EXPECT_TRUE(core::file_is_partial(path("f.wpt")));
    }
    // Windows-1252 files: nothing told, each byte its letter
    for (const bool streamed : {true, false}) {
        SCOPED_TRACE(streamed ? "Windows-1252, OziExplorer" : "Windows-1252, StreetAtlas");
        const char* file = streamed ? "w.wpt" : "w.txt";
        const std::string c1 = "Br\xFC" "cke", c2 = "\xC1\xBC" "x";
        dir().write(file, streamed ? ozi(c1, c2, "S\xFC" "d") : atlas(c1, c2, "S\xFC" "d"));
        reset_tables();
        job("W_O", streamed ? "OziExplorer" : "StreetAtlas", file, [&](test::Scripted& s) {
            if (!streamed) s.box_text(2990);
        });
        ASSERT_EQ(core::wayp_anz, 2);
        EXPECT_NE(core::wayp[0].comment().find(streamed ? c1 : vb::ucase(c1)), std::string::npos);
        EXPECT_NE(core::wayp[1].comment().find(streamed ? c2 : vb::ucase(c2)), std::string::npos);
        EXPECT_FALSE(core::file_is_partial(path(file)));
    }
}
