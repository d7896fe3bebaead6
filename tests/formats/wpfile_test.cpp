// The waypoint file's byte layout: every version read from files laid out field by field, the
// version written, appended blocks, and damaged input.
#include "formats/wpfile.h"
#include "platform/vb.h"
#include "wp_bytes.h"

#include <gtest/gtest.h>

using namespace formats;
using test::Bytes;

namespace {

// Result of read_all: the header outcome, the header, the waypoints and routes in file order, and
// a trail with one letter per item met, which tests compare as one string.
struct Read {
    WpHeaderResult head;
    WpHeader h;
    std::vector<WpWaypoint> w;
    std::vector<WpRoute> r;
    std::string items;   // one letter per item: W R A U, then E (end), B (bad tag) or D (damaged)
};

// Reads a whole file, taking every appended block.
Read read_all(const std::string& bytes)
{
    Read out;
    WpReader rd(bytes);
    out.head = rd.read_header(out.h);
    // A header that is not Ok ends the read with empty lists and an empty trail.
    if (out.head != WpHeaderResult::Ok) return out;
    // The loop leaves only through E, B or D, so every trail after an Ok header ends with one of
    // them.
    for (;;) {
        WpWaypoint w;
        WpRoute r;
        WpItem it = rd.next(w, r);
        switch (it) {
        case WpItem::Waypoint:
            out.items += 'W';
            out.w.push_back(w);
            continue;
        case WpItem::Route:
            out.items += 'R';
            out.r.push_back(r);
            continue;
        // After an A or U tag, the block's version must be read before the next item; if that
        // fails, D ends the trail.
        case WpItem::Append:
        case WpItem::Update:
            out.items += it == WpItem::Append ? 'A' : 'U';
            if (rd.read_block_version() != WpHeaderResult::Ok) {
                out.items += 'D';
                return out;
            }
            continue;
        case WpItem::End: out.items += 'E'; return out;
        case WpItem::BadTag: out.items += 'B'; return out;
        case WpItem::Damaged: out.items += 'D'; return out;
        }
    }
}

}   // namespace

TEST(WpFile, Version203HeaderAndRecordsAreWrittenFieldByField)
{
    WpHeader h;
    h.datum_name = "WGS 84";
    h.posform_name = "Grad Minuten";
    h.zone = "+01:00 MEZ";
    h.sort_index = 3;
    h.refp_name = "HOME";
    h.refp_lat = 563123456;
    h.refp_lon = -104857600;
    h.massstab = 25000;
    h.title = "Alps";
    // The reference point name is written blank-padded to 6 bytes, so "HOME" is expected as "HOME
    // ".
    Bytes want = test::wp_head203("WGS 84", "Grad Minuten", "+01:00 MEZ", 3, "HOME  ", 563123456, -104857600, 25000,
                                  "Alps");
    EXPECT_EQ(wp_header_bytes(h), want.str());

    WpWaypoint w;
    w.name = "GIPFEL";
    // The blanks around the comment are not written: the expected block holds "Top of it".
    w.comment = "  Top of it  ";
    w.lat = 1;
    w.lon = -2;
    w.time = 2147483647;
    w.prox = -5;
    // Symbol and display share one i16: 2 * 256 + 17 = 529.
    w.symb_disp = 2 * 256 + 17;
    w.alt = -32768;
    Bytes wb;
    test::wp_w203(wb, "GIPFEL", "Top of it", 1, -2, 2147483647, -5, 2 * 256 + 17, -32768);
    EXPECT_EQ(wp_waypoint_bytes(w), wb.str());

    // an empty comment: tag, 6 name bytes, the count 0, 18 bytes of numbers
    WpWaypoint e;
    e.name = "A";
    // 1 + 6 + 2 + 3 * 4 + 3 * 2 = 27 bytes.
    EXPECT_EQ(wp_waypoint_bytes(e).size(), 27u);
    // The name "A" is padded to six bytes and followed by the zero count.
    EXPECT_EQ(wp_waypoint_bytes(e).substr(0, 9), std::string("WA     \0\0", 9));

    WpRoute r;
    r.name = "Tour";
    r.keys = "GIPFEL$HUT   @ABC$";
    r.colour = 3;
    r.speeds = "5$4$";
    r.corrections = "$2$";
    r.instructions = "left$$";
    Bytes rb;
    test::wp_r200(rb, "Tour", "GIPFEL$HUT   @ABC$", 3, "5$4$", "$2$", "left$$");
    EXPECT_EQ(wp_route_bytes(r), rb.str());

    // A block start is its tag followed by the version 203 as an i16.
    EXPECT_EQ(wp_block_start_bytes('A'), Bytes().ch('A').i16(203).str());
    EXPECT_EQ(wp_block_start_bytes('U'), Bytes().ch('U').i16(203).str());
}

