/*
 * Tests the route table: reversing "$"-separated key lists, colour codes, adding routes whose keys
 * are matched against waypoints, the table check that tidies names, leg texts and duplicates,
 * inserting the current waypoint into a route, and the map panel list. Each test builds waypoints
 * with add_wp and routes with add_route or rou_add on the fixture's empty tables. test::Scripted
 * stands in for the message boxes, which each test sets up before the call that shows them. Hooks
 * stand in for the form's lists.
 */
#include "model_fixture.h"

#include "platform/ui.h"

#include <string>
#include <vector>

using namespace core;
using test::ModelTest;

namespace {

class Routes : public ModelTest {};

// Builds a record without touching rou, unlike add_route; the colour defaults to 0 here and to 1
// there.
rou_rec route(const std::string& name, const std::string& keys, int colour = 0)
{
    rou_rec r;
    r.name = name;
    r.keys = keys;
    r.colour = int16_t(colour);
    return r;
}

}   // namespace

TEST_F(Routes, ListReverse)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},           {"a$", "a$"},    {"a$b$c$", "c$b$a$"},
        {"a$$b$", "b$$a$"}, {"a$b", "b$a$"}, {"WP1   $WP1   @ABC$", "WP1   @ABC$WP1   $"},
    };
    // A last item without "$" gets one ("a$b" gives "b$a$"), and empty items keep their place.
    for (auto& c : cases) EXPECT_EQ(list_reverse(c.in), c.out) << c.in;
}

TEST_F(Routes, ColourNumbers)
{
    struct {
        int code;
        int bgr;
    } cases[] = {
        {0, 0xC0C0C0}, {1, 0},        {2, 0x00FF00}, {3, 0xFF0000},  {4, 0x0000FF},
        {5, 0xFFFF00}, {6, 0xFF00FF}, {7, 0xFFFFFF}, {-1, 0xFFFFFF},
    };
    // Values are BGR, so the low byte is red: code 4 gives 0x0000FF (red) and code 3 gives
    // 0xFF0000 (blue).
    for (auto& c : cases) EXPECT_EQ(col_code_rgb(c.code), c.bgr) << c.code;
    // New routes cycle through green, blue, red, black.
    EXPECT_EQ((std::vector<int>{rou_default_col(0), rou_default_col(1), rou_default_col(2), rou_default_col(3)}),
              (std::vector<int>{2, 3, 4, 1}));
}

TEST_F(Routes, AddKeepsKnownKeysPaddedAndReportsTheOthers)
{
    add_wp("WP1");
    add_wp("WP1", "@ABC comment");
    add_wp("LONGNM", "@A");   // key of 8 characters: "LONGNM@A"
    // Keys are trimmed and padded to six: " WP1 " becomes "WP1   ". NOPE and " XY " match no
    // waypoint, and "WP1   @ABCX" is looked up whole, so it matches none either.
    rou_rec r = route("  Tour 1 ", " WP1 $WP1   @ABC$NOPE$WP1   @ABCX$LONGNM@A$ XY $");
    r.speeds = "$12$";
    test::Scripted s;
    s.box_text(1640);
    rou_add(r);
    ASSERT_EQ(rou_anz, 0);
    // A token of 10 characters or more is looked up as it stands.
    EXPECT_EQ(rou[0].keys, "WP1   $WP1   @ABC$LONGNM@A$");
    EXPECT_EQ(rou[0].speeds, "$12$");
    EXPECT_EQ(rou[0].name.str(), pad_right("  Tour 1 ", 16));
    // A colour of 0 in the record is replaced by the first default colour, 2.
    EXPECT_EQ(rou[0].colour, 2);
    // rou_add takes the key list out of the record it is given.
    EXPECT_EQ(r.keys, "");
    EXPECT_EQ(r.speeds, "$12$");   // the rest of the record stays for the next route
    // Each unknown key is padded to six and followed by a blank, so " XY " is reported as "XY"
    // plus five blanks.
    EXPECT_EQ(s.shown.at(0), lang_text(1640, "Tour 1", "NOPE   WP1   @ABCX XY     "));
    EXPECT_EQ(s.styles.at(0) & platform::vbCritical, platform::vbCritical);
}

