// Folder maps whose picture is damaged in ways a reader meets only while decoding (a GIF or a
// JPEG cut inside its picture data, a BMP cut inside its rows), and an unreadable picture with
// "4 auf einmal": the map leaves the choice of the best map and the good map covering the view
// is drawn on the window and printed.
#include "print/print_fixture.h"
#include "support/need_tool.h"

#include "app/shell.h"
#include "core/map_settings.h"
#include "core/track.h"
#include "map/map_util.h"
#include "map/render/calfile.h"
#include "map/render/drawing.h"
#include "map/render/labels.h"
#include "map/render/mapfind.h"
#include "map/render/mapstate.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/cp1252.h"

#include <QBuffer>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <fstream>
#include <regex>

namespace test {
namespace {

class MapPictureDamageTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        map::map_render_reset();
        map::drawing_reset();
        core::track_reset();
        core::map_opts = core::MapOptions{};
        app::zeich_state = 0;
        map::map_window_install();
        print::print_install();
    }
    void TearDown() override
    {
        maptest::map_window_uninstall();
        map::map_render_reset();
        core::track_reset();
        core::map_opts = core::MapOptions{};
        PrintTest::TearDown();
    }
};

// The colours of a printed page (pdftoppm at 40 dpi, ImageMagick's unique colours).
std::vector<std::array<int, 3>> page_colours(const std::filesystem::path& pdf)
{
    const std::string png = pdf.string() + "-r";
    run_tool("pdftoppm -r 40 -png -singlefile '" + pdf.string() + "' '" + png + "'");
    const std::string out = run_tool("convert '" + png + ".png' -unique-colors -depth 8 txt:-");
    std::vector<std::array<int, 3>> v;
    const std::regex rgb("\\((\\d+),(\\d+),(\\d+)");
    for (std::sregex_iterator it(out.begin(), out.end(), rgb), end; it != end; ++it)
        v.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3])});
    return v;
}

