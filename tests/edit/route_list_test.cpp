// The route editor's point list: leg lines of each display option (distances on the equator and
// along a meridian, 1 degree = 111.319 km on the sphere of radius 6378137 m, worked by hand),
// the shape warnings, the limit line and the selection after a rebuild.
#include "core/count_text.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/times.h"
#include "core/waypoints.h"
#include "edit/route_list.h"
#include "support/progdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using edit::route_list_build;
using edit::route_list_select;
using edit::RouteListSel;

namespace {

// Each test gets a fresh program directory; resets runs in both SetUp and TearDown, so the
// language, waypoints, routes and settings one test changes never reach the next.
class RouteList : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::make_unique<test::ProgramDir>();
        resets();
    }
    void TearDown() override
    {
        resets();
        dir_.reset();
    }
    static void resets()
    {
        core::lang_reset();
        core::model_reset();
        core::routes_reset();
        core::settings_reset();
    }
    // Turns degrees into the 32-bit position units, where 180 degrees equals 2^31: 1 degree gives
    // lround(11930464.71) = 11930465.
    static core::pos_rec deg(double lat, double lon)
    {
        return {int32_t(std::lround(lat / 180.0 * 2147483648.0)), int32_t(std::lround(lon / 180.0 * 2147483648.0))};
    }
    // Appends at index wayp_anz + 1, grows wayp to hold it and moves wayp_anz there, so the
    // waypoints stand in the order of the calls.
    static void wp(const std::string& name, double lat, double lon, const std::string& comment = "")
    {
        const int i = core::wayp_anz + 1;
        core::wayp.resize(i + 1);
        core::wayp[i].set_name(name);
        core::wayp[i].set_comment(comment);
        core::wayp[i].set_pos(deg(lat, lon));
        core::wayp_anz = i;
    }
    // Route 0 through the named waypoints (keys padded to 6).
    static void route(const std::vector<std::string>& names, const std::string& speeds = "",
                      const std::string& corrections = "", const std::string& name = "TOUR")
    {
        core::rou.resize(1);
        core::rou[0] = core::rou_rec();
        core::rou[0].name = name;
        // Names shorter than six get blanks up to six before the "$" ("A" becomes "A     $");
        // longer keys such as "B     @XYZ" go in unchanged.
        for (const std::string& n : names)
            core::rou[0].keys += n + std::string(n.size() < 6 ? 6 - n.size() : 0, ' ') + "$";
        core::rou[0].speeds = speeds;
        core::rou[0].corrections = corrections;
        core::rou_anz = 0;
    }
    // Pads a name to the ten-character key column of the list lines: "A" is followed by nine
    // blanks.
    static std::string key(const std::string& n) { return n + std::string(10 - n.size(), ' '); }
    std::unique_ptr<test::ProgramDir> dir_;
};

}   // namespace

// A to B runs east along the equator (90 degrees, 111.3 km); B to C runs north along a meridian,
// and the third correction, 10, turns its 0 degrees into 10.
TEST_F(RouteList, BearingsAndDistancesPerLegAndRunning)
{
    wp("A", 0, 0, "Start HERE");
    wp("B", 0, 1);
    wp("C", 1, 1);
    route({"A", "B", "C"}, "", "0$0$10$");
    auto v = route_list_build(0, 1, false);
    ASSERT_EQ(v.lines.size(), 4u);
    EXPECT_EQ(v.lines[0], "01 " + key("A") + "   ");
    EXPECT_EQ(v.lines[1], "02 " + key("B") + "   " + "     90\xB0  111.3");
    EXPECT_EQ(v.lines[2], "03 " + key("C") + "   " + "     10\xB0  111.3");   // north plus 10
    // The closing line is text 1700 after three blanks, padded to 21 characters.
    EXPECT_EQ(v.lines[3], "   " + core::lang_text(1700) + std::string(21 - core::lang_text(1700).size(), ' '));
    EXPECT_EQ(v.vonbis, "A > C");
    EXPECT_EQ(v.foot, "");
    // With the running sum the second leg shows 111.3 + 111.3 = 222.6 km.
    v = route_list_build(0, 1, true);
    EXPECT_EQ(v.lines[2].substr(v.lines[2].size() - 7), "  222.6");
    // option 0: the comment in lower case; option 3: nothing after the key
    v = route_list_build(0, 0, false);
    EXPECT_EQ(v.lines[0], "01 " + key("A") + "   start here");
    EXPECT_EQ(route_list_build(0, 3, false).lines[1], "02 " + key("B") + "   ");
}