TEST_F(Routes, AddOfAnEmptyListAppendsNothing)
{
    rou_rec r = route("X", "");
    test::Scripted s;
    rou_add(r);
    // An empty key list appends nothing, and no box is set up.
    EXPECT_EQ(rou_anz, -1);
}

TEST_F(Routes, AddWithNoKnownKeyAppendsAnEmptyRouteThatTheCheckRemoves)
{
    add_wp("A");
    add_route("First", "A     $");
    rou_rec r = route("Lost", "B$C$", 5);
    test::Scripted s;
    s.box_text(1640);
    rou_add(r);
    // Unlike an empty list, an unmatched list still appends a route, with empty keys and its own
    // colour 5.
    ASSERT_EQ(rou_anz, 1);
    EXPECT_EQ(rou[1].keys, "");
    EXPECT_EQ(rou[1].colour, 5);
    s.box_text(1750);   // a named route without points
    route_table_check();
    EXPECT_EQ(rou_anz, 0);
    EXPECT_EQ(rou[0].name.str(), pad_right("First", 16));
}

TEST_F(Routes, RoutesTellWp1FromWp1WithAnAtComment)
{
    int plain = add_wp("WP1", "plain");
    int at = add_wp("WP1", "@ABC 2nd");
    int other = add_wp("X");
    test::Scripted s;
    rou_rec a = route("Via plain", "WP1$X$");
    rou_rec b = route("Via at", "WP1   @ABC$X$");
    rou_add(a);
    rou_add(b);
    // Short keys are padded to six; "WP1   @ABC" already has ten characters and stays as it is.
    EXPECT_EQ(rou[0].keys, "WP1   $X     $");
    EXPECT_EQ(rou[1].keys, "WP1   @ABC$X     $");
    EXPECT_TRUE(route_has_key(rou[0].keys, wayp_name(plain)));
    EXPECT_FALSE(route_has_key(rou[0].keys, wayp_name(at)));
    EXPECT_TRUE(route_has_key(rou[1].keys, wayp_name(at)));
    EXPECT_FALSE(route_has_key(rou[1].keys, wayp_name(plain)));   // "WP1   " lies inside "WP1   @ABC"
    // Token 1 is the first key, as the match with plain shows.
    EXPECT_EQ(route_key_find(token_n(rou[0].keys, '$', 1)), plain);
    EXPECT_EQ(route_key_find(token_n(rou[1].keys, '$', 1)), at);
    route_table_check();   // different routes: both stay, nothing to report
    EXPECT_EQ(rou_anz, 1);

    // Inserting before X reports the right neighbours to the map.
    std::vector<int> seen;
    hooks.route_map_insert = [&](int r, int prev, int wp, int next) { seen = {r, prev, wp, next}; };
    hooks.route_sel_point = [] { return 1; };
    int y = add_wp("Y");
    for (int r : {0, 1}) {
        rou_akt = r;
        wayp_akt = y;
        route_wp_add();
        EXPECT_EQ(seen, (std::vector<int>{r, r == 0 ? plain : at, y, other}));
    }
}

TEST_F(Routes, CheckKeepsLegTextsThatSortBelowTheSeparator)
{
    add_wp("A");
    add_wp("B");
    // A leg text is kept when it starts with a character below "$" (0x24), such as blank, tab,
    // "!", '"' or "#" (0x23). Text before the first "$" goes, and a list with only empty entries
    // becomes "".
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"x$ turn left$", "$ turn left$"},
        {"$\tkeep right$", "$\tkeep right$"},
        {"$!careful$", "$!careful$"},
        {"$\"quoted\"$", "$\"quoted\"$"},
        {"$#2$", "$#2$"},
        {"$$", ""},
        {"first$$", ""},
        {"", ""},
        {"no separator", "no separator"},
    };
    for (auto& c : cases) {
        // add_route appends, so each case starts from an empty table.
        routes_reset();
        add_route("R", "A     $B     $");
        rou[0].instructions = c.in;
        rou[0].speeds = c.in;
        test::Scripted s;
        route_table_check();
        EXPECT_EQ(rou[0].instructions, c.out) << c.in;
        EXPECT_EQ(rou[0].speeds, c.out) << c.in;
    }
}