std::string read_file(const std::filesystem::path& f)
{
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(MapPictureDamageTest, AMapWhosePictureIsDamagedInItsDataLeavesTheChoice)
{
    ROAMKIT_NEED_TOOL(!run_tool("command -v pdftoppm >/dev/null && command -v convert >/dev/null && echo yes").empty(),
                      "pdftoppm or ImageMagick's convert");
    const std::string nl = "\r\n";
    const auto semi = [](double d) { return std::to_string(std::llround(d / 180 * 2147483648.0)); };
    const auto cal = [&](const std::filesystem::path& f, double lat0, double lon0, double lat1, double lon1) {
        std::ofstream(f, std::ios::binary)
            << "Roamkit cal" << nl << "201" << nl << "T" << nl << "100 100" << nl << "0.0 0.0 " << semi(lat0) << " "
            << semi(lon0) << " A" << nl << "100.0 100.0 " << semi(lat1) << " " << semi(lon1) << " B" << nl << "0.0"
            << nl << "100" << nl << nl;
    };
    // Whole pictures of 100 x 100 pixels written by ImageMagick, then cut inside their data.
    const std::filesystem::path src = dir().path() / "src";
    std::filesystem::create_directories(src);
    run_tool("convert -size 100x100 plasma:fractal -colors 64 '" + (src / "p.gif").string() + "'");
    run_tool("convert -size 100x100 plasma:fractal -quality 90 '" + (src / "p.jpg").string() + "'");
    run_tool("convert -size 100x100 plasma:fractal -type TrueColor '" + (src / "p.bmp").string() + "'");
    const std::string gif = read_file(src / "p.gif"), jpg = read_file(src / "p.jpg"), bmp = read_file(src / "p.bmp");
    ASSERT_GT(gif.size(), 2000u);
    ASSERT_GT(jpg.size(), 2000u);
    ASSERT_GT(bmp.size(), 30000u);
    // Whole pictures count as whole, also a progressive JPEG, a GIF of two frames with its
    // extensions, a bottom-up and a top-down BMP of 8 bits in run-length code and one of 8 bits
    // uncompressed, and the cut ones as cut.
    run_tool("convert -size 100x100 plasma:fractal -interlace Plane '" + (src / "i.jpg").string() + "'");
    run_tool("convert -delay 20 -size 100x100 plasma:fractal xc:blue -loop 0 '" + (src / "a.gif").string() + "'");
    run_tool("convert -size 100x100 plasma:fractal -type Palette '" + (src / "8.bmp").string() + "'");
    run_tool("convert -size 100x100 plasma:fractal -type Palette -flip -define bmp:top-down=true '" +
             (src / "8t.bmp").string() + "'");
    run_tool("convert -size 100x100 plasma:fractal -type Palette -compress None '" + (src / "8u.bmp").string() + "'");
    for (const char* f : {"p.gif", "p.jpg", "p.bmp", "i.jpg", "a.gif", "8.bmp", "8t.bmp", "8u.bmp"}) {
        ASSERT_TRUE(std::filesystem::exists(src / f)) << f;
        EXPECT_TRUE(map::picture_whole((src / f).string())) << f;
        const std::string b = read_file(src / f);
        std::ofstream(src / (std::string("cut-") + f), std::ios::binary) << b.substr(0, b.size() * 3 / 4);
        EXPECT_FALSE(map::picture_whole((src / (std::string("cut-") + f)).string())) << f;
    }
    std::string noise(4096, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    const struct {
        const char* what;
        std::string name, bytes;
        bool four;   // "4 auf einmal"
    } cases[] = {
        {"a GIF cut in the middle of its picture data", "b.gif", gif.substr(0, gif.size() / 2), false},
        {"a GIF cut after its picture's descriptor", "b.gif", gif.substr(0, gif.find(',') + 11), false},
        {"a JPEG cut in the middle of its scan", "b.jpg", jpg.substr(0, jpg.size() / 2), false},
        {"a BMP cut in the middle of its rows", "b.bmp", bmp.substr(0, bmp.size() / 2), false},
        {"random bytes, 4 at once", "b.bmp", noise, true},
        {"a GIF cut in the middle of its picture data, 4 at once", "b.gif", gif.substr(0, gif.size() / 2), true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path folder = dir().path() / ("maps" + std::to_string(n++));
        std::filesystem::create_directories(folder);
        map::pic_slots_reset();
        map::cal_told_reset();
        QImage good(100, 100, QImage::Format_RGB32);
        good.fill(qRgb(255, 0, 0));
        ASSERT_TRUE(good.save(QString::fromStdString((folder / "g.bmp").string()), "BMP"));
        cal(folder / "g.cal", 47.0, 8.0, 47.1, 8.15);
        std::ofstream(folder / c.name, std::ios::binary) << c.bytes;
        cal(folder / "b.cal", 47.0, 8.0, 47.2, 8.15);
        const std::string bad = (folder / c.name).string();

        map::karte_dir = (folder / "g.bmp").string();
        map::cal_file = (folder / "g.cal").string();
        map::cal_state = 0;
        core::map_opts.zeigen_k_best = 0;
        core::map_opts.zeigen_k_best4 = c.four ? 1 : 0;
        map::zeich_st& p = map::zeich_st::instance();
        map::panel.zeigen_w = 0, map::panel.zeigen_r = 0, map::panel.zeigen_t = 0, map::panel.zeigen_k = 1;
        map::panel.gesamt_k = 1, map::panel.massstab_akt = 0, map::panel.massstab_feld = "1 : 25 000";
        core::map_opts.quer = 1;
        p.panel_put();
        map::zeich::instance().resize(600, 300);
        p.OK_Click(0);   // the view of g, in which the folder's maps are found
        core::map_opts.zeigen_k_best = 1;
        p.panel_put();
        const auto good_drawn = [&] {
            ASSERT_EQ(map::karte_anz, 0);
            EXPECT_EQ(map::karte_at(0).pic_path, (folder / "g.bmp").string());
            EXPECT_EQ(map::drawn_any, 1);
            // red (the good map) fills a good part of the window
            const QImage& store = map::zeich::instance().store();
            int red = 0, all = 0;
            for (int y = 0; y < store.height(); y += 4)
                for (int x = 0; x < store.width(); x += 4, ++all) red += store.pixel(x, y) == qRgb(255, 0, 0);
            EXPECT_GT(red, all / 10);
        };
        {
            Scripted s;
            s.box(core::lang_text(9680, bad), platform::vbOK, true);
            p.OK_Click(0);
            good_drawn();
            EXPECT_TRUE(s.done());
        }
        {
            Scripted s;   // told once: no box, no question of the empty view
            p.Massstab_akt[1]->click();
            p.OK[0]->click();
            good_drawn();
        }
        const size_t before = printers.submitted.size();
        {
            Scripted s;
            expect_choice(s, "Office Laser");
            p.OK[1]->click();
        }
        ASSERT_EQ(printers.submitted.size(), before + 1);
        bool red = false;
        for (const auto& col : page_colours(printers.submitted.back()))
            red = red || (col[0] > 200 && col[1] < 60 && col[2] < 60);
        EXPECT_TRUE(red) << "the good map on the sheet";
    }
}

}   // namespace
}   // namespace test
