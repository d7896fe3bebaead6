// Track speed, waypoint label texts, the small drawing services and the label placement with its
// queue, drawn offscreen and checked in the hit grid and on the image.
#include "objects_util.h"

#include "core/lang.h"
#include "platform/vb.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace {

using maptest::black_px;
using maptest::green_px;
using maptest::pos;
using maptest::white_px;
using maptest::yellow_px;

class LabelTest : public maptest::ObjectsTest {
protected:
    // Box of a label measured as the placement measures it (text 1 in 8 pt, text 2 in 6 pt).
    QSizeF box(const std::string& t1, const std::string& t2 = "")
    {
        const QSizeF a = map::text_size(t1, 8);
        float w = float(a.width()), h = t1.empty() ? 0 : float(a.height());
        if (!t2.empty()) {
            const QSizeF b = map::text_size(t2, core::font_sizes[4]);
            w = std::max(w, float(b.width()));
            h += float(b.height());
        }
        return {w, h};
    }
    void fill(int x0, int y0, int x1, int y1, int16_t v)
    {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) map::hit_grid.at(x, y, 0) = v;
    }
    struct Label {
        std::string t1, t2;
        float x, y;
    };
    // The label passes over the grid that `scene` makes, once reading the hit grid cell by cell
    // (the form used outside the passes, kept as the reference) and once under a LabelIndex: the
    // first pass (every fifth label out to 0.9 of the drawing's height, the others to one line),
    // then the missed ones in the second pass. Every call must get the same answer and the grid
    // must end the same in both layers, cell for cell. The answers, in the order of the calls.
    std::vector<int> place_both_ways(const std::function<void()>& scene, const std::vector<Label>& labels)
    {
        auto place = [&](bool with_index, std::vector<int>& answers, std::vector<int16_t>& cells) {
            scene();
            std::optional<map::LabelIndex> index;
            if (with_index) index.emplace();
            std::vector<int> missed;
            for (int i = 0; i < int(labels.size()); ++i) {
                const Label& l = labels[size_t(i)];
                const int mode = i % 5 == 0 ? 1 : 0;
                const bool ok = map::wp_symbol_draw(run, l.t1, l.t2, l.x, l.y, mode, i, 0);
                answers.push_back(ok);
                if (!ok) missed.push_back(i);
            }
            for (int i : missed) {
                const Label& l = labels[size_t(i)];
                answers.push_back(map::wp_symbol_draw(run, l.t1, l.t2, l.x, l.y, 2, i, 0));
            }
            for (int layer = 0; layer < 2; ++layer)
                for (int y = map::HitGrid::lb; y <= map::hit_grid.ub(2); ++y)
                    for (int x = map::HitGrid::lb; x <= map::hit_grid.ub(1); ++x)
                        cells.push_back(map::hit_grid.at(x, y, layer));
        };
        std::vector<int> want, got;
        std::vector<int16_t> want_cells, got_cells;
        place(false, want, want_cells);
        place(true, got, got_cells);
        EXPECT_EQ(got.size(), want.size());
        for (size_t i = 0; i < std::min(want.size(), got.size()); ++i) EXPECT_EQ(got[i], want[i]) << "call " << i;
        EXPECT_TRUE(got_cells == want_cells);
        return want;
    }
    // Columns of dark pixels in the band of image rows y0..y1 (drawing units): the last one.
    int last_dark_column(float y0, float y1)
    {
        end();
        int last = -1;
        for (int py = int(y0 * map::scale_ratio_y); py < int(y1 * map::scale_ratio_y); ++py)
            for (int px = 0; px < img.width(); ++px)
                if (qGray(img.pixel(px, py)) < 128) last = std::max(last, px);
        return last;
    }
};

// Points along a meridian 0.01 degrees apart: 6378137 m x 0.01 x pi / 180 = 1113.195 m each on
// the program's sphere, with the times given.
void meridian_track(const std::vector<int32_t>& times)
{
    core::track_resize(int(times.size()) - 1);
    for (size_t i = 0; i < times.size(); ++i) {
        core::track_pts[i].pos = pos(47 + 0.01 * double(i), 8);
        core::track_pts[i].time = times[i];
    }
    core::track_pts[0].pause = true;
}

