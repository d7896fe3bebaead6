#include "track_tools_fixture.h"
#include "core/count_text.h"

#include <vector>

using namespace map;
using test::Scripted;

namespace {

class TrackDelete : public test::TrackTools {};

bool same(const track_rec& a, const track_rec& b)
{
    return a.pos == b.pos && a.time == b.time && a.pause == b.pause && a.section_col == b.section_col &&
           a.text == b.text && a.alt == b.alt && a.draw_x == b.draw_x && a.draw_y == b.draw_y && a.diag_x == b.diag_x &&
           a.eff_col == b.eff_col && a.speed == b.speed;
}

bool same_track(const std::vector<track_rec>& before)
{
    if (track_anz + 1 != int(before.size())) return false;
    for (size_t i = 0; i < before.size(); ++i)
        if (!same(track_pts[i], before[i])) return false;
    return true;
}

}   // namespace

// Deletion runs over a 100-point track: range, current point, outside the range, the report's
// count and the pause the gap gets; Cancel on the report undoes the run exactly.
TEST_F(TrackDelete, DeletionRuns)
{
    struct Case {
        int kind, from, to, cur;
        int answer;
        int points_left;
        int gap_index;   // the point after the gap, -1 none
        bool gap_pause;
    } cases[] = {
        {del_range, 10, 19, 0, platform::vbOK, 90, 10, true},    // more than six points: a pause
        {del_range, 10, 12, 0, platform::vbOK, 97, 10, false},   // three points without pauses
        {del_range, 90, 99, 0, platform::vbOK, 90, -1, false},   // the end: nothing follows
        {del_range, 0, 0, 42, platform::vbOK, 99, 42, false},    // no range: the current point
        {del_outside, 10, 19, 0, platform::vbOK, 10, -1, false},
        {del_range, 10, 19, 0, platform::vbCancel, 100, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.from << ".." << c.to);
        make_track(100);
        track_pts[50].text = "kept text";
        const std::vector<track_rec> before = track_pts;
        track_sel_from = c.from;
        track_sel_to = c.to;
        track_cur = c.cur;
        {
            Scripted s;
            s.box(core::lang_text(core::count_text(core::points_deleted_texts, 100 - c.points_left == 0 ? 10 : 100 - c.points_left), 100 - c.points_left == 0 ? 10 : 100 - c.points_left), c.answer);
            loesch(c.kind);
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(track_anz + 1, c.points_left);
        EXPECT_TRUE(track_changed);
        if (c.answer == platform::vbCancel) {
            EXPECT_TRUE(same_track(before));
            EXPECT_FALSE(undo_enabled);
            continue;
        }
        if (c.gap_index >= 0) {
            EXPECT_EQ(track_pts[size_t(c.gap_index)].pause, c.gap_pause);
        }
        EXPECT_LE(track_sel_to, 0);   // the range is hidden
        EXPECT_TRUE(undo_enabled);
        if (c.kind == del_range && c.from == 0) {
            EXPECT_EQ(track_cur, c.cur);
        }
        // Undo puts every record back as it was.
        {
            Scripted s;
            loesch(del_undo);
            EXPECT_EQ(s.beeps, 0);
        }
        EXPECT_TRUE(same_track(before));
        EXPECT_FALSE(undo_enabled);
    }
}

TEST_F(TrackDelete, TheGapTakesThePauseAndAnOddNumberOfSectionStarts)
{
    make_track(20);
    track_pts[4].pause = true;
    track_pts[3].section_col = 5;
    track_sel_from = 3;
    track_sel_to = 5;
    Scripted s;
    s.box(core::lang_text(core::count_text(core::points_deleted_texts, 3), 3));
    loesch(del_range);
    EXPECT_TRUE(track_pts[3].pause);          // a deleted point had a pause
    EXPECT_EQ(track_pts[3].section_col, 1);   // one section start deleted
    EXPECT_EQ(track_pts[3].time, 1006);
}

TEST_F(TrackDelete, Pauses)
{
    make_track(6);
    const int32_t times[] = {1000, 1299, 1599, 1700, 0, 100};
    for (int i = 0; i < 6; ++i) {
        track_pts[size_t(i)].time = times[i];
        track_pts[size_t(i)].pause = true;
    }
    {
        // 299 s: removed; 300 s: kept; 101 s: removed; no time: kept; 100 s after a point without time: removed
        Scripted s;
        s.box(core::lang_text(core::count_text(core::pauses_removed_texts, 3), 3));
        loesch(del_short);
    }
    const bool expect[] = {true, false, true, false, true, false};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(track_pts[size_t(i)].pause, expect[i]) << i;
    {
        // every pause but the first point's
        Scripted s;
        s.box(core::lang_text(core::count_text(core::pauses_removed_texts, 2), 2));
        loesch(del_pauses);
    }
    EXPECT_TRUE(track_pts[0].pause);
    EXPECT_FALSE(track_pts[2].pause);
    EXPECT_FALSE(track_pts[4].pause);
}

// Pairs merge into their midpoint, but the track's first point keeps its place and time, and
// the last point, left without a partner, stays.
TEST_F(TrackDelete, CompressMergesPairs)
{
    make_track(7);
    track_pts[1].pause = true;
    track_pts[3].section_col = 4;
    track_pts[1].text = "second";
    const track_rec last = track_pts[6];
    Scripted s;
    s.box(core::lang_text(core::count_text(core::points_deleted_texts, 3), 3));
    loesch(del_compress);
    ASSERT_EQ(track_anz, 3);
    EXPECT_EQ(track_pts[0].pos.lon, 137200344);   // the first point's own
    EXPECT_EQ(track_pts[0].time, 1000);
    EXPECT_TRUE(track_pts[0].pause);
    EXPECT_EQ(track_pts[0].section_col, 1);
    EXPECT_EQ(track_pts[0].text, "second");   // the first point had none
    EXPECT_EQ(track_pts[0].alt, 100);
    EXPECT_EQ(track_pts[1].pos.lon, 137200344 + 2 * 11930 + 5965);   // halves to even: 5965
    EXPECT_EQ(track_pts[1].time, 1002);                              // 1002.5 to even
    EXPECT_EQ(track_pts[1].section_col, 4);
    EXPECT_EQ(track_pts[1].alt, 102);
    EXPECT_EQ(track_pts[2].time, 1004);   // 1004.5 to even
    EXPECT_TRUE(same(track_pts[3], last));
}

TEST_F(TrackDelete, CompressMergesOnlyRealTimesAndWrapsLongitudes)
{
    const int32_t lon179e = 2135672860;                                    // 179.0 E in semicircles
    const int32_t lon179w = -2135672860;                                   // 179.0 W
    EXPECT_EQ(track_pos_mid({0, lon179e}, {0, lon179w}).lon, INT32_MIN);   // 180, not 0
    EXPECT_EQ(track_pos_mid({0, lon179w}, {0, lon179e}).lon, INT32_MIN);
    EXPECT_EQ(track_pos_mid({100, -10}, {201, 30}).lon, 10);
    EXPECT_EQ(track_pos_mid({100, -10}, {201, 30}).lat, 150);   // 150.5 to even
    EXPECT_EQ(track_time_mid(0, 5000), 5000);
    EXPECT_EQ(track_time_mid(2147483647, 5000), 5000);
    EXPECT_EQ(track_time_mid(4000, 0), 4000);
    EXPECT_EQ(track_time_mid(0, 0), 0);
    EXPECT_EQ(track_time_mid(4000, 5001), 4500);   // 4500.5 to even
}

TEST_F(TrackDelete, UndoOnceAndNeverOverANewTrack)
{
    make_track(30);
    track_sel_from = 5;
    track_sel_to = 9;
    {
        Scripted s;
        s.box(core::lang_text(core::count_text(core::points_deleted_texts, 5), 5));
        loesch(del_range);
    }
    {
        Scripted s;
        loesch(del_undo);
        loesch(del_undo);   // the second time there is nothing left to undo
        EXPECT_EQ(s.beeps, 1);
    }
    EXPECT_EQ(track_anz, 29);
    track_sel_from = 5;
    track_sel_to = 9;
    {
        Scripted s;
        s.box(core::lang_text(core::count_text(core::points_deleted_texts, 5), 5));
        loesch(del_range);
    }
    // The track is replaced (a read or a receive): the copy of the old one is dropped.
    make_track(12);
    track_replaced();
    Scripted s;
    loesch(del_undo);
    EXPECT_EQ(s.beeps, 1);
    EXPECT_EQ(track_anz, 11);
    EXPECT_FALSE(undo_enabled);
}

TEST_F(TrackDelete, NothingOutsideTrackEdit)
{
    make_track(10);
    tool_hooks.edit_mode = [] { return false; };
    Scripted s;
    loesch(del_range);
    EXPECT_EQ(track_anz, 9);
    // Outside without a marked range would keep only the first point: refused.
    tool_hooks.edit_mode = [] { return true; };
    loesch(del_outside);
    EXPECT_EQ(track_anz, 9);
    EXPECT_EQ(s.beeps, 1);
}
