// The main list's lines and heading for each sort key, their pieces and edge cases, and the
// count label.
#include "edit/symbcombo.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/tokenizer.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "mainwin_support.h"
#include "platform/fileio.h"
#include "platform/vb.h"

#include <QComboBox>
#include <QRadioButton>
#include <cmath>

using namespace mainwin;
using core::wayp_line;

namespace {

// Fixture for the main list's lines: before each test it loads the datum table from the test
// directory, starts the datum selection and sets the list's time zone to UTC, so ages in days are
// counted in UTC unless a test changes core::zone_list.
class ListLines : public MainWinTest {
protected:
    void SetUp() override
    {
        MainWinTest::SetUp();
        // The grid and coordinate texts below depend on this datum table; the selection is started
        // only once the table is filled.
        geo::datum_table_parse(dir.read("Datum.ini"));
        geo::datum_select_start();
        core::zone_list = "+0";
    }
    // The sort key by its text number.
    static void key(int n) { core::list_sort_text = core::lang_text(n); }
    // wayp_line writes the heading into the list box as a side effect, so a test calls wayp_line
    // first and reads the heading afterwards.
    static std::string head() { return core::wayp_box.head(); }
    static std::string pad44(const std::string& s) { return core::pad_right(s, 44); }
};

// 44 blanks with texts written from the given columns (1-based).
std::string heading(std::initializer_list<std::pair<int, std::string>> parts)
{
    // Columns are 1-based and text is cut off at column 44. A later part overwrites an earlier one
    // where they overlap: {34, "km"} puts 'k' at index 33 and 'm' at index 34.
    std::string h(44, ' ');
    for (const auto& [col, text] : parts)
        for (size_t k = 0; k < text.size() && size_t(col) - 1 + k < h.size(); ++k) h[size_t(col) - 1 + k] = text[k];
    return h;
}

}   // namespace