TEST_F(LabelTest, TrackSpeedOverTheFilterWindow)
{
    const double km = 1.113195;
    meridian_track({1000, 1060, 1120, 1120, 1180, 1239, 0, 1300, 1361});
    core::track_pts[4].pause = true;
    struct Case {
        int filter, point;
        double kmh;
        const char* span;   // text 4770's two values, "" = none
    };
    const Case cases[] = {
        {0, 0, 0, ""},                         // point 0: no span
        {0, 1, km / 60 * 3600, "1 min"},       // from the previous point
        {0, 3, 2 * km / 60 * 3600, "1 min"},   // previous point has the same time: one more back
        {0, 4, 0, ""},                         // directly after a pause
        {0, 5, km / 59 * 3600, "59 s"},
        {0, 7, 0, ""},   // previous point without time: nothing before it
        {0, 8, km / 61 * 3600, "1 min"},
        {1, 2, km / 60 * 3600, "1 min"},        // one minute: back to the first point 60 s or more ago
        {2, 3, 3 * km / 120 * 3600, "2 min"},   // five minutes: back to point 0
        {2, 5, km / 59 * 3600, "59 s"},         // stops at the pause of point 4
    };
    for (const Case& c : cases) {
        core::speed_filter = c.filter;
        std::string text = "unchanged";
        const float v = map::track_speed_calc(c.point, text);
        EXPECT_NEAR(v, c.kmh, c.kmh * 1e-3 + 1e-6) << c.filter << " " << c.point;
        const std::string span = c.span;
        if (span.empty()) {
            EXPECT_EQ(text, "unchanged") << c.point;
        } else {
            const auto blank = span.find(' ');
            EXPECT_EQ(text, " " + core::lang_text(4770, span.substr(0, blank), span.substr(blank + 1))) << c.point;
        }
        EXPECT_EQ(map::track_speed(c.point, map::track_dist_prefix()), v) << c.point;
    }
    core::speed_filter = 0;
    EXPECT_EQ(map::track_speed_text(5), "68 km/h " + core::lang_text(4770, "59", "s"));
}

TEST_F(LabelTest, WaypointLabelTextWithAltitude)
{
    EXPECT_EQ(map::wp_label_text("  word  ", -32768), "word");
    EXPECT_EQ(map::wp_label_text("  word  ", 100), "word100 m");
    core::alt_fak = 0.3048f;
    core::alt_unit = "ft";
    EXPECT_EQ(map::wp_label_text("hut", 100), "hut328 ft");   // 100 / 0.3048 = 328.08
    core::alt_fak = 1;
    core::alt_unit = "m";
}

TEST_F(LabelTest, LineClipAtAVerticalLine)
{
    float x1 = 10, y1 = 10, x2 = 20, y2 = 30;   // slope 2
    map::line_clip_x(x1, y1, x2, y2, 15);
    EXPECT_FLOAT_EQ(x1, 15);
    EXPECT_FLOAT_EQ(y1, 20);
    EXPECT_FLOAT_EQ(x2, 0);
    EXPECT_FLOAT_EQ(y2, -10);
    float a = 5, b = 1, c = 5, d = 9;   // vertical: unchanged
    map::line_clip_x(a, b, c, d, 3);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(d, 9);
}

TEST_F(LabelTest, PointMarkIsATriangleWithItsTipUp)
{
    surface();
    map::point_mark(run, 50, 30, false);
    EXPECT_EQ(at(50, 32), black_px);   // base
    EXPECT_EQ(at(48, 32), black_px);
    EXPECT_EQ(at(50, 30.5f), white_px);   // inside
    EXPECT_EQ(at(50, 27), white_px);      // above the tip
}

TEST_F(LabelTest, BothTextsEmptyDrawNothing)
{
    surface();
    EXPECT_FALSE(map::wp_symbol_draw(run, "", "", 20, 20, 2, 3, 0));
    for (int x = 0; x <= 100; ++x)
        for (int y = 0; y <= 60; ++y) ASSERT_EQ(occ(x, y) + owner(x, y), 0);
}

