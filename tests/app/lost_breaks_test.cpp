// A single lost line break anywhere in a file the program wrote (or gpsbabel wrote), opened through
// the main window's open command (the track through the track open's job): every record of the
// file is taken, or the read tells what it left (a box) and the file counts as read in part, so
// that a plain save asks before it replaces the file. The Fugawi files' dates and times read back
// in every locale, and a route's end run into its last point line leaves the later routes whole.
#include "read_damage_support.h"

#include "app/op.h"
#include "core/count_text.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/settings.h"
#include "core/track.h"
#include "formats/foreign.h"
#include "formats/formats.h"
#include "formats/fugawi.h"
#include "formats/selfil.h"
#include "support/track_points.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>

using namespace cmdstest;
using namespace readdamage;

namespace {


// The texts made by taking out one line break of `text` each: the break at the end of every line
// but the last (CR LF, LF or CR), with the line number it ended.
std::vector<std::pair<int, std::string>> each_break_lost(const std::string& text)
{
    std::vector<std::pair<int, std::string>> r;
    int line = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        size_t n = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        ++line;
        if (i + n < text.size()) r.emplace_back(line, text.substr(0, i) + text.substr(i + n));
        i += n - 1;
    }
    return r;
}

// The texts made by putting the line `empty` (nothing, blanks or a tab), with the file's own line
// end, after each line from line `from` on (after the last line too), with the line it follows.
std::vector<std::pair<int, std::string>> each_empty_line_added(const std::string& text, int from,
                                                               const std::string& empty)
{
    const std::string nl = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::vector<std::pair<int, std::string>> r;
    int line = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        if (++line >= from) r.emplace_back(line, text.substr(0, i + 1) + empty + nl + text.substr(i + 1));
    }
    return r;
}

