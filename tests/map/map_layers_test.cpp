// The picture layer (pictures, pale pass, tiling, failures) and the grid layer (sheet
// division, proximity discs, kilometre grid, scale bar), drawn offscreen.
#include "map_util.h"

#include "core/hooks.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "core/wayp_box.h"
#include "geo/grids.h"
#include "core/lang.h"
#include "map/render/calfile.h"
#include "map/render/grid.h"
#include "map/render/labels.h"
#include "map/render/mapfind.h"
#include "map/render/pictures.h"
#include "map/render/transform.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/cp1252.h"
#include "platform/vb.h"
#include "app/form1.h"
#include "app/shell.h"
#include "support/scripted.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using namespace maptest;

namespace {

const std::string nl = "\r\n";

// Records the lines a layer draws, in drawing units.
struct Recorder : map::Surface {
    struct Line {
        float x1, y1, x2, y2;
        int colour;
        float length() const { return std::hypot(x2 - x1, y2 - y1); }
    };
    std::vector<Line> lines;
    void line(float x1, float y1, float x2, float y2, int colour) override
    {
        lines.push_back({x1, y1, x2, y2, colour});
    }
    std::vector<Line> of(int colour, float min_length = 0) const
    {
        std::vector<Line> r;
        for (const auto& l : lines)
            if (l.colour == colour && l.length() > min_length) r.push_back(l);
        return r;
    }
};

// A layer drawn on its own: a white picture of the sheet at `px` pixels per millimetre, and
// optionally a paper page of the same size.
class MapLayers : public MapTest {
protected:
    void TearDown() override
    {
        run.screen.reset();
        paper_surface.reset();
        if (painter.isActive()) painter.end();
        if (paper_painter.isActive()) paper_painter.end();
        core::main_list = {};
        core::gar_prox = false;
        core::print_col = false;
        map::panel = {};
        map::print_draw_col = 0;
        map::draw_text_at_reset();
        MapTest::TearDown();
    }
    void surface(float px = 4)
    {
        map::scale_ratio_x = map::scale_ratio_y = px;
        store = QImage(int(map::draw_w * px), int(map::draw_h * px), QImage::Format_RGB32);
        store.fill(Qt::white);
        painter.begin(&store);
        run.painter = &painter;
        run.screen.emplace(painter, px, px);
    }
    void paper()
    {
        page = QImage(store.size(), QImage::Format_RGB32);
        page.fill(Qt::white);
        paper_painter.begin(&page);
        paper_surface.emplace(paper_painter, map::scale_ratio_x, map::scale_ratio_y);
        run.paper = &*paper_surface;
    }
    static QRgb pixel(const QImage& img, float x, float y)
    {
        return img.pixel(int(x * map::scale_ratio_x), int(y * map::scale_ratio_y));
    }
    QImage store, page;
    QPainter painter, paper_painter;
    std::optional<map::PainterSurface> paper_surface;
    map::DrawRun run;
};

// ---- pale pass ----

TEST(PalePass, EqualsImageMagicksFormulaPixelForPixel)
{
    QImage in(QString::fromStdString(test::fixture("map/pale_in.png").string()));
    const QImage want(QString::fromStdString(test::fixture("map/pale_out.png").string()));
    ASSERT_FALSE(in.isNull());
    ASSERT_EQ(in.size(), want.size());
    map::pale_pass(in);
    int wrong = 0;
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) wrong += (in.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);

