// The text formats' decoders on their own: for each format a file of good lines with damaged ones
// between them (laid out by hand from the formats' line layouts) gives the good records, in order,
// and the damaged lines with their numbers; nothing is asked and no table is touched.
#include "formats/decode.h"

#include "core/waypoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Collects the line numbers of a decode's damaged lines in the order the decoder reports them. It
// also checks that each damaged line carries a non-empty reason. It takes any result with a `bad`
// list, so the waypoint and track tests share it.
template <class D>
std::vector<int> bad_lines(const D& d)
{
    std::vector<int> r;
    for (const auto& b : d.bad) {
        EXPECT_FALSE(b.reason.empty());
        r.push_back(b.line);
    }
    return r;
}

// Keeps only the Point steps, so any other step kinds a decoder emits do not disturb the
// comparison. The names are compared as stored, e.g. "A1" padded to six characters as "A1    ".
std::vector<std::string> wp_names(const formats::WpDecoded& d)
{
    std::vector<std::string> r;
    for (const auto& it : d.items)
        if (it.kind == formats::WpStep::Point) r.push_back(it.rec.name.str());
    return r;
}

// Gives each Point's east text as the decoder left it. The expectation therefore shows the
// format's own spelling, e.g. " -8.6" with its leading space, or "E00807.407".
std::vector<std::string> track_easts(const formats::TrackDecoded& d)
{
    std::vector<std::string> r;
    for (const auto& it : d.items)
        if (it.kind == formats::TrackStep::Point) r.push_back(it.pos.east);
    return r;
}

TEST(Decode, WaypointFormatsKeepTheGoodLinesAndNameTheDamagedOnes)
{
    const std::string ozi_head = "OziExplorer Waypoint File Version 1.0\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n";
    const struct {
        const char* format;
        std::function<formats::WpDecoded(std::string_view)> decode;
        std::string text;
        std::vector<std::string> names;
        std::vector<int> bad;
    } cases[] = {
        {"own text list, degrees and minutes",
         [](std::string_view b) { return formats::wptext_decode(b, 1); },
         "Waypoints hddd\xB0mm.mmm' WGS 84\r\n"
         "A1    ;c;N47\xB0"
         "30.740';E008\xB0"
         "15.259'; 0 ; 0 \r\n"
         "B2    ;c;;; 0 ; 0 \r\n"   // no position
         "C3    ;c;N47\xB0"
         "30.740';E008\xB0"
         "15.259'; 0 ; 99999 \r\n"   // symbol too large
         "D4    ;c;N47\xB0"
         "30.740';E008\xB0"
         "15.259'; 99999999999 ; 0 \r\n"   // time too large
         "E5    ;c;N47\xB0"
         "30.740';E008\xB0"
         "15.259'; 0 ; 0 ;40000\r\n"   // altitude too large
         "F6    ;c;N47\xB0"
         "30.740';E008\xB0"
         "15.259'; 0 ; 0 ;12\r\n",
         {"A1    ", "F6    "},
         {3, 4, 5, 6}},
        {"OziExplorer",
         formats::ozi_wp_decode,
         ozi_head + "1,A1,47.0,8.0,,0,1,3,0,0,c,0,0,0,0\r\n"
                    "2,B2,91.0,8.0,,0,1,3,0,0,c,0,0,0,0\r\n"
                    "3,C3,47.0,,,0,1,3,0,0,c,0,0,0,0\r\n"
                    "4,D4,47.0,8.0,,0,1,3,0,0,c,0,0,0,99999999\r\n"   // an altitude beyond the list's
                    "5,E5,-47.0,-8.0,,0,1,3,0,0,c,0,0,0,0\r\n",
         {"A1    ", "E5    "},
         {6, 7, 8}},
        {"Waypoint+",
         formats::wpplus_wp_decode,
         "Datum,WGS84,WGS84,0,0,0,0,0\r\n"
         "WP,D,A1, 47.0, 8.0,03/05/2004,00:00:00,c \r\n"
         "WP,D,B2, 47.0, 181.0,03/05/2004,00:00:00,c \r\n"
         "WP,D,C3, 47.0, 8.0,03/05/2004,00:00:00,c \r\n",
         {"A1    ", "C3    "},
         {3}},
        {"PCX5",
         formats::pcx5_wp_decode,
         "U  LAT LON DM\r\n"
         "W  A1     N4707.407   E00807.407   05-NOV-98 20:49:22 1 c\r\n"
         "W  B2     N4707.407   E00807.407   05-NOV-98 20:49:22 x c\r\n"
         "W  C3     N4707.407   E00807.407   05-NOV-98 20:49:22 1 c                                        9999999\r\n"
         "W  D4     N4707.407   E00807.407   05-NOV-98 20:49:22 1 c\r\n",
         {"A1    ", "D4    "},
         {3, 4}},
        {"BNA",
         formats::bna_wp_decode,
         "\"A1\",\"c\",1\r\n8.5,47.1\r\n"
         "\"B2\",\"c\",1\r\n,\r\n"
         "\"C3\",\"c\",1\r\n8.6,47.2\r\n",
         {"A1    ", "C3    "},
         {4}},
        {"Fugawi",
         formats::fugawi_wp_decode,
         "A1,c,47.1,8.5,20040305\r\nB2,c,x,8.5,20040305\r\nC3,c,-47.1,-8.5,20040305\r\n",
         {"A1    ", "C3    "},
         {2}},
        {"Garlink",
         formats::garlink_wp_decode,
         "Description:Lat/Lon,,WGS-84\r\n"
         "A1     047\xB0"
         "30.740'N 008\xB0"
         "15.259'E 04.03.05 14:30 c\r\n"
         "B2\r\n"
         "C3     047\xB0"
         "30.740'N 008\xB0"
         "15.259'E 04.03.05 14:30 c\r\n",
         {"A1    ", "C3    "},
         {3}},
        {"Gardown",
         formats::gardown_wp_decode,
         "D  100   WGS 84\r\n"
         "W  A1     N47 12.3450 E008 12.3450     Nov 05 20:49:22 1998 c\r\n"
         "W  B2\r\n"
         "W  C3     N47 12.3450 E008 12.3450     Nov 05 20:49:22 1998 c\r\n",
         {"A1    ", "C3    "},
         {3}},
        {"StreetAtlas",
         formats::streetatlas_wp_decode,
         "47.1,8.5,A1 c\r\n470000000000000000000.0,8.5,B2\r\n47.2,8.6,C3\r\n",
         {"A1 C  ", "C3    "},
         {2}},
        {"CORPSCON",
         formats::corpscon_decode,
         "; head\r\nA1                  ,45 30 15.5,093 15 30.2\r\nB2,,\r\nC3                  ,45 30 15.5,093 15 30.2\r\n",
         {"A1    ", "C3    "},
         {3}},
    };
    // SCOPED_TRACE tags every failure inside the loop with the case's format, so a mismatch names
    // the format it came from.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const formats::WpDecoded d = c.decode(c.text);
        // A file with damaged lines is still a file of that format: damage lowers the record count
        // but never the recognition.
        EXPECT_TRUE(d.recognised);
        EXPECT_EQ(wp_names(d), c.names);
        EXPECT_EQ(bad_lines(d), c.bad);
    }
}