TEST_F(LabelTest, OnAnEmptyMapTheLabelStandsRightOfThePoint)
{
    surface();
    const QSizeF b = box("ABC");
    EXPECT_TRUE(map::wp_symbol_draw(run, "ABC", "", 20, 20, 0, 4, 0));
    // Box from (21, 20); marked from one column left of it, from its top row down.
    const int mid = int(std::lround(21 + b.width() / 2));
    EXPECT_EQ(owner(mid, 21), 5);
    EXPECT_EQ(occ(mid, 21), 1);
    EXPECT_EQ(owner(20, 21), 5);
    EXPECT_EQ(owner(mid, 19), 0);   // the row above the box is not marked
    EXPECT_EQ(owner(18, 21), 0);
    // The text is there, and no leader line runs left of the box.
    int dark = 0;
    for (float x = 21; x < 21 + b.width(); x += 0.25f) dark += qGray(at(x, 20 + float(b.height()) / 2)) < 128;
    EXPECT_GT(dark, 0);
}

TEST_F(LabelTest, ATrackPointBelowSendsTheLabelAboveRight)
{
    surface();
    const QSizeF b = box("ABC");
    map::hit_grid.at(23, 22, 0) = 1;   // in candidate 1's box, two units below the point's height
    EXPECT_TRUE(map::wp_symbol_draw(run, "ABC", "", 20, 20, 0, 0, 0));
    EXPECT_EQ(owner(23, int(std::lround(20 - b.height() / 2))), 1);
    EXPECT_EQ(owner(23, 23), 0);
}

TEST_F(LabelTest, ARingFurtherOutGetsALeaderLine)
{
    surface();
    // Track points in the square 17..23 round the point, off its row and column: ring 6 is the
    // first whose leader passes no more than d of them (three columns of two).
    fill(17, 17, 23, 23, 1);
    for (int i = 17; i <= 23; ++i) map::hit_grid.at(i, 20, 0) = map::hit_grid.at(20, i, 0) = 0;
    EXPECT_TRUE(map::wp_symbol_draw(run, "ABC", "", 20, 20, 1, 0, 0));
    EXPECT_EQ(owner(28, 21), 1);   // box from x = 27
    EXPECT_EQ(owner(25, 21), 0);
    EXPECT_EQ(at(23.5f, 20), black_px);   // leader from the point to the box's corner (27, 20)
}