TEST_F(Routes, CheckTidiesNames)
{
    add_wp("A");
    add_route("My_route_1", "A     $");
    add_route("<Name03?>", "A     $B     $");
    add_route("", "A     $C     $");
    rou_rec unset;   // a name never set holds NULs
    unset.keys = "A     $D     $";
    rou.push_back(unset);
    // Pushed by hand, so rou_anz is raised to stay in step with rou.
    ++rou_anz;
    test::Scripted s;
    route_table_check();
    ASSERT_EQ(rou_anz, 3);
    // Underscores become blanks. The "<...?>" form, an empty name and a NUL name are each replaced
    // by a two-digit number and dashes.
    EXPECT_EQ(rou[0].name.str(), "My route 1      ");
    EXPECT_EQ(rou[1].name.str(), "02--------------");
    EXPECT_EQ(rou[2].name.str(), "03--------------");
    EXPECT_EQ(rou[3].name.str(), "04--------------");
}

TEST_F(Routes, CheckRemovesDuplicatesAndReportsThem)
{
    add_route("Tour", "A$B$C$");
    add_route("Tour again", "A$B$C$");
    add_route("Other", "A$C$");
    add_route("Tour legs", "A$B$C$");
    rou[3].speeds = "$5$5$";   // leg data that differs: not a duplicate
    add_route("Tour 3", "A$B$C$");
    test::Scripted s;
    s.box_text(1750, platform::vbOK).box(lang_text(1760) + "\r\n", platform::vbOK);
    route_table_check();
    // The later copies "Tour again" and "Tour 3" go, and "Tour legs" moves up to index 2.
    ASSERT_EQ(rou_anz, 2);
    EXPECT_EQ(rou[0].name.str(), pad_right("Tour", 16));
    EXPECT_EQ(rou[1].name.str(), pad_right("Other", 16));
    EXPECT_EQ(rou[2].name.str(), pad_right("Tour legs", 16));
    // The removed names follow the 1760 text, joined by ", ".
    EXPECT_EQ(s.shown.at(1), lang_text(1760) + "\r\nTour again, Tour 3");
    EXPECT_EQ(s.styles.at(0) & 0x70, platform::vbExclamation);
    EXPECT_EQ(s.styles.at(1) & 0x70, platform::vbCritical);
}

TEST_F(Routes, CheckReportsAReversedRouteOnce)
{
    add_route("Out", "A$B$C$");
    add_route("Back", "C$B$A$");
    add_route("Out 2", "D$E$");
    add_route("Back 2", "E$D$");
    test::Scripted s;
    s.box_text(1740);
    route_table_check();
    // Reversed routes are only reported and none is removed; the first box names Out and Back.
    EXPECT_EQ(rou_anz, 3);
    EXPECT_EQ(s.shown.at(0), lang_text(1740, pad_right("Out", 16), pad_right("Back", 16)));
    EXPECT_EQ(s.styles.at(0) & 0x70, platform::vbInformation);
}

TEST_F(Routes, CheckNumbersDifferentRoutesWhoseNamesShareThirteenCharacters)
{
    add_route("Sightseeing 1", "A$B$");
    add_route("Sightseeing 1 b", "A$C$");
    add_route("Sightseeing 2", "A$D$");
    test::Scripted s;
    route_table_check();
    // The first 13 characters match, so both get a number in front and the name is cut to 14
    // characters to fill 16. "Sightseeing 2" differs within those 13 and keeps its name.
    EXPECT_EQ(rou[0].name.str(), "01Sightseeing 1 ");
    EXPECT_EQ(rou[1].name.str(), "02Sightseeing 1 ");
    EXPECT_EQ(rou[2].name.str(), pad_right("Sightseeing 2", 16));
}

