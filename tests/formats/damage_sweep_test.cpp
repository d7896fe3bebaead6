// Every file format the program reads from another program, swept through the damage class a line
// meets on its way (damage_sweep.h): each variant of a small fixture is read through the program's
// own read job and must read as the undamaged file reads (position, name, comment, time,
// altitude, route membership, track breaks), or be told: a box names what was not taken, and the
// file counts as read in part, so that a plain save asks before it replaces it.
//
// The fixtures (tests/fixtures/formats/sweep, see the README there) are laid out by hand from the
// formats' line layouts. One row per format and kind of file; a row names the bytes that separate
// the fields of its lines.
//
// Variants per file (separators dropped, doubled and replaced by another separator, a blank, a
// letter, a TAB and a digit; a blank more and fewer; fields run together; a line break lost; the
// last line cut at each byte with and without a line break after the cut), as the sweep makes
// them: PCX5 .wpt 1501, .trk 1329; Garlink .swp 344, .twp 375; Gardown waypoints 381, track 477;
// CORPSCON .geo 292, .utm 243; OziExplorer .wpt 496, .rte 321, .plt 234; StreetAtlas waypoints 87
// (quoted texts 115), track 82; Waypoint+ waypoints 373, track 277; BNA waypoints 130, track 88;
// Fugawi waypoints 153, track 175; the own waypoint list 257, track list 205.
//
// Two rules leave out variants no reader can tell from a file written so, each stated by a field of
// its row: `last`, the file cut inside a field of free width its last line ends in (a StreetAtlas
// waypoint's name and comment, a PCX5 track altitude, a Garlink comment, a CORPSCON northing, a
// BNA coordinate's decimals: a
// shorter field of the same form; where the file's texts are quoted, the lost closing quote shows
// the cut and nothing is left out); `optional_last`, the separator before an optional number that
// ends a line after a free text taken away (the own track list's altitude after the point's text:
// the number reads as the text's end, the point as one without altitude). A third,
// `free_decimals`, leaves out a digit in place of the blank after a PCX5 coordinate: its minutes'
// decimals are of free width (three here, five from gpsbabel), so the digit reads as one more.
//
// A second sweep takes each character inside the fields (sweep::field_variants): each replaced by a
// sign, a point, a comma, an apostrophe, a letter, a blank and a control byte must read as the
// file says (the same values; a name's or comment's character is the text's own) or be told.
#include "damage_sweep.h"