// A point exactly on a half unit (y = 20.5): its leader line runs along the border of rows 20 and
// 21 and is checked against both (and row 19), the cells it touches. Rounding each of its three
// rows on its own, halves to even, would read rows 20, 20 and 22: row 21, right under the line,
// would never be read, and row 20 would count twice. Everything is taken but the box of
// candidate 1 on ring 8 (from x = 59) and a corridor of rows from the point to it.
TEST_F(LabelTest, ALeaderOnAHalfUnitReadsTheRowsItTouches)
{
    const float x = 50, y = 20.5f;
    const QSizeF b = box("ABC");
    const int right = int(std::ceil(59 + b.width())) + 1, bottom = int(std::ceil(y + b.height())) + 2;
    const struct {
        const char* what;
        int first_row, last_row;   // the corridor's free rows
        bool waypoint;             // a waypoint in row 21 under the line
        bool placed;
    } cases[] = {
        // rows 20, 20, 22 would find row 22 taken and refuse the free corridor
        {"rows 19 to 21 free", 19, 21, false, true},
        // rows 20, 20, 22 would find them free and draw the leader across the waypoint
        {"rows 19 to 22 free but a waypoint in row 21", 19, 22, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        surface();
        fill(0, 0, 99, 59, 1000);
        fill(58, 19, right, bottom, 0);   // the box of ring 8 with its margin
        fill(51, c.first_row, 58, c.last_row, 0);
        if (c.waypoint) map::hit_grid.at(55, 21, 0) = 1000;
        EXPECT_EQ(map::wp_symbol_draw(run, "ABC", "", x, y, 1, 0, 0), c.placed);
        EXPECT_EQ(owner(60, 20), c.placed ? 1 : 0);
    }
}

// A point exactly on a half unit of the grid (x = 50.5): every step of its box test, its leader's
// walk and its marking lies on a cell border and covers the cells on both sides. Rounding each
// step alone, halves to even, reads columns 52, 52, 54, 54, ... and never 53: a label went over a
// waypoint there, a leader across it, and a click on every other column of a label found nothing.
TEST_F(LabelTest, APointOnAHalfUnitReadsAndMarksEveryCellItsStepsCover)
{
    const float x = 50.5f, y = 20;
    const QSizeF b = box("ABC");
    {
        SCOPED_TRACE("box test: a waypoint in column 53 of the box right of the point");
        surface();
        map::hit_grid.at(53, 21, 0) = 1000;
        EXPECT_TRUE(map::wp_symbol_draw(run, "ABC", "", x, y, 0, 4, 0));
        EXPECT_EQ(owner(52, 21), 0);   // not on the right, over the waypoint
        EXPECT_EQ(owner(48, 21), 5);   // on the left
        EXPECT_EQ(occ(53, 21), 1000);
    }
    {
        SCOPED_TRACE("marking: every column of the box, from the margin's on");
        surface();
        EXPECT_TRUE(map::wp_symbol_draw(run, "ABC", "", x, y, 0, 4, 0));
        // box from 51.5, marked from 50.5 (columns 50 and 51) on: one run of columns, each once
        std::vector<int> owned;
        for (int cx = 40; cx <= 99; ++cx)
            if (owner(cx, 21) == 5) owned.push_back(cx);
        ASSERT_GE(owned.size(), 5u);
        EXPECT_EQ(owned.front(), 50);
        EXPECT_EQ(owned.back() - owned.front() + 1, int(owned.size()));   // no column left out
        for (int cx : owned) EXPECT_EQ(occ(cx, 21), 1) << cx;             // none marked twice
    }
    // The leader to candidate 1 of ring 8 (box from x = 59.5) runs along row 20 from the point:
    // everything is taken (the point's own mark in column 50 too) but that box and a corridor of
    // rows 19 to 21 to it. Its first step (51.5) covers column 51 too, the point's other cell: a
    // waypoint marked there (one at x = 51.5 rounds to 52, one at 51.4 to 51) lies under the line.
    const int right = int(std::ceil(60.5 + b.width())) + 1, bottom = int(std::ceil(y + b.height())) + 2;
    const struct {
        const char* what;
        int waypoint_column;   // 0: none
    } leader_cases[] = {{"leader: the corridor free", 0},
                        {"leader: a waypoint in column 53 under the line", 53},
                        {"leader: a waypoint in column 51, the point's other cell", 51}};
    for (const auto& c : leader_cases) {
        SCOPED_TRACE(c.what);
        surface();
        fill(0, 0, 99, 59, 1000);
        fill(58, 19, right, bottom, 0);
        fill(51, 19, 58, 21, 0);
        if (c.waypoint_column) map::hit_grid.at(c.waypoint_column, 20, 0) = 1000;
        EXPECT_EQ(map::wp_symbol_draw(run, "ABC", "", x, y, 1, 0, 0), !c.waypoint_column);
        EXPECT_EQ(owner(61, 20), c.waypoint_column ? 0 : 1);
    }
}

TEST_F(LabelTest, FirstPassStopsAtOneLineHeightSecondPassGoesFurther)
{
    surface();
    fill(8, 8, 32, 32, 1);   // track points all round the point
    EXPECT_FALSE(map::wp_symbol_draw(run, "ABC", "", 20, 20, 0, 0, 0));
    EXPECT_EQ(owner(40, 21), 0);
    // Ring 38 is the first whose leader crosses no more than d marks (3 per column, 12 columns).
    EXPECT_TRUE(map::wp_symbol_draw(run, "ABC", "", 20, 20, 2, 0, 0));
    EXPECT_EQ(owner(60, 21), 1);   // box from x = 59
    EXPECT_EQ(owner(57, 21), 0);
    EXPECT_EQ(at(40, 20), black_px);   // the long leader
}

TEST_F(LabelTest, UnplacedSecondPassLabelGoesOnYellowWhenOverlapsAreAllowed)
{
    for (int ueber : {0, 1}) {
        surface();
        core::map_opts.ueber = ueber;
        fill(-2, -2, 102, 62, 1000);
        EXPECT_FALSE(map::wp_symbol_draw(run, "ABC", "", 20, 20, 2, 6, 0));
        EXPECT_EQ(owner(22, 21), ueber ? 7 : 0);
        EXPECT_EQ(occ(22, 21), ueber ? 1001 : 1000);
        int yellow = 0;
        for (float x = 21; x < 30; x += 0.25f) yellow += at(x, 21) == yellow_px;
        EXPECT_EQ(yellow > 0, ueber == 1);
        // A point far beside the drawing: nothing to mark, and the call comes back.
        EXPECT_FALSE(map::wp_symbol_draw(run, "ABC", "", 1e9f, 20, 2, 6, 0));
    }
}

TEST_F(LabelTest, TwoLinesOfText2AreRightAlignedLeftOfThePoint)
{
    surface();
    fill(51, 0, 100, 60, 1000);   // everything right of the point is taken
    const std::string t2 = std::string("ABCDEFGHIJ") + core::lang_sep + "A";
    EXPECT_TRUE(map::wp_symbol_draw(run, "N", t2, 50, 20, 0, 0, 0));
    EXPECT_EQ(owner(48, 21), 1);   // left of the point, top edge at its height
    const float h1 = float(map::text_size("N", 8).height());
    const float hs = float(map::text_size("A", core::font_sizes[4]).height());
    // The box ends one unit left of the point: every line ends at its right edge.
    const int r1 = last_dark_column(20, 20 + h1), r2 = last_dark_column(20 + h1, 20 + h1 + hs),
              r3 = last_dark_column(20 + h1 + hs, 20 + h1 + 2 * hs);
    EXPECT_LE(r2, 49 * 4);
    EXPECT_NEAR(r1, r2, 6);
    EXPECT_NEAR(r3, r2, 6);
}

TEST_F(LabelTest, QueueDrawsInOrderBoldGreenAndEmptiesItself)
{
    surface();
    // Two equal labels at one point: the one queued first takes the place right of it.
    map::wp_symbol_part(run, "AB", "", 20, 20, 0xFF00);
    map::wp_symbol_part(run, "X", "", 70, 40, 0xFF0000);
    map::wp_symbol_part(run, "AB", "", 20, 20, 0xFF0000);
    ASSERT_EQ(map::label_queue().size(), 3u);
    EXPECT_EQ(occ(22, 21), 0);   // queued, not drawn
    map::wp_symbol_part(run, "", "", 0, 0, 0);
    EXPECT_TRUE(map::label_queue().empty());
    EXPECT_FALSE(run.font_bold);
    EXPECT_EQ(occ(22, 21), 1);
    EXPECT_EQ(owner(22, 21), 0);   // labels of no waypoint
    EXPECT_EQ(occ(72, 41), 1);
    int green = 0, blue = 0;
    for (float x = 21; x < 23; x += 0.25f)
        for (float y = 20; y < 23; y += 0.25f) {
            green += at(x, y) == green_px;
            blue += at(x, y) == maptest::blue_px;
        }
    EXPECT_GT(green, 0);
    EXPECT_EQ(blue, 0);
}

TEST_F(LabelTest, AStopRequestEndsTheQueueAfterItsNextServiceAndEmptiesIt)
{
    surface();
    map::wp_symbol_part(run, "A", "", 20, 20, 0);
    map::wp_symbol_part(run, "B", "", 60, 40, 0);
    map::abbruch = -1;
    EXPECT_THROW(map::wp_symbol_part(run, "", "", 0, 0, 0), map::DrawStop);
    map::abbruch = 0;
    EXPECT_TRUE(map::label_queue().empty());
    EXPECT_EQ(occ(22, 21), 1);   // the first label is drawn before the events are served
    EXPECT_EQ(occ(62, 41), 0);
}

TEST_F(LabelTest, TabEmptiesTheQueueWithoutDrawing)
{
    surface();
    map::wp_symbol_part(run, "A", "B", 20, 20, 0);
    map::wp_symbol_part(run, core::lang_sep, "", 0, 0, 0);
    EXPECT_TRUE(map::label_queue().empty());
    map::wp_symbol_part(run, "", "", 0, 0, 0);
    EXPECT_EQ(occ(22, 21), 0);
}

// The placement with the bit index of the label passes against the placement reading the hit
// grid cell by cell. Label points with arbitrary fractions, exact halves (the cell rounding to
// even skips cells there), whole numbers, and points whose boxes cross 512 and 1024 (where adding
// 1 to a float rounds). Scenes:
// - scattered marks and track-like bars over a large drawing, many labels placed in both passes;
// - a small drawing at four pixels per unit (small boxes, as on an overview) crowded with
//   waypoint dots, each label at a dot of its own, with empty margins round the crowd: most
//   labels fit nowhere, a few go out to the margins, and with overlaps allowed the second pass
//   marks every unplaced box as well, so the grid fills up between one label and the next;
// - the same crowd reaching to the drawing's edges, without margins; with holes cut into it;
//   and as track marks of 1 (which leader lines may cross), so that labels go far out.
TEST_F(LabelTest, TheBitIndexPlacesEveryLabelAsTheCellByCellSearch)
{
    struct Scene {
        const char* name;
        float w, h;
        double ratio;
        int dots, bars, holes, labels;   // holes: empty rectangles cut into the dots
        int16_t dot;                     // a waypoint disc's 1000 or a track's 1
        int x0, y0, x1, y1;              // the dots lie in x0..x1 by y0..y1
        bool at_dots;                    // the labels sit on dots (else anywhere in the drawing)
        int16_t ueber;
        int min_placed, min_missed, min_placed_second;
    };
    const Scene scenes[] = {
        {"scattered", 1100, 700, 1, 2500, 40, 0, 420, 1000, 0, 0, 1099, 699, false, 0, 40, 40, 5},
        {"crowd with margins", 290, 200, 4, 5000, 0, 0, 700, 1000, 40, 30, 250, 170, true, 1, 5, 300, 1},
        {"crowd to the edges", 290, 200, 4, 6000, 0, 0, 500, 1000, 0, 0, 290, 200, true, 0, 1, 300, 0},
        {"crowd with holes", 290, 200, 4, 6000, 0, 40, 900, 1000, 0, 0, 290, 200, true, 0, 40, 300, 5},
        {"track crowd with holes", 290, 200, 4, 6000, 0, 40, 900, 1, 0, 0, 290, 200, true, 1, 40, 300, 5},
        {"track crowd with few holes", 290, 200, 4, 9000, 0, 8, 900, 1, 0, 0, 290, 200, true, 0, 5, 300, 5},
    };
    const char* names[] = {"A", "W00017", "Hut", "Summit cross", "X9"};
    const char* notes[] = {"", "by the lake", "Hut by the lake\tno 12 (summer)", "812 m", "a\tb"};
    const int16_t ueber_kept = core::map_opts.ueber;
    for (const Scene& sc : scenes) {
        SCOPED_TRACE(sc.name);
        core::map_opts.ueber = sc.ueber;
        uint32_t seed = 5;
        auto rnd = [&](int n) { return int((seed = seed * 1103515245u + 12345u) >> 8 & 0xFFFFFF) % n; };
        std::vector<std::pair<int, int>> dots;
        for (int i = 0; i < sc.dots; ++i)
            dots.push_back({sc.x0 + rnd(sc.x1 - sc.x0 + 1), sc.y0 + rnd(sc.y1 - sc.y0 + 1)});
        for (int k = 0; k < sc.holes; ++k) {
            const int hx = rnd(int(sc.w)), hy = rnd(int(sc.h)), hw = 14 + rnd(20), hh = 6 + rnd(10);
            std::erase_if(dots, [&](const auto& p) {
                return p.first >= hx && p.first < hx + hw && p.second >= hy && p.second < hy + hh;
            });
        }
        std::vector<Label> labels;
        for (int i = 0; i < sc.labels; ++i) {
            float x = float(rnd(int(sc.w * 10) - 100)) / 10, y = float(rnd(int(sc.h * 10) - 100)) / 10;
            if (sc.at_dots) {
                const auto [dx, dy] = dots[size_t(rnd(int(dots.size())))];
                x = float(dx) + float(rnd(10) - 5) / 23, y = float(dy) + float(rnd(10) - 5) / 23;
            }
            if (i % 7 == 1) x = std::floor(x) + 0.5f, y = std::floor(y) + 0.5f;   // exact halves
            if (i % 7 == 2) x = std::floor(x), y = std::floor(y);                 // whole numbers
            if (!sc.at_dots && i % 7 == 3) x = 1024 - float(rnd(600)) / 10, y = 512 - float(rnd(400)) / 10;
            if (!sc.at_dots && i % 7 == 4) x = 512 - float(rnd(300)) / 7, y = 256 - float(rnd(300)) / 7;
            const std::string t2 = notes[rnd(5)];
            labels.push_back({names[rnd(5)], t2, x, y});
        }
        const std::vector<int> want = place_both_ways(
            [&] {
                surface(sc.w, sc.h, sc.ratio);
                for (const auto& [x, y] : dots) map::hit_grid.at(x, y, 0) = sc.dot;
                for (int k = 0; k < sc.bars; ++k)
                    fill(k * 27 % 1000, 100 + k * 13 % 500, k * 27 % 1000 + 60, 101 + k * 13 % 500, 1);
            },
            labels);
        // The scene has what it is meant to have: labels placed (also in the second pass) and
        // labels without a place.
        const long placed = std::count(want.begin(), want.end(), 1);
        EXPECT_GE(placed, sc.min_placed);
        EXPECT_GE(long(sc.labels) - placed, sc.min_missed);
        EXPECT_GE(std::count(want.begin() + long(labels.size()), want.end(), 1), sc.min_placed_second);
    }
    core::map_opts.ueber = ueber_kept;
}

// Whole rings are passed over while everything round the label is taken: a field of track
// marks 4 cells apart (no box fits between them, leader lines may cross them) with holes on a
// lattice, each label at some distance from its own hole in one of eight directions, so that its
// one free place lies out in that direction; the distances grow from round to round.
TEST_F(LabelTest, TheBitIndexFindsTheOneFreePlaceInEveryDirection)
{
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::vector<Label> labels;
        std::vector<std::pair<float, float>> holes;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) holes.push_back({35.f + 75.f * float(i), 35.f + 65.f * float(j)});
        const float pi = 3.14159265f;
        for (size_t k = 0; k < holes.size(); ++k) {
            const float angle = float((int(k) + round) % 8) * pi / 4, dist = 20.f + 8.f * float(round);
            const float x = holes[k].first + dist * std::cos(angle) + 0.37f,
                        y = holes[k].second + dist * std::sin(angle) + 0.21f;
            labels.push_back({k % 2 ? "W00017" : "Summit", k % 3 ? "by the lake" : "812 m", x, y});
        }
        const std::vector<int> want = place_both_ways(
            [&] {
                surface(290, 200, 4);
                for (int x = 0; x <= 290; x += 4)
                    for (int y = 1; y <= 200; y += 4) map::hit_grid.at(x, y, 0) = 1;
                for (const auto& [hx, hy] : holes) fill(int(hx) - 13, int(hy) - 6, int(hx) + 13, int(hy) + 6, 0);
            },
            labels);
        EXPECT_GE(std::count(want.begin(), want.end(), 1), 4);
    }
}

