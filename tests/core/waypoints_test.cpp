/*
 * Tests the waypoint table: its fixed-width name keys, the indexed searches by key and by position
 * cell, the unique-name generator, the current-waypoint check, the clearing done by data_new and
 * the guarded append path. Lookups are checked against fixed case tables and, in a seeded random
 * run, against the plain linear walks defined here, so any edit that leaves the index behind shows
 * as a mismatch. The first find case expects the fixture to start from an empty table, and tests
 * with several cases call model_reset between them. The data_new tests script each message box
 * with test::Scripted and record the hooks they fire, to check answers and call order.
 */
#include "model_fixture.h"

#include "platform/ui.h"

#include <random>
#include <utility>
#include <vector>

using namespace core;
using test::ModelTest;

namespace {

class Waypoints : public ModelTest {};

// The search as the table would answer it without an index.
int find_linear(const std::string& key, int skip, int hi)
{
    // The key is the first 6 characters, or the first 10 when index 6 holds '@'. For example, "WP1
    // @ABCxyz" gives "WP1   @ABC", while "WP1   plain text" gives "WP1   ". A shorter input stays
    // whole, so "WP1   @A" keeps 8 characters and the unpadded "WP1" can never equal a stored
    // name.
    std::string k = key.substr(0, key.size() > 6 && key[6] == '@' ? 10 : 6);
    // The walk stops at hi or at the table's end, whichever comes first, so a hi of -1 finds
    // nothing and a hi past the end is harmless. The lowest index that is not skip wins.
    for (int i = 0; i <= hi && i < wayp.size(); ++i)
        if (i != skip && wayp_name(i) == k) return i;
    return -1;
}

// Same walk as find_linear, comparing the cell of each record's position with the cell of p. There
// is no skip, and the lowest matching index is returned.
int find_cell_linear(const pos_rec& p, int hi)
{
    for (int i = 0; i <= hi && i < wayp.size(); ++i)
        if (pos_cell(wayp[i].pos()) == pos_cell(p)) return i;
    return -1;
}

}   // namespace

TEST_F(Waypoints, KeysAreTheNameAndAnAtCommentsFirstFourCharacters)
{
    struct {
        const char* name;
        const char* comment;
        const char* key;
    } cases[] = {
        {"WP1", "", "WP1   "},
        {"WP1", "plain comment", "WP1   "},
        {"WP1", "@ABC def", "WP1   @ABC"},
        {"WP1", "@A", "WP1   @A"},   // a 2-character comment: 8 characters
        {"WP1", "@", "WP1   @"},
        {"ABCDEFGH", "x@ABC", "ABCDEF"},   // names are cut to 6; "@" counts only in front
        {"wp 1", "@abcdef", "wp 1  @abc"},
    };
    // The cases share one table without a reset, so each add lands at a new index. Whatever the
    // input length, the stored name is exactly 6 characters.
    for (auto& c : cases) {
        int i = add_wp(c.name, c.comment);
        EXPECT_EQ(wayp_name(i), c.key) << c.name << " / " << c.comment;
        EXPECT_EQ(wayp[i].name().size(), 6u);
    }
    // wayp_anz is the highest index in use, so wayp_anz + 1 is the first index past the waypoints
    // and must throw.
    EXPECT_THROW(wayp_name(wayp_anz + 1), vb::Error);
}

TEST_F(Waypoints, FindReturnsTheLowestMatchOtherThanSkipUpToTheBound)
{
    // With nothing added, wayp_anz is -1, so the bound excludes every index.
    EXPECT_EQ(wayp_find("WP1   ", -1, wayp_anz), -1);   // empty table
    add_wp("WP1");                                      // 0
    add_wp("WP1", "@ABC def");                          // 1
    add_wp("WP1", "@A");                                // 2
    // "@ABCD" is cut to four characters after the '@', giving "WP1   @ABC". Entry 3 therefore only
    // shows up when entry 1 is skipped.
    add_wp("WP1", "@ABCD");                             // 3: the same key as 1
    add_wp("WP2", "plain");                             // 4
    // all is 4 here, the index of the last entry added.
    int all = wayp_anz;
    struct {
        const char* key;
        int skip;
        int hi;
        int expect;
    } cases[] = {
        {"WP1   ", -1, all, 0},      {"WP1   plain text", -1, all, 0},   // no "@" at 7: cut to 6
        {"WP1   @ABC", -1, all, 1},  {"WP1   @ABCxyz whole comment", -1, all, 1},
        {"WP1   @ABC", 1, all, 3},   {"WP1   @ABC", 1, 2, -1},
        {"WP1   @A", -1, all, 2},    {"WP1   @AB", -1, all, -1},
        {"WP1   @XYZ", -1, all, -1},   // same name, other "@" comment
        {"WP1", -1, all, -1},          // not padded
        {"wp1   ", -1, all, -1},       // case counts
        {"WP2   ", 4, all, -1},        // skip is the only match
        {"WP2   ", 99, all, 4},        // skip outside the table excludes nothing
        {"WP2   ", -1, 3, -1},       {"WP1   ", -1, -1, -1},
    };
    // A worked case: "WP1   @ABC" with skip 1 and hi 2 finds nothing, because the only other
    // match, entry 3, lies above the bound.
    for (auto& c : cases)
        EXPECT_EQ(wayp_find(c.key, c.skip, c.hi), c.expect) << c.key << " skip " << c.skip << " hi " << c.hi;
}