    // White stays white, black becomes mid-grey, pure red keeps its red and gains the rest.
    QImage edge(3, 1, QImage::Format_RGB32);
    edge.setPixel(0, 0, qRgb(255, 255, 255));
    edge.setPixel(1, 0, qRgb(0, 0, 0));
    edge.setPixel(2, 0, qRgb(255, 0, 0));
    map::pale_pass(edge);
    EXPECT_EQ(edge.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(edge.pixel(1, 0), qRgb(128, 128, 128));
    EXPECT_EQ(edge.pixel(2, 0), qRgb(255, 128, 128));
}

// ---- grid layer ----

TEST_F(MapLayers, UtmKilometreLinesLieWhereGeoConvertPutsThem)
{
    use(3);
    view(47.0, 8.0, 47.1, 8.2, 50000, 400, 300, 10);
    const auto ref = table("grid_utm.txt");
    const double e0 = ref[0].out[0], n0 = ref[0].out[1];
    core::map_opts.zeigen_g = 1;
    bool differ = true;
    const std::string zone = map::zone_fix(differ);
    EXPECT_FALSE(differ);
    Recorder rec;
    map::coord_grid(run, rec, zone, differ);

    // Both ends of every line: easting lines run up the sheet, northing lines across it.
    std::vector<std::pair<float, float>> xs, ys;
    for (const auto& l : rec.of(0xFF0000, 20)) {
        if (std::abs(l.x1 - l.x2) < 1) xs.push_back({l.x1, l.x2});
        else ys.push_back({l.y1, l.y2});
    }
    // Every whole kilometre east of the margin up to the sheet's right edge, 20 mm apart.
    ASSERT_EQ(xs.size(), 20u);
    for (size_t i = 0; i < xs.size(); ++i) {
        const double e = (424 + double(i)) * 1000, want = (e - e0) / 50 + 10;
        EXPECT_NEAR(xs[i].first, want, 0.05) << e;
        EXPECT_NEAR(xs[i].second, want, 0.05) << e;
    }
    // Northing lines from the first one above the bottom margin to the top edge.
    ASSERT_EQ(ys.size(), 15u);
    for (size_t i = 0; i < ys.size(); ++i) {
        const double n = (5206 + double(i)) * 1000, want = 300 - (n - n0) / 50 - 10;
        EXPECT_NEAR(ys[i].first, want, 0.05) << n;
        EXPECT_NEAR(ys[i].second, want, 0.05) << n;
    }
}

// The labels of the same lines: an easting's right of its line along the bottom edge, a
// northing's above its line at the left edge.
TEST_F(MapLayers, GridLabelsStandBesideTheirLines)
{
    use(3);
    view(47.0, 8.0, 47.1, 8.2, 50000, 400, 300, 10);
    surface(4);
    const auto ref = table("grid_utm.txt");
    const double e0 = ref[0].out[0], n0 = ref[0].out[1];
    core::map_opts.zeigen_g = 1;
    bool differ = true;
    const std::string zone = map::zone_fix(differ);
    map::coord_grid(run, *run.screen, zone, differ);
    painter.end();
    const auto dark = [&](float x0, float y0, float x1, float y1) {
        int n = 0;
        for (float x = x0; x <= x1; x += 0.25f)
            for (float y = y0; y <= y1; y += 0.25f) n += qGray(pixel(store, x, y)) < 100;
        return n;
    };
    const float th = float(map::text_size("0").height()), tw = float(map::text_size("0000.").width());
    for (int km = 424; km <= 443; ++km) {
        const float x = float((km * 1000 - e0) / 50 + 10);
        EXPECT_GT(dark(x + 1.25f, 300 - th, x + 1 + tw, 299.75f), 0) << km;
        EXPECT_EQ(dark(x - 4, 300 - th, x - 0.75f, 299.75f), 0) << km;
    }
    for (int km = 5206; km <= 5220; ++km) {
        const float y = float(300 - (km * 1000 - n0) / 50 - 10);
        if (y - th < 0) continue;
        EXPECT_GT(dark(0, y - th, tw, y - 0.5f), 0) << km;
        EXPECT_EQ(dark(0, y + 0.75f, tw, y + th - 0.5f), 0) << km;
    }
}

TEST_F(MapLayers, LabelsLandAtTheirMillimetrePositionOnTheScaledSurface)
{
    view(47.0, 8.0, 47.1, 8.2, 50000, 200, 140, 10);
    surface(4);
    map::draw_text(run, "Zone 32T", 50, 60, false, 0xFF);   // on a red box
    const QSizeF sz = map::text_size("Zone 32T");
    EXPECT_EQ(pixel(store, 50.2f, 60.2f), qRgb(255, 0, 0));
    EXPECT_EQ(pixel(store, 50 + float(sz.width()) - 0.2f, 60 + float(sz.height()) - 0.2f), qRgb(255, 0, 0));
    EXPECT_EQ(pixel(store, 49.5f, 60.2f), qRgb(255, 255, 255));
    EXPECT_EQ(pixel(store, 50 + float(sz.width()) + 0.5f, 60.2f), qRgb(255, 255, 255));
}

TEST_F(MapLayers, ZoneOfTheViewCentreAndViewsTheFormatCannotExpress)
{
    use(3);
    // Corners on both sides of the zone border at 6 degrees east: the centre's zone, marked.
    view(47.0, 5.8, 47.1, 6.3);
    bool differ = false;
    EXPECT_EQ(map::zone_fix(differ), "32T");
    EXPECT_TRUE(differ);
    view(47.0, 8.0, 47.1, 8.2);
    EXPECT_EQ(map::zone_fix(differ), "32T");
    EXPECT_FALSE(differ);
    // No grid coordinates near the pole: the drawing stops with the format's name.
    view(88.5, 8.0, 89.0, 8.2);
    test::Scripted s;
    s.box(core::lang_text(5030, geo::posform_texts()[3]), platform::vbOK, true);
    EXPECT_THROW(map::zone_fix(differ), map::DrawStop);
}

TEST(GridLabel, KilometresInsideTheHundredKilometreSquare)
{
    struct Case {
        std::string text;
        int posform;
        std::string label;
    };
    for (const Case& c : std::vector<Case>{{"451.", 3, "451."},
                                           {"5412.", 3, "5412."},
                                           {"98.", 4, "98."},
                                           {"100.", 4, "+1 00."},
                                           {"105.", 8, "+1 05."},
                                           {"-12.", 9, "-1 88."},
                                           {"-2.", 4, "-1 98."},
                                           {"-100.", 4, "-1 00."},
                                           {"-112.", 4, "-2 88."}})
        EXPECT_EQ(map::grid_label(c.text, c.posform), c.label) << c.text;
}

TEST_F(MapLayers, ScaleBarIsOneGroundKilometreAtFiftyThousand)
{
    use(3);
    view(47.0, 8.0, 47.1, 8.2, 50000, 400, 300, 10);
    bool differ;
    map::zone_fix(differ);
    const auto ref = table("grid_utm.txt");
    // The projected length of 1 km on the ground (GeodSolve, then GeoConvert), in mm at 1 : 50 000.
    const double want = std::hypot(ref[1].out[0] - ref[2].out[0], ref[1].out[1] - ref[2].out[1]) / 50;
    Recorder rec;
    map::scale_bar(run, rec);
    const auto magenta = rec.of(0xFF00FF, 5);   // the bar; its ticks and head are short
    ASSERT_EQ(magenta.size(), 1u);
    const auto& bar = magenta[0];
    EXPECT_NEAR(bar.length(), want, want * 0.01);
    // It points to true north, which here leans east of grid north by the meridian convergence
    // (GeoConvert) at the sheet's top-right inner corner, where the bar is found; a bar drawn
    // straight up would be 0.55 degrees off. Its ends are grid texts of whole metres, 1 km apart:
    // up to 0.06 degrees.
    const bool up = bar.y1 < bar.y2;
    const double north_x = up ? bar.x1 : bar.x2, north_y = up ? bar.y1 : bar.y2;
    const double south_x = up ? bar.x2 : bar.x1, south_y = up ? bar.y2 : bar.y1;
    const double lean = std::atan2(north_x - south_x, south_y - north_y) * 180 / M_PI;
    EXPECT_NEAR(lean, -ref[3].out[0], 0.1);
    // It hangs from the top margin, its right-most end at the sheet's edge less "kmkm".
    EXPECT_FLOAT_EQ(std::min(bar.y1, bar.y2), map::sheet_off_y);
    EXPECT_NEAR(std::max(bar.x1, bar.x2), map::draw_w - map::text_size("kmkm").width(), 1e-3);

    for (auto [scale, km] : {std::pair{100000, 10.0}, {99999, 1.0}, {1000000, 100.0}, {9999, 0.1}}) {
        map::zeich_scale = scale;
        Recorder r2;
        map::scale_bar(run, r2);
        float longest = 0;
        for (const auto& l : r2.of(0xFF00FF)) longest = std::max(longest, l.length());
        EXPECT_NEAR(longest / (km * 1e6 / scale), 1.0, 0.01) << scale;
    }
    map::cal_state = 2;   // calibration placement: no bar
    Recorder none;
    map::scale_bar(run, none);
    EXPECT_TRUE(none.lines.empty());
}

TEST_F(MapLayers, SheetDivisionMarksTheSheetsOfTheTypedScale)
{
    use(0);
    view(47.0, 8.0, 47.1, 8.2, 200000, 200, 140, 10);
    map::massstab_auto = 200000;
    map::panel.massstab_feld = "1 : 50 000";
    map::panel.massstab_akt = 0;
    Recorder rec;
    map::sheet_division(run, rec);
    std::vector<float> xs;
    for (const auto& l : rec.of(0xFFFF00))
        if (l.x1 == l.x2) {
            xs.push_back(l.x1);
            EXPECT_FLOAT_EQ(std::abs(l.y2 - l.y1), map::draw_h);   // across the whole sheet
        }
    EXPECT_EQ(xs, (std::vector<float>{10, 55, 100, 145, 190}));

    // With the map shown only short marks in the margins.
    map::panel.zeigen_k = 1;
    Recorder marks;
    map::sheet_division(run, marks);
    for (const auto& l : marks.of(0xFFFF00))
        EXPECT_LE(l.length(), float(std::max(map::sheet_off_x, map::sheet_off_y)) + 1e-3f);

    // No division at a typed scale 50 times finer, or not finer, or in mouse zoom mode.
    for (auto [typed, mode] : {std::pair{"1 : 4 000", 0}, {"1 : 200 000", 0}, {"1 : 50 000", 2}}) {
        map::panel.massstab_feld = typed;
        map::panel.massstab_akt = mode;
        Recorder r2;
        map::sheet_division(run, r2);
        EXPECT_TRUE(r2.lines.empty()) << typed << " " << mode;
    }
}

TEST_F(MapLayers, ProximityDiscsGreyOnScreenAndSeeThroughInBlackAndWhitePrint)
{
    use(0);
    view(47.0, 8.0, 47.1, 8.2, 50000, 400, 300, 10);
    surface();
    paper();
    core::wayp.resize(3);
    core::wayp[0].set_pos(pos(47.05, 8.1));
    core::wayp[0].prox = 5;   // 500 m: 10 mm at 1 : 50 000
    core::wayp[1].set_pos(pos(47.03, 8.05));
    core::wayp[1].prox = -5;   // switched off
    core::wayp[2].set_pos(pos(47.07, 8.15));
    core::wayp[2].prox = 0;
    core::wayp_anz = 2;
    core::gar_prox = true;
    map::panel.zeigen_w = 1;
    map::prox_circles(run);
    float x, y;
    map::wp_xy(0, x, y);
    const QRgb grey = qRgb(192, 192, 192), white = qRgb(255, 255, 255);
    EXPECT_EQ(pixel(store, x + 5, y), grey);
    EXPECT_EQ(pixel(store, x, y - 9), grey);
    EXPECT_EQ(pixel(store, x + 11, y), white);
    // Its edge at 10 mm, within a pixel or two (0.25 mm each).
    EXPECT_EQ(pixel(store, x + 9.5f, y), grey);
    EXPECT_EQ(pixel(store, x - 9.5f, y), grey);
    EXPECT_EQ(pixel(store, x, y + 9.5f), grey);
    EXPECT_EQ(pixel(store, x + 10.5f, y), white);
    EXPECT_EQ(pixel(store, x, y - 10.5f), white);
    for (int k : {1, 2}) {
        map::wp_xy(k, x, y);
        EXPECT_EQ(pixel(store, x + 3, y), white) << k;
    }
    // On black-and-white paper the disc does not hide what lies under it: most of it stays
    // white, but it is marked.
    map::wp_xy(0, x, y);
    int black = 0, all = 0;
    for (float dx = -7; dx <= 7; dx += 0.25f)
        for (float dy = -7; dy <= 7; dy += 0.25f) {
            ++all;
            black += qGray(pixel(page, x + dx, y + dy)) < 64;
        }
    EXPECT_GT(black, 0);
    EXPECT_LT(black, all / 2);

    // Only the marked lines of the main list with "nur markierte".
    painter.end();
    store.fill(Qt::white);
    painter.begin(&store);
    run.screen.emplace(painter, map::scale_ratio_x, map::scale_ratio_y);
    core::wayp[2].prox = 5;
    core::map_opts.zeigen_wm = 1;
    core::main_list.count = [] { return 3; };
    core::main_list.item = [](int line) { return 2 - line; };      // the list shows them in reverse
    core::main_list.marked = [](int line) { return line == 2; };   // the line of waypoint 0
    map::prox_circles(run);
    map::wp_xy(0, x, y);
    EXPECT_EQ(pixel(store, x + 5, y), grey);
    map::wp_xy(2, x, y);
    EXPECT_EQ(pixel(store, x + 5, y), white);
}

// ---- picture layer, through the whole drawing ----

class MapPictures : public MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        map::drawing_reset();
        map::pic_slots_reset();
        app::zeich_state = 0;
        map::map_window_install();
        use(0);
    }
    void TearDown() override
    {
        boxes.reset();
        map_window_uninstall();
        map::pic_slots_reset();
        map::karte_b = QImage();
        MapTest::TearDown();
    }
    // A 100 x 100 picture in four coloured quarters (north-west red, north-east green, south-west
    // blue, south-east yellow), with a black band of `band` pixels round it.
    void picture(const std::string& name, int band = 0,
                 std::array<QRgb, 4> q = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)})
    {
        QImage img(100, 100, QImage::Format_RGB32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool in = x >= band && x < 100 - band && y >= band && y < 100 - band;
                img.setPixel(x, y, in ? q[size_t((y < 50 ? 0 : 2) + (x < 50 ? 0 : 1))] : qRgb(0, 0, 0));
            }
        ASSERT_TRUE(img.save(QString::fromStdString(path(name))));
    }
    // Its calibration: pixel (0, 0) and (100, 100) at the two corners (degrees); crop edges
    // right, bottom, left, top in pixels.
    void cal(const std::string& name, double lat0, double lon0, double lat1, double lon1, const std::string& edges = "")
    {
        dir->write(name, "Roamkit cal" + nl + "201" + nl + "T" + nl + "100 100" + nl + "0.0 0.0 " +
                             std::to_string(semi(lat0)) + " " + std::to_string(semi(lon0)) + " A" + nl +
                             "100.0 100.0 " + std::to_string(semi(lat1)) + " " + std::to_string(semi(lon1)) + " B" +
                             nl + "0.0" + nl + "100" + nl + edges + nl);
    }
    std::string path(const std::string& name) const { return dir->file(name).string(); }
    // A green landscape picture of 200 x 100 pixels whose calibration the drawing cannot use:
    // points at a quarter and three quarters of the picture (degrees) and a stretch of 1E+10, so
    // its corners fall together on the map window.
    void flat_map(const std::string& stem, double lat0, double lon0, double lat1, double lon1)
    {
        const std::string s1 = "50.0 25.0 " + std::to_string(semi(lat0)) + " " + std::to_string(semi(lon0)) + " A";
        const std::string s2 = "150.0 75.0 " + std::to_string(semi(lat1)) + " " + std::to_string(semi(lon1)) + " B";
        QImage wide(200, 100, QImage::Format_RGB32);
        wide.fill(Qt::green);
        ASSERT_TRUE(wide.save(QString::fromStdString(path(stem + ".bmp"))));
        dir->write(stem + ".cal", "Roamkit cal" + nl + "201" + nl + "B" + nl + "200 100" + nl + s1 + nl + s2 + nl +
                                      "1E+10" + nl + "100" + nl);
    }
    std::unique_ptr<test::Scripted> boxes = std::make_unique<test::Scripted>();   // no box expected
    // The map shown alone, framed by the map, in landscape.
    map::zeich_st& draw(const std::string& current)
    {
        map::karte_dir = path(current);
        map::cal_file = path(current.substr(0, current.size() - 4) + ".cal");
        map::cal_state = 0;
        map::zeich_st& p = map::zeich_st::instance();
        map::panel.zeigen_w = 0, map::panel.zeigen_t = 0, map::panel.zeigen_r = 0, map::panel.zeigen_k = 1;
        map::panel.gesamt_k = 1;
        map::panel.massstab_akt = 0;
        map::panel.massstab_feld = "1 : 5 000 000";
        core::map_opts.quer = 1;
        p.panel_put();
        map::zeich& w = map::zeich::instance();
        w.resize(600, 300);
        p.OK_Click(0);
        return p;
    }
    // Draws `bytes` as the current map b.jpg (calibrated by b.cal; a picture of the fixture
    // restart.jpg's pixels) and judges it by the window's painted pixels in the lower half of the
    // map: drawn there blue (#0000C0), or not drawn (white) and named in the status line.
    void expect_jpeg_drawn(const std::string& bytes, bool drawn)
    {
        map::pic_slots_reset();
        dir->write("b.jpg", bytes);
        map::zeich_st& p = draw("b.jpg");
        EXPECT_FALSE(map::zeich_busy);
        const QImage shown = map::zeich::instance().grab().toImage();
        for (const double fy : {0.6, 0.9}) {
            const QPointF pt = in_map(0, 0.5, fy);
            const QRgb px = shown.pixel(int(pt.x() * map::scale_ratio_x), int(pt.y() * map::scale_ratio_y));
            if (drawn) {
                EXPECT_TRUE(qBlue(px) > 150 && qRed(px) < 60 && qGreen(px) < 60) << fy << " " << std::hex << px;
            } else {
                EXPECT_EQ(px, qRgb(255, 255, 255)) << fy << " " << std::hex << px;
            }
        }
        EXPECT_EQ(p.aktion->text() == platform::to_q(core::lang_text(7000, "b.jpg")), !drawn)
            << platform::from_q(p.aktion->text());
    }
    struct JpegCase {
        const char* what;
        std::string bytes;
        bool drawn;
    };
    // Each case as the current map b.jpg, calibrated by b.cal (expect_jpeg_drawn).
    void expect_jpegs_drawn(const std::vector<JpegCase>& cases)
    {
        cal("b.cal", 47.0, 8.0, 47.1, 8.15);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            expect_jpeg_drawn(c.bytes, c.drawn);
        }
    }
    // A picture of tests/fixtures/map.
    static std::string fixture_bytes(const char* name)
    {
        std::ifstream in(std::filesystem::path(ROAMKIT_FIXTURES_DIR) / "map" / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static QRgb at(float x, float y)
    {
        return map::zeich::instance().store().pixel(int(x * map::scale_ratio_x), int(y * map::scale_ratio_y));
    }
    // The drawing point at fractions of map k's area (from its west and from its north).
    static QPointF in_map(int k, double fx, double fy)
    {
        const auto& c = map::karte_at(k).corner_xy;   // x of corner 1, x of corner 2, y of corner 1, y of corner 2
        return {c[0] + (c[1] - c[0]) * fx, c[3] + (c[2] - c[3]) * fy};
    }
    // Four tiles t0 .. t3 of 0.1 degree of latitude and as many kilometres of longitude (square
    // pixels); each picture reaches a tenth of a tile (about 8.3 pixels) beyond its tile, and
    // there it is black; the edges crop that band away.
    struct Tiles {
        double k = 0;                                  // longitude degrees per latitude degree
        double e = 0;                                  // the band in pixels
        std::array<std::pair<double, double>, 4> sw;   // south-west corner of each tile
        std::array<QRgb, 4> colour;
    };
    Tiles four_tiles()
    {
        Tiles t;
        t.k = 1 / std::cos(47.1 * 3.14159265358979 / 180);
        t.e = 0.01 / 0.0012;
        const double k = t.k, e = t.e;
        const std::string edges = vb::str(100 - e) + " " + vb::str(e) + " " + vb::str(e) + " " + vb::str(100 - e);
        t.sw = {{{47.0, 8.0}, {47.0, 8.0 + 0.1 * k}, {47.1, 8.0}, {47.1, 8.0 + 0.1 * k}}};
        t.colour = {qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255), qRgb(200, 200, 0)};
        for (size_t i = 0; i < 4; ++i) {
            const std::string n = "t" + std::to_string(i);
            const QRgb c = t.colour[i];
            picture(n + ".bmp", 9, {c, c, c, c});
            cal(n + ".cal", t.sw[i].first - 0.01, t.sw[i].second - 0.01 * k, t.sw[i].first + 0.11,
                t.sw[i].second + 0.11 * k, edges);
        }
        return t;
    }
    // A pixel of a blue grid line over the north-west quarter of map 0 in the store; x -1 if none.
    static QPoint grid_pixel()
    {
        const QImage& store = map::zeich::instance().store();
        const QPointF a = in_map(0, 0.05, 0.05), b = in_map(0, 0.45, 0.45);
        for (int y = int(a.y() * map::scale_ratio_y); y < int(b.y() * map::scale_ratio_y); ++y)
            for (int x = int(a.x() * map::scale_ratio_x); x < int(b.x() * map::scale_ratio_x); ++x)
                if (store.pixel(x, y) == qRgb(0, 0, 255)) return {x, y};
        return {-1, -1};
    }
    // Blink ticks until the bare map lies over the objects (a drawing with a map and "blinkende
    // Objekte" starts the cycle).
    static bool blink_to_bare_map()
    {
        map::zeich& w = map::zeich::instance();
        for (int tick = 0; tick < 4 && !w.karte_b_visible; ++tick) w.blink_Timer();
        return w.karte_b_visible;
    }
};

