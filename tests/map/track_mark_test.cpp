/*
 * Tests the marking of a track range (mark_bereich) and the effective point colours
 * (track_eff_colours) through hooks that log pens and lines instead of drawing. Point i lies at x
 * = 10·i, so a logged "1-2:4" is the line from point 1 to point 2 in colour 4, and "D3" or "E3" is
 * a draw or erase pen of width 3.
 */
#include "track_tools_fixture.h"

#include <string>
#include <vector>

using namespace map;

namespace {

// Records what the range marking drew: each pen and each line with its colour.
class TrackMark : public test::TrackTools {
protected:
    void SetUp() override
    {
        TrackTools::SetUp();
        mark_hooks.window_visible = [this] { return visible; };
        mark_hooks.pen = [this](Pen p, int w) {
            log.push_back(std::string(p == Pen::erase ? "E" : "D") + std::to_string(w));
        };
        mark_hooks.point_xy = [](int i, float& x, float& y) {
            x = float(i * 10);
            y = 50;
            return true;
        };
        // Only a point whose x equals off_x is off the surface; the default -1 matches none, since
        // every x is 10·i with i ≥ 0.
        mark_hooks.on_surface = [this](float x, float) { return x != off_x; };
        mark_hooks.line = [this](float x0, float, float x1, float, int c) {
            log.push_back(std::to_string(int(x0 / 10)) + "-" + std::to_string(int(x1 / 10)) + ":" + std::to_string(c));
        };
        mark_hooks.status = [this](const std::string& s) { status = s; };
        mark_hooks.yield_aborted = [this] { return abort_now; };
    }
    bool visible = true;
    bool abort_now = false;
    float off_x = -1;
    std::string status;
    std::vector<std::string> log;
};

}   // namespace

TEST_F(TrackMark, HighlightAndItsRemoval)
{
    make_track(6);
    track_pts[0].section_col = 0;
    track_pts[2].section_col = 1;
    mark_bereich(1, 1, 3);
    EXPECT_TRUE(sel_drawn);
    // Section colour 0 from point 0 draws as 4 and section colour 1 from point 2 as 3, so 1-2 is
    // colour 4 and 2-3 colour 3, at pen width 3 over the track width 1.
    EXPECT_EQ(log, (std::vector<std::string>{"D1", "D3", "1-2:4", "2-3:3", "D0"}));
    log.clear();
    // -1, -1: the old highlight white at triple width, drawn again at track width, nothing new.
    mark_bereich(1, -1, -1);
    EXPECT_FALSE(sel_drawn);
    EXPECT_EQ(log, (std::vector<std::string>{"E3", "1-2:4", "2-3:3", "D1", "1-2:4", "2-3:3", "D1", "D0"}));
    EXPECT_EQ(status, "");
    // 0..0 is no range.
    log.clear();
    mark_bereich(1, 0, 0);
    EXPECT_FALSE(sel_drawn);
    EXPECT_EQ(log, (std::vector<std::string>{"D1", "D0"}));
}

TEST_F(TrackMark, PausesAndPointsOffTheSurfaceBreakTheLine)
{
    make_track(6);
    track_pts[0].section_col = 0;
    track_pts[2].pause = true;
    off_x = 40;   // point 4
    mark_bereich(3, 0, 5);
    // The pause at point 2 drops 1-2, and point 4 off the surface drops 3-4 and 4-5, yet the
    // recorded range stays 0..5.
    EXPECT_EQ(log, (std::vector<std::string>{"D1", "0-1:4", "2-3:4"}));
    EXPECT_EQ(sel_drawn_from, 0);
    EXPECT_EQ(sel_drawn_to, 5);
}

TEST_F(TrackMark, EffectiveColoursAreStoredWhereTheLastDrawingReached)
{
    make_track(25);
    track_pts[0].section_col = 0;
    track_pts[10].section_col = 1;
    track_pts[20].section_col = 6;
    track_pts[15].eff_col = 0;   // outside the last full drawing
    // The returned list is shifted by one against track_pts: c[10] belongs to point 9, c[11] to
    // point 10, c[21] to point 20.
    const std::vector<int> c = track_eff_colours();
    EXPECT_EQ(c[10], 4);
    EXPECT_EQ(c[11], 3);
    EXPECT_EQ(c[21], 5);
    EXPECT_EQ(track_pts[9].eff_col, 4);
    EXPECT_EQ(track_pts[10].eff_col, 3);
    EXPECT_EQ(track_pts[20].eff_col, 5);
    EXPECT_EQ(track_pts[15].eff_col, 0);
    // Coloured by the altitude limit (metres): above red, else blue.
    mark_hooks.col_mode = [] { return 2; };
    mark_hooks.limit = [] { return 110.0; };
    const std::vector<int> a = track_eff_colours();
    EXPECT_EQ(track_col_mode, 2);
    EXPECT_EQ(a[10], 3);
    EXPECT_EQ(a[11], 4);
}

TEST_F(TrackMark, AHiddenWindowOrAnAbortDrawsNothingMore)
{
    make_track(6);
    int cleared = 0;
    mark_hooks.abort_clear = [&] { ++cleared; };
    visible = false;
    mark_bereich(1, 1, 3);
    EXPECT_TRUE(log.empty());
    // A hidden window logs nothing and calls abort_clear once.
    EXPECT_EQ(cleared, 1);
    visible = true;
    abort_now = true;
    mark_bereich(1, 1, 3);
    EXPECT_FALSE(sel_drawn);
    // An abort leaves no range drawn and sets the status to text 2656.
    EXPECT_EQ(status, core::lang_text(2656));
    mark_bereich(0, 0, 0);
    EXPECT_FALSE(sel_drawn);
}