TEST_F(Waypoints, FindCellComparesPositionsWithTheirLowestTenBitsCleared)
{
    // The cell keeps all but the lowest ten bits, so cells are 1024 wide. A sits at x 5130 and y
    // -3072, which gives the cell (5120, -3072).
    add_wp("A", "", {5 * 1024 + 10, -3 * 1024});            // 0
    // 6143 & ~1023 = 5120 and -2049 & ~1023 = -3072, so B shares A's cell at the cell's far
    // corner.
    add_wp("B", "", {5 * 1024 + 1023, -3 * 1024 + 1023});   // 1: the same cell
    add_wp("C", "", {-1, -1});                              // 2
    // The point maps to (5120, -3072), and both A and B match. The lower index, 0, is returned.
    EXPECT_EQ(wayp_find_cell({5 * 1024, -3 * 1024 + 500}, wayp_anz), 0);
    // 5119 falls into the cell starting at 4096, one cell to the left.
    EXPECT_EQ(wayp_find_cell({5 * 1024 - 1, -3 * 1024}, wayp_anz), -1);   // a cell border apart
    // In two's complement, -1 & ~1023 = -1024 and -1000 & ~1023 = -1024, so this point shares C's
    // cell.
    EXPECT_EQ(wayp_find_cell({-1024, -1000}, wayp_anz), 2);               // negatives: -1 And -1024
    // -1025 clears to -2048, which is the next cell down.
    EXPECT_EQ(wayp_find_cell({-1025, -1}, wayp_anz), -1);
    // C is at index 2, above the bound of 1.
    EXPECT_EQ(wayp_find_cell({-1, -1}, 1), -1);
    // Moving A through set_pos must take it out of its old cell in the index. Otherwise the next
    // search would still return 0.
    wayp[0].set_pos({0, 0});
    EXPECT_EQ(wayp_find_cell({5 * 1024, -3 * 1024}, wayp_anz), 1);
    EXPECT_EQ(wayp[0].draw_x, 0.0f);
}