TEST_F(Routes, WpAddInsertsBeforeTheSelectedLineWithLegsInStep)
{
    add_wp("A");
    add_wp("B");
    int x = add_wp("X");
    struct {
        int sel;
        const char* keys;
        const char* speeds;
    } cases[] = {
        {-1, "X     $A     $B     $", "$$10$"},   // no line selected: the first point
        {0, "X     $A     $B     $", "$$10$"},
        {1, "A     $X     $B     $", "$10$10$"},   // splits the leg A-B: both take its values
        {2, "A     $B     $X     $", "$10$$"},
        {9, "A     $B     $X     $", "$10$$"},   // a line past the end: the end
    };
    for (auto& c : cases) {
        routes_reset();
        add_route("R", "A     $B     $", 3);
        rou[0].speeds = "$10$";
        rou_akt = 0;
        wayp_akt = x;
        wayp_changed = false;
        int rebuilt = -1;
        hooks.route_sel_point = [&] { return c.sel; };
        hooks.route_set_w_liste = [&](int mode) { rebuilt = mode; };
        test::Scripted s;
        route_wp_add();
        EXPECT_EQ(rou[0].keys, c.keys) << c.sel;
        EXPECT_EQ(rou[0].speeds, c.speeds) << c.sel;
        EXPECT_EQ(rou[0].corrections, "$$$") << c.sel;   // lists without data fill with separators
        // The waypoint list is rebuilt with mode 2.
        EXPECT_EQ(rebuilt, 2);
        EXPECT_TRUE(wayp_changed);
    }
}

TEST_F(Routes, WpAddRefusals)
{
    add_wp("A");
    add_route("R", "A     $A     $");
    rou_akt = 0;
    {
        test::Scripted s;
        s.box_text(2050);
        // No waypoint is selected, so box 2050 comes instead of an insert.
        wayp_akt = -1;
        route_wp_add();
    }
    // The route already holds two points, the new limit, so the insert is refused with box 1730
    // and the keys stay.
    max_wp_rou = 2;
    wayp_akt = 0;
    test::Scripted s;
    s.box_text(1730);
    route_wp_add();
    EXPECT_EQ(rou[0].keys, "A     $A     $");
    EXPECT_EQ(s.styles.at(0) & 0x70, platform::vbCritical);
}

TEST_F(Routes, WpAddNamesANewRouteAndGivesItAColour)
{
    add_wp("A");
    rou_rec r;
    r.name = lang_text(1700);
    rou.push_back(r);
    rou.push_back(r);
    rou_anz = 1;
    // Route 1 is current, empty and named with text 1700, as a freshly made route.
    rou_akt = 1;
    wayp_akt = 0;
    int combo = -1, opt = 0;
    hooks.route_combo_refill = [&](int i) { combo = i; };
    hooks.route_opt_set = [&] { ++opt; };
    test::Scripted s;
    route_wp_add();
    // The temporary name is "<" + text 1650 + "02?>", padded to 16, and the colour is
    // rou_default_col(1), which is 3.
    EXPECT_EQ(rou[1].name.str(), pad_right("<" + lang_text(1650) + "02?>", 16));
    EXPECT_EQ(combo, 1);
    EXPECT_EQ(rou[1].colour, 3);
    EXPECT_EQ(opt, 1);
    route_wp_add();   // not empty any more: the colour stays
    EXPECT_EQ(opt, 1);
    route_table_check();   // the temporary name goes
    // The empty route 0 is removed, and the former route 1 gets a plain numbered name.
    EXPECT_EQ(rou[0].name.str(), "02--------------");
}

TEST_F(Routes, MapPanelListAndColourMarks)
{
    add_route(" One ", "A$", 4);
    add_route("Two", "A$", 6);
    rou_akt = 1;
    bool open = false;
    std::vector<std::string> lines;
    std::vector<int> marks(5, -1);
    route_panel.is_open = [&] { return open; };
    route_panel.clear = [&] { lines.clear(); };
    route_panel.add = [&](const std::string& n, bool sel) { lines.push_back(n + (sel ? "*" : "")); };
    route_panel.top_index = [] { return 1; };
    route_panel.set_mark = [&](int k, int c) { marks.at(k) = c; };
    route_list_map_fill();
    EXPECT_TRUE(lines.empty());   // closed: nothing happens
    open = true;
    route_list_map_fill();
    EXPECT_EQ(lines, (std::vector<std::string>{"One", "Two*"}));
    // From the top line 1 on: route "Two", then no routes (light grey).
    EXPECT_EQ(marks, (std::vector<int>{0xFF00FF, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0}));
}

TEST_F(Routes, AddStopsAtTheRouteLimit)
{
    add_wp("A");
    // 32767 is the largest int16_t, so a further route throws vb::Error. Unlike a successful add,
    // the record keeps its keys.
    rou_anz = 32767;
    rou_rec r = route("X", "A$");
    EXPECT_THROW(rou_add(r), vb::Error);
    EXPECT_EQ(rou_anz, 32767);
    EXPECT_EQ(r.keys, "A$");
}