TEST_F(MapPictures, CalibratedPictureLiesUnderTheViewNorthUpAndTurnsPale)
{
    picture("m.bmp");
    cal("m.cal", 47.0, 8.0, 47.1, 8.15);
    map::zeich_st& p = draw("m.bmp");
    EXPECT_TRUE(map::map_reshow);
    EXPECT_NE(p.aktion->text(), platform::to_q(core::lang_text(7000, "m.bmp")));
    const QPointF nw = in_map(0, 0.25, 0.25), ne = in_map(0, 0.75, 0.25), sw = in_map(0, 0.25, 0.75),
                  se = in_map(0, 0.75, 0.75);
    EXPECT_EQ(at(nw.x(), nw.y()), qRgb(255, 0, 0));
    EXPECT_EQ(at(ne.x(), ne.y()), qRgb(0, 255, 0));
    EXPECT_EQ(at(sw.x(), sw.y()), qRgb(0, 0, 255));
    EXPECT_EQ(at(se.x(), se.y()), qRgb(255, 255, 0));
    EXPECT_EQ(map::hit_grid.at(int(std::lround(nw.x())), int(std::lround(nw.y())), 2), 1);

    core::map_opts.zeigen_k_h = 1;
    draw("m.bmp");
    EXPECT_EQ(at(nw.x(), nw.y()), qRgb(255, 128, 128));
    EXPECT_EQ(at(sw.x(), sw.y()), qRgb(128, 128, 255));
}