TEST(Decode, TrackFormatsKeepTheGoodLinesAndNameTheDamagedOnes)
{
    const struct {
        const char* format;
        std::function<formats::TrackDecoded(std::string_view)> decode;
        std::string text;
        std::vector<std::string> easts;
        std::vector<int> bad;
    } cases[] = {
        {"own track text list",
         [](std::string_view b) { return formats::tracktext_decode(b, 0); },
         "Track hddd.ddddd\xB0 WGS 84\r\nLatitude    ;Longitude   ; Time     ; Flag;Descr.;Alt\r\n"
         "N 47.5\xB0;E008.25\xB0; 5 ; 0 ;a\r\n"
         "N 47.5\xB0;E008.25\xB0; 5 ; 99999 ;b\r\n"
         "N 47.6\xB0;E008.35\xB0; 6 ; 0 ;c\r\n",
         {"E008.25\xB0", "E008.35\xB0"},
         {4}},
        {"OziExplorer",
         formats::ozi_track_decode,
         "OziExplorer Track Point File Version 2.0\r\nWGS 84\r\nAltitude is in Feet\r\nReserved 3\r\n0,2,255,T,0\r\n3\r\n"
         " 47.1, 8.5,0, -777,38051\r\n 95.0, 8.5,0, -777,38051\r\n -47.2, -8.6,1, 100,38051\r\n",
         {" 8.5", " -8.6"},
         {8}},
        {"Waypoint+",
         formats::wpplus_track_decode,
         "Datum,WGS84,WGS84,0,0,0,0,0\r\nTP,D, 47.1, 8.5,03/05/2004,12:00:00, 0 \r\nTP,D, 47.1,,x,y\r\n"
         "TP,D, 47.2, 8.6,03/05/2004,12:00:00, 1 \r\n",
         {" 8.5", " 8.6"},
         {3}},
        {"PCX5",
         formats::pcx5_track_decode,
         "U  LAT LON DM\r\nT  N4707.407   E00807.407   05-NOV-98 20:49:22 12\r\nT  N4707.407\r\n"
         "T  N4708.407   E00808.407   05-NOV-98 20:49:22 12\r\n",
         {"E00807.407", "E00808.407"},
         {3}},
        {"BNA",
         formats::bna_track_decode,
         "\"Track\",\"Track\",-3 \r\n8.5,47.1\r\nx,y\r\n8.6,47.2\r\n",
         {"8.5", "8.6"},
         {3}},
        {"Fugawi",
         formats::fugawi_track_decode,
         "47.1,8.5,-10000000,20040305,143000\r\n47.1,east,-10000000,20040305,143000\r\n"
         "47.2,8.6,-10000000,20040305,143000\r\n",
         {"8.5", "8.6"},
         {2}},
        {"Garlink",
         formats::garlink_track_decode,
         "Description:Lat/Lon,,WGS-84\r\n"
         "047\xB0"
         "30.740'N 008\xB0"
         "15.259'E 04.03.05 14:30:00 \r\n"
         "047\xB0"
         "30.740'N 008\xB0"
         "15.259'E 04.03.05 14:3x:00 \r\n"
         "047\xB0"
         "31.740'N 008\xB0"
         "16.259'E 04.03.05 14:31:00 \r\n",
         {"008\xB0"
          "15.259'E",
          "008\xB0"
          "16.259'E"},
         {3}},
        {"Gardown",
         formats::gardown_track_decode,
         "T  N47 12.3450 E008 12.3450     Nov 05 20:49:22 1998 \r\nT  \r\n"
         "T  N47 13.3450 E008 13.3450     Nov 05 20:49:22 1998 \r\n",
         {"E008\xB0"
          "12.3450",
          "E008\xB0"
          "13.3450"},
         {2}},
        {"StreetAtlas",
         formats::streetatlas_track_decode,
         "47.1,8.5,a\r\n47.1,-180.1,b\r\n47.2,8.6,c\r\n",
         {"8.5", "8.6"},
         {2}},
    };
    // As in the waypoint test, each case is decoded once, then checked for recognition, surviving
    // points in order and damaged line numbers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const formats::TrackDecoded d = c.decode(c.text);
        EXPECT_TRUE(d.recognised);
        EXPECT_EQ(track_easts(d), c.easts);
        EXPECT_EQ(bad_lines(d), c.bad);
    }
}