TEST_F(ListLines, EachSortKeyHasItsLineLayoutAndHeading)
{
    // "Hütte am See" in the program's text (Windows-1252), 12.34 km at 7 degrees.
    const int i = add_wp("ab1", "H\xFCtte am See", deg(47.5, 11.25));
    // 12.34 is shown as "  12.3" (six characters, one decimal). Under key 2340 the proximity 1234
    // is shown as "123.4".
    core::wayp[i].dist = 12.34f;
    core::wayp[i].bear = 7;
    core::wayp[i].prox = 1234;
    // The name is upper-cased and padded to 6 characters plus one blank, which makes 7. The
    // comment is lower-cased and padded to 18, so 7 + 18 = 25.
    const std::string nc = "AB1    h\xFCtte am see      ";   // name, blank, comment of 18
    const std::string sym = "    ", dist = "  12.3", bear = "  7\xB0";
    // Every layout below is built from these 25 characters, so a wrong width would break every
    // case at once.
    ASSERT_EQ(nc.size(), 25u);

    struct Case {
        int key;
        std::string line;
        std::string head;
    };
    // These are the name and comment heading texts. Each layout places them at its own columns.
    const std::string N = core::lang_text(1650), C = core::lang_text(180);
    const Case cases[] = {
        {1650, nc + sym + dist, heading({{1, N}, {8, C}, {34, "km"}})},
        {180, "h\xFCtte am see      AB1   " + std::string(" ") + sym + dist, heading({{1, C}, {19, N}, {34, "km"}})},
        {2220, dist + "  " + bear + " " + nc, heading({{5, "km"}, {14, N}, {21, C}})},
        {2230, bear + dist + "  " + nc, heading({{1, core::lang_text(2240)}, {9, "km"}, {13, N}, {20, C}})},
        {1080, "9999??  " + nc, heading({{5, "km"}, {9, N}, {16, C}})},   // alone in the table
        {2260, "no   " + nc + dist, heading({{1, core::lang_text(2290)}, {6, N}, {13, C}, {35, "km"}})},
        {1450, "n    " + nc + dist, heading({{1, "Rte"}, {6, N}, {13, C}, {35, "km"}})},
        {1090, "9999??  " + nc + sym, heading({{5, "km"}, {9, N}, {16, C}})},
        {1100, "9999??  " + nc + sym, heading({{5, "km"}, {9, N}, {16, C}})},
        {2340, "123.4  " + nc + sym, heading({{1, "Prox"}, {8, N}, {15, C}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        key(c.key);
        EXPECT_EQ(wayp_line(i, false), c.line);
        EXPECT_EQ(head(), c.head);
    }

    // The coordinate keys: the zone, the coordinate the key sorts by, then name and comment.
    std::string zone, east, north;
    // The expected coordinate comes from the same conversion the line uses, with the format and
    // zone left as the fixture set them.
    geo::pos_to_grid_text(core::wayp[i].pos(), zone, east, north, 0);
    key(930);
    EXPECT_EQ(wayp_line(i, false), vb::trim(zone + " " + east) + " " + nc);
    // The name starts one blank after the trimmed zone-and-coordinate text, 1-based, hence + 2. A
    // text of 10 characters puts the name at column 12 and the comment at column 19.
    const long q = long(vb::trim(zone + " " + east).size()) + 2;
    // The key's own text is written over the "Z" from column 1.
    EXPECT_EQ(head(), heading({{1, "Z"}, {1, core::lang_text(930)}, {int(q), N}, {int(q + 7), C}}));
    key(940);
    EXPECT_EQ(wayp_line(i, false), vb::trim(zone + " " + north) + " " + nc);
}

TEST_F(ListLines, GridCoordinatesHaveTheirZoneInFrontAndTheirOwnHeadings)
{
    const int i = add_wp("UTM1", "", deg(48.0, 11.0));
    geo::posform_sel = 3;   // UTM, zone automatic
    geo::zone_sel = 0;
    std::string zone, east, north;
    geo::pos_to_grid_text(core::wayp[i].pos(), zone, east, north, 0);
    // The layout arithmetic below needs a zone; an empty one would put p at column 2.
    ASSERT_FALSE(zone.empty());
    key(960);
    const std::string coord = vb::trim(zone + " " + east);
    EXPECT_EQ(wayp_line(i, false), coord + " UTM1   " + std::string(18, ' '));
    // p is the column after the zone and a blank. q is the column after the whole coordinate and a
    // blank.
    const int p = int(zone.size()) + 2, q = int(coord.size()) + 2;
    EXPECT_EQ(head(),
              heading(
                  {{1, "Z"}, {p, core::lang_text(2300)}, {q, core::lang_text(1650)}, {q + 7, core::lang_text(180)}}));
    key(950);
    // This call only writes the heading for key 950. The check that follows needs only the key's
    // text starting at column p.
    wayp_line(i, false);
    EXPECT_EQ(head().substr(size_t(p) - 1, core::lang_text(2320).size()), core::lang_text(2320));
}

TEST_F(ListLines, APositionOutsideTheGridLeavesTheCoordinateEmptyAndSaysSoInTheHeading)
{
    const int in = add_wp("LONDON", "", deg(51.5, -0.12));
    const int out = add_wp("SYDNEY", "", deg(-33.9, 151.2));
    geo::posform_sel = 8;   // British grid
    geo::zone_sel = -1;
    key(960);
    // A position inside the grid must not replace the heading with text 2310. A position outside
    // the grid sets the heading to exactly that text.
    wayp_line(in, false);
    EXPECT_NE(head(), core::lang_text(2310));
    const std::string line = wayp_line(out, false);
    EXPECT_EQ(head(), core::lang_text(2310));
    // The name and comment columns are kept at the end of the line even though the coordinate is
    // empty.
    EXPECT_EQ(line.substr(line.size() - 25), "SYDNEY " + std::string(18, ' '));
    std::string zone, east, north;
    geo::pos_to_grid_text(core::wayp[out].pos(), zone, east, north, 0);
    EXPECT_EQ(east, "");
}

// A position whose text fails (here a relative offset beyond the 32-bit range of map
// millimetres) keeps its line without the coordinate, as one outside the grid does.
TEST_F(ListLines, ALineWhoseCoordinateFailsIsKeptWithoutIt)
{
    const int i = add_wp("ZURICH", "", deg(47.4, 8.5));
    geo::posform_sel = 3;
    geo::zone_sel = 0;
    geo::wp_relativ = 1;
    geo::wp_default_zone = "32T";
    geo::wp_default_lon = "05";
    geo::wp_default_lat = "0";
    // The scale is restored right after the call, so the checks and the later tests see the old
    // value again.
    const long scale = core::massstab;
    core::massstab = 1;
    key(960);
    std::string line;
    // The failing coordinate text must not throw out of wayp_line.
    EXPECT_NO_THROW(line = wayp_line(i, false));
    geo::wp_relativ = 0;
    core::massstab = scale;
    EXPECT_EQ(head(), core::lang_text(2310));
    EXPECT_EQ(line.substr(line.size() - 25), "ZURICH " + std::string(18, ' '));
}

TEST_F(ListLines, CommentsAndDistancesAtTheirLimits)
{
    key(1650);
    struct Case {
        std::string comment;
        float dist;
        std::string shown;   // the comment column of 18
        std::string dist_col;
    };
    const Case cases[] = {
        {"Sixteen chars ok", 1.0f, "sixteen chars ok  ", "   1.0"},
        {"Seventeen chars X", 1.0f, "seventeen chars ..", "   1.0"},
        {"  padded   ", 0.04f, "  padded          ", "   0.0"},
        {"", 9999.94f, std::string(18, ' '), "9999.9"},
        {"", 9999.96f, std::string(18, ' '), "10000.0"},   // rounds to 7 characters
        {"", 10000.0f, std::string(18, ' '), "9999??"},
        {"", 123456.0f, std::string(18, ' '), "9999??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment + " " + std::to_string(c.dist));
        // After the reset each case is the only waypoint, so the nearest-waypoint data plays no
        // part.
        core::model_reset();
        const int i = add_wp("w", c.comment, {});
        core::wayp[i].dist = c.dist;
        EXPECT_EQ(wayp_line(i, false), "W      " + c.shown + "    " + c.dist_col);
    }
}

TEST_F(ListLines, TheSymbolColumnWithAndWithoutASymbolSet)
{
    // Symbol number 1 is defined by the "1:1A FLAG" line. With gar_symb 1 this file is read; in
    // the dialog test below, gar_symb 2 reads SYMBOL_3.INI instead.
    dir.write("SYMBOL_2.INI", "0 WPT Waypoint\r\n1:1A FLAG Flag, red\r\n2 CAMPGR Campground\r\n");
    const int i = add_wp("S1", "", {});
    core::wayp[i].symb = 1;
    key(1650);
    // Without a symbol set the symbol column stays four blanks and the heading has no "Symb".
    EXPECT_EQ(wayp_line(i, false), "S1     " + std::string(18, ' ') + "    " + "   0.0");
    EXPECT_EQ(head().find("Symb"), std::string::npos);

    core::gar_symb = 1;
    const std::string N = core::lang_text(1650), C = core::lang_text(180);
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        core::wayp[i].disp_mode = int16_t(mode);
        // The two characters after the symbol name mark disp_mode: 0 gives "' ", 1 gives two
        // blanks, 2 gives "''".
        const std::string marks = mode == 0 ? "' " : mode == 1 ? "  " : "''";
        key(1650);
        // With a set, the symbol column is 8 wide (name padded to 6, plus the marks), so "km"
        // moves from column 34 to column 38.
        EXPECT_EQ(wayp_line(i, false), "S1     " + std::string(18, ' ') + "FLAG  " + marks + "   0.0");
        EXPECT_EQ(head(), heading({{1, N}, {8, C}, {26, "Symb"}, {38, "km"}}));
        key(2330);
        EXPECT_EQ(wayp_line(i, false), "FLAG  " + marks + "S1     " + std::string(18, ' ') + "   0.0");
        EXPECT_EQ(head(), heading({{1, "Symb"}, {9, N}, {16, C}, {34, "    km"}}));
    }
    // An index beyond the table.
    core::wayp[i].symb = 40;
    core::wayp[i].disp_mode = 0;
    key(1650);
    // A symbol number that no line defines shows "?" followed by the marks of its mode.
    EXPECT_EQ(wayp_line(i, false), "S1     " + std::string(18, ' ') + "?' " + "   0.0");
}

TEST_F(ListLines, AgeInDaysInTheListsZone)
{
    key(2260);
    const double today = vb::date_today();
    // Converts a date in days to seconds after core::time_base, rounded to the nearest second.
    auto at = [](double date) { return int32_t(std::llround((date - core::time_base) * 86400.0)); };
    struct Case {
        int32_t time;
        std::string age;
    };
    const Case cases[] = {
        {0, "no "},
        {at(today - 5) + 43200, "  5"},
        {at(today - 5), "  5"},                           // a date without time of day
        {at(today + 1) + 43200, core::lang_text(2270)},   // tomorrow
        {at(today - 999), "999"},
        {at(today - 1000), core::lang_text(2280)},
        {-(int32_t(today - 3 - core::time_base) * 86400 + 4), "  3"},   // the mean of 4, latest 3 days ago
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // Each case starts from an empty table, so its waypoint is the only one.
        core::model_reset();
        const int i = add_wp("A", "", {}, c.time);
        EXPECT_EQ(wayp_line(i, false).substr(0, 3), c.age);
    }
    // The zone moves a time of day into the next day: 23:00 UTC is tomorrow at UTC+2.
    core::model_reset();
    const int i = add_wp("A", "", {}, at(today - 2) + 23 * 3600);
    core::zone_list = "+2";
    // At UTC+2, 23:00 UTC two days ago falls on the next day, which makes the age 1.
    EXPECT_EQ(wayp_line(i, false).substr(0, 3), "  1");
}

TEST_F(ListLines, RouteMembershipCountsTheFirstRouteAndMarksASecond)
{
    const int a = add_wp("A", "", {});
    const int b = add_wp("B", "", {});
    add_wp("C", "@XYZ", {});
    // Each route key is a name padded to 6 characters followed by "$". Waypoint A is on the routes
    // at positions 3 and 5.
    for (const char* keys : {"X     $", "Y     $", "A     $B     $", "Z     $", "B     $A     $"}) {
        core::rou_rec r;
        r.keys = keys;
        core::rou.push_back(r);
    }
    // With rou_anz 4, the five routes at indexes 0 to 4 count.
    core::rou_anz = 4;
    key(1450);
    // "03" is the 1-based number of the first route that holds the waypoint; "+" marks that a
    // second route holds it too.
    EXPECT_EQ(wayp_line(a, false).substr(0, 5), "03+  ");
    EXPECT_EQ(wayp_line(b, false).substr(0, 5), "03+  ");
    // Replacing the fifth route leaves A on one route only, and the "+" goes.
    core::rou[4].keys = "Q     $";
    EXPECT_EQ(wayp_line(a, false).substr(0, 5), "03   ");
    // A waypoint whose key is longer than its name is no member of a route of the name alone.
    core::rou[3].keys = "C     $";
    // Waypoint 2 is C, whose comment "@XYZ" is part of its key, so the route of the bare name "C"
    // does not match.
    EXPECT_EQ(wayp_line(2, false).substr(0, 5), "n    ");
}

TEST_F(ListLines, NearestWaypointAndDistancesToTheRoutesAndTheTrack)
{
    // 0.1 degrees of latitude on the sphere of 6378137 m: 11.132 km.
    const int a = add_wp("A", "", deg(45.0, 7.0));
    const int b = add_wp("B", "", deg(45.1, 7.0));
    add_wp("C", "", deg(46.0, 7.0));
    key(1080);
    // A and B are each other's nearest waypoint. C's nearest waypoint is B.
    EXPECT_EQ(wayp_line(a, false).substr(0, 6), "  11.1");
    EXPECT_EQ(wayp_line(b, false).substr(0, 6), "  11.1");
    EXPECT_EQ(wayp_line(2, false).substr(0, 6), " 100.2");   // 0.9 degrees from B

    // The route A-C passes 0.05 degrees of longitude east of a point on its way.
    const int p = add_wp("P", "", deg(45.5, 7.05));
    core::rou_rec r;
    // "MISSNG" names no waypoint; the route is still measured over A and C.
    r.keys = "A     $MISSNG$C     $";
    // There are two identical routes; rou_sel "01" chooses only the second, and "00" chooses none.
    core::rou = {r, r};
    core::rou_anz = 1;
    core::rou_sel = "01";
    key(1090);
    // cross-track 0.05 degrees of longitude at 45.5 degrees latitude: 3.898 km
    EXPECT_EQ(wayp_line(p, false).substr(0, 6), "   3.9");
    core::rou_sel = "00";
    EXPECT_EQ(wayp_line(p, false).substr(0, 6), "9999??");

    key(1100);
    EXPECT_EQ(wayp_line(p, false).substr(0, 6), "9999??");
    // Resizing to 1 gives two track points. P lies 0.05 degrees of longitude east of the first
    // point, the same 3.9 km.
    core::track_resize(1);
    core::track_pts[0].pos = deg(45.5, 7.0);
    core::track_pts[1].pos = deg(45.6, 7.05);
    EXPECT_EQ(wayp_line(p, false).substr(0, 6), "   3.9");
}

TEST_F(ListLines, MarkedLinesToTheTopAndTheShortList)
{
    const int i = add_wp("M", "", {});
    key(1650);
    const std::string plain = wayp_line(i, false);
    const std::string plain_head = head();
    // With marked lines at the top, a marked line gets "* " and an unmarked one gets another
    // two-character prefix. The heading gets two blanks in front.
    core::list_sort_oben = true;
    EXPECT_EQ(wayp_line(i, true), "* " + plain);
    EXPECT_EQ(wayp_line(i, false), "\xB7 " + plain);
    EXPECT_EQ(head(), "  " + plain_head);
    EXPECT_LT(std::string("* "), std::string("\xB7 "));   // marked lines sort first

    core::list_fast = true;
    // The short list shows only the name padded to 6 characters, under heading text 2210.
    EXPECT_EQ(wayp_line(i, true), "M     ");
    EXPECT_EQ(head(), core::lang_text(2210));
    core::list_fast = false;
    // Leaving the short list rewrites the heading on the next line, with the two-blank prefix,
    // since list_sort_oben is still set.
    wayp_line(i, false);
    EXPECT_EQ(head(), "  " + plain_head);
}

TEST_F(ListLines, TheHeadingIsWrittenOnlyWhenWhatItShowsChanged)
{
    const int i = add_wp("H", "", {});
    key(1650);
    wayp_line(i, false);
    // The heading's content has not changed, so the next line leaves this outside text in place.
    core::wayp_box.set_head("changed by someone");
    wayp_line(i, false);
    EXPECT_EQ(head(), "changed by someone");
    // Switching the distance unit changes what the heading shows, so the heading is written again.
    core::dist_unit_i = 1;
    core::dist_unit = "mi";
    wayp_line(i, false);
    EXPECT_NE(head().find("mi"), std::string::npos);
}

TEST_F(ListLines, TheCountLabelShowsTheMarkedCountFromTwoOn)
{
    for (int k = 0; k < 17; ++k)
        core::wayp_box.add_item(std::to_string(100 + k), add_wp("W" + std::to_string(k), "", {}));
    // With no marked lines, the label shows only the total, padded to three characters.
    core::wp_count_show();
    EXPECT_EQ(core::wayp_box.count_text(), " 17");
    core::wayp_box.set_selected(3, true);
    // A single marked line still shows only the total, while wp_sel_anz counts it.
    core::wp_count_show();
    EXPECT_EQ(core::wayp_box.count_text(), " 17");
    EXPECT_EQ(core::wp_sel_anz, 1);
    core::wayp_box.set_selected(5, true);
    core::wp_count_show();
    EXPECT_EQ(core::wayp_box.count_text(), " 2 / 17");
    EXPECT_EQ(core::wp_sel_anz, 2);
}

TEST_F(ListLines, TheSymbolBoxOfTheWaypointDialogFollowsTheSymbolFile)
{
    dir.write("SYMBOL_2.INI", "5 CAMP Campground\r\n0 WPT Waypoint\r\n1:1A FLAG Flag, red\r\n");
    core::gar_symb = 1;
    QComboBox symb;
    QRadioButton m0, m1, m2;
    std::vector<QAbstractButton*> modes{&m0, &m1, &m2};
    const int i = add_wp("S", "", {});
    core::wayp[i].symb = 1;
    core::wayp[i].disp_mode = 2;
    edit::wp_symb_combo_fill(i, symb, modes);
    // The items keep the file's order. Each item holds its symbol number as data, not its line.
    ASSERT_EQ(symb.count(), 3);
    EXPECT_EQ(symb.itemText(0).toStdString(), "CAMP Campground");
    EXPECT_EQ(symb.itemData(0).toInt(), 5);
    EXPECT_EQ(symb.itemText(2).toStdString(), "FLAG Flag, red");
    EXPECT_EQ(symb.currentIndex(), 2);   // the symbol's place in the file
    // disp_mode 2 checks the third radio button.
    EXPECT_TRUE(m2.isChecked());
    // The same table is not filled again; a symbol no line defines selects nothing.
    symb.setItemText(0, "kept");
    core::wayp[i].symb = 3;
    edit::wp_symb_combo_fill(i, symb, modes);
    EXPECT_EQ(symb.itemText(0).toStdString(), "kept");
    // Symbol 3 has no line in the file, so nothing is selected.
    EXPECT_EQ(symb.currentIndex(), -1);
    // Another symbol set fills it again.
    dir.write("SYMBOL_3.INI", "0 WPT Waypoint\r\n");
    core::gar_symb = 2;
    // Index -1 fills the box for no waypoint. The new set has one line.
    edit::wp_symb_combo_fill(-1, symb, modes);
    EXPECT_EQ(symb.count(), 1);
}