TEST_F(MapPictures, BlinkingShowsTheBareMapOverTheObjects)
{
    picture("m.bmp");
    cal("m.cal", 47.0, 8.0, 47.1, 8.15);
    core::map_opts.zeigen_g = 1;   // blue grid lines over the map
    draw("m.bmp");
    map::zeich& w = map::zeich::instance();
    const QPoint blue = grid_pixel();
    ASSERT_GE(blue.x(), 0);
    w.karte_b_visible = true;
    EXPECT_EQ(w.grab().toImage().pixel(blue), qRgb(255, 0, 0));
    w.karte_b_visible = false;
    EXPECT_EQ(w.grab().toImage().pixel(blue), qRgb(0, 0, 255));
}

// The bare map of one drawing never covers the next: neither when the next one is stopped before
// it lays down its maps, nor when no map of the folder covers the next view.
TEST_F(MapPictures, TheBareMapOfTheLastDrawingNeverCoversTheNextOne)
{
    struct Clean {
        ~Clean() { core::wayp_box.reset(); }
    } clean;
    picture("m.bmp");
    cal("m.cal", 47.0, 8.0, 47.1, 8.15);
    core::map_opts.zeigen_g = 1;     // blue grid lines over the map
    core::map_opts.zeigen_k_b = 1;   // "blinkende Objekte"
    map::zeich_st& p = draw("m.bmp");
    map::zeich& w = map::zeich::instance();
    const QPoint blue = grid_pixel();
    ASSERT_GE(blue.x(), 0);
    ASSERT_TRUE(blink_to_bare_map());
    ASSERT_EQ(w.grab().toImage().pixel(blue), qRgb(255, 0, 0));

    // Stopped at its first pause, before its sheet is cleared: the window shows the drawing.
    QTimer::singleShot(0, p.Abbr, [&p] { p.Abbr->click(); });
    p.OK_Click(0);
    ASSERT_EQ(p.aktion->text(), platform::to_q(core::lang_text(2656)));
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(w.grab().toImage().pixel(blue), qRgb(0, 0, 255)) << "tick " << tick;
        w.blink_Timer();
    }

    // The best map of the folder for a view far from it: none (text 4911); the waypoint there
    // shows, no white buffer lies over it.
    draw("m.bmp");
    ASSERT_TRUE(blink_to_bare_map());
    core::wayp.resize(1);
    core::wayp[0].set_pos(pos(40.0, 20.0));
    core::wayp[0].set_name("FAR");
    core::wayp_anz = 0;
    core::wayp_box.add_item("FAR", 0);
    map::panel.zeigen_w = 1, map::panel.gesamt_w = 1, map::panel.gesamt_k = 0;
    core::map_opts.zeigen_k_best = 1;
    p.panel_put();
    p.OK_Click(0);
    EXPECT_EQ(p.aktion->text(), platform::to_q(core::lang_text(4911)));
    float x = 0, y = 0;
    map::wp_xy(0, x, y);
    const QPoint disc(int(std::lround(x * map::scale_ratio_x)), int(std::lround(y * map::scale_ratio_y)));
    ASSERT_EQ(w.store().pixel(disc), qRgb(0, 0, 0));
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(w.grab().toImage().pixel(disc), qRgb(0, 0, 0)) << "tick " << tick;
        w.blink_Timer();
    }
}