TEST_F(Waypoints, IndexFollowsEveryKindOfChange)
{
    // Random edits of a table that grows now and then to a few hundred entries and shrinks again
    // (so the index grows, and keys and cells leave it in every order); after each edit the
    // indexed searches must agree with a walk.
    std::mt19937 rng(7);
    const char* names[] = {"WP1", "WP2", "A", "", "      ", "WP1   "};
    const char* comments[] = {"", "@AB", "@ABC", "@ABCD x", "x", "@"};
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int step = 0; step < 3000; ++step) {
        int n = wayp.size();
        switch (pick(9)) {
        // About one resize in 40 goes up to 399 entries, and the rest stay under 12. The table
        // therefore grows past its usual size and shrinks back, dropping entries from the index in
        // bulk.
        case 0: wayp.resize(pick(40) == 0 ? pick(400) : pick(12)); break;
        case 1:
            if (n) wayp[pick(n)].set_name(names[pick(6)]);
            break;
        case 2:
            if (n) wayp[pick(n)].set_comment(comments[pick(6)]);
            break;
        case 3:
            if (n) wayp[pick(n)].set_pos({pick(4) * 1000, pick(3) * 1000});
            break;
        case 4:
            // The two picks may be the same index, which makes this a self-assignment.
            if (n) wayp[pick(n)] = wayp[pick(n)];
            break;
        case 5:
            // The two entries may be the same one. A swap must leave both keys and both cells
            // filed under their new indices.
            if (n) std::swap(wayp[pick(n)], wayp[pick(n)]);
            break;
        case 6: {
            // The changed copy is assigned back whole, so the table's index must end up matching
            // the copy's renamed first entry.
            WaypTable copy = wayp;
            if (copy.size()) copy[0].set_name("COPY");
            wayp = copy;
            break;
        }
        case 7:
            if (n) {
                // r is a detached copy. Renaming it must not touch the table until it is assigned
                // into a slot, which may differ from its source.
                wayp_rec r = wayp[pick(n)];
                r.set_name("OUT");
                wayp[pick(n)] = r;
            }
            break;
        case 8: {
            wayp_rec r;
            r.set_name(names[pick(6)]);
            r.set_comment(comments[pick(6)]);
            r.set_pos({pick(4) * 1000, pick(3) * 1000});
            wayp.append(r);
            break;
        }
        }
        // index_ok checks the index against the records. The run stops at the first inconsistent
        // step and reports which one it was.
        ASSERT_TRUE(wayp.index_ok()) << "step " << step;
        // The bound is the table's last index rather than wayp_anz, so every entry is searched. It
        // is -1 when the table is empty.
        int hi = wayp.size() - 1;
        for (auto* nm : names)
            for (auto* cm : comments) {
                // The name is padded to 6 and the comment appended raw, so keys run from 6 to over
                // 10 characters. wayp_find must cut them itself, as find_linear does.
                std::string key = pad_right(nm, 6) + cm;
                // skip ranges from -1 to 2, so "no skip" and small real indices both occur.
                int skip = pick(4) - 1;
                ASSERT_EQ(wayp_find(key, skip, hi), find_linear(key, skip, hi)) << "step " << step << " " << key;
            }
        // The query points are the same 4 by 3 grid of multiples of 1000 that the edits use, so
        // most queries land on occupied cells.
        for (int la = 0; la < 4; ++la)
            for (int lo = 0; lo < 3; ++lo) {
                // The bound is up to two below the last index and may drop under 0.
                const int bound = hi - pick(3);
                ASSERT_EQ(wayp_find_cell({la * 1000, lo * 1000}, bound), find_cell_linear({la * 1000, lo * 1000}, bound))
                    << "step " << step;
            }
    }
}

TEST_F(Waypoints, NameUniqueCountsATrailingNumberUp)
{
    struct Case {
        std::vector<const char*> taken;
        const char* in;
        const char* out;
    };
    // When the number cannot grow in place, it takes characters from the name. "NEW-99" becomes
    // "NEW100" by giving up the '-', and "ABCDE9" becomes "ABCD10". A name without a trailing
    // number gives its last character to a "2" once it has 6 characters: "ABCDEF" becomes
    // "ABCDE2".
    Case cases[] = {
        {{"NEW-01"}, "NEW-01", "NEW-02"},
        {{"WPT"}, "WPT", "WPT2"},
        {{"NEW-99"}, "NEW-99", "NEW100"},
        {{"ABCDEF"}, "ABCDEF", "ABCDE2"},
        {{"A9"}, "A9", "A10"},
        {{"A09"}, "A09", "A10"},
        {{"TR-001", "TR-002"}, "TR-001", "TR-003"},
        {{"ABCDE9"}, "ABCDE9", "ABCD10"},
        {{"WPT", "WPT2", "WPT3"}, "WPT", "WPT4"},
        {{}, "AB", "AB"},
        {{}, "  AB  ", "AB"},
        {{}, "ABCDEFGH", "ABCDEF"},
        {{"ABCDEF"}, "ABCDEFGH", "ABCDE2"},
        {{"99999"}, "99999", "100000"},
        // Six nines: no character before the number to give up; the count wraps within six digits.
        {{"999999"}, "999999", "000000"},
        {{"999999", "000000", "000001"}, "999999", "000002"},
        {{"      "}, "", "2"},
    };
    // Each case starts from an empty table holding only its taken names.
    for (auto& c : cases) {
        model_reset();
        for (auto* t : c.taken) add_wp(t);
        std::string name = c.in;
        // An empty suffix means the bare padded name is the key, and skip -1 excludes no entry.
        wayp_name_unique(name, "", -1);
        EXPECT_EQ(name, c.out) << c.in;
        EXPECT_LE(name.size(), 6u);
        // Whatever the result, its padded key must be free in the table.
        EXPECT_EQ(wayp_find(pad_right(name, 6), -1, wayp_anz), -1) << c.in;
    }
}

