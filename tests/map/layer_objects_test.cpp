// The track, route and waypoint layers drawn offscreen: pixels where the points lie, colours of
// the track by sections and limits, the route's marks and queued labels, discs and labels of the
// waypoints in the hit grid, and the whole drawing through the map window.
#include "objects_util.h"

#include "core/lang.h"
#include "geo/select.h"

#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using maptest::black_px;
using maptest::blue_px;
using maptest::cyan_px;
using maptest::green_px;
using maptest::pos;
using maptest::red_px;
using maptest::white_px;
using maptest::yellow_px;

class LayerTest : public maptest::ObjectsTest {
protected:
    // Points along a meridian 0.01 degrees (1113.195 m on the program's sphere) apart.
    void meridian_positions()
    {
        for (int i = 0; i <= core::track_anz; ++i) core::track_pts[size_t(i)].pos = pos(47 + 0.01 * i, 8);
    }
    int count(QRgb c, float x0, float y0, float x1, float y1)
    {
        end();
        int n = 0;
        for (int px = int(x0 * map::scale_ratio_x); px <= int(x1 * map::scale_ratio_x); ++px)
            for (int py = int(y0 * map::scale_ratio_y); py <= int(y1 * map::scale_ratio_y); ++py)
                n += img.valid(px, py) && img.pixel(px, py) == c;
        return n;
    }
    // Routes shown, waypoints 0 and 1 at (20, 40) and (50, 40), a route through both.
    void two_point_route(int colour)
    {
        surface();
        map::panel.zeigen_r = 1;
        waypoint(0, 20, 40);
        waypoint(1, 50, 40);
        route("WP0   $WP1   $", colour);
    }
    void route(const std::string& keys, int colour, const std::string& speeds = "", const std::string& instr = "")
    {
        const int r = core::rou_append();
        core::rou_rec& ro = core::rou[r];
        ro.name = "Tour";
        ro.keys = keys;
        ro.colour = int16_t(colour);
        ro.speeds = speeds;
        ro.instructions = instr;
    }
};

TEST_F(LayerTest, TrackColoursBySectionsPausesAndTheAreaEdge)
{
    surface();
    map::panel.zeigen_t = 1;
    track({{10, 30},
           {25, 30},
           {40, 30},
           {55, 30},
           {70, 30},
           {85, 30},
           {150, 30},
           {90, 50},
           {60, 50},
           {-10, 10},
           {110, 10}});
    const int16_t sections[] = {1, 0, 1, 3, 6};
    for (int i = 0; i < 5; ++i) core::track_pts[size_t(i)].section_col = sections[i];
    core::track_pts[7].pause = true;
    map::track_layer(run);
    EXPECT_EQ(map::track_col_mode, 0);
    EXPECT_EQ(map::drawn_any, 1);
    // Section 1 toggles from the starting red to blue; k >= 2 gives colour k - 1.
    EXPECT_EQ(at(17.5f, 30), blue_px);
    EXPECT_EQ(at(32.5f, 30), blue_px);
    EXPECT_EQ(at(47.5f, 30), red_px);
    EXPECT_EQ(at(62.5f, 30), green_px);
    EXPECT_EQ(at(77.5f, 30), cyan_px);
    EXPECT_EQ(at(98, 30), cyan_px);       // towards the outside point, up to the edge
    EXPECT_EQ(at(95, 48.3f), white_px);   // nothing leads to the pause point
    EXPECT_EQ(at(75, 50), cyan_px);
    EXPECT_EQ(at(50, 10), cyan_px);                            // two outside points, the segment crossing the area
    const int16_t eff[] = {3, 3, 4, 2, 5, 5, 5, 5, 5, 0, 0};   // an outside point takes the next inside one's
    for (int i = 0; i < 11; ++i) EXPECT_EQ(core::track_pts[size_t(i)].eff_col, eff[i]) << i;
    EXPECT_EQ(occ(40, 30), 1);
    EXPECT_EQ(occ(60, 50), 1);
    EXPECT_EQ(occ(41, 30), 0);
}