TEST(WpFile, CountedTextTooLongForItsLengthIsRefused)
{
    WpWaypoint w;
    // 32767 is the largest count an i16 holds; one more is refused with vb::Error, while 32767
    // gives 27 + 32767 bytes.
    w.comment = std::string(32768, 'x');
    EXPECT_THROW(wp_waypoint_bytes(w), vb::Error);
    w.comment.resize(32767);
    EXPECT_EQ(wp_waypoint_bytes(w).size(), 27u + 32767u);
}

TEST(WpFile, Version203FileWithAppendedBlocksReadsInOrder)
{
    Bytes b = test::wp_head203("Potsdam", "UTM", "+00:00", 2, "REF", 10, 20, 50000, "Title");
    test::wp_w203(b, "ONE", "first", 100, 200, 300, 4, 0x0105, 512);
    test::wp_r200(b, "R1", "ONE   $", 2, "7$", "1$", "go$");
    // Each appended block opens with its tag and an i16 version, ahead of that block's records.
    b.ch('A').i16(203);
    test::wp_w203(b, "TWO", "", -100, -200, 0, -1, 0, -32768);
    b.ch('U').i16(203);
    test::wp_w203(b, "THREE", "@XYZ here", 5, 6, 7, 8, 9, 10);

    Read r = read_all(b);
    ASSERT_EQ(r.head, WpHeaderResult::Ok);
    EXPECT_EQ(r.h.version, 203);
    EXPECT_EQ(r.h.datum_name, "Potsdam");
    EXPECT_EQ(r.h.posform_name, "UTM");
    EXPECT_TRUE(r.h.has_zone);
    EXPECT_EQ(r.h.zone, "+00:00");
    EXPECT_EQ(r.h.sort_index, 2);
    // Fixed fields come back with their padding: "REF" as "REF   ", and "R1" as 16 characters.
    EXPECT_EQ(r.h.refp_name, "REF   ");
    EXPECT_EQ(r.h.refp_lat, 10);
    EXPECT_EQ(r.h.refp_lon, 20);
    EXPECT_EQ(r.h.massstab, 50000);
    EXPECT_EQ(r.h.title, "Title");
    // A and U appear in the trail where their blocks begin; the three waypoints are collected
    // across them.
    EXPECT_EQ(r.items, "WRAWUWE");
    ASSERT_EQ(r.w.size(), 3u);
    EXPECT_EQ(r.w[0].name, "ONE   ");
    EXPECT_EQ(r.w[0].comment, "first");
    EXPECT_EQ(r.w[0].time, 300);
    EXPECT_EQ(r.w[0].prox, 4);
    EXPECT_EQ(r.w[0].symb_disp, 0x0105);
    EXPECT_EQ(r.w[0].alt, 512);
    EXPECT_EQ(r.w[1].lat, -100);
    EXPECT_EQ(r.w[1].alt, -32768);
    EXPECT_EQ(r.w[2].comment, "@XYZ here");
    ASSERT_EQ(r.r.size(), 1u);
    EXPECT_EQ(r.r[0].name, "R1              ");
    EXPECT_EQ(r.r[0].keys, "ONE   $");
    EXPECT_EQ(r.r[0].colour, 2);
    EXPECT_EQ(r.r[0].speeds, "7$");
    EXPECT_EQ(r.r[0].corrections, "1$");
    EXPECT_EQ(r.r[0].instructions, "go$");
}