#include "core/tokenizer.h"
#include "platform/vb.h"

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace {

using sweep::Answers;
using sweep::joined;

// One format and kind of file: its fixture and the bytes that separate the fields of its lines.
struct Row {
    const char* fixture;   // in tests/fixtures/formats/sweep
    const char* word;      // the format word of the file dialog
    bool track;            // read by the track open, else the waypoint open
    const char* seps;      // the bytes that separate the fields of its lines, the one that parts
                           // the fields first, then those inside fields (a date's, a time's)
    const char* texts;     // its names and comments padded to their width, blank-separated; one
                           // whose start no column fixes marked with a "*" before it
    int posform = 0;       // the main window's position format before the read
    sweep::Last last = sweep::Last::fixed;   // its last line's last field (sweep::cut_in_free_last)
    bool optional_last = false;   // its lines may end in a number after a free text
                                  // (sweep::separator_lost_before_optional_last)
    bool free_decimals = false;   // its coordinates' decimals are of free width
                                  // (sweep::digit_after_free_decimals)
};

// One row per format and kind of file the program reads from other programs.
const Row rows[] = {
    {"pcx5.wpt", "PCX5", false, " -:", "WPA WPB WPC first second third *RONE", 0, sweep::Last::fixed, false, true},
    {"pcx5.trk", "PCX5", true, " -:", "", 0, sweep::Last::free, false, true},
    {"garlink.swp", "Garlink", false, " .:", "WPA WPB WPC", 0, sweep::Last::free_or_empty},
    {"garlink.twp", "Garlink", true, " .:", ""},
    {"gardown.gd", "Gardown", false, " :", "WPA WPB WPC RONE"},
    {"gardown_track.gd", "Gardown", true, " :", ""},
    {"corpscon.geo", "CORPSCON", false, ", ", "PT01 PT02 PT03"},
    {"corpscon.utm", "CORPSCON", false, ", ", "001 002 003", 0, sweep::Last::free},
    {"ozi.wpt", "OziExplorer", false, ",", ""},
    {"ozi.rte", "OziExplorer", false, ",", ""},
    {"ozi.plt", "OziExplorer", true, ",", ""},
    {"streetatlas.txt", "StreetAtlas", false, ",", "", 0, sweep::Last::free},
    {"streetatlas_quoted.txt", "StreetAtlas", false, ",", ""},
    {"streetatlas_track.txt", "StreetAtlas", true, ",", ""},
    {"wpplus.txt", "Waypoint+", false, ",", ""},
    {"wpplus_track.txt", "Waypoint+", true, ",", ""},
    {"atlas.bna", "Atlas", false, ",", "", 0, sweep::Last::free},
    {"atlas_track.bna", "Atlas", true, ",", "", 0, sweep::Last::free},
    {"fugawi.txt", "Fugawi", false, ",", ""},
    {"fugawi_track.txt", "Fugawi", true, ",", ""},
    {"roamkit.txt", "Roamkit", false, "\t", ""},
    {"roamkit_track.txt", "Roamkit", true, "\t", "", 0, sweep::Last::fixed, true},
};

// The file a row reads.
sweep::ReadAs read_as(const Row& row) { return {row.fixture, row.word, row.track, row.posform}; }

using SweepReads = sweep::Reads;

class DamageSweep : public SweepReads, public testing::WithParamInterface<Row> {};

TEST_P(DamageSweep, EachVariantReadsAsTheWholeFileOrIsTold)
{
    const Row& row = GetParam();
    const std::string text = test::read_fixture(std::string("formats/sweep/") + row.fixture);
    std::set<std::string> texts, loose;
    for (core::Tokens t(row.texts, ' '); !t.empty();)
        if (const std::string_view w = t.next(); !w.empty())
            (w[0] == '*' ? loose : texts).insert(std::string(w.substr(w[0] == '*' ? 1 : 0)));
    each_variant_whole_or_told(
        read_as(row), row.fixture, text, sweep::variants(text, row.seps, texts, loose),
        [&](const sweep::Variant& v) {
            return sweep::Unseen{row.seps, row.last, row.optional_last, row.free_decimals}(text, v.text);
        },
        3);
}

// Each character of each field replaced by each class of character (a sign, a point, a comma, an
// apostrophe, a letter, a blank, a control byte; sweep::field_variants): the file reads as it
// says (the same values, a text of its own where a text's character changed), or is told.
TEST_P(DamageSweep, EachCharacterOfAFieldReadsAsTheFileSaysOrIsTold)
{
    const Row& row = GetParam();
    const std::string text = test::read_fixture(std::string("formats/sweep/") + row.fixture);
    std::set<std::string> texts;
    for (core::Tokens t(row.texts, ' '); !t.empty();)
        if (const std::string_view w = t.next(); !w.empty()) texts.insert(std::string(w.substr(w[0] == '*' ? 1 : 0)));
    each_variant_as_the_file_says_or_told(
        read_as(row), row.fixture, text, sweep::field_variants(text, row.seps, texts),
        [&](const sweep::Variant& v) {
            return sweep::field_change_unseen(text, v.text, row.seps, std::string_view(row.word) == "PCX5");
        });
}

std::string row_name(const testing::TestParamInfo<Row>& i)
{
    std::string n = i.param.fixture;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Formats, DamageSweep, testing::ValuesIn(rows), row_name);

// Lines of the fixtures with one field out of its layout (a digit lost, a part too many, minutes
// or seconds of 60), each told; and lines that hold their layout in another way (a comment longer
// than its field, a run of blanks one shorter), each read as the fixture reads.
TEST_F(SweepReads, FieldsOutOfTheirLayoutAreToldOthersReadAsTheFixture)
{
    // the PCX5 comment field as written: the comment copied over 40 blanks and " 0.00000e+00"
    const auto pcx5_comment = [](const std::string& c) {
        const std::string field = std::string(40, ' ') + " 0.00000e+00";
        return c + field.substr(std::min(c.size(), field.size()));
    };
    const std::string first_pad = "first" + std::string(35, ' ') + " 0.00000e+00";
    const std::string long1 = "Bivacco sotto la cima, acqua verso est a 200 m dal", long2 = "Hut on the col, reached in two hours 1234567";
    const struct {
        const char* what;
        Row row;
        std::string from, to;
        bool reads = false;              // the file reads as the fixture, nothing told
        const char* comment = nullptr;   // but with this comment of its first waypoint, no proximity
    } cases[] = {
        {"minutes and seconds run together", {"corpscon.geo", "CORPSCON", false, "", ""}, "093 15 30.2", "093 1530.2"},
        {"degrees and minutes run together", {"corpscon.geo", "CORPSCON", false, "", ""}, "45 30 15.5", "45 3015.5"},
        {"minutes of 60", {"corpscon.geo", "CORPSCON", false, "", ""}, "45 30 15.5", "45 60 15.5"},
        {"seconds of 60", {"corpscon.geo", "CORPSCON", false, "", ""}, "45 30 15.5", "45 29 60.0"},
        {"a part too many", {"corpscon.geo", "CORPSCON", false, "", ""}, "45 30 15.5", "45 30 15 5"},
        {"latitude a digit short", {"pcx5.wpt", "PCX5", false, "", ""}, "S3351.600", "S351.600"},
        {"longitude a digit short", {"pcx5.wpt", "PCX5", false, "", ""}, "W00815.259", "W0815.259"},
        {"track latitude a digit short", {"pcx5.trk", "PCX5", true, "", ""}, "S3352.200", "S352.200"},
        {"longitude a digit more", {"pcx5.trk", "PCX5", true, "", ""}, "E15112.600", "E151212.600"},
        {"minutes of 60", {"garlink.twp", "Garlink", true, "", ""}, "047\xB0" "30.600'N", "047\xB0" "60.600'N"},
        {"minutes of 60", {"gardown.gd", "Gardown", false, "", ""}, "W008 15.2590", "W008 60.2590"},
        {"a month that is none", {"gardown.gd", "Gardown", false, "", ""}, "Mar 05 14:30", "No= 05 14:30"},
        {"a day the month does not have", {"gardown.gd", "Gardown", false, "", ""}, "Mar 05 14:30", "Feb 30 14:30"},
        {"a date without its time", {"gardown_track.gd", "Gardown", true, "", ""}, "Mar 05 14:31:30 2004",
         "Mar 05 2004"},
        // read as the fixture reads
        {"one blank fewer before the month", {"gardown.gd", "Gardown", false, "", ""}, "2590     Mar", "2590    Mar", true},
        {"one blank fewer before the month", {"gardown_track.gd", "Gardown", true, "", ""}, "5.6000     Mar",
         "5.6000    Mar", true},
        {"a comment longer than its field", {"pcx5.wpt", "PCX5", false, "", ""}, first_pad, pcx5_comment(long1), true,
         "Bivacco sotto la cima, acqua verso est a"},
        {"a comment longer than its field", {"pcx5.wpt", "PCX5", false, "", ""}, first_pad, pcx5_comment(long2), true,
         "Hut on the col, reached in two hours 123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row.fixture << ": " << c.what);
        const std::string text = test::read_fixture(std::string("formats/sweep/") + c.row.fixture);
        bool partial = false;
        std::vector<std::string> whole;
        {
            Answers a;
            whole = read(read_as(c.row), text, partial);
        }
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        const std::string damaged = text.substr(0, at) + c.to + text.substr(at + c.from.size());
        Answers a;
        const std::vector<std::string> got = read(read_as(c.row), damaged, partial);
        if (c.reads) {
            EXPECT_TRUE(a.told.empty()) << joined(a.told);
            EXPECT_FALSE(partial);
            if (c.comment) {
                ASSERT_EQ(got.size(), whole.size()) << joined(got);
                EXPECT_EQ(vb::trim(core::wayp[0].comment()), c.comment);
                EXPECT_EQ(core::wayp[0].prox, 0);
                EXPECT_EQ(std::vector(got.begin() + 1, got.end()), std::vector(whole.begin() + 1, whole.end()));
            } else {
                EXPECT_EQ(got, whole) << joined(got);
            }
        } else {
            EXPECT_FALSE(a.told.empty());
            EXPECT_TRUE(partial);
            EXPECT_EQ(got.size() + 1, whole.size()) << joined(got);
        }
    }
}

// The file's last line judged against its other lines of the same kind, with and without the
// final line break: a line that falls short of a part they all have (the comment's padding, the
// proximity, the symbol, the time after the date, the blank after a date or a comment, a time's
// digits after its hour, a point without the decimals after it, a closing sign or quote) is told;
// a line that has what they have, a field of free width narrower than in the other lines (a
// symbol, an hour, decimals), a line whose fields are of free width in every line, and a lone
// line with nothing to compare read as they stand.
TEST_F(SweepReads, TheLastLineIsJudgedByTheFilesOtherLines)
{
    const auto pcx5 = [](std::initializer_list<std::string> wlines) {
        std::string t = "H  SOFTWARE NAME & VERSION\r\nU  LAT LON DM\r\n";
        for (const std::string& l : wlines) t += l + "\r\n";
        return t;
    };
    const std::string padded1 = "W  WPA    N4730.741   W00815.259   05-MAR-04 14:30:00 443 first" + std::string(35, ' ') +
                                " 0.00000e+00";
    const std::string garlink_head = "Description:Lat/Lon,,WGS-84\r\n";
    const std::string g1 = "WPA    047\xB0" "30.741'N 008\xB0" "15.259'W 04.03.05 14:30 first\r\n";
    const std::string gardown1 = "D  100   WGS 84\r\nW  WPA    N47 30.7410 W008 15.2590     Mar 05 14:30:00 2004 first\r\n";
    const std::string gardown2 = "W  WPB    S33 51.6000 E151 12.6000     Mar 05 15:30:00 2004";
    const std::string wpplus1 = "Datum,WGS84,WGS84,0,0,0,0,0\r\nWP,D,BRUNNE, 47.12345, 008.54321,06/30/2018,10:15:30,Fountain \r\n";
    const std::string wpplus2 = "WP,D,PLAIN , 47.70000, -008.45000,07/03/2018,09:30:00,Lake";
    const std::string fugawi1 = "47.12345,008.54321,-10000000,20180630,101530\r\n";
    const std::string bna1 = "\"BRUNNE\",\"Fountain\", 1 \r\n008.54321,47.12345\r\n\"PLAIN \",\"\", 1 \r\n";
    const std::string atlas1 = "47.12345,8.54321,\"BRUNNE Fountain\"\r\n";
    const struct {
        const char* what;
        Row row;
        std::string text;   // the file; its last line break is taken off for the second read
        bool told;
        int records;        // waypoints or track points read (the last one dropped when told)
    } cases[] = {
        {"PCX5 lines without proximity, comments not padded", {"p.wpt", "PCX5", false, "", ""},
         pcx5({"W  WPA    N4730.741   W00815.259   05-MAR-04 14:30:00 443 first",
               "W  WPB    S3351.600   E15112.600   05-MAR-04 15:30:00 12 se"}),
         false, 2},
        {"a lone PCX5 line cut inside its comment's padding", {"p.wpt", "PCX5", false, "", ""},
         pcx5({"W  WPA    N4730.741   W00815.259   05-MAR-04 14:30:00 443 first     "}), false, 1},
        {"a PCX5 line cut inside its comment's padding", {"p.wpt", "PCX5", false, "", ""},
         pcx5({padded1, "W  WPB    S3351.600   E15112.600   05-MAR-04 15:30:00 12 second    "}), true, 1},
        {"a PCX5 line without its proximity", {"p.wpt", "PCX5", false, "", ""},
         pcx5({padded1, "W  WPB    S3351.600   E15112.600   05-MAR-04 15:30:00 12 second" + std::string(34, ' ')}),
         true, 1},
        {"a PCX5 line with its proximity cut", {"p.wpt", "PCX5", false, "", ""},
         pcx5({padded1,
               "W  WPB    S3351.600   E15112.600   05-MAR-04 15:30:00 12 second" + std::string(34, ' ') + " 0.00000e+0"}),
         true, 1},
        // fields of free width judged by their grammar, not by the other lines' widths
        {"a PCX5 symbol of one digit after others of two", {"p.wpt", "PCX5", false, "", ""},
         pcx5({padded1 + " 18", "W  WPB    S3351.600   E15112.600   05-MAR-04 15:30:00 12 second" + std::string(34, ' ') +
                                    " 0.00000e+00 18",
               "W  WPC    N4742.000   E00827.000   05-MAR-04 16:30:00 9 third" + std::string(35, ' ') + " 0.00000e+00 6"}),
         false, 3},
        {"a PCX5 line without the symbol the others have", {"p.wpt", "PCX5", false, "", ""},
         pcx5({padded1 + " 18",
               "W  WPC    N4742.000   E00827.000   05-MAR-04 16:30:00 9 third" + std::string(35, ' ') + " 0.00000e+00"}),
         true, 1},
        {"a PCX5 proximity with more decimals than the others", {"p.wpt", "PCX5", false, "", ""},
         pcx5({padded1, "W  WPB    S3351.600   E15112.600   05-MAR-04 15:30:00 12 second" + std::string(34, ' ') +
                            " 0.000000e+00"}),
         false, 2},
        {"a Garlink line with its date alone", {"g.swp", "Garlink", false, "", ""},
         garlink_head + g1 + "WPB    033\xB0" "51.600'S 151\xB0" "12.600'E 04.03.05", true, 1},
        {"a Garlink line without the blank after its time", {"g.swp", "Garlink", false, "", ""},
         garlink_head + g1 + "WPB    033\xB0" "51.600'S 151\xB0" "12.600'E 04.03.05 15:30", true, 1},
        {"a Garlink line with an empty comment", {"g.swp", "Garlink", false, "", ""},
         garlink_head + g1 + "WPB    033\xB0" "51.600'S 151\xB0" "12.600'E 04.03.05 15:30 ", false, 2},
        {"a lone Garlink line with its date alone", {"g.swp", "Garlink", false, "", ""},
         garlink_head + "WPB    033\xB0" "51.600'S 151\xB0" "12.600'E 04.03.05", false, 1},
        {"CORPSCON seconds without decimals (of free width)", {"c.geo", "CORPSCON", false, "", ""},
         "; geo\r\nPT01                ,45 30 15.5,093 15 30.2\r\nPT02                ,47 42 00.0,-008 27 00",
         false, 2},
        {"CORPSCON seconds cut after their point", {"c.geo", "CORPSCON", false, "", ""},
         "; geo\r\nPT01                ,45 30 15.5,093 15 30.2\r\nPT02                ,47 42 00.0,-008 27 00.",
         true, 1},
        {"CORPSCON seconds of one digit", {"c.geo", "CORPSCON", false, "", ""},
         "; geo\r\nPT01                ,45 30 15.5,093 15 30.2\r\nPT02                ,47 42 00.0,-008 27 0",
         true, 1},
        {"CORPSCON seconds with theirs", {"c.geo", "CORPSCON", false, "", ""},
         "; geo\r\nPT01                ,45 30 15.5,093 15 30.2\r\nPT02                ,47 42 00.0,-008 27 00.0",
         false, 2},
        {"a Gardown line ending in its comment", {"g.gd", "Gardown", false, "", ""}, gardown1 + gardown2 + " second",
         false, 2},
        {"a Gardown line with an empty comment", {"g.gd", "Gardown", false, "", ""}, gardown1 + gardown2 + " ", false,
         2},
        {"a Gardown line without the blank after its date", {"g.gd", "Gardown", false, "", ""}, gardown1 + gardown2,
         true, 1},
        {"a lone Gardown line without the blank after its date", {"g.gd", "Gardown", false, "", ""},
         "D  100   WGS 84\r\n" + gardown2, false, 1},
        {"a Waypoint+ comment with its blank", {"w.txt", "Waypoint+", false, "", ""}, wpplus1 + wpplus2 + " ", false,
         2},
        {"a Waypoint+ comment without its blank", {"w.txt", "Waypoint+", false, "", ""}, wpplus1 + wpplus2, true, 1},
        {"Waypoint+ comments without their blanks", {"w.txt", "Waypoint+", false, "", ""},
         "Datum,WGS84,WGS84,0,0,0,0,0\r\nWP,D,BRUNNE, 47.12345, 008.54321,06/30/2018,10:15:30,Fountain\r\n" + wpplus2,
         false, 2},
        {"a Fugawi track time as long as the others", {"ft.txt", "Fugawi", true, "", ""},
         fugawi1 + "47.12450,008.54400,-10000000,20180630,101600", false, 2},
        {"a Fugawi track time shorter than the others", {"ft.txt", "Fugawi", true, "", ""},
         fugawi1 + "47.12450,008.54400,-10000000,20180630,1016", true, 1},
        {"a Fugawi track time in the user's form shorter than the others", {"ft.txt", "Fugawi", true, "", ""},
         "47.12345,008.54321,-10000000,30.06.18,10:15:30\r\n47.12450,008.54400,-10000000,30.06.18,10:16", true, 1},
        {"a Fugawi track time in the user's form, the last one alone after midnight", {"ft.txt", "Fugawi", true, "", ""},
         "47.12345,008.54321,-10000000,30.06.18,23:59:30\r\n47.12450,008.54400,-10000000,01.07.18,0:00:10", false, 2},
        {"a BNA coordinate with fewer decimals than the others (of free width)", {"a.bna", "Atlas", false, "", ""},
         bna1 + "-8.45000,47.7", false, 2},
        {"a BNA coordinate cut after its point", {"a.bna", "Atlas", false, "", ""}, bna1 + "-8.45000,47.", true, 1},
        {"a BNA degree text without its closing minute sign", {"a.bna", "Atlas", false, "", ""},
         "\"BRUNNE\",\"Fountain\", 1 \r\nE008\xB0" "32.593',N47\xB0" "07.407'\r\n\"PLAIN \",\"\", 1 \r\n"
         "W008\xB0" "27.000',N47\xB0" "42.000", true, 1},
        {"a BNA coordinate with as many", {"a.bna", "Atlas", false, "", ""}, bna1 + "-8.45000,47.70000", false, 2},
        {"a StreetAtlas text without its closing quote", {"s.txt", "StreetAtlas", false, "", ""},
         atlas1 + "47.70000,-8.45000,\"PLAIN La", true, 1},
        {"StreetAtlas texts without quotes", {"s.txt", "StreetAtlas", false, "", ""},
         "47.12345,8.54321,BRUNNE Fountain\r\n47.70000,-8.45000,PLAIN La", false, 2},
    };
    for (const auto& c : cases) {
        for (const bool final_break : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (final_break ? ", with" : ", without") << " the final break");
            std::string text = c.text;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            if (final_break) text += "\r\n";
            Answers a;
            bool partial = false;
            read(read_as(c.row), text, partial);
            EXPECT_EQ(!a.told.empty(), c.told) << joined(a.told);
            EXPECT_EQ(partial, c.told);
            EXPECT_EQ((c.row.track ? core::track_anz : core::wayp_anz) + 1, c.records);
        }
    }
}

}   // namespace