// Opening the map panel from the main window cuts the map table to the current map; the hit grid
// of the last drawing still names the other tiles under the mouse, which then count as map 0.
TEST_F(MapPictures, AfterTheMainWindowsMapButtonTheMouseOverAFormerTileReadsMapZero)
{
    four_tiles();
    draw("t0.bmp");
    core::map_opts.zeigen_k_best = 1;
    core::map_opts.zeigen_k_best4 = 1;
    draw("t0.bmp");
    ASSERT_EQ(map::karte_anz, 3);
    // The centres of the tiles that are not map 0, with their calibrated centre in degrees.
    std::vector<std::pair<QPointF, std::pair<double, double>>> centres;
    for (int m = 1; m <= 3; ++m) {
        const QPointF c = in_map(m, 0.5, 0.5);
        ASSERT_EQ(map::hit_grid.at(int(std::lround(c.x())), int(std::lround(c.y())), 2), m + 1);
        const auto& K = map::karte_at(m);
        centres.push_back(
            {c, {(deg(K.corner1.lat) + deg(K.corner2.lat)) / 2, (deg(K.corner1.lon) + deg(K.corner2.lon)) / 2}});
    }
    struct Main {
        ~Main()
        {
            app::Form1::unload();
            core::map_open = false;
        }
    } main_window;
    app::Form1::instance().zeich_akt->click();
    ASSERT_EQ(map::karte.size(), 1u);
    core::map_opts.pos_zeig_on = 1;   // the cursor's position shown (opening the panel read the options)
    app::zeich_state = 2;
    map::zeich& w = map::zeich::instance();
    w.show();
    for (const auto& [c, ll] : centres) {
        const QPointF px(c.x() * map::scale_ratio_x, c.y() * map::scale_ratio_y);
        QMouseEvent e(QEvent::MouseMove, px, w.mapToGlobal(px), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &e);   // no box: boxes fails on any
        EXPECT_TRUE(w.pos->isVisibleTo(&w));
        EXPECT_FALSE(w.pos->text().isEmpty());
        // Map 0 is fitted to the same north-up grid, so its transform puts the point into the
        // middle of the tile as well (a tile is 0.12 degrees high).
        core::pos_rec p;
        map::xy_to_wgs(float(c.x()), float(c.y()), p);
        EXPECT_NEAR(deg(p.lat), ll.first, 0.002);
        EXPECT_NEAR(deg(p.lon), ll.second, 0.002);
    }
    EXPECT_TRUE(boxes->done());
}

// A view near Bern on the Swiss grid with a current map of Panama, which that grid cannot place
// (its coordinates lie outside 0 .. 1000 km): the map's corners cannot be drawn, so the drawing
// ends with the message naming the calibration file instead of going on without the map.
TEST_F(MapPictures, AMapWhoseCornersCannotBeDrawnEndsTheDrawingWithItsMessage)
{
    struct Clean {
        ~Clean() { core::wayp_box.reset(); }
    } clean;
    use(geo::fmt_swiss);
    picture("far.bmp");
    cal("far.cal", 9.0, -80.0, 9.1, -79.85);
    core::wayp.resize(1);
    core::wayp[0].set_pos(pos(46.95, 7.45));
    core::wayp[0].set_name("HERE");
    core::wayp_anz = 0;
    core::wayp_box.add_item("HERE", 0);
    map::karte_dir = path("far.bmp");
    map::cal_file = path("far.cal");
    map::cal_state = 0;
    map::zeich_st& p = map::zeich_st::instance();
    map::panel.zeigen_w = 1, map::panel.gesamt_w = 1, map::panel.zeigen_t = 0, map::panel.zeigen_r = 0;
    map::panel.zeigen_k = 1, map::panel.gesamt_k = 0;
    map::panel.massstab_akt = 0;
    core::map_opts.quer = 1;
    p.panel_put();
    map::zeich::instance().resize(600, 300);
    int objects = 0;
    map::draw_layers[map::layer_objects] = [&](map::DrawRun&) { ++objects; };
    boxes->box(core::lang_text(9671, path("far.cal")), platform::vbOK, true);
    p.OK_Click(0);
    EXPECT_TRUE(boxes->done());
    EXPECT_EQ(objects, 0);
    EXPECT_FALSE(map::zeich_busy);
    EXPECT_TRUE(p.OK[0]->isVisibleTo(&p));
    EXPECT_FALSE(p.Abbr->isVisibleTo(&p));
}

TEST_F(MapPictures, APictureThatCannotBeReadIsSkippedAndNamedNotReplacedByTheLastOne)
{
    picture("a.bmp");
    cal("a.cal", 47.0, 8.0, 47.1, 8.15);
    draw("a.bmp");
    const QPointF nw = in_map(0, 0.25, 0.25);
    ASSERT_EQ(at(nw.x(), nw.y()), qRgb(255, 0, 0));

    // Another map over the same place whose picture is damaged.
    dir->write("b.bmp", "BM not a picture");
    cal("b.cal", 47.0, 8.0, 47.1, 8.15);
    map::zeich_st& p = draw("b.bmp");
    EXPECT_EQ(p.aktion->text(), platform::to_q(core::lang_text(7000, "b.bmp")));
    EXPECT_EQ(at(nw.x(), nw.y()), qRgb(255, 255, 255));
    EXPECT_FALSE(map::zeich_busy);
}