TEST_F(Waypoints, NameUniqueHonoursSuffixAndSkip)
{
    // The comment starts with '@', so the key takes its first four characters after it, giving
    // "WPT   @XYZ". Only a suffix yielding that same key clashes.
    add_wp("WPT", "@XYZ1 comment");   // key "WPT   @XYZ"
    struct {
        const char* suffix;
        int skip;
        const char* out;
    } cases[] = {
        {"@XYZ other", -1, "WPT2"},   // same "@" key part
        {"", -1, "WPT"},              // "WPT   " is free
        {"plain", -1, "WPT"},
        {"@XY", -1, "WPT"},
        {"@XYZ", 0, "WPT"},   // the entry being renamed does not count
    };
    for (auto& c : cases) {
        std::string name = "WPT";
        // Each case starts again from "WPT", and only the suffix and skip vary.
        wayp_name_unique(name, c.suffix, c.skip);
        EXPECT_EQ(name, c.out) << c.suffix << " skip " << c.skip;
    }
}

TEST_F(Waypoints, NameUniqueStopsAtTheEndOfTheTableInUse)
{
    add_wp("WPT");
    // The record stays in the table, but the search runs only up to wayp_anz, so "WPT" counts as
    // free.
    wayp_anz = -1;   // entries above wayp_anz are not waypoints
    std::string name = "WPT";
    wayp_name_unique(name, "", -1);
    EXPECT_EQ(name, "WPT");
}

TEST_F(Waypoints, AktCheckReportsAMissingCurrentWaypoint)
{
    add_wp("A");
    add_wp("B");
    // With two entries, 2 equals wayp_anz + 1, and 7 lies beyond the table. Each case must report
    // a missing waypoint.
    for (int akt : {-1, 2, 7}) {   // none, new in the dialog (wayp_anz + 1), beyond
        test::Scripted s;
        // Text 2050 is scripted, answered with OK, and its style must carry the critical flag.
        s.box_text(2050, platform::vbOK);
        wayp_akt = akt;
        EXPECT_TRUE(wayp_akt_check()) << akt;
        EXPECT_EQ(s.styles.at(0) & platform::vbCritical, platform::vbCritical);
    }
    // No box is scripted for the valid indices 0 and 1, and the check must return false for both.
    test::Scripted quiet;
    for (int akt : {0, 1}) {
        wayp_akt = akt;
        EXPECT_FALSE(wayp_akt_check());
    }
}

TEST_F(Waypoints, DataNewEmptiesEveryTableAndClearsTheReferencePoint)
{
    add_wp("A");
    add_wp("B");
    // Route keys are 6-character padded names, each followed by '$'.
    add_route("R", "A     $B     $");
    wayp_akt = 1;
    rou_akt = 0;
    wayp_file = "/tmp/tour.wp";
    refp.name = "A";
    refp.pos = {100, 200};
    std::vector<std::string> calls;
    // The three hooks record their order, which must be clear, count, then views.
    hooks.main_list_clear = [&] { calls.push_back("clear"); };
    hooks.wp_count_show = [&] { calls.push_back("count"); };
    hooks.list_new_views = [&] { calls.push_back("views"); };
    {
        test::Scripted s;   // not changed: no question
        data_new();
    }
    EXPECT_EQ(wayp_anz, -1);
    EXPECT_EQ(wayp_akt, -1);
    EXPECT_EQ(rou_anz, -1);
    EXPECT_EQ(wayp_find("A     ", -1, wayp_anz), -1);
    EXPECT_EQ(wayp_file, "");
    // The reference name goes back to six spaces, not the unset NUL bytes.
    EXPECT_EQ(refp.name.str(), "      ");
    EXPECT_EQ(refp_pos, (pos_rec{0, 0}));
    EXPECT_EQ(calls, (std::vector<std::string>{"clear", "count", "views"}));
}

