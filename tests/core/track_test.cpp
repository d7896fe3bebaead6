#include "core/routes.h"
#include "core/track.h"

#include <gtest/gtest.h>

#include <vector>

using namespace core;

namespace {

class Track : public ::testing::Test {
protected:
    void SetUp() override { track_reset(); }
    void TearDown() override { track_reset(); }
};

// Segment colours by sections, walked from point 0 as the drawing and the range marking do:
// entry i is the colour of the segment from point i - 1 to point i.
std::vector<int> section_colours()
{
    std::vector<int> out(track_pts.size(), 0);
    int c = track_col_start;
    for (int i = 1; i <= track_anz; ++i) {
        c = track_col_section(c, track_pts[i - 1].section_col);
        out[i] = c;
    }
    return out;
}

}   // namespace

TEST_F(Track, ResizeKeepsPointsAndGivesBlankNewOnes)
{
    int calls = 0;
    hooks.track_anz_changed = [&] { ++calls; };
    track_resize(2);
    track_pts[1].text = "kept";
    track_pts[1].alt = 300;
    track_resize(4);
    ASSERT_EQ(track_pts.size(), 5u);
    EXPECT_EQ(track_pts[1].text, "kept");
    EXPECT_EQ(track_pts[4].alt, 0);
    EXPECT_FALSE(track_pts[4].pause);
    track_resize(-1);
    EXPECT_EQ(track_anz, -1);
    EXPECT_TRUE(track_pts.empty());
    EXPECT_EQ(calls, 3);
}

TEST_F(Track, TheTableStopsAtIndex32760)
{
    track_resize(track_max_index - 1);
    EXPECT_FALSE(track_full());
    track_resize(track_max_index);   // 32761 points
    EXPECT_TRUE(track_full());
}

TEST_F(Track, SectionColoursAlternateRedAndBlueOrTakeTheirNumber)
{
    track_resize(25);
    track_pts[10].section_col = 1;
    track_pts[20].section_col = 1;
    auto c = section_colours();
    EXPECT_EQ(c[1], 4);
    EXPECT_EQ(c[10], 4);   // 9-10 still red
    EXPECT_EQ(c[11], 3);   // from 10 blue
    EXPECT_EQ(c[20], 3);
    EXPECT_EQ(c[21], 4);            // from 20 red again
    track_pts[0].section_col = 1;   // as a read track carries it: starts blue
    c = section_colours();
    EXPECT_EQ(c[1], 3);
    EXPECT_EQ(c[11], 4);
    track_pts[20].section_col = 3;   // colour number 2: green
    EXPECT_EQ(section_colours()[21], 2);
    track_pts[20].section_col = 8;   // colour number 7 draws white
    EXPECT_EQ(core::col_code_rgb(section_colours()[21]), 0xFFFFFF);
    // A pause alone changes no colour.
    track_pts[20].section_col = 0;
    track_pts[15].pause = true;
    EXPECT_EQ(section_colours()[16], 4);
}

TEST_F(Track, LimitColours)
{
    EXPECT_EQ(track_col_limit(0.1, 0), 4);   // a limit of 0: every positive speed is red
    EXPECT_EQ(track_col_limit(0, 0), 3);
    EXPECT_EQ(track_col_limit(50, 50), 3);
    EXPECT_EQ(track_col_limit(50.5, 50), 4);
}

TEST_F(Track, MarkedRangeInvariants)
{
    track_resize(10);
    struct {
        int from, to;
        bool shown;
    } cases[] = {
        {0, 0, false}, {0, 5, true}, {3, 5, true}, {0, -5, false}, {-3, -5, false}, {5, 5, true},
    };
    for (auto& c : cases) {
        track_sel_from = c.from;
        track_sel_to = c.to;
        EXPECT_EQ(track_range_shown(), c.shown) << c.from << ".." << c.to;
    }
    // Hiding 0..n gives 0..-n, which marks nothing; showing brings it back.
    track_sel_from = 0;
    track_sel_to = 7;
    track_range_hide();
    EXPECT_EQ(track_sel_from, 0);
    EXPECT_EQ(track_sel_to, -7);
    EXPECT_FALSE(track_range_shown());
    track_range_show();
    EXPECT_EQ(track_sel_to, 7);
    EXPECT_TRUE(track_range_shown());
    // Showing limits the end to the last point (points were deleted meanwhile).
    track_sel_from = 2;
    track_sel_to = 9;
    track_range_hide();
    track_resize(6);
    track_range_show();
    EXPECT_EQ(track_sel_from, 2);
    EXPECT_EQ(track_sel_to, 6);
    // The deletion's condition.
    EXPECT_TRUE(track_range_deletable());
    track_sel_from = 6;
    EXPECT_FALSE(track_range_deletable());
    track_sel_from = 0;
    track_sel_to = 7;
    EXPECT_FALSE(track_range_deletable());
    track_range_clear();
    EXPECT_EQ(track_sel_from + track_sel_to, 0);
}

TEST_F(Track, AOnePointTrackHasNoRange)
{
    track_resize(0);
    track_sel_from = 0;
    track_sel_to = 0;
    EXPECT_FALSE(track_range_shown());
    track_range_show();
    EXPECT_FALSE(track_range_shown());
    EXPECT_FALSE(track_range_deletable());
}