TEST(WpFile, OlderVersionsReadByTheirOwnLayout)
{
    // version 110: indexes instead of names, no zone, no sort key; 16-byte fixed comments; the
    // route holds "keys#speeds%corrections" and then its colour
    Bytes v110;
    // Version 110 header: datum index, format index, the reference name as 6 fixed bytes, its lat
    // and lon, the scale and the counted title.
    v110.raw("Roamkit waypoints").i16(110).i16(4).i16(9).fixed("OLD", 6).i32(1).i32(2).i32(25000).counted("T110");
    // The comment is 16 fixed bytes and proximity ends the block; no symbol or altitude field
    // follows.
    v110.ch('W').fixed("AAA", 6).fixed("  spaced  ", 16).i32(11).i32(12).i32(13).i16(14);
    v110.ch('R').fixed("Old route", 16).counted("AAA   $BBB   $#3$4$%0$1$").i16(5);
    Read r = read_all(v110);
    ASSERT_EQ(r.head, WpHeaderResult::Ok);
    EXPECT_EQ(r.h.version, 110);
    EXPECT_EQ(r.h.datum_index, 4);
    EXPECT_EQ(r.h.posform_index, 9);
    EXPECT_FALSE(r.h.has_zone);
    EXPECT_FALSE(r.h.has_sort);
    EXPECT_EQ(r.h.refp_name, "OLD   ");
    EXPECT_EQ(r.h.massstab, 25000);
    EXPECT_EQ(r.h.title, "T110");
    EXPECT_EQ(r.items, "WRE");
    // The fixed comment comes back without its padding blanks.
    EXPECT_EQ(r.w[0].comment, "spaced");
    EXPECT_EQ(r.w[0].prox, 14);
    // Fields the version lacks get defaults: symbol 0 and altitude -32768.
    EXPECT_EQ(r.w[0].symb_disp, 0);
    EXPECT_EQ(r.w[0].alt, -32768);
    EXPECT_EQ(r.r[0].keys, "AAA   $BBB   $");
    EXPECT_EQ(r.r[0].speeds, "3$4$");
    EXPECT_EQ(r.r[0].corrections, "0$1$");
    EXPECT_EQ(r.r[0].instructions, "");
    EXPECT_EQ(r.r[0].colour, 5);

    // version 102: routes are a name and a counted key list, colour 0
    Bytes v102;
    v102.raw("Roamkit waypoints").i16(102).i16(0).i16(0).fixed("", 6).i32(0).i32(0).i32(0).counted("");
    // A version 102 route is a 16-byte name and a counted key list with no colour word, so the
    // next byte is the W tag.
    v102.ch('R').fixed("First", 16).counted("X     $");
    v102.ch('W').fixed("X", 6).fixed("c", 16).i32(1).i32(2).i32(3).i16(4);
    r = read_all(v102);
    EXPECT_EQ(r.items, "RWE");
    EXPECT_EQ(r.r[0].keys, "X     $");
    EXPECT_EQ(r.r[0].colour, 0);
    EXPECT_EQ(r.w[0].comment, "c");

    // version 150: zone and sort key in the header, counted comment and symbol word
    Bytes v150;
    // In version 150 the counted zone and the i16 sort key come right after the two indexes.
    v150.raw("Roamkit waypoints").i16(150).i16(1).i16(2).counted("+02:00").i16(6);
    v150.fixed("R", 6).i32(7).i32(8).i32(9).counted("T150");
    // The comment is counted and a symbol word follows proximity, but there is still no altitude
    // (-32768 below).
    v150.ch('W').fixed("WP1", 6).counted("comment").i32(1).i32(2).i32(3).i16(4).i16(0x0203);
    v150.ch('R').fixed("R150", 16).counted("WP1   $WP2   $#10$20$%3$4$").i16(6);
    r = read_all(v150);
    EXPECT_TRUE(r.h.has_zone);
    EXPECT_EQ(r.h.zone, "+02:00");
    EXPECT_EQ(r.h.sort_index, 6);
    EXPECT_EQ(r.h.title, "T150");
    EXPECT_EQ(r.items, "WRE");
    EXPECT_EQ(r.w[0].symb_disp, 0x0203);
    EXPECT_EQ(r.w[0].alt, -32768);
    EXPECT_EQ(r.r[0].keys, "WP1   $WP2   $");
    EXPECT_EQ(r.r[0].speeds, "10$20$");
    EXPECT_EQ(r.r[0].corrections, "3$4$");
    EXPECT_EQ(r.r[0].instructions, "");
    EXPECT_EQ(r.r[0].colour, 6);

    // version 201: header and waypoints as 150, routes as 203
    Bytes v201;
    v201.raw("Roamkit waypoints").i16(201).i16(1).i16(2).counted("").i16(0);
    v201.fixed("R", 6).i32(7).i32(8).i32(9).counted("");
    v201.ch('W').fixed("WP1", 6).counted("").i32(1).i32(2).i32(3).i16(4).i16(5);
    // From 201 on, routes carry colour, speeds, corrections and instructions as separate fields,
    // so no split is needed.
    test::wp_r200(v201, "R201", "WP1   $", 1, "a$", "b$", "c$");
    r = read_all(v201);
    EXPECT_EQ(r.items, "WRE");
    EXPECT_EQ(r.w[0].symb_disp, 5);
    EXPECT_EQ(r.w[0].alt, -32768);
    EXPECT_EQ(r.r[0].instructions, "c$");
}