// Four points one degree apart on the equator; the speeds list holds one more value than there are
// legs.
TEST_F(RouteList, TimesAndSpeedsStopAtALegWithoutSpeed)
{
    wp("A", 0, 0);
    wp("B", 0, 1);
    wp("C", 0, 2);
    wp("D", 0, 3);
    // legs: 10 km/h, none, 20 km/h; 5 km/h offered for the next leg
    route({"A", "B", "C", "D"}, "0.00$10.00$0.00$20.00$5.00$");
    const std::string blank8(8, ' ');
    // With the running sum, the leg B to C has no speed, so it shows neither time nor speed, and
    // from there on the later legs show no time either; the next-leg speed still appears on the
    // closing line.
    auto v = route_list_build(0, 2, true);
    // 111.319 km at 10 km/h = 40075 s
    EXPECT_EQ(v.lines[1], "02 " + key("B") + "   " + core::dur_text(40075) + "   10.0");
    EXPECT_EQ(v.lines[2], "03 " + key("C") + "   ");
    EXPECT_EQ(v.lines[3], "04 " + key("D") + "   " + blank8 + "   20.0");
    EXPECT_EQ(v.lines[4].substr(24), "    5.0");
    // without the sum only that leg lacks time and speed: 111.319 km at 20 km/h = 20037.5 s
    v = route_list_build(0, 2, false);
    EXPECT_EQ(v.lines[2], "03 " + key("C") + "   ");
    EXPECT_EQ(v.lines[3], "04 " + key("D") + "   " + core::dur_text(20038) + "   20.0");
    // in miles per hour
    core::speed_fak = 1609.344f;
    v = route_list_build(0, 2, false);
    EXPECT_EQ(v.lines[1].substr(v.lines[1].size() - 7), "    6.2");
}

TEST_F(RouteList, ShapeWarnings)
{
    wp("A", 0, 0);
    wp("B", 0, 2);
    wp("C", 1, 2);
    wp("D", 1, 1);
    wp("E", -1, 1);
    struct Case {
        std::vector<std::string> pts;
        int shape;
    } cases[] = {
        {{"A", "B", "C"}, 0},      {{"A", "B", "C", "A"}, 1},        // back at the start, although A repeats
        {{"A", "B", "A", "C"}, 3}, {{"A", "B", "C", "D", "E"}, 2},   // the fourth leg crosses the first
        {{"A", "A"}, 3},
    };
    for (const Case& c : cases) {
        route(c.pts);
        const auto v = route_list_build(0, 3, false);
        EXPECT_EQ(v.shape, c.shape) << c.pts.size();
        EXPECT_EQ(v.foot, c.shape ? core::lang_text(1660 + 10 * c.shape) : "");
    }
}

TEST_F(RouteList, HeadingEmptyRouteLimitAndLongKeys)
{
    // An empty route still gets a 34-character heading for every display option, with text 1650
    // from column 3.
    for (int option = 0; option <= 3; ++option) {
        route({});
        const auto v = route_list_build(0, option, false);
        EXPECT_EQ(v.head.size(), 34u);
        EXPECT_EQ(v.head.substr(3, core::lang_text(1650).size()), core::lang_text(1650));
    }
    route({}, "", "", "<neue Route>");
    auto v = route_list_build(0, 1, false);
    EXPECT_EQ(v.head.substr(19, 4), core::lang_text(1660).substr(0, 4));
    EXPECT_EQ(v.head.substr(29, 2), "km");
    EXPECT_EQ(v.lines.size(), 1u);
    EXPECT_EQ(v.vonbis, " > ");
    EXPECT_TRUE(v.room);
    EXPECT_FALSE(v.buttons);
    // The name loses its leading blanks and is padded to 16 characters, and the buttons show only
    // for a name other than the placeholder.
    route({}, "", "", "  MEINE");
    v = route_list_build(0, 1, false);
    EXPECT_TRUE(v.buttons);
    EXPECT_EQ(core::rou[0].name.str(), "MEINE           ");

    // With a limit of three, three points leave no room and the last line becomes text 1710; five
    // points are two too many, so its text comes from count_text for the count 2.
    core::max_wp_rou = 3;
    wp("A", 0, 0);
    wp("B", 0, 1, "@XYZW");
    route({"A", "B     @XYZ", "A"});
    v = route_list_build(0, 3, false);
    EXPECT_EQ(v.lines[1], "02 B     @XYZ   ");
    EXPECT_FALSE(v.room);
    EXPECT_EQ(v.lines.back(), "   " + core::lang_text(1710) + std::string(21 - core::lang_text(1710).size(), ' '));
    route({"A", "B     @XYZ", "A", "B     @XYZ", "A"});
    v = route_list_build(0, 3, false);
    EXPECT_EQ(v.lines.back(),
              "   " + core::lang_text(core::count_text(core::points_too_many_texts, 2), 2) + std::string(21 - core::lang_text(core::count_text(core::points_too_many_texts, 2), 2).size(), ' '));
}

TEST_F(RouteList, SelectionAfterARebuild)
{
    const RouteListSel before{2, 1, {true, false, true, false}};
    struct Case {
        int mode, lines, current, top;
        std::vector<bool> sel;
    } cases[] = {
        {0, 4, -1, 0, {false, false, false, false}},
        {1, 4, 2, 0, {false, false, true, false}},
        {2, 4, 3, 0, {false, false, false, true}},
        {2, 3, 2, 0, {false, false, true}},   // beyond the list: the last line
        {-1, 5, 4, 0, {false, false, false, false, true}},
        {3, 4, 2, 1, {true, false, true, false}},   // the multi-line selection stays
    };
    // Mode 0 clears the selection, 1 keeps the current line, 2 moves one line down and stops at
    // the last, -1 goes to the last line, and 3 keeps the whole selection and the top line.
    for (const Case& c : cases) {
        const RouteListSel s = route_list_select(before, c.mode, c.lines);
        EXPECT_EQ(s.current, c.current) << c.mode;
        EXPECT_EQ(s.top, c.top) << c.mode;
        EXPECT_EQ(s.selected, c.sel) << c.mode;
    }
}