// The current map's picture cut short and closed by an end marker, the JPEG with a restart
// marker after every second row of blocks (tests/fixtures/map/restart.jpg, its README gives the
// commands: a green band over blue #0000C0) with 3 bytes put before its first restart marker and
// cut halfway through its scan: it is not drawn, and the status line names it, as it names a
// picture that cannot be read. The same JPEG whole but for its end marker is drawn. Judged by
// the window's painted pixels in the lower half of the map, below the cut.
TEST_F(MapPictures, ACurrentMapsPictureCutShortIsNotDrawnAndIsNamed)
{
    const std::string jpg = fixture_bytes("restart.jpg");
    const size_t rst0 = jpg.find("\xFF\xD0");
    ASSERT_NE(rst0, std::string::npos);
    const std::string extra = jpg.substr(0, rst0) + "\x12\x34\x56" + jpg.substr(rst0);
    const std::string cut = extra.substr(0, (extra.rfind("\xFF\xDA") + extra.size()) / 2) + "\xFF\xD9";
    ASSERT_LT(rst0 + 3, cut.size() - 2);
    expect_jpegs_drawn({
        {"whole but for its end marker", jpg.substr(0, jpg.size() - 2), true},
        {"3 bytes before its first restart marker, cut in its scan, then an end marker", cut, false},
    });
}

// The current map's picture with a restart marker after every block (tests/fixtures/map/
// restart1b.jpg, its README gives the commands; the green band over blue #0000C0) and one stray
// byte put before each of its first 40 restart markers: the decoder's first warning is of bytes
// left over, and so are the next many. Whole, it is drawn (its pixels are those of the file
// without the stray bytes, as djpeg decodes both), and so it is with a stray byte before every
// one of its 168 restart markers, or before three of them (djpeg's pixels again those of the
// file; it warns of 2 bytes before the 78th and 1 before the 99th marker). It is not drawn, and
// the status line names it, when cut 10 bytes after the 40th restart marker and closed by an end
// marker; when cut just before its 27th restart marker with a stray byte before each of the
// first 27 (the decoder tells all 27 bytes before the end marker); with the first byte after its
// 100th restart marker taken out; or with that marker taken out with the coded data after it
// (`djpeg -v -v -v`, which tells every warning, says "premature end of data segment" of the
// third and "found marker 0xd4 instead of RST3" of the fourth, after the stray bytes). Judged by
// the painted pixels below the cut. The decoder tells the bytes left over summed at a later
// marker, not where they lie: each is taken where it stands, so the cut picture is not drawn grey
// with no word, and no bytes are taken off at the wrong place, which would refuse the whole one.
TEST_F(MapPictures, ACurrentMapsPictureWithManyStrayBytesIsJudgedByItsPixels)
{
    const std::string jpg = fixture_bytes("restart1b.jpg");
    std::vector<size_t> rst;
    for (size_t i = 0; i + 1 < jpg.size(); ++i)
        if (uint8_t(jpg[i]) == 0xFF && uint8_t(jpg[i + 1]) >= 0xD0 && uint8_t(jpg[i + 1]) <= 0xD7) rst.push_back(i);
    ASSERT_EQ(rst.size(), 168u);
    // a stray byte before each of the first `n` restart markers of `j`, whose markers lie at `at`
    const auto stray_bytes = [](std::string j, const std::vector<size_t>& at, size_t n) {
        for (size_t k = n; k-- > 0;) j.insert(at[k], "\x12");
        return j;
    };
    const std::string stray = stray_bytes(jpg, rst, 40);
    const std::string cut = stray.substr(0, rst[39] + 40 + 10) + "\xFF\xD9";
    std::string three = jpg, holed = jpg, gone = jpg;
    for (const size_t k : {98, 77, 8}) three.insert(rst[k], "\x12");
    holed.erase(rst[99] + 2, 1);
    gone.erase(rst[99], rst[100] - rst[99]);
    expect_jpegs_drawn({
        {"a stray byte before each of 40 restart markers", stray, true},
        {"the same cut after the 40th restart marker, then an end marker", cut, false},
        {"a stray byte before each of 27 restart markers, cut before the 27th, then an end marker",
         stray_bytes(jpg, rst, 27).substr(0, rst[26] + 27) + "\xFF\xD9", false},
        {"a stray byte before every restart marker", stray_bytes(jpg, rst, 168), true},
        {"a stray byte before the 9th, the 78th and the 99th restart marker", three, true},
        {"40 stray bytes, the first byte after the 100th restart marker taken out", stray_bytes(holed, rst, 40), false},
        {"40 stray bytes, the 100th restart marker and its data taken out", stray_bytes(gone, rst, 40), false},
    });
}

// The current map's picture in a JPEG of several scans (tests/fixtures/map/progressive.jpg, ten
// scans of a progressive frame, and three_scans.jpg, a sequential frame with one scan per
// component; the README gives the commands: the green band over blue #0000C0), cut just before
// its second scan and closed by an end marker, or with its second scan taken out: the decoder
// says nothing (`djpeg -v -v -v` gives no warning), yet pixels are lost (compare -metric AE
// against the whole picture: 3121, 10000 and 9984 of 10000). It is not drawn, and the status
// line names it; the whole pictures are drawn. Judged by the painted pixels in the lower half of
// the map. The scans are counted in a file with its end marker too (not drawn blurred or grey
// with no word).
TEST_F(MapPictures, ACurrentMapsPictureCutBetweenItsScansIsNotDrawnAndIsNamed)
{
    const std::string prog = fixture_bytes("progressive.jpg"), three = fixture_bytes("three_scans.jpg");
    // where the n-th scan header starts (the files' segments hold no FF DA, their coded data neither)
    const auto scan = [](const std::string& j, int n) {
        size_t at = 0;
        for (int k = 0; k < n; ++k) at = j.find("\xFF\xDA", at) + 1;
        return at - 1;
    };
    ASSERT_EQ(prog.size(), 794u);
    ASSERT_EQ(scan(prog, 2), 382u);
    ASSERT_EQ(three.size(), 1067u);
    ASSERT_EQ(scan(three, 2), 794u);
    ASSERT_EQ(scan(three, 3), 942u);
    expect_jpegs_drawn({
        {"progressive, whole", prog, true},
        {"progressive, cut before its second scan, then an end marker", prog.substr(0, scan(prog, 2)) + "\xFF\xD9",
         false},
        {"a scan per component, whole", three, true},
        {"a scan per component, cut before its second scan, then an end marker",
         three.substr(0, scan(three, 2)) + "\xFF\xD9", false},
        {"a scan per component, its second scan taken out",
         three.substr(0, scan(three, 2)) + three.substr(scan(three, 3)), false},
    });
}