TEST_F(LayerTest, TrackColoursAgainstTheLimits)
{
    // 1113 m in 60 s is 66.8 km/h, in 120 s 33.4 km/h.
    struct Case {
        int speed_check, alt_check;
        const char* speed_limit;
        int mode;
        QRgb seg1, seg2, seg3;
    };
    const Case cases[] = {
        {1, 1, "50", 1, red_px, blue_px, red_px},    // both ticked: the speed limit wins
        {1, 0, "", 1, red_px, red_px, red_px},       // no limit: every moving segment red
        {0, 1, "50", 2, red_px, blue_px, blue_px},   // altitude above 500 m red; none counts below
    };
    for (const Case& c : cases) {
        surface();
        map::panel.zeigen_t = 1;
        track({{10, 30}, {30, 30}, {50, 30}, {70, 30}});
        meridian_positions();
        const int32_t times[] = {1000, 1060, 1180, 1240};
        const int16_t alts[] = {0, 600, 400, -32768};
        for (int i = 0; i < 4; ++i)
            core::track_pts[size_t(i)].time = times[i], core::track_pts[size_t(i)].alt = alts[i];
        core::map_opts.vals_check = {0, 0, c.speed_check, c.alt_check};
        core::map_opts.vals_text = {"30", "1", c.speed_limit, "500"};
        map::track_layer(run);
        EXPECT_EQ(map::track_col_mode, c.mode);
        EXPECT_EQ(at(20, 30), c.seg1) << c.mode;
        EXPECT_EQ(at(40, 30), c.seg2) << c.mode;
        EXPECT_EQ(at(60, 30), c.seg3) << c.mode;
        if (c.mode == 1) {
            EXPECT_NEAR(core::track_pts[2].speed, 33.39, 0.05);
        }
    }
}

// A dense track: small random steps (a tenth of a pixel to a few pixels), pauses, section
// changes, excursions outside the area and, in the limit case, colours that change from point to
// point. Skipping the points that add nothing must leave every pixel as drawing every segment.
TEST_F(LayerTest, SkippingPointsInOnePixelChangesNoPixel)
{
    for (int limit : {0, 1}) {
        QImage plain;
        for (bool decimate : {false, true}) {
            surface(100, 60, 3.7);
            map::panel.zeigen_t = 1;
            map::track_decimate = decimate;
            uint32_t seed = 12345;
            auto rnd = [&] { return (seed = seed * 1103515245u + 12345u) >> 8 & 0xFFFF; };
            std::vector<std::array<float, 2>> xy;
            float x = 50, y = 30;
            for (int i = 0; i < 6000; ++i) {
                const float step = rnd() % 100 < 90 ? 0.03f : 1.5f;
                x += (float(rnd() % 2001) / 1000 - 1) * step;
                y += (float(rnd() % 2001) / 1000 - 1) * step;
                if (i % 1500 == 700) x += 80;   // out of the area and back
                if (i % 1500 == 720) x -= 80;
                xy.push_back({x, y});
            }
            track(xy);
            for (int i = 0; i <= core::track_anz; ++i) {
                core::track_rec& p = core::track_pts[size_t(i)];
                p.pause = i == 0 || rnd() % 500 == 0;
                p.section_col = int16_t(rnd() % 300 == 0 ? 1 + rnd() % 6 : 0);
                p.time = 1000 + i;
                p.alt = int16_t(rnd() % 1000);
            }
            core::map_opts.vals_check = {0, 0, 0, limit};
            core::map_opts.vals_text = {"30", "1", "30", "500"};
            map::track_layer(run);
            end();
            if (!decimate) plain = img.copy();
            else EXPECT_TRUE(img == plain) << "limit " << limit;
        }
    }
}