TEST(WpFile, AppendedBlockChangesTheVersionOfTheRecordsAfterIt)
{
    Bytes b = test::wp_head203("", "", "", 0, "", 0, 0, 0, "");
    // A block version below the file's makes the next waypoint read without its altitude field;
    // the following A 203 brings the full layout back.
    b.ch('A').i16(150);
    b.ch('W').fixed("OLD", 6).counted("x").i32(1).i32(2).i32(3).i16(4).i16(5);   // no altitude
    b.ch('A').i16(203);
    test::wp_w203(b, "NEW", "", 1, 2, 3, 4, 5, 6);
    Read r = read_all(b);
    EXPECT_EQ(r.items, "AWAWE");
    EXPECT_EQ(r.w[0].alt, -32768);
    EXPECT_EQ(r.w[1].alt, 6);
}

TEST(WpFile, OldRouteTextSplitsAtTheFirstPercentThenTheFirstHash)
{
    struct Case {
        const char* text;
        const char* keys;
        const char* speeds;
        const char* corr;
    };
    const Case cases[] = {
        {"A     $", "A     $", "", ""},
        {"A     $#5$", "A     $", "5$", ""},
        {"A     $%1$", "A     $", "", "1$"},
        {"A     $#5$%1$%2$", "A     $", "5$", "1$%2$"},
        {"A     $#5#6$%1$", "A     $", "5#6$", "1$"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        WpRoute r;
        // Instructions start as "stale" to show that the split clears them.
        r.instructions = "stale";
        wp_route_split_old(c.text, r);
        EXPECT_EQ(r.keys, c.keys) << c.text;
        EXPECT_EQ(r.speeds, c.speeds) << c.text;
        EXPECT_EQ(r.corrections, c.corr) << c.text;
        EXPECT_EQ(r.instructions, "") << c.text;
    }
}

TEST(WpFile, ForeignNewerAndDamagedHeadersAreToldApart)
{
    struct Case {
        std::string bytes;
        WpHeaderResult want;
    };
    Bytes newer;
    // Version 204, one above the 203 the writer uses, gives TooNew.
    newer.raw("Roamkit waypoints").i16(204);
    Bytes negative;
    // A negative version is Damaged, not TooNew or an old layout.
    negative.raw("Roamkit waypoints").i16(-3).i16(0).i16(0);
    Bytes neg_len;
    // A datum length of -1.
    neg_len.raw("Roamkit waypoints").i16(203).i16(-1);
    Bytes long_len;
    // A length of 5 with only three bytes left.
    long_len.raw("Roamkit waypoints").i16(203).i16(5).raw("abc");
    // Anything not starting with the exact magic text, case included, is Foreign; the exact magic
    // with no version after it is Damaged.
    const Case cases[] = {
        {"", WpHeaderResult::Foreign},
        {"Roamkit waypoint", WpHeaderResult::Foreign},
        {"roamkit waypoints", WpHeaderResult::Foreign},
        {"Roamkit track\0\0\0\0\0", WpHeaderResult::Foreign},
        {"Roamkit waypoints", WpHeaderResult::Damaged},
        {newer, WpHeaderResult::TooNew},
        {negative, WpHeaderResult::Damaged},
        {neg_len, WpHeaderResult::Damaged},
        {long_len, WpHeaderResult::Damaged},
    };
    for (const auto& c : cases) {
        WpHeader h;
        WpReader rd(c.bytes);
        EXPECT_EQ(rd.read_header(h), c.want) << c.bytes;
    }
}

TEST(WpFile, CutAnywhereGivesTheWholeRecordsBeforeTheCut)
{
    Bytes b = test::wp_head203("WGS 84", "UTM", "+01:00", 1, "REF", 1, 2, 3, "Title");
    // header marks the end of the header, and ends collects the end offset of each of the four
    // items W, R, A block start, W.
    size_t header = b.size();
    std::vector<size_t> ends;
    test::wp_w203(b, "ONE", "first", 1, 2, 3, 4, 5, 6);
    ends.push_back(b.size());
    test::wp_r200(b, "R1", "ONE   $", 2, "7$", "1$", "go$");
    ends.push_back(b.size());
    b.ch('A').i16(203);
    ends.push_back(b.size());
    test::wp_w203(b, "TWO", "", 1, 2, 3, 4, 5, 6);
    ends.push_back(b.size());

    // Every cut short of the full file is tried; cuts inside the header must not give Ok.
    for (size_t cut = 0; cut < b.size(); ++cut) {
        Read r = read_all(b.str().substr(0, cut));
        if (cut < header) {
            EXPECT_NE(r.head, WpHeaderResult::Ok) << cut;
            continue;
        }
        ASSERT_EQ(r.head, WpHeaderResult::Ok) << cut;
        size_t whole = 0;
        while (whole < ends.size() && ends[whole] <= cut) ++whole;
        // For example, whole 2 gives "WR", then "A" for a cut inside the block start, then D, so
        // "WRAD".
        std::string want = std::string("WRAW").substr(0, whole);
        // A cut exactly at the header end or at an item's end reads like a complete file and ends
        // with E; any other cut ends with D after the whole items.
        bool at_boundary = cut == header || (whole > 0 && ends[whole - 1] == cut);
        // a cut inside the "A" block's version: the tag is seen, its version is missing
        if (!at_boundary && whole == 2) want += "A";
        want += at_boundary ? "E" : "D";
        EXPECT_EQ(r.items, want) << "cut at " << cut;
    }
}

TEST(WpFile, BadTagsNegativeLengthsAndNewerBlocksStopTheRead)
{
    Bytes head = test::wp_head203("", "", "", 0, "", 0, 0, 0, "");
    struct Case {
        std::string tail;
        const char* items;
    };
    Bytes neg_comment;
    // The comment's count is -2.
    neg_comment.ch('W').fixed("X", 6).i16(-2).i32(0).i32(0).i32(0).i16(0).i16(0).i16(0);
    Bytes neg_route;
    // After the keys and colour, the speeds count is -32768.
    neg_route.ch('R').fixed("R", 16).counted("A$").i16(1).i16(-32768);
    Bytes newer_block;
    // A block with version 999 appears as A, then D when its version is refused.
    newer_block.ch('A').i16(999);
    Bytes neg_block;
    neg_block.ch('U').i16(-1);
    const Case cases[] = {
        {"X", "B"},       {"w", "B"},          {std::string("\0", 1), "B"}, {neg_comment, "D"},
        {neg_route, "D"}, {newer_block, "AD"}, {neg_block, "UD"},
    };
    for (const auto& c : cases) {
        Read r = read_all(head.str() + c.tail);
        EXPECT_EQ(r.items, c.items) << c.items;
    }
    std::string bad = head.str() + "?";
    WpReader rd(bad);
    WpHeader h;
    WpWaypoint w;
    WpRoute r;
    ASSERT_EQ(rd.read_header(h), WpHeaderResult::Ok);
    EXPECT_EQ(rd.next(w, r), WpItem::BadTag);
    // bad_tag returns the tag byte that was refused.
    EXPECT_EQ(rd.bad_tag(), '?');

    std::string newer = head.str() + newer_block.str();
    WpReader rn(newer);
    ASSERT_EQ(rn.read_header(h), WpHeaderResult::Ok);
    EXPECT_EQ(rn.next(w, r), WpItem::Append);
    EXPECT_EQ(rn.read_block_version(), WpHeaderResult::TooNew);
    // A refused block version leaves the reader's version at the header's 203.
    EXPECT_EQ(rn.version(), 203);
}

TEST(WpFile, TitleForTheFileDialogByVersion)
{
    Bytes v203 = test::wp_head203("WGS 84", "UTM", "+01:00", 1, "REF", 1, 2, 3, "My list");
    Bytes v150;
    v150.raw("Roamkit waypoints").i16(150).i16(1).i16(2).counted("+02:00").i16(6);
    v150.fixed("R", 6).i32(7).i32(8).i32(9).counted("Hundred fifty");
    Bytes v110;
    v110.raw("Roamkit waypoints").i16(110).i16(4).i16(9).fixed("OLD", 6).i32(1).i32(2).i32(25000).counted("T110");
    Bytes v300;   // newer versions are read like 203
    v300.raw("Roamkit waypoints").i16(300).counted("a").counted("b").counted("c").i16(0);
    v300.fixed("R", 6).i32(7).i32(8).i32(9).counted("Future");
    Bytes empty = test::wp_head203("", "", "", 0, "", 0, 0, 0, "");
    Bytes huge;
    huge.raw("Roamkit waypoints").i16(203).counted("").counted("").counted("").i16(0).fixed("", 6).i32(0).i32(0).i32(0);
    // A title count of 256 with 256 bytes behind it still yields "" below.
    huge.i16(256).raw(std::string(256, 'x'));
    Bytes cut = test::wp_head203("", "", "", 0, "", 0, 0, 0, "cut short");

    EXPECT_EQ(wp_file_title(v203), "My list");
    EXPECT_EQ(wp_file_title(v150), "Hundred fifty");
    EXPECT_EQ(wp_file_title(v110), "T110");
    EXPECT_EQ(wp_file_title(v300), "Future");
    EXPECT_EQ(wp_file_title(empty), "");
    EXPECT_EQ(wp_file_title(huge), "");
    // One byte short of the full header, the title cannot be read whole, which gives "".
    EXPECT_EQ(wp_file_title(cut.str().substr(0, cut.size() - 1)), "");
    // Text without the waypoint magic gives "".
    EXPECT_EQ(wp_file_title("Roamkit track..."), "");
    EXPECT_EQ(wp_file_title(""), "");
}