// The current map's picture with arithmetic-coded data (tests/fixtures/map/arithmetic.jpg, the
// README gives the command and the verdicts of djpeg and compare), cut halfway through its scan,
// with or without an end marker after the cut: the arithmetic decoder takes zeros for the data
// missing and says nothing (djpeg -v -v -v: no warning but the file's missing end), yet 9224 of
// 10000 pixels are lost. It is not drawn, and the status line names it; the whole picture is
// drawn, also without its end marker.
TEST_F(MapPictures, ACurrentMapsArithmeticCodedPictureCutShortIsNotDrawnAndIsNamed)
{
    const std::string arith = fixture_bytes("arithmetic.jpg");
    ASSERT_EQ(arith.size(), 336u);
    ASSERT_EQ(arith.rfind("\xFF\xDA"), 189u);
    expect_jpegs_drawn({
        {"whole", arith, true},
        {"whole but for its end marker", arith.substr(0, arith.size() - 2), true},
        {"cut halfway through its scan, then an end marker", arith.substr(0, 262) + "\xFF\xD9", false},
        {"cut halfway through its scan", arith.substr(0, 262), false},
    });
}

// With "Beste Karte aus diesem Ordner" every drawing reads the folder's calibration files; a
// damaged one (cut off after its size line) and one with two pictures are told once in the
// session, naming the file, not at every drawing that follows (pan, zoom, live position).
TEST_F(MapPictures, AFaultyCalibrationInTheFolderIsToldOnceNamingIt)
{
    picture("a.bmp");
    cal("a.cal", 47.0, 8.0, 47.1, 8.15);
    picture("d.bmp");
    dir->write("d.cal", "Roamkit cal" + nl + "201" + nl + "T" + nl + "100 100" + nl);
    picture("e.bmp");
    picture("e.jpg");
    cal("e.cal", 47.0, 8.0, 47.1, 8.15);
    draw("a.bmp");   // the folder's maps are found for the view of the drawing before
    core::map_opts.zeigen_k_best = 1;
    boxes->box(core::lang_text(9652, "5", path("d.cal"), core::lang_text(9663)), platform::vbOK, true);
    boxes->box(core::lang_text(4781, "e"), platform::vbOK, true);
    draw("a.bmp");
    EXPECT_TRUE(boxes->done());
    EXPECT_EQ(map::karte_anz, 1);   // a and e
    for (int again = 0; again < 3; ++again) {
        SCOPED_TRACE(again);
        map::zeich_st::instance().OK_Click(0);
        EXPECT_TRUE(boxes->done());
    }
    // Opened by the user, the damaged map tells its fault again.
    boxes->box(core::lang_text(9652, "5", path("d.cal"), core::lang_text(9663)), platform::vbOK, true);
    map::cal_told_forget(path("d.cal"));
    map::zeich_st::instance().OK_Click(0);
    EXPECT_TRUE(boxes->done());
}

// A folder's calibration that the reader takes but the fit or the drawing cannot use: a pixel
// of 1E+40 (the fit's scale overflows) and a stretch of 1E+10 on a landscape picture (its
// corners fall together on the map window). Each is told once, naming its file, and the map is
// left out (the status line names it); the drawings that follow (pan, zoom, every live
// position) show no box.
TEST_F(MapPictures, AFolderCalibrationTheFitOrTheDrawingRefusesIsToldOnceNamingIt)
{
    picture("a.bmp");
    cal("a.cal", 47.0, 8.0, 47.1, 8.15);
    const std::string p1 = "0.0 0.0 " + std::to_string(semi(47.0)) + " " + std::to_string(semi(8.0)) + " A";
    const std::string p2 = "100.0 100.0 " + std::to_string(semi(47.1)) + " " + std::to_string(semi(8.15)) + " B";
    const std::string huge = "1E+40 100.0 " + std::to_string(semi(47.1)) + " " + std::to_string(semi(8.15)) + " B";
    picture("p.bmp");
    dir->write("p.cal", "Roamkit cal" + nl + "201" + nl + "T" + nl + "100 100" + nl + p1 + nl + huge + nl + "0.0" + nl +
                            "100" + nl);
    // points inside the picture, in the middle of the view
    flat_map("s", 47.05, 8.05, 47.06, 8.07);
    draw("a.bmp");   // the folder's maps are found for the view of the drawing before
    core::map_opts.zeigen_k_best = 1;
    boxes->box(core::lang_text(9650, path("p.cal")), platform::vbOK, true);
    boxes->box(core::lang_text(9651, path("s.cal")), platform::vbOK, true);
    draw("a.bmp");
    EXPECT_TRUE(boxes->done());
    for (int again = 0; again < 3; ++again) {
        SCOPED_TRACE(again);
        map::zeich_st::instance().OK_Click(0);
        EXPECT_TRUE(boxes->done());
        EXPECT_EQ(platform::from_q(map::zeich_st::instance().aktion->text()), core::lang_text(7000, "s.bmp"));
    }
    EXPECT_EQ(boxes->shown.size(), 2u);
}

// A folder map that the drawing leaves out (its corners fall together on the map window: a
// landscape picture with a stretch of 1E+10) is out of every choice of the best map, though
// it lies nearest the view: its box (about 46.9 .. 47.3 N, 7.9 .. 8.5 E: its points are at a
// quarter and three quarters of the picture) takes in the good map g (47.0 .. 47.1 N,
// 8.0 .. 8.15 E), so the view is framed on its centre. The good map is drawn as map 0, and
// the calibration and titles left by the drawing are g's.
TEST_F(MapPictures, AMapTheDrawingLeavesOutTakesNoPlaceOfTheMapsDrawn)
{
    picture("g.bmp");
    cal("g.cal", 47.0, 8.0, 47.1, 8.15);
    flat_map("b", 47.0, 8.05, 47.2, 8.35);
    draw("g.bmp");   // the folder's maps are found for the view of the drawing before
    core::map_opts.zeigen_k_best = 1;
    boxes->box(core::lang_text(9651, path("b.cal")), platform::vbOK, true);
    for (int again = 0; again < 3; ++again) {
        SCOPED_TRACE(again);
        map::zeich_st& p = draw("g.bmp");
        EXPECT_TRUE(boxes->done());
        ASSERT_EQ(map::karte_anz, 0);
        EXPECT_EQ(map::karte_at(0).pic_path, path("g.bmp"));
        // g's corners are its calibration points (pixel 0, 0 and 100, 100)
        EXPECT_LT(metres(map::karte_at(0).corner1, pos(47.0, 8.0)), 5);
        EXPECT_LT(metres(map::karte_at(0).corner2, pos(47.1, 8.15)), 5);
        const QPointF nw = in_map(0, 0.25, 0.25), se = in_map(0, 0.75, 0.75);
        EXPECT_EQ(at(nw.x(), nw.y()), qRgb(255, 0, 0));
        EXPECT_EQ(at(se.x(), se.y()), qRgb(255, 255, 0));
        EXPECT_EQ(platform::from_q(p.aktion->text()), core::lang_text(7000, "b.bmp"));
        EXPECT_EQ(map::cal_pkt[1].pos, pos(47.1, 8.15));
        EXPECT_EQ(map::karte_titel, "T");
        EXPECT_EQ(map::karte_titel2, core::file_dir(path("g.bmp")) + nl + "g.bmp");
    }
}

