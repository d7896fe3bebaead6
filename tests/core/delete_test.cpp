// Deleting waypoints: the questions, the route references with their legs, the dense table and
// the current waypoint.
#include "insert_fixture.h"

using namespace core;
using test::InsertTest;

namespace {

class Delete : public InsertTest {
protected:
    // Counters for the hooks that wayp_loesch reports through: map redraws, the waypoint count
    // display and the route point list refresh.
    int redraws = 0, counts = 0, point_lists = 0;
    void SetUp() override
    {
        InsertTest::SetUp();
        hooks.map_redraw = [this] { ++redraws; };
        hooks.wp_count_show = [this] { ++counts; };
        hooks.route_set_w_liste = [this](int mode) {
            // The route point list is only ever refreshed in mode 1 while deleting.
            EXPECT_EQ(mode, 1);
            ++point_lists;
        };
    }
    // A waypoint with data in every field, and its line.
    int wp(const std::string& name, const std::string& comment = "")
    {
        // Every field is derived from the running counter i_, so the n-th waypoint made (from 0)
        // lies at {n*1000, -n*2000} with time 100+n and altitude 10n. For example, n=3 gives
        // {3000, -6000}, time 103 and altitude 30. expect_kept checks these values to prove that
        // an entry moved whole.
        int i = add_wp(name, comment, {i_ * 1000, -i_ * 2000});
        wayp[i].time = 100 + i_;
        wayp[i].alt = int16_t(10 * i_);
        wayp[i].prox = int16_t(i_);
        ++i_;
        list.lines.push_back({i, false});
        return i;
    }
    // The waypoint with this name and comment is in the table, with the data it was given.
    void expect_kept(const std::string& name, const std::string& comment, int n)
    {
        // Searches by key (the name padded to six plus the comment) over the whole table, so an
        // entry that moved to another index is still found.
        int i = wayp_find(pad_right(name, 6) + comment, -1, wayp_anz);
        ASSERT_GE(i, 0) << name;
        EXPECT_EQ(wayp[i].pos(), (pos_rec{n * 1000, -n * 2000})) << name;
        EXPECT_EQ(wayp[i].time, 100 + n) << name;
        EXPECT_EQ(wayp[i].alt, 10 * n) << name;
        EXPECT_TRUE(std::any_of(list.lines.begin(), list.lines.end(), [&](auto& l) { return l.item == i; }))
            << name << ": its line carries its new index";
    }
    int i_ = 0;
};

}   // namespace

TEST_F(Delete, MarkedWaypointsUsedInRoutesAreRemovedFromTheRoutesWithTheirLegs)
{
    wp("A");                 // 0
    wp("B");                 // 1
    wp("C");                 // 2
    wp("B", "@XYZ other");   // 3: key "B     @XYZ", a different waypoint
    wp("D");                 // 4
    add_route("R1", "A     $B     $C     $B     $");
    rou[0].speeds = "$10$20$30$extra";
    rou[0].corrections = "$1$2$3$";
    rou[0].instructions = "$left$right$back$";
    add_route("R2", "B     @XYZ$D     $");
    add_route("R3", "C     $D     $");
    // D is current; it moves during the compaction, and the check below shows that wayp_akt
    // follows it.
    wayp_akt = 4;
    // Marks B and C by item number, so the question lists both padded names.
    list.mark_items({1, 2});
    test::Scripted s;
    s.box(lang_text(2060, " B      C     "), platform::vbOK, true);
    s.box(lang_text(2070, " 1 1 3"), platform::vbOK, true);   // B is in route 1; C in 1 and 3
    wayp_loesch(-1);
    // The mask 0x70 keeps only the icon bits of the box style: a question first, then information.
    EXPECT_EQ(s.styles[0] & 0x70, platform::vbQuestion);
    EXPECT_EQ(s.styles[1] & 0x70, platform::vbInformation);

    EXPECT_EQ(rou[0].keys, "A     $");
    EXPECT_EQ(rou[0].speeds, "$extra");
    EXPECT_EQ(rou[0].corrections, "$");
    EXPECT_EQ(rou[0].instructions, "$");
    EXPECT_EQ(rou[1].keys, "B     @XYZ$D     $");   // begins with "B     " but is not B
    EXPECT_EQ(rou[2].keys, "D     $");
    // One refresh for each changed route: R1 and R3, while R2 is untouched.
    EXPECT_EQ(point_lists, 2);

    // wayp_anz is the last index, so 2 means three entries are left, and the storage matches them.
    ASSERT_EQ(wayp_anz, 2);
    EXPECT_EQ(wayp.size(), 3);
    expect_kept("A", "", 0);
    expect_kept("B", "@XYZ other", 3);
    expect_kept("D", "", 4);
    EXPECT_EQ(list.lines.size(), 3u);
    ASSERT_GE(wayp_akt, 0);
    EXPECT_EQ(wayp[wayp_akt].name(), "D     ");   // the current waypoint moved with its entry
    EXPECT_TRUE(wayp_changed);
    EXPECT_EQ(counts, 1);
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(wayp.index_ok());
}

TEST_F(Delete, AWaypointNamedWithBlanksSurvivesTheCompaction)
{
    wp("A");   // 0
    // A name of six blanks is a real entry; the compaction must not take it for a hole.
    wp("");    // 1: six blanks
    wp("C");   // 2
    wp("D");   // 3
    wp("E");   // 4
    wayp_akt = 4;
    list.mark_items({0, 2});
    test::Scripted s;
    s.box_text(2060, platform::vbOK);
    wayp_loesch(-1);
    ASSERT_EQ(wayp_anz, 2);
    expect_kept("", "", 1);
    expect_kept("D", "", 3);
    expect_kept("E", "", 4);
    EXPECT_GE(wayp_akt, 0);
    EXPECT_LE(wayp_akt, wayp_anz);
    EXPECT_EQ(wayp[wayp_akt].name(), "E     ");
}