TEST_F(Waypoints, DataNewAsksAboutUnsavedChanges)
{
    struct {
        int answer;
        bool save_ok;
        bool cleared;
        bool changed_after;
    } cases[] = {
        {platform::vbNo, false, true, false},
        {platform::vbCancel, false, false, true},
        {platform::vbYes, false, false, true},   // the save failed: text 1050, nothing cleared
        {platform::vbYes, true, true, true},     // the writer clears the flag, not data_new
    };
    for (auto& c : cases) {
        model_reset();
        add_wp("A");
        wayp_changed = true;
        wayp_file = "/home/u/tour.wp";
        int saves = 0;
        // The save hook counts its calls, must receive mode 0 and returns the case's result.
        hooks.wayp_datei_speichern = [&](int mode) {
            ++saves;
            EXPECT_EQ(mode, 0);
            return c.save_ok;
        };
        test::Scripted s;
        s.box("tour.wp", c.answer);
        // After a Yes whose save fails, text 1050 follows the question.
        if (c.answer == platform::vbYes && !c.save_ok) s.box_text(1050);
        data_new();
        // wayp_anz 0 means A is still there, so nothing was cleared.
        EXPECT_EQ(wayp_anz, c.cleared ? -1 : 0) << c.answer;
        // On a successful save the flag stays true, because the hook here does not clear it.
        EXPECT_EQ(wayp_changed, c.changed_after) << c.answer;
        EXPECT_EQ(saves, c.answer == platform::vbYes ? 1 : 0);
        // The first box shown is always question 2080, whatever the answer.
        EXPECT_TRUE(test::matches_text(2080, s.shown.at(0)));
        EXPECT_EQ(s.styles.at(0), platform::vbYesNoCancel | platform::vbExclamation);
    }
}

TEST_F(Waypoints, DataNewWhoseSaveFindsNoFileReportsTheSaveAsFailed)
{
    add_wp("A");
    wayp_changed = true;
    test::Scripted s;
    // A Yes is given to question 2080 in this test, and text 1050 must follow. The data stays.
    s.box_text(2080, platform::vbYes).box_text(1050);
    data_new();
    EXPECT_EQ(wayp_anz, 0);
}

TEST_F(Waypoints, DataNewClosesTheRouteEditorFirst)
{
    rou_win_open = true;
    int closed = 0;
    // The hook closes the editor and clears rou_win_open. data_new must call it exactly once.
    hooks.route_edit_close = [&] {
        ++closed;
        rou_win_open = false;
    };
    test::Scripted s;
    data_new();
    EXPECT_EQ(closed, 1);
}

TEST(FixedStr, PadsCutsAndStartsUnset)
{
    fixed_str<6> unset;
    // Before any assignment, all six characters are NUL rather than spaces.
    EXPECT_EQ(unset.str(), std::string(6, '\0'));
    fixed_str<6> a = "AB";
    // A shorter value is padded with spaces, and a longer one is cut to 6.
    EXPECT_EQ(a.str(), "AB    ");
    a = std::string("ABCDEFGH");
    EXPECT_EQ(a.str(), "ABCDEF");
    EXPECT_TRUE(a == "ABCDEF");
    EXPECT_TRUE(a == std::string("ABCDEF"));
    // Equality compares the full padded form, so "ABCDEF  " cut to 6 matches, while the
    // 5-character "ABCDE" does not.
    EXPECT_TRUE(a == fixed_str<6>("ABCDEF  "));
    EXPECT_FALSE(a == "ABCDE");
    EXPECT_EQ(a + "@X", "ABCDEF@X");
}

// The append path holds the table's limit: a waypoint beyond it, or a group of waypoints that do
// not all fit, is refused before anything changes; a group that fits enters whole, in order.
TEST_F(Waypoints, TheAppendPathRefusesWhatTheTableCannotHoldBeforeAnythingChanges)
{
    wayp_rec r;
    r.set_name("FILL");
    while (wayp_anz < wayp_max - 1) wayp_add(r);
    ASSERT_EQ(wayp_anz, wayp_max - 1);   // room for one
    const int size = wayp.size();
    std::vector<wayp_rec> two(2, r);
    two[0].set_name("ONE");
    two[1].set_name("TWO");
    // Two records with room for one are refused whole. Neither the count nor the size may change.
    EXPECT_THROW(wayp_add(two), WaypTableFull);
    EXPECT_EQ(wayp_anz, wayp_max - 1);
    EXPECT_EQ(wayp.size(), size);
    // The return value is the index of the group's first record, wayp_anz + 1 as it was before the
    // call. Here that is wayp_max, which is also the last valid index.
    EXPECT_EQ(wayp_add(std::vector<wayp_rec>(two.begin(), two.begin() + 1)), wayp_max);
    EXPECT_EQ(wayp_name(wayp_max), "ONE   ");
    EXPECT_THROW(wayp_add(two[1]), WaypTableFull);
    EXPECT_THROW(wayp_add(std::vector<wayp_rec>(1, two[1])), WaypTableFull);
    EXPECT_EQ(wayp_anz, wayp_max);
    // An empty group changes nothing and still returns wayp_anz + 1.
    EXPECT_EQ(wayp_add(std::vector<wayp_rec>{}), wayp_max + 1);   // nothing to add, nothing added
    EXPECT_EQ(wayp_anz, wayp_max);
}