// Another program's calibration with a third (and fourth) point in the folder: the reader
// refuses it naming the file and its line 7 (where the stretch belongs), so it never becomes
// the best map over the view (it would be taken with the third point's pixel, 500, as a
// stretch of 500 %). The good map covering the view is drawn.
TEST_F(MapPictures, AFolderCalibrationOfMorePointsIsRefusedNamingItsLine)
{
    picture("g.bmp");
    cal("g.cal", 47.0, 8.0, 47.1, 8.15);
    const auto pt = [](const char* px, double lat, double lon, const char* name) {
        return std::string(px) + " " + std::to_string(semi(lat)) + " " + std::to_string(semi(lon)) + " " + name;
    };
    const std::string p1 = pt("0.0 0.0", 47.0, 8.0, "A"), p2 = pt("100.0 100.0", 47.1, 8.15, "B"),
                      p3 = pt("500.0 50.0", 47.05, 8.6, "C"), p4 = pt("50.0 500.0", 47.55, 8.075, "D");
    picture("a3.bmp", 0, {qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0)});
    dir->write("a3.cal", "Roamkit cal" + nl + "201" + nl + "T" + nl + "100 100" + nl + p1 + nl + p2 + nl + p3 + nl +
                             "0.0" + nl + "100" + nl);
    picture("a4.bmp", 0, {qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0)});
    dir->write("a4.cal", "Roamkit cal" + nl + "201" + nl + "T" + nl + "100 100" + nl + p1 + nl + p2 + nl + p3 + nl +
                             p4 + nl + "0.0" + nl + "100" + nl);
    draw("g.bmp");
    core::map_opts.zeigen_k_best = 1;
    for (const char* f : {"a3.cal", "a4.cal"})
        boxes->box(core::lang_text(9654, "7", core::lang_text(9665), path(f)), platform::vbOK, true);
    draw("g.bmp");
    EXPECT_TRUE(boxes->done());
    ASSERT_EQ(map::karte_anz, 0);
    EXPECT_EQ(map::karte_at(0).pic_path, path("g.bmp"));
    const QPointF nw = in_map(0, 0.25, 0.25);
    EXPECT_EQ(at(nw.x(), nw.y()), qRgb(255, 0, 0));
}

// A map whose two calibration points lie on one pixel, or on one position, has no extent. In
// the folder's search it is told once per file and run with 9651, naming it; as the current
// map the drawing ends with its message naming the file, told once as well (the status line
// names the picture at every drawing), and the map is never drawn at another map's corners.
TEST_F(MapPictures, AMapWithoutExtentIsToldOnceNamingIt)
{
    struct Case {
        const char* what;
        const char* name;
        std::string p1, p2;
    };
    const std::string at1 = std::to_string(semi(47.03)) + " " + std::to_string(semi(8.05));
    const std::string at2 = std::to_string(semi(47.07)) + " " + std::to_string(semi(8.1));
    const Case cases[] = {
        {"one pixel", "x1", "40.0 60.0 " + at1 + " A", "40.0 60.0 " + at2 + " B"},
        {"one position", "x2", "10.0 20.0 " + at1 + " A", "90.0 80.0 " + at1 + " B"},
    };
    picture("a.bmp");
    cal("a.cal", 47.0, 8.0, 47.1, 8.15);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string n = c.name;
        picture(n + ".bmp", 0, {qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0)});
        dir->write(n + ".cal", "Roamkit cal" + nl + "201" + nl + "X" + nl + "100 100" + nl + c.p1 + nl + c.p2 + nl +
                                   "0.0" + nl + "100" + nl);
        core::map_opts.zeigen_k_best = 0;
        draw("a.bmp");
        core::map_opts.zeigen_k_best = 1;
        boxes->box(core::lang_text(9651, path(n + ".cal")), platform::vbOK, true);
        for (int again = 0; again < 2; ++again) {
            draw("a.bmp");
            EXPECT_TRUE(boxes->done());
            EXPECT_EQ(map::karte_anz, 0);
            EXPECT_EQ(map::karte_at(0).pic_path, path("a.bmp"));
        }
        // The same map opened as the current map alone.
        core::map_opts.zeigen_k_best = 0;
        boxes->box(core::lang_text(9671, path(n + ".cal")), platform::vbOK, true);
        for (int again = 0; again < 2; ++again) {
            map::zeich_st& p = draw(n + ".bmp");
            EXPECT_TRUE(boxes->done());
            EXPECT_EQ(platform::from_q(p.aktion->text()), core::lang_text(7000, n + ".bmp"));
            EXPECT_EQ(map::drawn_any, 0);
        }
    }
    EXPECT_EQ(boxes->shown.size(), 4u);
}

TEST_F(MapPictures, APictureOfAnotherSizeThanItsCalibrationIsNamedAndItsOwnSizeKept)
{
    QImage img(120, 100, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QString::fromStdString(path("w.bmp"))));
    cal("w.cal", 47.0, 8.0, 47.1, 8.15);
    boxes->box_text(4790);
    draw("w.bmp");
    EXPECT_TRUE(boxes->done());
    EXPECT_EQ(map::karte[0].pic_w, 120);
    EXPECT_EQ(map::karte[0].pic_h, 100);
}

TEST_F(MapPictures, FourNeighbouringMapsAreTiledAndCroppedToTheirEdges)
{
    const Tiles tl = four_tiles();
    const double k = tl.k, e = tl.e;
    const auto& tiles = tl.sw;
    const auto& colour = tl.colour;
    // The folder's maps are found for the view of the drawing before.
    draw("t0.bmp");
    core::map_opts.zeigen_k_best = 1;
    core::map_opts.zeigen_k_best4 = 1;
    draw("t0.bmp");
    ASSERT_EQ(map::karte_anz, 3);
    for (int m = 0; m <= 3; ++m) {
        // Which tile map m is: its south-west corner.
        const auto& K = map::karte_at(m);
        size_t t = 0;
        while (t < 4 && !(std::abs(K.corner1.lat - semi(tiles[t].first - 0.01)) < 2 &&
                          std::abs(K.corner1.lon - semi(tiles[t].second - 0.01 * k)) < 2))
            ++t;
        ASSERT_LT(t, 4u);
        // The tile's centre and points just inside its own tile edges have its colour: the
        // black band of a neighbour never shows.
        for (auto [fx, fy] : {std::pair{0.5, 0.5},
                              {e / 100 + 0.03, 0.5},
                              {1 - e / 100 - 0.03, 0.5},
                              {0.5, e / 100 + 0.03},
                              {0.5, 1 - e / 100 - 0.03}}) {
            const QPointF q = in_map(m, fx, fy);
            if (q.x() < 0 || q.y() < 0 || q.x() >= map::draw_w || q.y() >= map::draw_h) continue;
            EXPECT_EQ(at(q.x(), q.y()), colour[t]) << "tile " << t << " at " << fx << "," << fy;
        }
        const QPointF c = in_map(m, 0.5, 0.5);
        EXPECT_EQ(map::hit_grid.at(int(std::lround(c.x())), int(std::lround(c.y())), 2), m + 1);
    }
    EXPECT_EQ(map::further_maps, 0);
}

}   // namespace