// The text with LF line ends in place of CR LF.
std::string lf_ends(std::string text)
{
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

class LostBreaks : public ReadDamage {
protected:
    // Every single lost line break of `file` as it stands: the open takes every record of the
    // whole file, or it tells of what it left and the file is read in part, and a plain save asks.
    void every_break(const std::string& word, const std::string& file, bool track)
    {
        const std::string text = dir.read(file);
        Content whole;
        {
            Answers a;
            if (track) open_track(word, file, a);
            else open(word, file);
            EXPECT_TRUE(a.told.empty()) << word << " " << file << " whole: " << joined(a.told);
            EXPECT_FALSE(core::file_is_partial(path(file)));
            whole = content();
            ASSERT_FALSE(track ? whole.track.empty() : whole.wps.empty()) << text;
        }
        for (const auto& [line, damaged] : each_break_lost(text)) {
            SCOPED_TRACE(testing::Message() << word << " " << file << ", break after line " << line);
            dir.write(file, damaged);
            Answers a;
            if (track) open_track(word, file, a);
            else open(word, file);
            const Content got = content();
            const bool partial = core::file_is_partial(path(file));
            if (got == whole) continue;   // every record taken
            EXPECT_TRUE(partial && !a.told.empty())
                << "lost without a word:\nwhole wps\n"
                << joined(whole.wps) << "routes\n"
                << joined(whole.routes) << "got wps\n"
                << joined(got.wps) << "routes\n"
                << joined(got.routes) << "track " << whole.track.size() << " -> " << got.track.size() << "\n"
                << damaged;
            // a plain save asks before it replaces the file; No and a cancelled Save As keep it
            if (partial) plain_save_keeps(file, track, damaged, a);
        }
        dir.write(file, text);
    }

    // An empty line put after each line of `file` from line `from` on (after the head), as nothing,
    // as blanks and as a tab: the open takes what the file without it gives and tells nothing.
    void every_empty_line(const std::string& word, const std::string& file, bool track, int from)
    {
        const std::string text = dir.read(file);
        const Content whole = whole_read(word, file, track);
        ASSERT_FALSE(track ? whole.track.empty() : whole.wps.empty()) << text;
        std::vector<std::pair<int, std::string>> damaged;
        for (const char* empty : {"", "   ", "\t"})
            for (auto& d : each_empty_line_added(text, from, empty)) damaged.push_back(std::move(d));
        // several at the end of the file
        const std::string nl = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
        damaged.emplace_back(0, text + nl + "  " + nl + "\t" + nl + nl);
        for (const auto& [line, t] : damaged) {
            SCOPED_TRACE(testing::Message() << word << " " << file << ", empty line after line " << line);
            dir.write(file, t);
            Answers a;
            if (track) open_track(word, file, a);
            else open(word, file);
            EXPECT_TRUE(a.told.empty()) << joined(a.told);
            EXPECT_FALSE(core::file_is_partial(path(file)));
            const Content got = content();
            EXPECT_TRUE(got == whole) << "whole wps\n"
                                      << joined(whole.wps) << "routes\n"
                                      << joined(whole.routes) << "got wps\n"
                                      << joined(got.wps) << "routes\n"
                                      << joined(got.routes) << "track " << whole.track.size() << " -> "
                                      << got.track.size() << "\n"
                                      << t;
        }
        dir.write(file, text);
    }
};

// Files the program writes, every format with waypoints (and routes where it writes them) and every
// format with a track; each line break of each file lost in turn.
TEST_F(LostBreaks, EveryLostLineBreakOfAProgramWrittenFileTakesTheRecordOrTellsAndMarksTheRead)
{
    dir.write("c_header.geo", "; CORPSCON geographic\r\n; Datum WGS 84\r\n");
    const struct {
        const char *word, *file, *code;
    } wp_files[] = {
        {"Roamkit", "w.txt", "W_CWR"}, {"OziExplorer", "w.wpt", "W_CWR"}, {"Waypoint+", "p.txt", "W_CWR"},
        {"PCX5", "x.wpt", "W_CW"},     {"Garlink", "w.swp", "W_CW"},      {"Gardown", "w.gd", "W_CWR"},
        {"Atlas", "w.bna", "W_CWR"},   {"Fugawi", "f.txt", "W_CW"},       {"StreetAtlas", "s.txt", "W_CW"},
        {"CORPSCON", "w.geo", "W_CW"},
    };
    for (const auto& w : wp_files) {
        SCOPED_TRACE(w.word);
        core::wayp_anz = -1;
        core::rou_anz = -1;
        if (core::hooks.main_list_clear) core::hooks.main_list_clear();
        the_list();
        {
            Answers a;
            run(w.code, w.word, w.file, a);
        }
        every_break(w.word, w.file, false);
        if (std::string(w.word) == "OziExplorer") every_break(w.word, "w.rte", false);
    }
    // the names receivers give (all digits, which a lost break joins to the number before them) and
    // texts that end in a digit or a dot (which a lost break joins to the next line's latitude)
    for (const auto& w : wp_files) {
        SCOPED_TRACE(testing::Message() << w.word << " digit names");
        core::wayp_anz = -1;
        core::rou_anz = -1;
        if (core::hooks.main_list_clear) core::hooks.main_list_clear();
        the_digit_list();
        {
            Answers a;
            run(w.code, w.word, w.file, a);
        }
        every_break(w.word, w.file, false);
        if (std::string(w.word) == "OziExplorer") every_break(w.word, "w.rte", false);
    }
    const struct {
        const char *word, *file;
    } track_files[] = {
        {"Roamkit", "t.txt"}, {"OziExplorer", "t.plt"}, {"Waypoint+", "tp.txt"},
        {"PCX5", "t.trk"},    {"Garlink", "t.twp"},     {"Gardown", "t.gd"},
        {"Atlas", "t.bna"},   {"Fugawi", "tf.txt"},     {"StreetAtlas", "ts.txt"},
    };
    for (const auto& t : track_files) {
        SCOPED_TRACE(testing::Message() << t.word << " track");
        the_track();
        {
            Answers a;
            run("T_C", t.word, t.file, a);
        }
        every_break(t.word, t.file, true);
    }
}

// The OziExplorer files gpsbabel writes, each line break lost in turn.
// Made by: gpsbabel -w|-r|-t -i gpx -f in.gpx -o ozi -F g.wpt|g.rte|g.plt, in.gpx holding the
// waypoints WPA (47.5, 8.25, 420 m, 2009-05-01 10:00Z, "first"), WPB (47.6, 8.35, 11:00Z, "second")
// and WPC (47.7, 8.45, "third"), the routes RONE (WPA, WPB) and RTWO (WPB, WPC), and the track T1 of
// three points a minute apart from 2009-05-01 10:00Z.
TEST_F(LostBreaks, EveryLostLineBreakOfAGpsbabelOziExplorerFileTakesTheRecordOrTells)
{
    dir.write("g.wpt",
              "OziExplorer Waypoint File Version 1.1\nWGS 84\nReserved 2\nReserved 3\n"
              "1,WPA,47.500000,8.250000,39934.4166667,0,1,3,0,65535,first,0,0,0,1378,6,0,17\n"
              "2,WPB,47.600000,8.350000,39934.4583333,0,1,3,0,65535,second,0,0,0,-777,6,0,17\n"
              "3,WPC,47.700000,8.450000,,0,1,3,0,65535,third,0,0,0,-777,6,0,17\n");
    dir.write("g.rte",
              "OziExplorer Route File Version 1.0\nWGS 84\nReserved 1\nReserved 2\n"
              "R,1,RONE,,\n"
              "W,1,,1,WPA,47.500000,8.250000,,0,1,3,0,65535,,0,0\n"
              "W,1,,2,WPB,47.600000,8.350000,,0,1,3,0,65535,,0,0\n"
              "R,2,RTWO,,\n"
              "W,2,,1,WPB,47.600000,8.350000,,0,1,3,0,65535,,0,0\n"
              "W,2,,2,WPC,47.700000,8.450000,,0,1,3,0,65535,,0,0\n");
    dir.write("g.plt",
              "OziExplorer Track Point File Version 2.1\nWGS 84\nAltitude is in Feet\nReserved 3\n"
              "0,2,255,T1,0,0,2,8421376\n0\n"
              "47.500000,8.250000,1,-777.0,39934.4166667,,\n"
              "47.510000,8.260000,0,-777.0,39934.4173611,,\n"
              "47.520000,8.270000,0,-777.0,39934.4180556,,\n");
    every_break("OziExplorer", "g.wpt", false);
    every_break("OziExplorer", "g.rte", false);
    every_break("OziExplorer", "g.plt", true);
}

// A route's last point line run into the line that ends it: the own text list's "<end>" line, the
// OziExplorer route file's next "R" line. The route ends there (without that point, which the box
// names with its line); the route after it keeps its own points and is not swallowed by the first.
TEST_F(LostBreaks, ARoutesEndRunIntoItsLastPointLineLeavesTheLaterRoutesWhole)
{
    const struct {
        const char *word, *file, *written, *cut;   // the break before `cut` goes
    } cases[] = {{"Roamkit", "e.txt", "e.txt", "\r\n<end>"}, {"OziExplorer", "e.rte", "e.wpt", "\r\nR,1 "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        {
            Answers a;
            core::wayp_changed = false;
            core::data_new();
            the_list();
            run("W_CWR", c.word, c.written, a);
        }
        std::string text = dir.read(c.file);
        const size_t at = text.find(c.cut);
        ASSERT_NE(at, std::string::npos) << text;
        text.erase(at, 2);
        dir.write(c.file, text);
        Answers a;
        open(c.word, c.file);
        EXPECT_EQ(content().routes, (std::vector<std::string>{"RONE:WPA   $", "RTWO:WPB   $WPC   $"})) << text;
        EXPECT_EQ(core::wayp_anz, 2);
        EXPECT_EQ(a.told.size(), 1u) << joined(a.told);
        EXPECT_TRUE(!a.told.empty() && test::matches_text(2536, a.told[0])) << joined(a.told);
        EXPECT_TRUE(core::file_is_partial(path(c.file)));
    }
}

// An empty line, or one of blanks or a tab only, between two waypoints, between two routes, between
// two points of a route, between two track points, or after the last record of an OziExplorer file:
// the open takes every record the file without it gives, tells nothing, and counts the file as
// read whole. The files are the program's own (written by the save commands) and gpsbabel's, each
// with CR LF and with LF line ends. gpsbabel's were made by:
//   gpsbabel -i unicsv -f w.csv -o ozi -F g.wpt   (w.csv: "name,lat,lon,comment", then
//     "WPA,47.5,8.25,first", "WPB,47.6,8.35,second", "WPC,47.7,8.45,third")
//   gpsbabel -r -i gpx -f r.gpx -o ozi -F g.rte   (r.gpx: the route RONE over WPA, WPB, WPC and
//     RTWO over WPB, WPC at the positions above)
//   gpsbabel -t -i gpx -f r.gpx -o ozi -F g.plt   (r.gpx: the track T1 of 47.5/8.25, 47.51/8.26,
//     47.52/8.27 a minute apart from 2009-05-01T10:00:00Z)
TEST_F(LostBreaks, AnEmptyLineAnywhereAmongTheRecordsOfAnOziExplorerFileIsPassedOver)
{
    const std::string g_wpt =
        "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n"
        "1,WPA,47.500000,8.250000,,0,1,3,0,65535,first,0,0,0,-777,6,0,17\r\n"
        "2,WPB,47.600000,8.350000,,0,1,3,0,65535,second,0,0,0,-777,6,0,17\r\n"
        "3,WPC,47.700000,8.450000,,0,1,3,0,65535,third,0,0,0,-777,6,0,17\r\n";
    const std::string g_rte =
        "OziExplorer Route File Version 1.0\r\nWGS 84\r\nReserved 1\r\nReserved 2\r\n"
        "R,1,RONE,,\r\n"
        "W,1,,1,WPA,47.500000,8.250000,,0,1,3,0,65535,,0,0\r\n"
        "W,1,,2,WPB,47.600000,8.350000,,0,1,3,0,65535,,0,0\r\n"
        "W,1,,3,WPC,47.700000,8.450000,,0,1,3,0,65535,,0,0\r\n"
        "R,2,RTWO,,\r\n"
        "W,2,,1,WPB,47.600000,8.350000,,0,1,3,0,65535,,0,0\r\n"
        "W,2,,2,WPC,47.700000,8.450000,,0,1,3,0,65535,,0,0\r\n";
    const std::string g_plt =
        "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\n"
        "Reserved 3\r\n0,2,255,T1,0,0,2,8421376\r\n0\r\n"
        "47.500000,8.250000,1,-777.0,39934.4166667,,\r\n"
        "47.510000,8.260000,0,-777.0,39934.4173611,,\r\n"
        "47.520000,8.270000,0,-777.0,39934.4180556,,\r\n";
    the_list_and_track();
    {
        Answers a;
        run("W_CWR", "OziExplorer", "w.wpt", a);
        run("T_C", "OziExplorer", "t.plt", a);
    }
    const struct {
        const char* file;
        std::string text;
        bool track;
        int head;   // the head lines, read by their place
    } files[] = {
        {"w.wpt", dir.read("w.wpt"), false, 4},
        {"w.rte", dir.read("w.rte"), false, 4},
        {"t.plt", dir.read("t.plt"), true, 6},
        {"g.wpt", g_wpt, false, 4},
        {"g.rte", g_rte, false, 4},
        {"g.plt", g_plt, true, 6},
    };
    for (const auto& c : files) {
        for (const std::string& text : {c.text, lf_ends(c.text)}) {
            dir.write(c.file, text);
            every_empty_line("OziExplorer", c.file, c.track, c.head);
        }
    }
}

// A lost line break before a CORPSCON waypoint whose name is all digits (the receivers' default
// names; the seconds of the line before take its digits), and after a StreetAtlas text that ends
// in a digit or a dot (the next latitude joins its digits): the open tells of the damaged line and
// counts the file as read in part, so a plain save asks and No leaves the file as it was. The same
// files with their line breaks are read whole without a box, the texts with numbers in them too.
// The files are laid out by hand from the formats' line layouts. CORPSCON ".geo": the name padded
// to 6 characters, 14 blanks, ",", the latitude "dd mm ss.s", ",", the longitude "ddd mm ss.s";
// ".utm": the same with " easting" and " northing" in whole metres after a head line naming the
// zone (GeoConvert -u -z 32: 47.5 8.25 -> 443515 5261002, 47.6 8.35 -> 451139 5272048,
// 47.7 8.45 -> 458735 5283104).
// StreetAtlas: latitude, longitude, text.
TEST_F(LostBreaks, ALostBreakBeforeADigitNameOrAfterATextEndingInADigitIsTold)
{
    const std::string pad(17, ' ');
    const std::string geo =
        "; CORPSCON geographic\r\n"
        "001" +
        pad +
        ",47 30 00.0,008 15 00.0\r\n"
        "002" +
        pad +
        ",47 36 00.0,008 21 00.0\r\n"
        "003" +
        pad + ",47 42 00.0,008 27 00.0\r\n";
    const std::string utm =
        "; CORPSCON, UTM Zone = 32\r\n"
        "001" +
        pad +
        ", 443515, 5261002\r\n"
        "002" +
        pad +
        ", 451139, 5272048\r\n"
        "003" +
        pad + ", 458735, 5283104\r\n";
    const std::string sa_wp =
        "47.50000,008.25000,WPA Hut 2\r\n"
        "47.60000,008.35000,WPB second\r\n"
        "47.70000,008.45000,WPC Km 12.\r\n"
        "47.80000,008.55000,WPD Ref 3.5\r\n"
        "47.90000,008.65000,WPE last\r\n";
    const std::string sa_track =
        "47.50000,008.25000,Hut 2\r\n"
        "47.51000,008.26000,Km 12.\r\n"
        "47.52000,008.27000,9\r\n"
        "-47.53000,-008.28000,7\r\n";
    const struct {
        const char *word, *file;
        const std::string& text;
        bool track;
        const char* cut;   // the line break before this goes
    } cases[] = {
        {"CORPSCON", "c.geo", geo, false, "002"},
        {"CORPSCON", "c.geo", geo, false, "003"},
        {"CORPSCON", "c.utm", utm, false, "002"},
        {"CORPSCON", "c.utm", utm, false, "003"},
        {"StreetAtlas", "s.txt", sa_wp, false, "47.60000"},
        {"StreetAtlas", "s.txt", sa_wp, false, "47.80000"},
        {"StreetAtlas", "s.txt", sa_wp, false, "47.90000"},
        {"StreetAtlas", "ts.txt", sa_track, true, "47.51000"},
        {"StreetAtlas", "ts.txt", sa_track, true, "47.52000"},
        {"StreetAtlas", "ts.txt", sa_track, true, "-47.53000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << " " << c.file << ", break before " << c.cut);
        dir.write(c.file, c.text);
        const Content whole = whole_read(c.word, c.file, c.track);
        EXPECT_EQ(c.track ? whole.track.size() : whole.wps.size(),
                  size_t(std::count(c.text.begin(), c.text.end(), '\n')) - (c.text[0] == ';' ? 1 : 0));
        std::string damaged = c.text;
        const size_t at = damaged.find(std::string("\r\n") + c.cut);
        ASSERT_NE(at, std::string::npos);
        damaged.erase(at, 2);
        dir.write(c.file, damaged);
        Answers a;
        if (c.track) open_track(c.word, c.file, a);
        else open(c.word, c.file);
        ASSERT_EQ(a.told.size(), 1u) << joined(a.told) << damaged;
        EXPECT_TRUE(test::matches_text(2536, a.told[0])) << a.told[0];
        EXPECT_TRUE(core::file_is_partial(path(c.file)));
        // a plain save asks before it replaces the file; No and a cancelled Save As keep it
        if (c.track) core::track_file = path(c.file);
        else core::wayp_file = path(c.file);
        core::hooks.selfil_show = formats::selfil_show;
        if (c.track) core::track_datei_speichern(0);
        else core::Wayp_Datei_Speichern(0);
        EXPECT_EQ(a.save_asked, 1);
        EXPECT_EQ(dir.read(c.file), damaged);
    }
}

// The Fugawi files the program writes with the default date style (the locale's short date and,
// for the track, the time "hh:mm:ss") read back with their dates and times in every locale: the
// two-digit years of de_DE ("05.03.04") and en_US ("3/5/04") as the platform's date window reads
// them, the time field of the track joined to dates of every length (en_GB "05/03/2004", C
// "5 Mar 2004"). The locale is the program's own: its dates follow the default QLocale.
// Times in seconds from 1989-12-31, by python3: (datetime(2004,3,5,14,30) - datetime(1989,12,31))
// .total_seconds() = 447431400; 1999-12-31 23:59:59 = 315619199; 2029-06-01 08:00:07 = 1243929607;
// the days at 00:00: 447379200, 315532800, 1243900800.
TEST_F(LostBreaks, FugawiFilesReadBackWithTheirDatesAndTimesInEveryLocale)
{
    const int32_t times[] = {447431400, 315619199, 1243929607};
    const int32_t days[] = {447379200, 315532800, 1243900800};
    const QLocale locales[] = {QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale::c()};
    for (const QLocale& l : locales) {
        SCOPED_TRACE(l.name().toStdString());
        QLocale::setDefault(l);
        core::wayp_anz = -1;
        core::rou_anz = -1;
        if (core::hooks.main_list_clear) core::hooks.main_list_clear();
        core::track_reset();
        for (int i = 0; i < 3; ++i) {
            wp("WP" + std::to_string(i), deg(47.5 + i / 10.0, 8.25), times[i]);
            test::track_add(semi(47.5 + i / 100.0), semi(8.25), times[i], i == 0, 1, "", 100);
        }
        {
            Answers a;
            run("W_CW", "Fugawi", "fw.txt", a);
            run("T_C", "Fugawi", "ft.txt", a);
            EXPECT_TRUE(a.told.empty()) << joined(a.told);
        }
        Answers a;
        open("Fugawi", "fw.txt");
        open_track("Fugawi", "ft.txt", a);
        EXPECT_TRUE(a.told.empty()) << joined(a.told);
        ASSERT_EQ(core::wayp_anz, 2) << dir.read("fw.txt");
        ASSERT_EQ(core::track_anz, 2) << dir.read("ft.txt");
        std::vector<int32_t> wp_times;
        for (int i = 0; i <= 2; ++i) wp_times.push_back(core::wayp[i].time);
        std::sort(wp_times.begin(), wp_times.end());
        std::vector<int32_t> want_days(std::begin(days), std::end(days));
        std::sort(want_days.begin(), want_days.end());
        EXPECT_EQ(wp_times, want_days) << dir.read("fw.txt");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(core::track_pts[size_t(i)].time, times[i]) << dir.read("ft.txt");
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// The same walk on files the program writes with other settings a user chooses: the Fugawi date
// style "yyyymmdd" (profile key "Fugawi" above 2) and the short dates of en_US; the formats that
// write the main window's position format (BNA, CORPSCON, the own text list) in UTM.
TEST_F(LostBreaks, EveryLostLineBreakUnderOtherSettingsTakesTheRecordOrTells)
{
    dir.write("c_header.utm", "; CORPSCON, UTM Zone = ##\r\n");
    const struct {
        const char* what;
        std::function<void()> settings;
        std::vector<std::pair<const char*, const char*>> files;   // format word, file
    } cases[] = {
        {"Fugawi yyyymmdd", [] { core::ini_put(core::profil_akt, "Fugawi", "3"); }, {{"Fugawi", "f3.txt"}}},
        {"Fugawi en_US",
         [] {
             core::ini_put(core::profil_akt, "Fugawi", "2");
             QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
         },
         {{"Fugawi", "fu.txt"}}},
        {"UTM", [] { formats::posform_choose(3); }, {{"Atlas", "u.bna"}, {"CORPSCON", "u.utm"}, {"Roamkit", "u.txt"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.settings();
        for (const auto& [word, file] : c.files) {
            SCOPED_TRACE(word);
            core::wayp_anz = -1;
            core::rou_anz = -1;
            if (core::hooks.main_list_clear) core::hooks.main_list_clear();
            the_list();
            const bool routes = std::string(word) != "Fugawi" && std::string(word) != "CORPSCON";
            {
                Answers a;
                run(routes ? "W_CWR" : "W_CW", word, file, a);
            }
            every_break(word, file, false);
            if (std::string(word) == "CORPSCON") continue;
            the_track();
            const std::string track_file = std::string("t") + file;
            {
                Answers a;
                run("T_C", word, track_file, a);
            }
            every_break(word, track_file, true);
        }
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        formats::posform_choose(0);
    }
}

// A file that holds waypoints and the track side by side: a Waypoint+ text file (its lines told
// apart by their keys "WP", "RN"/"RP" and "TP"), a BNA file with a waypoint record beside the
// track's line record. Opening the waypoints and saving them, or opening the track and saving it,
// would write the file without the other records: the save asks first, and No leaves the file as
// it was. The files are laid out by hand from the formats' lines (src/formats/wpplus.h, bna.h).
TEST_F(LostBreaks, AFileWithWaypointsAndTrackIsAskedAboutBeforeEitherSaveReplacesIt)
{
    const std::string wpplus =
        "Datum,WGS 84,WGS 84,0,0,0,0,0\r\n"
        "WP,D,WPA           ,  47.50000000,   8.25000000,03/05/2004,14:30:00,first\r\n"
        "WP,D,WPB           ,  47.60000000,   8.35000000,03/05/2004,15:30:00,second\r\n"
        "TP,D,  47.50000000,   8.25000000,03/05/2004,14:30:00, 1 \r\n"
        "TP,D,  47.51000000,   8.26000000,03/05/2004,14:31:00, 0 \r\n";
    const std::string bna =
        "\"WPA\",\"first\",1 \r\n8.25000,47.50000\r\n"
        "\"Track\",\"Track\",-2 \r\n8.25000,47.50000\r\n8.26000,47.51000\r\n";
    const struct {
        const char *word, *file;
        std::string text;
        bool track;
    } cases[] = {
        {"Waypoint+", "both.txt", wpplus, false},
        {"Waypoint+", "both.txt", wpplus, true},
        {"Atlas", "both.bna", bna, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << (c.track ? " track open and save" : " waypoint open and save"));
        dir.write(c.file, c.text);
        core::save_reset();
        Answers a;
        if (c.track) {
            core::track_reset();
            run("T_O", c.word, c.file, a);
            ASSERT_GE(core::track_anz, 1);
            core::track_file = path(c.file);
            core::track_fmt = c.word;
            core::hooks.selfil_show = formats::selfil_show;
            core::track_datei_speichern(0);
        } else {
            open(c.word, c.file);
            ASSERT_GE(core::wayp_anz, 0);
            EXPECT_EQ(core::wayp_file, path(c.file));
            core::wayp_changed = true;
            core::hooks.selfil_show = formats::selfil_show;
            core::Wayp_Datei_Speichern(0);
        }
        EXPECT_TRUE(a.told.empty()) << a.told.front();
        EXPECT_EQ(a.save_asked, 1);
        EXPECT_EQ(dir.read(c.file), c.text);
    }
}

// The program's own Fugawi files (default date style: the locale's short date) read back with
// every date and time in the locales of the program's users beyond the four the date rules name.
// Times in seconds from 1989-12-31, by python3: (datetime(2004,3,5,14,30) - datetime(1989,12,31))
// .total_seconds() = 447431400; 1999-12-31 23:59:59 = 315619199; 2029-06-01 08:00:07 = 1243929607.
TEST_F(LostBreaks, FugawiTrackFilesReadBackWithTheirTimesInMoreLocales)
{
    const int32_t times[] = {447431400, 315619199, 1243929607};
    const char* names[] = {"fr_FR", "nl_NL", "sv_SE", "fi_FI", "pl_PL", "es_ES", "it_IT", "ru_RU",
                           "ja_JP", "zh_CN", "ko_KR", "hu_HU", "en_CA", "de_CH", "cs_CZ", "pt_BR"};
    for (const char* name : names) {
        const QLocale l{QString::fromLatin1(name)};
        SCOPED_TRACE(testing::Message() << name << " " << l.dateFormat(QLocale::ShortFormat).toStdString());
        QLocale::setDefault(l);
        core::track_reset();
        for (int i = 0; i < 3; ++i) test::track_add(semi(47.5 + i / 100.0), semi(8.25), times[i], i == 0, 1, "", 100);
        {
            Answers a;
            run("T_C", "Fugawi", "ft.txt", a);
            EXPECT_TRUE(a.told.empty());
        }
        core::track_reset();
        core::save_reset();
        Answers a;
        run("T_O", "Fugawi", "ft.txt", a);
        EXPECT_TRUE(a.told.empty()) << a.told.front();
        ASSERT_EQ(core::track_anz, 2) << dir.read("ft.txt");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(core::track_pts[size_t(i)].time, times[i]) << dir.read("ft.txt");
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// A file whose only record is a route head without its point lines takes nothing, in every format
// whose reader knows route heads: the open says so and the list keeps its file and format, so the
// next plain save writes the list's own file and leaves the opened one as it was.
TEST_F(LostBreaks, ARouteHeadWithoutPointsIsNothingTakenInEveryFormatWithRoutes)
{
    const struct {
        const char *word, *file;
        std::string bytes;
    } cases[] = {
        {"Waypoint+", "head.txt", "Datum,WGS 84,WGS 84,0,0,0,0,0\r\nRN,1 ,RIDGE\r\n"},
        {"Gardown", "head.gd", "D  100   WGS 84\r\nR  RIDGE\r\n"},
        {"Gardown", "heade.gd", "D  100   WGS 84\r\nR  RIDGE\r\nE  \r\n"},
        {"PCX5", "head.rte", pcx5_head + "R  ROUTE1\r\n"},
        {"OziExplorer", "head.rte",
         "OziExplorer Route File Version 1.0\r\nWGS 84\r\nReserved 1\r\nReserved 2\r\n"
         "R,1,RIDGE,,\r\n"},
        {"Roamkit", "head2.txt", "Waypoints hddd.ddddd\xB0 WGS 84\r\nRoute 01;Ridge\r\n"},
        {"Atlas", "two.bna", "\"Route 1 \",\"Ridge           \",-2 \r\n\"Route 2 \",\"Ridge2          \",-2 \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << " " << c.file);
        dir.write("ozi.wpt", ozi_two_waypoints);
        dir.write(c.file, c.bytes);
        {
            Answers a;
            open("OziExplorer", "ozi.wpt");
        }
        ASSERT_EQ(core::wayp_anz, 1);
        Answers a;
        open(c.word, c.file, false);
        EXPECT_FALSE(a.told.empty());
        EXPECT_EQ(core::wayp_file, path("ozi.wpt"));
        EXPECT_EQ(core::wp_fmt, "OziExplorer");
        core::wayp_changed = true;
        core::hooks.selfil_show = formats::selfil_show;
        core::Wayp_Datei_Speichern(0);
        EXPECT_EQ(dir.read(c.file), c.bytes);
    }
}

// The OziExplorer pair through the other save paths: Yes at Exit after the route file alone was
// opened, and Save As onto a waypoint file (or a route file) whose partner beside it the list
// was never read from. Each asks about the partner by name before it replaces it; No leaves it
// byte for byte. The files are gpsbabel's (fixtures/formats/README.md).
TEST_F(LostBreaks, TheOziExplorerPartnerFileIsAskedAboutAtExitAndInSaveAs)
{
    const std::string wpt = test::read_fixture("formats/ozi_gpsbabel.wpt");
    const std::string rte = test::read_fixture("formats/ozi_gpsbabel.rte");
    // the pair beside each other, one of them opened
    auto pair_open = [&](const char* name) {
        dir.write("tour.wpt", wpt);
        dir.write("tour.rte", rte);
        Answers a;
        open("OziExplorer", name);
    };
    {
        SCOPED_TRACE("Yes at Exit");
        pair_open("tour.rte");
        ASSERT_GE(core::wayp_anz, 0);
        core::wayp_changed = true;
        core::hooks.selfil_show = formats::selfil_show;
        Answers a;
        a.exit_yes = true;
        EXPECT_THROW(f->Ende_Click(), test::ProgramEnded);
        EXPECT_EQ(a.save_asked, 1);
        EXPECT_EQ(dir.read("tour.wpt"), wpt);
    }
    for (const char* named : {"other.wpt", "other.rte"}) {
        SCOPED_TRACE(testing::Message() << "Save As " << named);
        dir.write("other.wpt", wpt);
        dir.write("other.rte", rte);
        pair_open("tour.wpt");
        ASSERT_GE(core::wayp_anz, 0);
        core::hooks.selfil_show = [&](int, const std::string&) {
            core::selfil_name = path(named);
            return core::SelfilChoice{"EXPORT OziExplorer *.wpt;*.rte", "WR"};
        };
        Answers a;
        core::Wayp_Datei_Speichern(1);
        EXPECT_EQ(a.save_asked, 1);
        const std::string partner = std::string(named) == "other.wpt" ? "other.rte" : "other.wpt";
        EXPECT_EQ(dir.read(partner), partner == "other.rte" ? rte : wpt);
    }
}

// Two-digit years of Fugawi dates in every form a file brings them: "yymmdd", and the short dates
// of de_DE and en_US, with and without the track's time field: years of the receiver's time,
// 89-99 the 1990s, the others 2000-2088 (past 2058-01-19 a receiver time cannot hold: 0).
// Seconds from 1989-12-31 by python3, e.g.
// (datetime(2004,3,5) - datetime(1989,12,31)).total_seconds() = 447379200.
TEST_F(LostBreaks, FugawiTwoDigitYearsInEveryForm)
{
    const struct {
        const char *locale, *date, *time;
        bool with_time;
        int32_t want;
    } cases[] = {
        {"de_DE", "040305", "", false, 447379200},
        {"de_DE", "990305", "", false, 289526400},
        {"de_DE", "290101", "", false, 1230854400},
        {"de_DE", "000101", "", false, 315619200},
        {"de_DE", "300101", "", false, 1262390400},
        {"de_DE", "01.01.30", "", false, 1262390400},
        {"en_US", "1/1/30", "", false, 1262390400},
        {"de_DE", "880101", "", false, 0},
        {"de_DE", "040305", "143000", true, 447431400},
        {"de_DE", "05.03.04", "", false, 447379200},
        {"de_DE", "05.03.99", "", false, 289526400},
        {"de_DE", "01.01.29", "", false, 1230854400},
        {"de_DE", "01.01.00", "", false, 315619200},
        {"de_DE", "05.03.04", "14:30:00", true, 447431400},
        {"en_US", "3/5/04", "", false, 447379200},
        {"en_US", "3/5/99", "", false, 289526400},
        {"en_US", "1/1/29", "", false, 1230854400},
        {"en_US", "1/1/00", "", false, 315619200},
        {"en_US", "3/5/04", "14:30:00", true, 447431400},
        {"en_GB", "05/03/2004", "14:30:00", true, 447431400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locale << " " << c.date << " " << c.time);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(formats::fugawi_time(c.date, c.time, c.with_time), c.want);
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

}   // namespace


// A file cut short (a copy broken off, a full disk) where its format shows that more must follow:
// the end of the file inside a route that the format closes with an end line (the own text list's
// "<end>", Gardown's "E  "), a route line whose points are missing (OziExplorer), a Gardown route
// line cut before its name (after its type or its number), fewer points
// than the head of an OziExplorer track announces, an own track file's record cut within its
// position (every version), a StreetAtlas waypoint line cut before its text. The files are the
// program's own writers' (the hand layout for the own track file's older versions), cut at one
// place each, opened through the main window's open command (the track through the track open's
// job): the read tells of the cut (its box names the file), what was read stays in the list, the
// file counts as read in part, and a plain save asks and, answered No, leaves it byte for byte.
// Controls: each file uncut reads whole with nothing told; a cut the format cannot show (the
// announced count 0, as gpsbabel writes it) tells nothing; a cut told before (an OziExplorer track
// line cut within its latitude, an own track record within its time, a BNA route head without
// its points) is still told.
TEST_F(LostBreaks, AFileCutShortWhereItsFormatShowsMoreMustFollowIsToldAndMarkedReadInPart)
{
    // after the line that holds `marker` (its first one) and `more` lines after it
    const auto after_line = [](const std::string& text, const std::string& marker, int more = 0) {
        size_t at = text.find(marker);
        EXPECT_NE(at, std::string::npos) << marker << " not in\n" << text;
        for (int i = 0; i <= more && at != std::string::npos; ++i) at = text.find('\n', at) + 1;
        return at;
    };
    // the start of the last line (of a text ending in a line break)
    const auto last_line = [](const std::string& text) { return text.rfind('\n', text.size() - 2) + 1; };
    // the own track file of version 202 or 199, laid out by hand from the format's record table:
    // head, then per point latitude, longitude, time (i32), flag (u8) and, from version 200, the
    // text length (i16, 0) with no letter and no altitude
    const auto old_track = [](int version) {
        auto le = [](int64_t v, int n) {
            std::string b;
            for (int i = 0; i < n; ++i) b += char((uint64_t(v) >> (8 * i)) & 0xFF);
            return b;
        };
        std::string b = "Roamkit track" + le(version, 2) + le(1, 2) + "t";
        for (int i = 0; i < 4; ++i) {
            b += le(semi(47.5 + i / 100.0), 4) + le(semi(8.25 + i / 100.0), 4) + le(447431400 + 60 * i, 4);
            b += char(i == 0 ? 3 : 0);   // section colour 1 and the pause at the first point
            if (version >= 200) b += le(0, 2);
        }
        return b;
    };
    const std::string gpsbabel_plt =   // gpsbabel's own track file (see the test above): count 0
        "OziExplorer Track Point File Version 2.1\nWGS 84\nAltitude is in Feet\nReserved 3\n"
        "0,2,255,T1,0,0,2,8421376\n0\n"
        "47.500000,8.250000,1,-777.0,39934.4166667,,\n"
        "47.510000,8.260000,0,-777.0,39934.4173611,,\n"
        "47.520000,8.270000,0,-777.0,39934.4180556,,\n";
    const struct Cut {
        const char* what;
        const char *word, *file;
        const char* code;                               // the writer's job ("T_C" for the track); nullptr: `bytes`
        std::string bytes;                              // the file laid out by hand
        std::function<size_t(const std::string&)> at;   // the bytes the cut file keeps
        int box;                                        // the box that tells the cut; 0 none
        const char* route = nullptr;                    // a route the list keeps ("name:keys")
    } cuts[] = {
        {"own text list, after the last route's first point line", "Roamkit", "w.txt", "W_CWR", "",
         [&](const std::string& t) { return after_line(t, "Route 02", 2); }, 2527, "RTWO:WPB   $"},
        {"own text list, in the last route's column heading", "Roamkit", "w.txt", "W_CWR", "",
         [&](const std::string& t) { return after_line(t, "Route 02") + 5; }, 2527},
        {"own text list, in the last route's line", "Roamkit", "w.txt", "W_CWR", "",
         [&](const std::string& t) { return t.find("Route 02") + 11; }, 2527},
        {"OziExplorer route file, after the last route's line", "OziExplorer", "w.rte", "W_CWR", "",
         [&](const std::string& t) { return after_line(t, "RTWO"); }, 2527},
        {"OziExplorer track, after its first point", "OziExplorer", "t.plt", "T_C", "",
         [&](const std::string& t) { return after_line(t, "0,2,255,", 2); }, 2528},
        {"Gardown, before the last route's end line", "Gardown", "w.gd", "W_CWR", "",
         [&](const std::string& t) { return t.find("E  02"); }, 2527, "RTWO:WPB   $WPC   $"},
        {"Gardown, in the last route's line before its name", "Gardown", "w.gd", "W_CWR", "",
         [&](const std::string& t) { return t.find("R  02") + 5; }, 2536},
        {"Gardown, in the last route's line after its type", "Gardown", "w.gd", "W_CWR", "",
         [&](const std::string& t) { return t.find("R  02") + 3; }, 2536},
        {"StreetAtlas, before the last waypoint's text", "StreetAtlas", "s.txt", "W_CW", "",
         [&](const std::string& t) { return t.find(',', t.find(',', last_line(t)) + 1) + 1; }, 2536},
        {"own track file, after the last record's letter", "Track", "t.t", "T_C", "",
         [](const std::string& t) { return t.size() - 17; }, 2430},
        {"own track file, in the last record's longitude", "Track", "t.t", "T_C", "",
         [](const std::string& t) { return t.size() - 12; }, 2430},
        {"own track file of version 202, in the last record's latitude", "Track", "t202.t", nullptr, old_track(202),
         [](const std::string& t) { return t.size() - 15 + 3; }, 2430},
        {"own track file of version 199, in the last record's longitude", "Track", "t199.t", nullptr, old_track(199),
         [](const std::string& t) { return t.size() - 13 + 7; }, 2430},
        // controls: a count of 0 announces nothing; cuts told before
        {"gpsbabel's OziExplorer track (count 0), after its first point", "OziExplorer", "g.plt", nullptr, gpsbabel_plt,
         [&](const std::string& t) { return after_line(t, "0,2,255,", 2); }, 0},
        {"OziExplorer track, in its second point's latitude (a damaged line)", "OziExplorer", "t.plt", "T_C", "",
         [&](const std::string& t) { return after_line(t, "0,2,255,", 2) + 5; }, 2536},
        {"own track file, in the last record's time", "Track", "t.t", "T_C", "",
         [](const std::string& t) { return t.size() - 8; }, 2430},
        {"BNA, after the last route's head line", "Atlas", "w.bna", "W_CWR", "",
         [&](const std::string& t) { return after_line(t, "RTWO"); }, 2536},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.what);
        const std::string name = c.file;
        const bool track_file = name.ends_with(".t") || name.ends_with(".plt");
        std::filesystem::remove(path(c.file));   // the own track writer appends to a file there
        if (c.code) {
            the_list_and_track();
            Answers a;
            run(c.code, c.word, name == "w.rte" ? "w.wpt" : name, a);
        } else {
            dir.write(c.file, c.bytes);
        }
        const std::string text = dir.read(c.file);
        const Content whole = whole_read(c.word, c.file, track_file);
        ASSERT_FALSE(track_file ? whole.track.empty() : whole.wps.empty()) << text;

        const std::string cut = text.substr(0, c.at(text));
        ASSERT_LT(cut.size(), text.size());
        dir.write(c.file, cut);
        Answers a;
        if (track_file) open_track(c.word, c.file, a);
        else open(c.word, c.file);
        const Content got = content();
        if (c.box == 0) {
            EXPECT_TRUE(a.told.empty()) << joined(a.told);
            EXPECT_FALSE(core::file_is_partial(path(c.file)));
            continue;
        }
        EXPECT_TRUE(std::any_of(a.told.begin(), a.told.end(),
                                [&](const std::string& t) {
                                    return test::matches_text(c.box, t) && t.find(c.file) != std::string::npos;
                                }))
            << "told:\n"
            << joined(a.told) << cut;
        EXPECT_TRUE(core::file_is_partial(path(c.file)));
        // what was read stays in the list
        if (track_file) {
            EXPECT_FALSE(got.track.empty());
            EXPECT_TRUE(taken_from(got.track, whole.track));
        } else {
            EXPECT_FALSE(got.wps.empty());
            EXPECT_TRUE(taken_from(got.wps, whole.wps));
        }
        if (c.route) {
            EXPECT_NE(std::find(got.routes.begin(), got.routes.end(), c.route), got.routes.end()) << joined(got.routes);
        }
        // a plain save asks; No (and the Save As dialog cancelled) leaves the file as it is
        if (track_file) core::track_file = path(c.file);
        else core::wayp_file = path(c.file);
        core::hooks.selfil_show = formats::selfil_show;
        if (track_file) core::track_datei_speichern(0);
        else core::Wayp_Datei_Speichern(0);
        EXPECT_EQ(a.save_asked, 1);
        EXPECT_EQ(dir.read(c.file), cut);
    }
}

// A line of blanks or of a tab only, among the records or at the end of a file the program wrote,
// in every text format besides OziExplorer's (which has its own test above): nothing to tell, every
// record taken, the file read whole (a plain save then asks nothing).
TEST_F(LostBreaks, ALineOfBlanksOrATabAmongTheRecordsIsNothingToTellInEveryTextFormat)
{
    dir.write("c_header.geo", "; CORPSCON geographic\r\n; Datum WGS 84\r\n");
    const struct {
        const char *word, *file, *code;
        int from;   // the first line after which an empty line is put (the lines before are a head)
    } files[] = {
        {"Roamkit", "w.txt", "W_CWR", 2},    {"Waypoint+", "p.txt", "W_CWR", 1}, {"PCX5", "x.wpt", "W_CW", 1},
        {"Garlink", "w.swp", "W_CW", 1},     {"Gardown", "w.gd", "W_CWR", 1},    {"Fugawi", "f.txt", "W_CW", 1},
        {"StreetAtlas", "s.txt", "W_CW", 1}, {"CORPSCON", "w.geo", "W_CW", 2},   {"Roamkit", "t.txt", "T_C", 2},
        {"Waypoint+", "tp.txt", "T_C", 1},   {"PCX5", "t.trk", "T_C", 1},        {"Garlink", "t.twp", "T_C", 1},
        {"Gardown", "t.gd", "T_C", 1},       {"Fugawi", "tf.txt", "T_C", 1},     {"StreetAtlas", "ts.txt", "T_C", 1},
        {"Atlas", "w.bna", "W_CWR", 1},      {"Atlas", "t.bna", "T_C", 1},
    };
    for (const auto& w : files) {
        SCOPED_TRACE(testing::Message() << w.word << " " << w.file);
        const bool track = w.code[0] == 'T';
        file_made(w.code, w.word, w.file, "");
        every_empty_line(w.word, w.file, track, w.from);
    }
}

// A CORPSCON UTM file as the program writes it: the template's zone line, for southern points the
// line "; Hemisphere = South", then the waypoints. A lost line break runs the next line into a head
// line: the damaged line is told, and the zone and hemisphere are still the head's, so that the
// later waypoints keep their positions (on both sides of the equator and of Greenwich).
// The hand-laid file's positions by GeoConvert: "32s 430657 6248679" -> -33.90000 8.25000,
// "32s 431574 6249794" -> -33.89000 8.26000 (read as northern it would be 56.38781 7.89171).
TEST_F(LostBreaks, ACorpsconHeadLineWithALineRunIntoItKeepsTheZoneAndTheHemisphere)
{
    {
        const std::string text =
            "; CORPSCON, UTM Zone = 32\r\n; Hemisphere = SouthWPA                 ,  430657, "
            "6248679\r\nWPB                 ,  431574, 6249794\r\n";
        dir.write("s.utm", text);
        Answers a;
        open("CORPSCON", "s.utm");
        EXPECT_EQ(a.told.size(), 1u) << joined(a.told);
        EXPECT_TRUE(core::file_is_partial(path("s.utm")));
        const int b = wp_named("WPB");
        ASSERT_GE(b, 0);
        EXPECT_NEAR(lat_of(b), -33.89000, 1e-5);
        EXPECT_NEAR(lon_of(b), 8.26000, 1e-5);
    }
    dir.write("c_header.utm", "; CORPSCON, UTM Zone = ##\r\n");
    formats::posform_choose(3);
    for (double lat0 : {47.5, -33.9})
        for (double lon0 : {8.25, -70.6}) {
            SCOPED_TRACE(testing::Message() << lat0 << "/" << lon0);
            core::wayp_anz = -1;
            core::rou_anz = -1;
            if (core::hooks.main_list_clear) core::hooks.main_list_clear();
            for (int i = 0; i < 3; ++i)
                wp(std::string("WP") + char('A' + i), deg(lat0 + 0.01 * i, lon0 + 0.01 * i), 447431400, "");
            {
                Answers a;
                run("W_CW", "CORPSCON", "w.utm", a);
            }
            const std::string text = dir.read("w.utm");
            const int head = lat0 < 0 ? 2 : 1;   // the head's lines
            ASSERT_EQ(text.find("; Hemisphere = South") != std::string::npos, lat0 < 0) << text;
            for (const auto& [line, damaged] : each_break_lost(text)) {
                if (line > head) break;
                SCOPED_TRACE(testing::Message() << "break after line " << line << "\n" << damaged);
                dir.write("w.utm", damaged);
                Answers a;
                open("CORPSCON", "w.utm");
                // the zone line run into the hemisphere line is no loss; a waypoint run into a head
                // line is told
                const bool wp_in_head = line == head;
                EXPECT_EQ(a.told.size(), wp_in_head ? 1u : 0u) << joined(a.told);
                EXPECT_EQ(core::file_is_partial(path("w.utm")), wp_in_head);
                EXPECT_EQ(core::wayp_anz, wp_in_head ? 1 : 2);
                for (int i = wp_in_head ? 1 : 0; i < 3; ++i) {
                    const int k = wp_named(std::string("WP") + char('A' + i));
                    ASSERT_GE(k, 0) << i;
                    EXPECT_NEAR(lat_of(k), lat0 + 0.01 * i, 2e-5) << i;
                    EXPECT_NEAR(lon_of(k), lon0 + 0.01 * i, 2e-5) << i;
                }
            }
        }
    formats::posform_choose(0);
}

// One damaged place in a text file, format by format: a Waypoint+ line whose key is damaged (a
// letter before it, a blank in it, a NUL before it) or that holds the next record (a lost line
// break, the other kind's record in a file of waypoints and track), a NUL inside a position in
// every text format and a control byte in another number field a reader takes (a time, a date, an
// altitude), a CORPSCON ".utm" head line with an all-digit name run into its zone, a blank
// line between a BNA record's head and its point lines, and a UTF-8 byte order mark at the start of
// every text format's file. Each open takes every record of the file, or tells (a box), counts the
// file as read in part, takes every intact record at its place, and a plain save then asks and
// leaves the file byte for byte on No. The undamaged files are read whole with nothing told.
// The hand-laid files follow the formats' line layouts: Waypoint+ "WP,D,name, lat, lon,date,time,
// comment", "RN,number ,name", "RP" as "WP", "TP,D, lat, lon,date,time, pause"; CORPSCON ".utm"
// with the zone head and the whole metres of GeoConvert -u -z 32 (47.5 8.25 -> 443515 5261002,
// 47.6 8.35 -> 451139 5272048, 47.7 8.45 -> 458735 5283104). The other files are the program's
// own (the save commands).
TEST_F(LostBreaks, ADamagedPlaceInATextFileTakesEveryRecordOrIsToldAndKeepsTheFile)
{
    dir.write("c_header.geo", "; CORPSCON geographic\r\n; Datum WGS 84\r\n");
    dir.write("c_header.utm", "; CORPSCON, UTM Zone = ##\r\n");
    const std::string wpplus =
        "Datum,WGS84,WGS84,0,0,0,0,0\r\n"
        "WP,D,WPA   , 47.50000, 008.25000,03/05/2004,14:30:00,first \r\n"
        "TP,D, 47.50000, 008.25000,03/05/2004,14:30:00, 1 \r\n"
        "TP,D, 47.51000, 008.26000,03/05/2004,14:31:00, 0 \r\n"
        "WP,D,WPB   , 47.60000, 008.35000,03/05/2004,15:30:00,second \r\n"
        "WP,D,WPC   , 47.70000, 008.45000,03/05/2004,16:30:00,third \r\n"
        "RN,0 ,RONE            \r\n"
        "RP,D,WPA   , 47.50000, 008.25000,03/05/2004,14:30:00,first \r\n"
        "RP,D,WPC   , 47.70000, 008.45000,03/05/2004,16:30:00,third \r\n";
    const std::string pad(17, ' ');
    const std::string utm =
        "; CORPSCON, UTM Zone = 32\r\n"
        "001" +
        pad +
        ", 443515, 5261002\r\n"
        "002" +
        pad +
        ", 451139, 5272048\r\n"
        "003" +
        pad + ", 458735, 5283104\r\n";
    const std::string bom = "\xEF\xBB\xBF";
    using Damage = std::function<std::string(const std::string&)>;
    // `what` put in place of the first `from` (after the first `after` when it is given)
    auto replace = [](std::string from, std::string what, std::string after = {}) -> Damage {
        return [=](const std::string& t) {
            const size_t at = t.find(from, after.empty() ? 0 : t.find(after) + after.size());
            EXPECT_NE(at, std::string::npos) << from << " in\n" << t;
            return at == std::string::npos ? t : t.substr(0, at) + what + t.substr(at + from.size());
        };
    };
    // a NUL after the first digit of the first "47" of a record's line: the line holding `name`
    // (the line after it: `next`), or the file's last line with a position
    auto nul_in = [](std::string name, bool next = false) -> Damage {
        return [=](const std::string& t) {
            size_t line = name.empty() ? t.rfind("47") : t.find(name);
            if (next) line = t.find('\n', line) + 1;
            line = t.find_last_of('\n', line) == std::string::npos ? 0 : t.find_last_of('\n', line) + 1;
            const size_t at = t.find("47", line);
            EXPECT_NE(at, std::string::npos) << t;
            return at == std::string::npos ? t : t.substr(0, at + 1) + std::string(1, '\0') + t.substr(at + 1);
        };
    };
    auto prefix = [](std::string what) -> Damage { return [=](const std::string& t) { return what + t; }; };
    enum Expect { Whole, Told };
    const struct {
        const char* what;
        const char *word, *file;
        const char* code;   // the save job that writes the file from the list and track, or
        std::string text;   // the file as it is given when there is none
        int posform;
        Damage damage;
        Expect expect;
    } cases[] = {
        // Waypoint+: damaged keys, a record run into the line before it, the other kind's records
        {"key with a letter before it", "Waypoint+", "p.txt", "", wpplus, 0, replace("WP,D,WPB", "XWP,D,WPB"), Told},
        {"key with a blank in it", "Waypoint+", "p.txt", "", wpplus, 0, replace("WP,D,WPB", "W P,D,WPB"), Told},
        {"NUL before the key", "Waypoint+", "p.txt", "", wpplus, 0, replace("WP,D,WPB", std::string("\0WP,D,WPB", 9)),
         Told},
        {"track point key damaged", "Waypoint+", "p.txt", "", wpplus, 0, replace("TP,D", "T?,D"), Told},
        {"track point run into a waypoint", "Waypoint+", "tp.txt", "", wpplus, 0, replace("first \r\nTP", "first TP"),
         Told},
        {"waypoint run into a track point", "Waypoint+", "p.txt", "", wpplus, 0, replace(" 0 \r\nWP", " 0 WP"), Told},
        {"track point run into a route point", "Waypoint+", "tp.txt", "",
         wpplus + "TP,D, 47.52000, 008.27000,03/05/2004,14:32:00, 0 \r\n", 0,
         replace("third \r\nTP", "third TP", "RP,D,WPC"), Told},
        // a NUL inside a position, every text format
        {"NUL in a latitude", "Roamkit", "w.txt", "W_CW", "", 0, nul_in("WPB"), Told},
        {"NUL in a latitude", "Roamkit", "t.txt", "T_C", "", 0, nul_in(""), Told},
        {"NUL in a latitude", "OziExplorer", "w.wpt", "W_CW", "", 0, nul_in("WPB"), Told},
        {"NUL in a latitude", "OziExplorer", "t.plt", "T_C", "", 0, nul_in(""), Told},
        {"NUL in a latitude", "Waypoint+", "p.txt", "W_CW", "", 0, nul_in("WPB"), Told},
        {"NUL in a latitude", "PCX5", "x.wpt", "W_CW", "", 0, nul_in("WPB"), Told},
        {"NUL in a latitude", "PCX5", "t.trk", "T_C", "", 0, nul_in(""), Told},
        {"NUL in a latitude", "Garlink", "w.swp", "W_CW", "", 0, nul_in("WPB"), Told},
        {"NUL in a latitude", "Garlink", "t.twp", "T_C", "", 0, nul_in(""), Told},
        {"NUL in a latitude", "Gardown", "w.gd", "W_CW", "", 0, nul_in("WPB"), Told},
        {"NUL in a latitude", "Gardown", "t.gd", "T_C", "", 0, nul_in(""), Told},
        {"NUL between degrees and minutes", "Gardown", "t.gd", "T_C", "", 0,
         replace("N47 31.8", std::string("N47 \0 31.8", 10)), Told},
        {"NUL in a latitude", "Atlas", "w.bna", "W_CW", "", 0, nul_in("WPB", true), Told},
        {"NUL in a latitude", "Atlas", "t.bna", "T_C", "", 0, nul_in(""), Told},
        {"NUL in a latitude", "Fugawi", "f.txt", "W_CW", "", 0, nul_in("WPB"), Told},
        {"NUL in a latitude", "StreetAtlas", "s.txt", "W_CW", "", 0, nul_in("WPB"), Told},
        {"NUL in the seconds", "CORPSCON", "w.geo", "W_CW", "", 0,
         replace("36 00.0", std::string("36 0\0"
                                        "0.0",
                                        7)),
         Told},
        {"NUL in a northing", "CORPSCON", "c.utm", "", utm, 0,
         replace("5272048", std::string("52\0"
                                        "72048",
                                        7)),
         Told},
        // a control byte inside another number field the reader takes: a time, a date, an altitude
        {"NUL in a time", "Roamkit", "t.txt", "T_C", "", 0,
         replace("447431460", std::string("4474\0"
                                          "31460",
                                          10)),
         Told},
        {"NUL in an altitude", "Roamkit", "t.txt", "T_C", "", 0,
         replace("\t\t100", std::string("\t\t1\0"
                                        "00",
                                        6)),
         Told},
        {"NUL in a date", "OziExplorer", "w.wpt", "W_CW", "", 0,
         replace("38051.6", std::string("3805\0"
                                        "1.6",
                                        8)),
         Told},
        {"NUL in a date", "OziExplorer", "t.plt", "T_C", "", 0,
         replace("38051.6", std::string("3805\0"
                                        "1.6",
                                        8)),
         Told},
        {"NUL in an altitude", "OziExplorer", "t.plt", "T_C", "", 0,
         replace(" 328,", std::string(" 3\0"
                                      "28,",
                                      6)),
         Told},
        {"NUL in a date", "Waypoint+", "tp.txt", "T_C", "", 0,
         replace("03/05/2004", std::string("03/0\0"
                                           "5/2004",
                                           11)),
         Told},
        {"unit separator in a date", "PCX5", "t.trk", "T_C", "", 0,
         replace("05-MAR-04",
                 "05-MAR-0\x1F"
                 "4"),
         Told},
        {"DEL in a date", "PCX5", "x.wpt", "W_CW", "", 0,
         replace("05-MAR-04",
                 "05-MAR-0\x7F"
                 "4"),
         Told},
        {"NUL before the year", "Gardown", "t.gd", "T_C", "", 0,
         replace(" 2004", std::string(" \0"
                                      "2004",
                                      6)),
         Told},
        {"NUL after the time", "Gardown", "w.gd", "W_CW", "", 0, replace(":00 2004", std::string(":00\0 2004", 9)),
         Told},
        {"NUL in the decimals of an easting", "CORPSCON", "c.utm", "", utm, 0,
         replace(" 451139,", std::string(" 451139.\0"
                                         "4,",
                                         11)),
         Told},
        {"control byte after the seconds", "CORPSCON", "w.geo", "W_CW", "", 0, replace("36 00.0", "36 00.0 \x01"),
         Told},
        // CORPSCON: an all-digit name run into the zone of the head
        {"name run into the zone", "CORPSCON", "c.utm", "", utm, 0, replace("32\r\n001", "32001"), Told},
        // BNA: a blank line between a record's head and its point lines (degrees and UTM)
        {"blank line after a waypoint's head", "Atlas", "w.bna", "W_CWR", "", 0, replace(",1\r\n", ",1\r\n\r\n"),
         Whole},
        {"blank line after a waypoint's head", "Atlas", "u.bna", "W_CWR", "", 3, replace(",1\r\n", ",1\r\n  \r\n"),
         Whole},
        {"blank line after a route's head", "Atlas", "u.bna", "W_CWR", "", 3, replace("-2 \r\n", "-2 \r\n\r\n"), Whole},
        {"blank line between route points", "Atlas", "u.bna", "W_CWR", "", 3, replace("\r\n", "\r\n\t\r\n", "-2 \r\n"),
         Whole},
        {"blank line after the track's head", "Atlas", "t.bna", "T_C", "", 0, replace("-4 \r\n", "-4 \r\n\r\n"), Whole},
        {"blank line after the track's head", "Atlas", "tu.bna", "T_C", "", 3, replace("-4 \r\n", "-4 \r\n \r\n"),
         Whole},
        // BNA: a route whose count of 0 announces no point, before the next record and last
        {"route of count 0 first", "Atlas", "w.bna", "W_CWR", "", 0, prefix("\"Route9 \",\"EMPTY\",0 \r\n"), Whole},
        {"route of count 0 last", "Atlas", "w.bna", "W_CWR", "", 0,
         [](const std::string& t) { return t + "\"Route9 \",\"EMPTY\",0 \r\n\r\n"; }, Whole},
        // a UTF-8 byte order mark before the first line, every text format
        {"byte order mark", "Roamkit", "w.txt", "W_CWR", "", 0, prefix(bom), Whole},
        {"byte order mark", "Roamkit", "t.txt", "T_C", "", 0, prefix(bom), Whole},
        {"byte order mark", "OziExplorer", "w.wpt", "W_CW", "", 0, prefix(bom), Whole},
        {"byte order mark", "OziExplorer", "t.plt", "T_C", "", 0, prefix(bom), Whole},
        {"byte order mark", "Waypoint+", "p.txt", "", wpplus, 0, prefix(bom), Whole},
        {"byte order mark", "Waypoint+", "tp.txt", "T_C", "", 0, prefix(bom), Whole},
        {"byte order mark", "PCX5", "x.wpt", "W_CW", "", 0, prefix(bom), Whole},
        {"byte order mark", "PCX5", "t.trk", "T_C", "", 0, prefix(bom), Whole},
        {"byte order mark", "Garlink", "w.swp", "W_CW", "", 0, prefix(bom), Whole},
        {"byte order mark", "Garlink", "t.twp", "T_C", "", 0, prefix(bom), Whole},
        {"byte order mark", "Gardown", "w.gd", "W_CWR", "", 0, prefix(bom), Whole},
        {"byte order mark", "Gardown", "t.gd", "T_C", "", 0, prefix(bom), Whole},
        {"byte order mark", "Atlas", "w.bna", "W_CWR", "", 0, prefix(bom), Whole},
        {"byte order mark", "Atlas", "t.bna", "T_C", "", 0, prefix(bom), Whole},
        {"byte order mark", "Fugawi", "f.txt", "W_CW", "", 0, prefix(bom), Whole},
        {"byte order mark", "Fugawi", "tf.txt", "T_C", "", 0, prefix(bom), Whole},
        {"byte order mark", "StreetAtlas", "s.txt", "W_CW", "", 0, prefix(bom), Whole},
        {"byte order mark", "StreetAtlas", "ts.txt", "T_C", "", 0, prefix(bom), Whole},
        {"byte order mark", "CORPSCON", "w.geo", "W_CW", "", 0, prefix(bom), Whole},
        {"byte order mark", "CORPSCON", "c.utm", "", utm, 0, prefix(bom), Whole},
        // the mark twice over (a tool that adds one to a file that has one)
        {"byte order mark twice", "Fugawi", "f.txt", "W_CW", "", 0, prefix(bom + bom), Whole},
        {"byte order mark twice", "OziExplorer", "t.plt", "T_C", "", 0, prefix(bom + bom), Whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << " " << c.file << ": " << c.what);
        const bool track = c.file[0] == 't';
        formats::posform_choose(c.posform);
        const std::string text = file_made(c.code, c.word, c.file, c.text);
        // the file as it stands: read whole, nothing told
        const Content whole = whole_read(c.word, c.file, track);
        ASSERT_FALSE(track ? whole.track.empty() : whole.wps.empty()) << text;
        const std::string damaged = c.damage(text);
        ASSERT_NE(damaged, text);
        Answers a;
        const Content got = open_damaged(c.word, c.file, track, damaged, a);
        if (c.expect == Whole) {
            EXPECT_TRUE(a.told.empty()) << joined(a.told) << damaged;
            EXPECT_FALSE(core::file_is_partial(path(c.file)));
            EXPECT_TRUE(got == whole) << "whole wps\n"
                                      << joined(whole.wps) << "got wps\n"
                                      << joined(got.wps) << "track " << whole.track.size() << " -> " << got.track.size()
                                      << "\n"
                                      << damaged;
        } else {
            // every intact record at its place: at most the damaged one is missing
            told_and_kept(whole, got, c.file, track, damaged, a);
        }
    }
    formats::posform_choose(0);
    // the CORPSCON ".utm" file's waypoints at GeoConvert's places, the name run into the zone too
    const double lat[] = {47.5, 47.6, 47.7}, lon[] = {8.25, 8.35, 8.45};
    for (const std::string& t : {utm, replace("32\r\n001", "32001")(utm)}) {
        dir.write("c.utm", t);
        Answers a;
        open("CORPSCON", "c.utm");
        for (int i = t == utm ? 0 : 1; i < 3; ++i) {
            const int k = wp_named("00" + std::to_string(i + 1));
            ASSERT_GE(k, 0) << i << "\n" << t;
            EXPECT_NEAR(lat_of(k), lat[i], 2e-5) << i;
            EXPECT_NEAR(lon_of(k), lon[i], 2e-5) << i;
        }
        formats::posform_choose(0);
    }
}

// A Waypoint+ file cut after a route's name line (its points cut away), and a BNA track section
// whose head announces more points than follow: the open tells of the cut, counts the file as
// read in part (a plain save asks, No leaves the file byte for byte), and keeps what was read.
// The file whole reads with nothing told; a BNA count of 0 announces nothing (the file may end
// after it, or the next header follow). Hand-laid from the formats' line layouts (as above; BNA:
// the head "Track","Track",-count, then "lon,lat" lines).
TEST_F(LostBreaks, AFileCutAfterARouteNameOrInsideATrackSectionIsTold)
{
    const std::string wpplus =
        "Datum,WGS84,WGS84,0,0,0,0,0\r\n"
        "WP,D,WPA   , 47.50000, 008.25000,03/05/2004,14:30:00,first \r\n"
        "WP,D,WPB   , 47.60000, 008.35000,03/05/2004,15:30:00,second \r\n"
        "RN,0 ,RONE            \r\n"
        "RP,D,WPA   , 47.50000, 008.25000,03/05/2004,14:30:00,first \r\n"
        "RP,D,WPB   , 47.60000, 008.35000,03/05/2004,15:30:00,second \r\n"
        "RN,1 ,RTWO            \r\n";
    const std::string whole_wpplus = wpplus + "RP,D,WPB   , 47.60000, 008.35000,03/05/2004,15:30:00,second \r\n";
    const std::string head = "\"Track\",\"Track\",-5 \r\n";
    std::string five;
    for (int i = 0; i < 5; ++i) five += "008.2" + std::to_string(i) + "000,47.5" + std::to_string(i) + "000\r\n";
    const auto first_lines = [&](int n) {
        size_t at = 0;
        for (int i = 0; i < n; ++i) at = five.find('\n', at) + 1;
        return five.substr(0, at);
    };
    const struct {
        const char* file;
        std::string text;
        bool cut;
        size_t taken;   // waypoints or track points read
    } cases[] = {
        {"p.txt", whole_wpplus, false, 2},
        {"p.txt", wpplus, true, 2},
        {"p.txt", wpplus + "\r\n  \r\n", true, 2},
        {"t.bna", head + five, false, 5},
        {"t.bna", head + first_lines(1), true, 1},
        {"t.bna", head + first_lines(4), true, 4},
        {"t.bna", "\"Track\",\"Track\",-2 \r\n" + first_lines(2) + head + first_lines(3), true, 5},
        {"t.bna", "\"Track\",\"Track\",0 \r\n" + first_lines(1), false, 1},
        // a count of 0 last in the file, or right before the next section's header
        {"t.bna", "\"Track\",\"Track\",-2 \r\n" + first_lines(2) + "\"Track\",\"Track\",0 \r\n", false, 2},
        {"t.bna", "\"Track\",\"Track\",0 \r\n\r\n" + head + five, false, 5},
        // one point line more than its section announces: no header, told
        {"t.bna", "\"Track\",\"Track\",-2 \r\n" + first_lines(3), true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << "\n" << c.text);
        const bool track = c.file[0] == 't';
        const std::string word = track ? "Atlas" : "Waypoint+";
        dir.write(c.file, c.text);
        Answers a;
        if (track) open_track(word, c.file, a);
        else open(word, c.file);
        const Content got = content();
        EXPECT_EQ((track ? got.track : got.wps).size(), c.taken);
        if (!track) {
            std::vector<std::string> routes = {"RONE:WPA   $WPB   $"};
            if (!c.cut) routes.push_back("RTWO:WPB   $");
            EXPECT_EQ(got.routes, routes);
        }
        EXPECT_EQ(a.told.size(), c.cut ? 1u : 0u) << joined(a.told);
        EXPECT_EQ(core::file_is_partial(path(c.file)), c.cut);
        if (!c.cut) continue;
        EXPECT_TRUE(!a.told.empty() && test::matches_text(2536, a.told[0])) << joined(a.told);
        plain_save_keeps(c.file, track, c.text, a);
    }
}

// The own text list in degrees and in UTM, with letter and digit names: no lost line break makes a
// waypoint of a route's frame lines (its column heading, its "<end>" line, its direct line). The
// route line run into its column heading is told, and the route keeps its points.
TEST_F(LostBreaks, NoLostBreakMakesAWaypointOfARoutesFrameLinesInTheOwnTextList)
{
    for (int posform : {0, 3})
        for (bool digits : {false, true}) {
            SCOPED_TRACE(testing::Message() << "position format " << posform << (digits ? " digit list" : ""));
            formats::posform_choose(posform);
            core::wayp_anz = -1;
            core::rou_anz = -1;
            if (core::hooks.main_list_clear) core::hooks.main_list_clear();
            if (digits) the_digit_list();
            else the_list();
            {
                Answers a;
                run("W_CWR", "Roamkit", "o.txt", a);
            }
            const std::string text = dir.read("o.txt");
            const Content whole = whole_read("Roamkit", "o.txt", false);
            ASSERT_EQ(whole.wps.size(), 3u);
            for (const auto& [line, damaged] : each_break_lost(text)) {
                SCOPED_TRACE(testing::Message() << "break after line " << line << "\n" << damaged);
                dir.write("o.txt", damaged);
                Answers a;
                open("Roamkit", "o.txt");
                EXPECT_TRUE(taken_from(content().wps, whole.wps)) << joined(content().wps);
            }
            // the first route's line run into its column heading
            std::string damaged = text;
            const size_t at = damaged.find("\r\n", damaged.find("Route 01"));
            ASSERT_EQ(damaged.substr(at + 2, 6), "      ");
            damaged.erase(at, 2);
            dir.write("o.txt", damaged);
            Answers a;
            open("Roamkit", "o.txt");
            EXPECT_EQ(a.told.size(), 1u) << joined(a.told);
            EXPECT_TRUE(core::file_is_partial(path("o.txt")));
            EXPECT_EQ(content().wps, whole.wps);
            EXPECT_EQ(content().routes, whole.routes);
        }
    formats::posform_choose(0);
}

// A StreetAtlas file reads a text that holds a position as the next line's start run into the line
// (a damaged line, told). A save of texts that do ("at 47.60000,008.35000", a text that starts with
// a position) says which waypoints' lines will read back so, and leaves the list counted as not
// saved; the same for track points' texts.
TEST_F(LostBreaks, AStreetAtlasSaveOfTextsThatReadBackAsDamagedLinesSaysSoAndLeavesTheListUnsaved)
{
    // the write job answers "OK" only for a file that holds the list whole: the save then counts
    auto save = [&](const char* code, const std::string& file, Answers& a) {
        (void)a;
        core::selfil_name = path(file);
        (code[0] == 'T' ? core::track_fmt : core::wp_fmt) = "StreetAtlas";
        return app::job_run(code);
    };
    wp("WPA", deg(47.5, 8.25), 447431400, "at 47.60000,008.35000");
    wp("WPB", deg(47.6, 8.35), 447431400, "47.60000,008.35000,x");
    wp("WPC", deg(47.7, 8.45), 447431400, "Hut 2, km 47.6");
    {
        Answers a;
        EXPECT_NE(save("W_CW", "s.txt", a), "OK");
        ASSERT_EQ(a.told.size(), 1u) << joined(a.told);
        EXPECT_EQ(a.told[0], core::lang_text(core::count_text(core::wp_text_holds_position_texts, 2), 2, "WPA, WPB", formats::path_msg(path("s.txt"))));
    }
    // what the box said: the file holds all three, and the open tells the two lines
    EXPECT_NE(dir.read("s.txt").find("WPC Hut 2, km 47.6"), std::string::npos);
    {
        Answers a;
        open("StreetAtlas", "s.txt");
        EXPECT_EQ(a.told.size(), 1u) << joined(a.told);
        EXPECT_EQ(core::wayp_anz, 0);
        EXPECT_TRUE(core::file_is_partial(path("s.txt")));
    }
    // a list without such texts is saved
    core::wayp_anz = -1;
    core::rou_anz = -1;
    if (core::hooks.main_list_clear) core::hooks.main_list_clear();
    wp("WPA", deg(47.5, 8.25), 447431400, "Hut 2");
    wp("WPB", deg(47.6, 8.35), 447431400, "at 47.6, 8.35");
    {
        Answers a;
        EXPECT_EQ(save("W_CW", "s2.txt", a), "OK");
        EXPECT_TRUE(a.told.empty()) << joined(a.told);
    }

    core::track_reset();
    for (int i = 0; i < 3; ++i)
        test::track_add(semi(47.5 + i / 100.0), semi(8.25 + i / 100.0), 447431400 + 60 * i, i == 0, 1,
                        i == 1 ? "to 47.51000,008.26000" : "", 100);
    {
        Answers a;
        EXPECT_NE(save("T_C", "ts.txt", a), "OK");
        ASSERT_EQ(a.told.size(), 1u) << joined(a.told);
        EXPECT_EQ(a.told[0], core::lang_text(core::count_text(core::tp_text_holds_position_texts, 1), 1, formats::path_msg(path("ts.txt"))));
    }
    core::track_pts[1].text = "to 47.51, 8.26";
    {
        Answers a;
        EXPECT_EQ(save("T_C", "ts2.txt", a), "OK");
        EXPECT_TRUE(a.told.empty()) << joined(a.told);
    }
}