// A head belonging to the sibling format must be refused, as must an empty text or a head that
// merely starts like the expected one.
TEST(Decode, HeadsOfOtherFormatsAreNotRecognised)
{
    EXPECT_FALSE(formats::wptext_decode("Track x\r\n", 0).recognised);
    EXPECT_FALSE(formats::tracktext_decode("Waypoints x\r\n", 0).recognised);
    EXPECT_FALSE(formats::ozi_wp_decode("OziExplorer Track Point File Version 2.0\r\n").recognised);
    EXPECT_FALSE(formats::ozi_track_decode("OziExplorer Waypoint File Version 1.0\r\n").recognised);
    EXPECT_FALSE(formats::wpplus_wp_decode("").recognised);
    EXPECT_FALSE(formats::wpplus_track_decode("Date,x\r\n").recognised);
}

// The own text list's route keys are converted as its waypoints' names and comments are.
TEST(Decode, OwnTextListRouteKeysAreConvertedLikeWaypointKeys)
{
    // Blank keys, the route head and the "<end>" line give no key. The key and comment of a line
    // are joined and upper-cased, as "VBAZ28;@See" becomes "VBAZ28@SEE". The byte 0xFC becomes
    // "UE", so "m\xFChle" becomes "MUEHLE".
    const formats::WpDecoded d = formats::wptext_decode(
        "Waypoints hddd.ddddd\xB0 WGS 84\r\n"
        "Route 01;R\r\n"
        "      ;heading\r\n"
        "VBAZ28;@See;N 47.5\xB0;E008.5\xB0\r\n"
        "m\xFChle ;mill\r\n"
        "<end> ;Summ\r\n",
        0);
    // Only RouteKey steps are taken. Point and other steps in the same item list are passed over.
    std::vector<std::string> keys;
    for (const auto& it : d.items)
        if (it.kind == formats::WpStep::RouteKey) keys.push_back(it.text);
    EXPECT_EQ(keys, (std::vector<std::string>{"VBAZ28@SEE", "MUEHLE"}));
}