// Printing: the page gets its own copy, black on black-and-white paper, coloured in colour; the
// screen copy keeps its colours either way.
TEST_F(LayerTest, PrintedCopyIsBlackOrColouredAsThePrinterIs)
{
    for (bool colour : {false, true}) {
        surface();
        core::wayp_box.reset();
        core::routes_reset();
        QImage page(img.size(), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter pp(&page);
        map::PainterSurface paper(pp, map::scale_ratio_x, map::scale_ratio_y);
        run.paper = &paper;
        run.print_flag = 1;
        core::print_col = colour;
        map::panel.zeigen_t = map::panel.zeigen_r = map::panel.zeigen_w = 1;
        track({{10, 10}, {40, 10}, {90, 10}});
        core::track_pts[0].section_col = 1;   // blue
        waypoint(0, 20, 40);
        waypoint(1, 50, 40);
        route("WP0   $WP1   $", 2);   // green
        map::objects_layer(run);
        pp.end();
        run.paper = nullptr;
        auto on_page = [&](float x, float y) {
            return page.pixel(int(std::lround(x * map::scale_ratio_x)), int(std::lround(y * map::scale_ratio_y)));
        };
        EXPECT_EQ(on_page(25, 10), colour ? blue_px : black_px);
        EXPECT_EQ(on_page(45, 40), colour ? green_px : black_px);
        EXPECT_EQ(on_page(50, 40), black_px);   // the disc
        EXPECT_EQ(at(25, 10), blue_px);
        EXPECT_EQ(at(45, 40), green_px);   // (the route's name label lies over its first quarter)
    }
    core::print_col = false;
}

TEST_F(LayerTest, RouteMarksLegsAndQueuedLabels)
{
    surface();
    map::panel.zeigen_r = 1;
    waypoint(0, 20, 40);
    waypoint(1, 50, 40);
    waypoint(2, 80, 40);
    route("WP0   $WP1   $WP2   $", 3, "0$10$10$", "$Left$Right$");
    core::map_opts.zeigen_rd = core::map_opts.zeigen_rs = core::map_opts.zeigen_rz = 1;
    core::map_opts.zeigen_rsum = core::map_opts.zeigen_rt = core::map_opts.zeigen_rn = 1;
    map::route_layer(run);
    // 1113.195 m at 10 km/h: 400.8 s; two legs 801.5 s (rounded to even: 802 s, 0:13).
    const std::string deg = "\xB0";
    const std::vector<map::queued_label> want = {
        {"0:06 1.1 km 000" + deg, "10.0 km/h\tLeft", 35, 40, 0xFF0000},
        {"0:06 1.1 km", "", 50, 40, 0xFF0000},
        {"Tour            ", "", 27.5f, 40, 0xFF0000},
        {"0:06 1.1 km 000" + deg, "10.0 km/h\tRight", 65, 40, 0xFF0000},
        {"0:13 2.2 km", "", 80, 40, 0xFF0000},
    };
    const auto& q = map::label_queue();
    ASSERT_EQ(q.size(), want.size());
    for (size_t i = 0; i < q.size(); ++i) {
        EXPECT_EQ(q[i].t1, want[i].t1) << i;
        EXPECT_EQ(q[i].t2, want[i].t2) << i;
        EXPECT_FLOAT_EQ(q[i].x, want[i].x) << i;
        EXPECT_FLOAT_EQ(q[i].y, want[i].y) << i;
        EXPECT_EQ(q[i].colour, want[i].colour) << i;
    }
    EXPECT_TRUE(run.status_text.empty());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(core::wayp[i].draw_state, 1);
    EXPECT_EQ(occ(50, 40), 1000);
    EXPECT_EQ(at(20, 42), black_px);   // start triangle's base
    EXPECT_EQ(at(35, 40), blue_px);    // leg
    EXPECT_EQ(at(50, 41), blue_px);    // circle at the middle point
    EXPECT_EQ(at(81, 42), blue_px);    // box at the end
    EXPECT_EQ(at(81, 38), blue_px);
    EXPECT_EQ(at(81, 45), white_px);
}

TEST_F(LayerTest, RouteWithoutSpeedsSaysSo)
{
    two_point_route(2);
    core::map_opts.zeigen_rd = 1;
    map::route_layer(run);
    EXPECT_EQ(run.status_text, core::lang_text(5090));
}

TEST_F(LayerTest, RoutePointIsFoundByItsWholeKey)
{
    surface();
    map::panel.zeigen_r = 1;
    waypoint(0, 20, 10);                  // "WP1   " (renamed below), its key a part of the next one's
    waypoint(1, 60, 40, false, "@ABC");   // key "WP1   @ABC"
    waypoint(2, 80, 40);
    core::wayp[0].set_name("WP1");
    core::wayp[0].draw_x = 20, core::wayp[0].draw_y = 10;
    route("WP1   @ABC$WP2   $", 4);
    map::route_layer(run);
    EXPECT_EQ(core::wayp[0].draw_state, 0);
    EXPECT_EQ(core::wayp[1].draw_state, 1);
    EXPECT_EQ(at(70, 40), red_px);
    EXPECT_EQ(count(red_px, 0, 0, 58, 60), 0);   // no leg to the other "WP1"
}

TEST_F(LayerTest, RouteStartsAtItsFirstPointThatExists)
{
    surface();
    map::panel.zeigen_r = 1;
    waypoint(1, 50, 30);
    waypoint(2, 80, 30);
    route("WP1   $WP2   $", 2);   // a route before it ends somewhere else
    route("GONE  $WP1   $WP2   $", 4);
    core::rou[0].keys = "WP2   $";
    map::route_layer(run);
    EXPECT_EQ(count(red_px, 0, 0, 48, 60), 0);   // no leg from the left
    EXPECT_EQ(at(65, 30), red_px);
    EXPECT_EQ(at(50, 32), black_px);   // the start mark at the first existing point
    EXPECT_EQ(at(81, 32), red_px);     // the end box
}

TEST_F(LayerTest, OnlyMarkedRoutesWithNoneMarkedDrawNothing)
{
    two_point_route(4);
    core::map_opts.zeigen_rm = 1;
    map::hook_route_list_count = [] { return 1; };
    map::hook_route_list_selected = [](int) { return false; };
    map::route_layer(run);
    EXPECT_EQ(core::wayp[0].draw_state, 0);
    EXPECT_EQ(count(red_px, 0, 0, 100, 60), 0);
    EXPECT_TRUE(map::route_names_shown.empty());
    map::hook_route_list_selected = [](int) { return true; };
    surface();
    map::route_layer(run);
    EXPECT_EQ(core::wayp[0].draw_state, 1);
    EXPECT_EQ(map::route_names_shown, "Tour");
}

TEST_F(LayerTest, WaypointDiscsLabelsAndAClickOnTheLabel)
{
    surface();
    map::panel.zeigen_w = 1;
    waypoint(0, 20, 20);
    waypoint(1, 60, 30, true);
    waypoint(2, 70, 58);   // in the lower half of the bottom margin (10): not shown
    map::sheet_off_y = 10;
    map::waypoint_layer(run);
    EXPECT_EQ(at(20, 20), black_px);
    EXPECT_EQ(at(60, 30), red_px);
    EXPECT_EQ(at(70, 58), white_px);
    EXPECT_EQ(occ(20, 20), 1001);   // the disc, and the margin column of its label
    EXPECT_EQ(owner(18, 18), 1);    // the disc's 5 x 5 cells
    EXPECT_EQ(owner(62, 32), 2);
    EXPECT_EQ(owner(70, 58), 0);
    // "WP0" right of its point: the label's far end belongs to the waypoint too.
    const float w = float(map::text_size("WP0", 8).width());
    EXPECT_EQ(owner(int(21 + w), 21), 1);
    EXPECT_GT(int(21 + w), 22);
    EXPECT_EQ(core::wayp[0].draw_state, 0);
    EXPECT_EQ(core::wayp[2].draw_state, 0);
    EXPECT_EQ(map::label_miss, 0);
    EXPECT_EQ(map::drawn_any, 1);
}

TEST_F(LayerTest, CrowdedLabelsDoNotOverlapAndTheRestGoOnYellowWhenAllowed)
{
    for (int ueber : {0, 1}) {
        surface(60, 40);
        map::panel.zeigen_w = 1;
        core::map_opts.ueber = ueber;
        std::vector<std::pair<int, int>> at_pts;
        for (int i = 0; i < 40; ++i) {
            const float x = 26 + float(i % 8), y = 17 + float(i / 8);
            waypoint(i, x, y);
            at_pts.push_back({int(x), int(y)});
        }
        map::waypoint_layer(run);
        EXPECT_GT(map::label_miss, 0);
        EXPECT_EQ(count(yellow_px, 0, 0, 60, 40) > 0, ueber == 1);
        if (ueber) continue;
        // No cell off the points' rows and columns carries two labels.
        for (int x = 0; x <= 60; ++x)
            for (int y = 0; y <= 40; ++y) {
                bool line = false;
                for (auto [px, py] : at_pts) line = line || px == x || py == y;
                if (!line) {
                    ASSERT_LE(occ(x, y) % 1000, 1) << x << " " << y;
                }
            }
    }
}

// A paint device that keeps the lines drawn on it, in device pixels, and draws nothing else:
// the window's strokes as the painter hands them on.
class LineRecorder : public QPaintDevice {
public:
    LineRecorder(int w, int h) : w_(w), h_(h) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<QLineF>& lines() const { return engine_.lines; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return w_;
        case PdmHeight: return h_;
        case PdmWidthMM: return w_ * 254 / 960;
        case PdmHeightMM: return h_ * 254 / 960;
        case PdmNumColors: return 0x7FFFFFFF;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 96;   // the resolutions
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& s) override
        {
            if (s.state() & QPaintEngine::DirtyTransform) t = s.transform();
        }
        void drawLines(const QLineF* l, int n) override
        {
            for (int i = 0; i < n; ++i) lines.push_back(t.map(l[i]));
        }
        void drawLines(const QLine* l, int n) override
        {
            for (int i = 0; i < n; ++i) lines.push_back(t.map(QLineF(l[i])));
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawRects(const QRectF*, int) override {}
        void drawTextItem(const QPointF&, const QTextItem&) override {}
        Type type() const override { return QPaintEngine::User; }
        QTransform t;
        std::vector<QLineF> lines;
    };
    int w_, h_;
    mutable Engine engine_;
};

// On the window a waypoint's disc is 1 unit across the middle. Random sheets of waypoints (a fixed
// sequence per seed; some on whole units and on exact halves of the hit grid's cells, as grid
// positions in whole metres put them; names alone or with two-line comments): no leader line drawn
// passes inside the disc of a waypoint other than its own, unless its own point lies inside that
// disc as well. The leaders are the lines the window's painter was given; the discs are where
// the waypoints were put. A diagonal leader passed 0.4 to 0.9 units from waypoints in the corner
// cells of its steps, which its steps do not read, and a leader from one of two waypoints within
// one cell of each other crossed the other's disc.
TEST_F(LayerTest, NoLeaderOnTheWindowPassesInsideAnotherWaypointsDisc)
{
    const float w = 290, h = 200, ratio = 4;
    const struct {
        unsigned seed;
        int count;
        bool comments;
    } sheets[] = {{1, 300, false}, {2, 500, true}, {3, 800, false}, {4, 1000, true}, {5, 600, false}, {6, 400, true}};
    int leaders = 0;
    for (const auto& sh : sheets) {
        SCOPED_TRACE("seed " + std::to_string(sh.seed));
        surface(w, h, ratio);
        end();
        LineRecorder rec(int(w * ratio) + 1, int(h * ratio) + 1);
        ASSERT_TRUE(painter.begin(&rec));
        run.painter = &painter;
        run.screen.emplace(painter, ratio, ratio);
        map::panel.zeigen_w = 1;
        core::map_opts.zeigen_wk = sh.comments ? 1 : 0;
        core::map_opts.zeigen_wkd = 0;   // the comments on the window too
        core::wayp_box.reset();
        core::wayp.resize(0);
        core::wayp_anz = -1;
        uint32_t r = sh.seed * 2654435761u;
        auto next = [&] {
            r = r * 1664525u + 1013904223u;
            return float(r >> 8) / float(1u << 24);
        };
        const char* notes[] = {"Hut by the lake", "812 m", "Summit cross of the northern ridge", ""};
        std::vector<std::pair<float, float>> at;
        for (int i = 0; i < sh.count; ++i) {
            float x = 5 + next() * (w - 10), y = 5 + next() * (h - 10);
            if (i % 4 == 1) x = std::floor(x) + 0.5f, y = std::floor(y) + 0.5f;
            if (i % 4 == 2) x = std::floor(x), y = std::floor(y) + 0.5f;
            waypoint(i, x, y, false, notes[i % 4]);
            at.push_back({x, y});
        }
        map::waypoint_layer(run);
        end();
        for (const QLineF& l : rec.lines()) {
            const double ax = l.x1() / ratio, ay = l.y1() / ratio, bx = l.x2() / ratio, by = l.y2() / ratio;
            // A leader starts on its own waypoint.
            const auto own = std::find_if(at.begin(), at.end(), [&](const auto& p) {
                return std::hypot(p.first - ax, p.second - ay) < 0.01;
            });
            ASSERT_NE(own, at.end()) << "a line from (" << ax << ", " << ay << ") starts at no waypoint";
            ++leaders;
            const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
            for (const auto& [px, py] : at) {
                if (std::hypot(px - own->first, py - own->second) < 1) continue;   // its point inside this disc
                const double t = len2 > 0 ? std::clamp(((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / len2, 0.0, 1.0)
                                          : 0.0;
                const double dist = std::hypot(ax + t * (bx - ax) - px, ay + t * (by - ay) - py);
                EXPECT_GE(dist, 1 - 1e-4)
                    << "the leader from (" << ax << ", " << ay << ") to (" << bx << ", " << by << ") passes " << dist
                    << " from the centre of the waypoint at (" << px << ", " << py << ")";
            }
        }
    }
    EXPECT_GT(leaders, 100);   // the sheets have leaders to check
}

TEST_F(LayerTest, RoutePointsWithoutWaypointLayerGetLabelsButNoDisc)
{
    surface();
    map::panel.zeigen_r = 1;
    waypoint(0, 20, 40);
    waypoint(1, 60, 40);
    waypoint(2, 40, 10);   // no route point
    route("WP0   $WP1   $", 4);
    map::route_layer(run);
    map::waypoint_layer(run);
    EXPECT_EQ(owner(18, 38), 0);   // no disc cells
    EXPECT_EQ(owner(22, 41), 1);   // the label
    EXPECT_EQ(owner(42, 11), 0);
    EXPECT_EQ(count(black_px, 39, 9, 41, 11), 0);
}

TEST_F(LayerTest, LabelTextsOfAWaypoint)
{
    waypoint(0, 10, 10, false, "");
    core::wayp[0].alt = -32768;
    struct Case {
        const char* comment;
        int wk, wkd, wc;
        bool printing;
        std::string t2;
    };
    const std::string tab = core::lang_sep;
    const Case cases[] = {
        {"nineteen characters", 1, 0, 0, false, "nineteen characters"},
        {"twenty  characters!!", 1, 0, 0, false, "twenty  characte" + tab + "rs!!"},
        {"abcdefghijklmnopqrstuvwxyz0123456789", 1, 0, 0, false, "abcdefghijklmnop" + tab + "qrstuvwxyz012345"},
        {"only on paper", 1, 1, 0, false, ""},
        {"only on paper", 1, 1, 0, true, "only on paper"},
    };
    for (const Case& c : cases) {
        core::wayp[0].set_comment(c.comment);
        core::map_opts.zeigen_wk = c.wk, core::map_opts.zeigen_wkd = c.wkd, core::map_opts.zeigen_wc = c.wc;
        std::string t1, t2;
        map::wp_texts(0, c.printing, t1, t2);
        EXPECT_EQ(t1, "WP0");
        EXPECT_EQ(t2, c.t2) << c.comment;
    }
    // Coordinates: latitude first in the degree formats, zone and easting first in the grids.
    core::map_opts.zeigen_wk = 0, core::map_opts.zeigen_wkd = 0, core::map_opts.zeigen_wc = 1;
    std::string t1, t2;
    geo::posform_sel = 0;
    map::wp_texts(0, false, t1, t2);
    EXPECT_EQ(t2.substr(0, 1), "N");
    EXPECT_NE(t2.find(tab + "E"), std::string::npos);
    geo::posform_sel = 3;
    map::wp_texts(0, false, t1, t2);
    EXPECT_EQ(t2.substr(0, 2), "32");
    geo::posform_sel = 0;
    core::map_opts = core::MapOptions{};
    // Name by display mode when "Name" is grey.
    core::map_opts.Zeigen_wn = 2;
    core::wayp[0].disp_mode = 1;
    map::wp_texts(0, false, t1, t2);
    EXPECT_EQ(t1, "");
}

}   // namespace
