#include "core/lang.h"
#include "map/render/mapfind.h"
#include "map_util.h"
#include "support/scripted.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

using namespace maptest;
using map::karte;

namespace {

const std::string nl = "\r\n";

// A calibration file of a 100 x 100 pixel picture, north up, from its lower-left to its
// upper-right corner (degrees).
std::string cal_text(double lat0, double lon0, double lat1, double lon1, const std::string& stretch = "0.0")
{
    return "Roamkit cal" + nl + "201" + nl + "T" + nl + "100 100" + nl + "0.0 0.0 " + std::to_string(semi(lat0)) + " " +
           std::to_string(semi(lon0)) + " A" + nl + "100.0 100.0 " + std::to_string(semi(lat1)) + " " +
           std::to_string(semi(lon1)) + " B" + nl + stretch + nl + "100" + nl;
}

class MapFind : public MapTest {
protected:
    void picture(const std::string& name, int w = 8, int h = 6, Qt::GlobalColor c = Qt::red)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        ASSERT_TRUE(img.save(QString::fromStdString(dir->file(name).string())));
    }
    std::string p(const std::string& name) const { return dir->file(name).string(); }
    std::vector<std::string> found() const
    {
        std::vector<std::string> r;
        for (int i = 0; i <= map::karte_anz; ++i)
            r.push_back(std::filesystem::path(karte[size_t(i)].cal_path).filename().string());
        return r;
    }
};

TEST_F(MapFind, CoveringMapsNearestFirstInTheFolderOrder)
{
    use(0);
    view(47.0, 8.0, 47.2, 8.4);
    // far, near, outside the view, near again (same box as b), upper-case names, no picture,
    // refused calibration, coincident points
    dir->write("a.cal", cal_text(47.15, 8.3, 47.25, 8.5));
    picture("a.jpg");
    dir->write("b.cal", cal_text(47.05, 8.1, 47.15, 8.3));
    picture("b.bmp");
    picture("b.jpg");   // the .bmp comes first
    dir->write("c.cal", cal_text(46.0, 7.0, 46.1, 7.1));
    dir->write("c.gif", "GIF89a");
    dir->write("d.cal", cal_text(47.05, 8.1, 47.15, 8.3));
    picture("d.jpg");
    dir->write("E.CAL", cal_text(47.0, 8.0, 47.3, 8.5));
    picture("E.BMP");
    dir->write("f.cal", cal_text(47.0, 8.0, 47.2, 8.4));   // no picture
    dir->write("g.cal", cal_text(47.0, 8.0, 47.2, 8.4, "-100.0"));
    picture("g.jpg");
    dir->write("h.cal", cal_text(47.1, 8.2, 47.1, 8.2));
    picture("h.jpg");
    dir->write("notes.txt", "x");
    map::cal_file = p("b.cal");

    {
        test::Scripted s;
        // b has two pictures; g.cal is refused (line 7, the stretch); h's points coincide
        s.box_text(4781).box_text(9654).box(core::lang_text(9651, p("h.cal")), platform::vbOK, true);
        map::map_find(false);
    }
    EXPECT_EQ(found(), (std::vector<std::string>{"a.cal", "b.cal", "c.cal", "d.cal", "E.CAL"}));
    EXPECT_EQ(karte[1].pic_path, p("b.bmp"));
    EXPECT_EQ(karte[2].pic_path, p("c.gif"));
    EXPECT_EQ(karte[4].pic_path, p("E.BMP"));

    {
        test::Scripted s;   // b's pictures, g's and h's faults were told at the first search
        map::map_find(true);
    }
    // b's and d's boxes are centred on the view centre, E's 0.05 degrees and a's 0.2 away
    EXPECT_EQ(found(), (std::vector<std::string>{"b.cal", "d.cal", "E.CAL", "a.cal"}));
    for (int i = 1; i <= map::karte_anz; ++i) EXPECT_LE(karte[size_t(i - 1)].view_dist, karte[size_t(i)].view_dist);
    EXPECT_EQ(karte[0].view_dist, karte[1].view_dist);
    // each record carries its own fit
    EXPECT_LT(metres(karte[3].corner1, pos(47.15, 8.3)), 5);
    EXPECT_LT(metres(karte[2].corner2, pos(47.3, 8.5)), 5);
}