// Long leaders across track marks: a field of marks of 1 four cells apart (no box fits anywhere)
// with a filled patch of marks round the label's point, so that its leaders sum more than their
// ring's distance on the middle rings and less again far out; its one free place is a hole on the
// ring 140 units out, in one of eight directions. Once as the first label (out to 0.9 of the
// drawing's height at once), once as the second (one line, then the second pass).
TEST_F(LabelTest, TheBitIndexFollowsLongLeadersAcrossTrackMarks)
{
    const std::string t1 = "W00017", t2 = "by the lake";
    int placed = 0;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        const int dir = round % 8;
        surface(290, 200, 4);
        map::LabelBox box;
        ASSERT_TRUE(map::label_box(run, t1, t2, false, box));
        // The place of ring 140 in this direction (right, left, down, up, then the corners).
        const float d = 140, w = box.W, h = box.H;
        const float ox[8] = {d + 1, -1 - w - d, 0, 0, d + 1, d + 1, -1 - w - d, -1 - w - d};
        const float oy[8] = {0, 0, d + 1, -h - d - 1, d + 1, -h - d - 1, d + 1, -h - d - 1};
        const float cx = ox[dir] + w / 2, cy = oy[dir] + h / 2;
        const float x = 145 - cx / 2 + 0.37f, y = 100 - cy / 2 + 0.21f;
        const float bx = x + ox[dir], by = y + oy[dir];
        std::vector<Label> labels = {{t1, t2, x, y}};
        if (round >= 8) labels.insert(labels.begin(), Label{"", "", 5, 5});
        const std::vector<int> want = place_both_ways(
            [&] {
                surface(290, 200, 4);
                for (int gx = 0; gx <= 290; gx += 4)
                    for (int gy = 1; gy <= 200; gy += 4) map::hit_grid.at(gx, gy, 0) = 1;
                fill(int(x) - 16, int(y) - 16, int(x) + 16, int(y) + 16, 1);
                fill(int(bx) - 3, int(by) - 3, int(bx + w) + 3, int(by + h) + 3, 0);
            },
            labels);
        placed += int(std::count(want.begin(), want.end(), 1));
    }
    EXPECT_GE(placed, 12);
}

}   // namespace