// CORPSCON ".utm": a zone without band letter is northern unless the head says southern.
TEST(Decode, CorpsconZoneWithoutBandLetter)
{
    // Each head sets the zone for the one point line that follows. A bare zone becomes band N, or
    // band M when the head says South. An explicit band letter, as in 15T or 56H, is kept as
    // given.
    const struct {
        const char* head;
        const char* zone;
    } cases[] = {
        {"; UTM Zone = 15\r\n", "15N"},
        {"; UTM Zone = 15\r\n; Hemisphere = South\r\n", "15M"},
        {"; UTM Zone = 15T\r\n", "15T"},
        {"; UTM Zone = 56H\r\n", "56H"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        const formats::WpDecoded d = formats::corpscon_decode(std::string(c.head) +
                                                              "P1                  ,  479814, 5039007\r\n");
        // The decode yields exactly two steps: a Format step numbered 3, then the point. ASSERT
        // stops here so the indexed checks below never read past the end.
        ASSERT_EQ(d.items.size(), 2u);
        EXPECT_EQ(d.items[0].kind, formats::WpStep::Format);
        EXPECT_EQ(d.items[0].number, 3);
        EXPECT_EQ(d.items[1].pos.zone, c.zone);
        // The east value "  479814" loses its blanks and is padded to seven digits as "0479814".
        EXPECT_EQ(d.items[1].pos.east, "0479814");
    }
}

}   // namespace

namespace {

// All lines of a cursor with the positions after their ends.
std::vector<std::pair<std::string, long long>> all_lines(formats::LineCursor& c)
{
    // Calls next until it returns false. Each pair is the line without its end and the byte offset
    // just past that end, so runs of empty lines are told apart by their offsets.
    std::vector<std::pair<std::string, long long>> r;
    std::string_view line;
    long long end = 0;
    while (c.next(line, end)) r.emplace_back(std::string(line), end);
    return r;
}

// A reading function over `text` that hands out at most `block` bytes a call and counts them.
formats::LineCursor::Read pieces(const std::string& text, size_t block, size_t& handed)
{
    // The lambda keeps its own read offset `at`. It holds `text` and `handed` by reference, so
    // both must outlive the cursor built on it. Each call copies the smallest of the request, the
    // block and what remains. For a 10-byte text and block 3 it hands 3, 3, 3, 1, then 0 at the
    // end.
    return [&text, block, &handed, at = size_t(0)](char* p, size_t n) mutable {
        const size_t k = std::min({n, block, text.size() - at});
        std::copy_n(text.data() + at, k, p);
        at += k;
        handed += k;
        return k;
    };
}

}   // namespace

// The whole-text cursor is the reference. Feeding the same bytes in pieces of 1, 2, 3 or 7 bytes
// must give the same lines and offsets. Pieces of 1 MiB cover even the largest text, which is
// 370006 bytes, in one call.
TEST(Decode, LinesPulledPieceByPieceAreTheLinesOfTheWholeText)
{
    // Every kind of line end, a CR LF split between two pieces, a CR alone at a piece's end, empty
    // lines, a last line with and without an end.
    const std::vector<std::string> texts{
        "",
        "a",
        "a\r\n",
        "one\r\ntwo\nthree\rfour",
        "\r\n\r\n\n\r\rx\r",
        "ab\r\ncd\r\n\r\nef\n\ngh\r\r\nij",
        std::string(300000, 'x') + "\r\n" + std::string(70000, 'y') + "\r" + "\nz\n",
    };
    for (const std::string& text : texts) {
        formats::LineCursor whole(text);
        const auto expected = all_lines(whole);
        for (size_t block : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(1) << 20}) {
            SCOPED_TRACE("text of " + std::to_string(text.size()) + " bytes, pieces of " + std::to_string(block));
            size_t handed = 0;
            formats::LineCursor pulled(pieces(text, block, handed));
            EXPECT_EQ(all_lines(pulled), expected);
            // The count equals the text's size, so the cursor pulled every byte through the
            // reading function before reporting its last line.
            EXPECT_EQ(handed, text.size());
        }
    }
}