TEST_F(MapFind, FolderWithoutMaps)
{
    map::cal_file = p("none.cal");
    map::map_find(true);
    EXPECT_EQ(map::karte_anz, -1);
}

TEST_F(MapFind, PictureSlots)
{
    for (int i = 0; i < 5; ++i) picture("p" + std::to_string(i) + ".jpg");
    // one slot unless both map options are ticked
    EXPECT_EQ(map::map_load_picture(p("p0.jpg")), 0);
    EXPECT_EQ(map::map_load_picture(p("p1.jpg")), 0);
    EXPECT_EQ(map::pic_slot[0].path, p("p1.jpg"));
    EXPECT_EQ(map::pic_slot[0].full, QSize(8, 6));

    core::map_opts.zeigen_k_best = 1;
    core::map_opts.zeigen_k_best4 = 1;
    EXPECT_EQ(map::map_load_picture(p("p1.jpg")), 0);   // already there
    EXPECT_EQ(map::map_load_picture(p("p2.jpg")), 1);
    EXPECT_EQ(map::map_load_picture(p("p3.jpg")), 2);
    EXPECT_EQ(map::map_load_picture(p("p4.jpg")), 3);
    EXPECT_EQ(map::pic_slot_top, 3);
    std::filesystem::remove(dir->file("p3.jpg"));
    EXPECT_EQ(map::map_load_picture(p("p3.jpg")), 2);   // only its use refreshed: not read again
    // the least recently used slot (p1 in slot 0) takes the next picture
    EXPECT_EQ(map::map_load_picture(p("p0.jpg")), 0);
    EXPECT_EQ(map::map_load_picture(p("p1.jpg")), 1);   // then p2's slot

    // unloading keeps slot 0
    EXPECT_EQ(map::map_load_picture(""), 0);
    EXPECT_EQ(map::pic_slot_top, -1);
    EXPECT_TRUE(map::pic_slot[1].path.empty());
    EXPECT_TRUE(map::pic_slot[3].image.isNull());
    std::filesystem::remove(dir->file("p0.jpg"));
    EXPECT_EQ(map::map_load_picture(p("p0.jpg")), 0);
    EXPECT_FALSE(map::pic_slot[0].image.isNull());
}

TEST_F(MapFind, ScaledReadsAndUnreadablePictures)
{
    picture("big.bmp", 400, 300, Qt::blue);
    EXPECT_EQ(map::map_load_picture(p("big.bmp"), QSize(100, 60)), 0);
    EXPECT_EQ(map::pic_slot[0].full, QSize(400, 300));
    EXPECT_EQ(map::pic_slot[0].image.size(), QSize(100, 75));   // covers the wanted size, shape kept
    EXPECT_EQ(map::pic_slot[0].image.pixelColor(50, 40), QColor(Qt::blue));
    map::map_load_picture(p("big.bmp"), QSize(80, 50));   // coarse enough: kept
    EXPECT_EQ(map::pic_slot[0].image.size(), QSize(100, 75));
    map::map_load_picture(p("big.bmp"), QSize(200, 150));   // finer needed: read again
    EXPECT_EQ(map::pic_slot[0].image.size(), QSize(200, 150));
    map::map_load_picture(p("big.bmp"));   // full size
    EXPECT_EQ(map::pic_slot[0].image.size(), QSize(400, 300));

    dir->write("broken.jpg", "not a picture");
    EXPECT_THROW(map::map_load_picture(p("broken.jpg")), std::exception);
    EXPECT_THROW(map::map_load_picture(p("missing.jpg")), std::exception);
    EXPECT_EQ(map::pic_slot[0].path, p("big.bmp"));   // the slot keeps what it had
}

}   // namespace