TEST_F(Delete, HolesAreFilledInTheListsDisplayOrder)
{
    for (const char* n : {"A", "B", "C", "", "E", "F"}) wp(n);   // 0..5, 3 named with blanks
    // Lines reversed: the display shows F, E, blank, C, B, A.
    std::reverse(list.lines.begin(), list.lines.end());          // shown F, E, (blank), C, B, A
    // Deleting items 0 and 1 leaves two holes. They are filled in display order, F into 0 and E
    // into 1, while C stays at 2 and the blank name at 3.
    list.mark_items({0, 1});
    test::Scripted s;
    s.box_text(2060, platform::vbOK);
    wayp_loesch(-1);
    ASSERT_EQ(wayp_anz, 3);
    std::vector<std::string> names;
    for (int i = 0; i <= wayp_anz; ++i) names.push_back(wayp[i].name());
    EXPECT_EQ(names, (std::vector<std::string>{"F     ", "E     ", "C     ", "      "}));
    // No line may point past the shrunk table.
    for (const auto& l : list.lines) EXPECT_LE(l.item, wayp_anz);
    expect_kept("F", "", 5);
    expect_kept("E", "", 4);
}

TEST_F(Delete, OneGivenEntry)
{
    wp("A");
    wp("B");
    wp("C");
    wayp_akt = 0;
    {
        test::Scripted s;
        s.box(lang_text(2060, "A     "), platform::vbOK, true);
        // A non-negative argument deletes that index directly, without any marking, and the
        // question names only it.
        wayp_loesch(0);
    }
    ASSERT_EQ(wayp_anz, 1);
    EXPECT_EQ(wayp[0].name(), "C     ");   // the last entry moved into the hole
    EXPECT_EQ(list.lines.size(), 2u);
    EXPECT_EQ(wayp_akt, -1);   // it was the deleted one
    expect_kept("B", "", 1);
    expect_kept("C", "", 2);

    // The only waypoint: the table is empty; its storage is not shrunk.
    fresh();
    i_ = 0;
    wp("ONLY");
    test::Scripted s;
    s.box_text(2060, platform::vbOK);
    wayp_loesch(0);
    EXPECT_EQ(wayp_anz, -1);
    EXPECT_EQ(wayp.size(), 1);
    EXPECT_TRUE(list.lines.empty());
}

TEST_F(Delete, CancelChangesNothingButTheMapIsDrawnAgain)
{
    wp("A");
    wp("B");
    add_route("R1", "A     $B     $");
    list.mark_items({0});
    // The first pass cancels the first question. The second pass answers OK there and cancels the
    // route question. Both leave everything as it was, but each pass redraws once.
    for (bool at_route_question : {false, true}) {
        test::Scripted s;
        if (at_route_question) s.box_text(2060, platform::vbOK);
        s.box_text(at_route_question ? 2070 : 2060, platform::vbCancel);
        wayp_loesch(-1);
        EXPECT_EQ(wayp_anz, 1);
        EXPECT_EQ(rou[0].keys, "A     $B     $");
        EXPECT_EQ(list.lines.size(), 2u);
        EXPECT_FALSE(wayp_changed);
    }
    EXPECT_EQ(redraws, 2);
}

TEST_F(Delete, NothingToDeleteAndTheSilentMode)
{
    wp("A");
    wp("B");
    add_route("R1", "A     $B     $");
    {
        test::Scripted s;   // nothing marked, silent: nothing at all
        // With -2 and nothing marked, no box is shown at all.
        wayp_loesch(-2);
    }
    {
        test::Scripted s;
        // With -1 and nothing marked, message 2050 appears with the critical icon.
        s.box_text(2050);
        wayp_loesch(-1);
        EXPECT_EQ(s.styles[0] & 0x70, platform::vbCritical);
    }
    EXPECT_EQ(redraws, 0);
    list.mark_items({0});
    {
        test::Scripted s;   // marked, silent: no question, no route warning, no redraw
        // Silent mode deletes A and also cuts it from R1, yet it asks nothing, warns of no route
        // and does not redraw.
        wayp_loesch(-2);
    }
    EXPECT_EQ(wayp_anz, 0);
    EXPECT_EQ(rou[0].keys, "B     $");
    EXPECT_EQ(redraws, 0);
}

TEST_F(Delete, TheQuestionShowsTheNamesUpTo140Characters)
{
    // Thirty names of seven characters each: the question stops after twenty (140 characters) and
    // adds " ...", yet all thirty are deleted.
    for (int i = 0; i < 30; ++i) wp("W" + std::to_string(100 + i));
    for (auto& l : list.lines) l.marked = true;
    std::string names;
    for (int i = 0; i < 20; ++i) names += " W" + std::to_string(100 + i) + "  ";   // 20 x 7 = 140
    test::Scripted s;
    s.box(lang_text(2060, names + " ..."), platform::vbOK, true);
    wayp_loesch(-1);
    EXPECT_EQ(wayp_anz, -1);
}

TEST_F(Delete, AWaypointTwiceInARouteLosesBothPointsAndLegs)
{
    wp("A");
    wp("B");
    // A appears twice in R1; deleting index 0 removes both A points.
    add_route("R1", "A     $B     $A     $B     $");
    rou[0].speeds = "$5$6$7$";
    test::Scripted s;
    s.box_text(2060, platform::vbOK);
    s.box(lang_text(2070, " 1"), platform::vbOK, true);
    wayp_loesch(0);
    EXPECT_EQ(rou[0].keys, "B     $B     $");
    EXPECT_EQ(rou[0].speeds, "5$7$");
}