TEST(Decode, LineEndsAreFoundAtEveryPlaceInALine)
{
    // The rule by hand: a line ends at CR LF, LF or CR; a last line without an end counts.
    auto by_hand = [](const std::string& t) {
        // An independent reference for the splitting rule, so the cursor is checked against
        // something other than itself.
        std::vector<std::pair<std::string, long long>> r;
        std::string cur;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] != '\r' && t[i] != '\n') {
                cur += t[i];
                continue;
            }
            // A CR directly followed by LF is one end, so the recorded offset falls past the LF. A
            // lone CR ends its line at its own position.
            if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
            r.emplace_back(cur, (long long)i + 1);
            cur.clear();
        }
        // Text after the last end forms a line only when it is non-empty. A text that ends with a
        // line end therefore gets no trailing empty line.
        if (!cur.empty()) r.emplace_back(cur, (long long)t.size());
        return r;
    };
    // Each end at each place of a line of up to 20 bytes, among bytes that differ from CR and LF
    // only in their highest bit (0x8A, 0x8D) or are zero.
    const char bytes[] = {'a', '\x8A', '\x8D', '\0', 'b', '\xFF', 'c', '\x0B', '\x0C', 'd',
                          'e', '\x8A', '\x0E', '\x8D', 'f', 'g', 'h', '\0', 'i', 'j'};
    // The filler is 20 bytes. The three lines per text get lengths len, len+1 and len+2 taken
    // modulo 21, so len 20 gives 20, 0 and 1. Every end thus lands at every offset, including at
    // the start of an empty line.
    const std::string filler(bytes, sizeof bytes);
    for (const char* end : {"\r\n", "\n", "\r"})
        for (size_t len = 0; len <= 20; ++len) {
            std::string t;
            for (size_t k = 0; k < 3; ++k) t += filler.substr(0, (len + k) % 21) + end;
            t += filler.substr(0, len);   // a last line without an end
            // The label tells the three ends apart: LF starts with 0x0A, CR LF has a second byte,
            // and CR alone has none.
            SCOPED_TRACE("line length " + std::to_string(len) + (end[0] == 0x0A ? ", LF" : end[1] ? ", CR LF" : ", CR"));
            formats::LineCursor whole(t);
            EXPECT_EQ(all_lines(whole), by_hand(t));
            size_t handed = 0;
            // Pieces of 5 bytes put line ends at each place inside a piece and split CR LF pairs
            // across pieces.
            formats::LineCursor pulled(pieces(t, 5, handed));
            EXPECT_EQ(all_lines(pulled), by_hand(t));
        }
}

TEST(Decode, AnOziTrackPulledFromItsFileIsReadOnlyAsFarAsTheDecodingGoes)
{
    // Six head lines precede 200000 equal points, which makes a text of several megabytes.
    std::string text =
        "OziExplorer Track Point File Version 2.0\r\nWGS 84\r\nAltitude is in Feet\r\nReserved 3\r\n0,2,255,,0\r\n 0 \r\n";
    for (int i = 0; i < 200000; ++i) text += "  47.000000,   8.000000,0,  1312.0,38051.6041667, 06-Mar-04, 14:30:00\r\n";
    formats::LineCursor whole(text);
    // An empty sink keeps every step and reads to the end. The result is the reference for the
    // pulled reads below.
    const formats::TrackDecoded all = formats::ozi_track_decode_to(whole, {});

    // Without a stop the steps are those of the whole text.
    size_t handed = 0;
    formats::LineCursor pulled(pieces(text, 4096, handed));
    const formats::TrackDecoded d = formats::ozi_track_decode_to(pulled, {});
    EXPECT_EQ(d.datum, all.datum);
    ASSERT_EQ(d.items.size(), all.items.size());
    // Comparing the end offset of the last step checks that offsets keep counting correctly across
    // 4096-byte pieces.
    EXPECT_EQ(d.items.back().end, all.items.back().end);
    EXPECT_EQ(handed, text.size());

    // A sink that stops at the third point: the file is read no further than a block past it.
    int taken = 0;
    handed = 0;
    // The reading function would hand up to 1 GiB a call. Any bound on `handed` therefore comes
    // from how much the cursor asks for, not from the piece size.
    formats::LineCursor stopped(pieces(text, size_t(1) << 30, handed));
    // The sink returns true on its first two calls and false on its third, which ends the decoding
    // there.
    const formats::TrackDecoded s = formats::ozi_track_decode_to(stopped, [&](formats::TrackStep&) { return ++taken < 3; });
    EXPECT_TRUE(s.stopped);
    EXPECT_EQ(taken, 3);
    // Reading stops at most 256 KiB in, far short of the whole text. After the sink stops, the
    // cursor asks for no more data.
    EXPECT_LE(handed, size_t(1) << 18);
    EXPECT_LT(handed, text.size());
}
