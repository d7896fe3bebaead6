// A sequential JPEG without restart intervals whose frame or scan header says fewer blocks than its
// coded data holds (a height or width made smaller, a larger sampling factor, a Huffman table's id
// or a scan's table choice changed, so that the codes end early) is drawn in silence: the blocks
// the header asks for are decoded and the rest of the coded data, hundreds of bytes, is passed
// over as if it were the stray bytes some writers leave before the end marker. The user sees half
// the map, or a map of the wrong colours, as if whole; ImageMagick warns of each ("Corrupt JPEG
// data: N extraneous bytes before marker 0xd9"). Such a picture should be refused naming it.
// Each base is made in the test's folder from
//   convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm
// by the command given with it.
#include "picture_outside.h"

using namespace maptest;
using namespace outside;

namespace {

// The copies found, each by itself: the base, the field changed, and the word of ImageMagick
// (djpeg says the same) on the copy.
struct Case {
    const char* what;
    const char* make;
    const char* file;
    const char* copy;   // the copy's name as jpeg_fields gives it
};
const Case kCases[] = {
    {"height_37", "cjpeg -quality 85 -outfile j420.jpg base.ppm", "j420.jpg", "height 75 made 37"},
    {"sampling_raised", "cjpeg -quality 85 -outfile j420.jpg base.ppm", "j420.jpg", "component 0 sampling 34 made 35"},
    {"scan_table_swapped", "cjpeg -quality 85 -outfile j420.jpg base.ppm", "j420.jpg", "scan component 0 tables 0 made 1"},
    {"huffman_id_swapped", "cjpeg -quality 85 -outfile j420.jpg base.ppm", "j420.jpg", "Huffman table 3 id 1 made 0"},
    {"width_92_444", "cjpeg -quality 85 -sample 1x1 -outfile j444.jpg base.ppm", "j444.jpg", "width 100 made 92"},
    {"height_67_444", "cjpeg -quality 85 -sample 1x1 -outfile j444.jpg base.ppm", "j444.jpg", "height 75 made 67"},
    {"width_50_grey", "cjpeg -quality 85 -grayscale -outfile jg.jpg base.ppm", "jg.jpg", "width 100 made 50"},
};

class JpegFrameShort : public OutsideFixture, public ::testing::WithParamInterface<Case> {};
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

TEST_P(JpegFrameShort, IsRefusedAsImageMagickWarnsOfIt)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0,
                      "ImageMagick and cjpeg");
    const Case& c = GetParam();
    const std::string b = made(c.make, c.file);
    ASSERT_FALSE(b.empty());
    std::string bytes;
    for (const Copy& k : jpeg_fields(b))
        if (k.what == c.copy) bytes = k.bytes;
    ASSERT_FALSE(bytes.empty()) << c.copy;
    dir->write("whole.jpg", b);
    const Ref whole = magick_ref(dir->file("whole.jpg").string());
    dir->write("copy.jpg", bytes);
    const Ref copy = magick_ref(dir->file("copy.jpg").string());
    ASSERT_NE(copy.said.find("extraneous bytes before marker 0xd9"), std::string::npos) << copy.said;
    const std::optional<QImage> img = draw(bytes, ".jpg");
    EXPECT_FALSE(img.has_value() && !shows(*img, whole, 0)) << "drawn in silence: " << how(*img, whole);
}

INSTANTIATE_TEST_SUITE_P(Copies, JpegFrameShort, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.what); });

// The same as a generated class: every frame, scan, table and restart field of sequential JPEGs
// without restart intervals (4:2:0, 4:4:4, 4:2:2, 4:4:0, 4:1:1, grey) set to its bounds.
const std::vector<Base>& sequential_bases()
{
    static const std::vector<Base> b = {
        {"baseline420", "cjpeg -quality 85 -outfile j420.jpg base.ppm", "j420.jpg"},
        {"s444", "cjpeg -quality 85 -sample 1x1 -outfile j444.jpg base.ppm", "j444.jpg"},
        {"s422", "cjpeg -quality 85 -sample 2x1 -outfile j422.jpg base.ppm", "j422.jpg"},
        {"s440", "cjpeg -quality 85 -sample 1x2 -outfile j440.jpg base.ppm", "j440.jpg"},
        {"s411", "cjpeg -quality 85 -sample 4x1 -outfile j411.jpg base.ppm", "j411.jpg"},
        {"grey", "cjpeg -quality 85 -grayscale -outfile jg.jpg base.ppm", "jg.jpg"},
    };
    return b;
}

class JpegSequentialFields : public OutsideFixture, public ::testing::WithParamInterface<Base> {};

TEST_P(JpegSequentialFields, EveryFieldAtItsBoundsIsRefusedOrDrawnWhole)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0,
                      "ImageMagick and cjpeg");
    sweep(GetParam(), ".jpg", jpeg_fields);
}

INSTANTIATE_TEST_SUITE_P(Writers, JpegSequentialFields, ::testing::ValuesIn(sequential_bases()),
                         [](const ::testing::TestParamInfo<Base>& i) { return std::string(i.param.name); });

class JpegFramePath : public OutsidePathFixture {};

// Chosen with "Karte kalibrieren": told naming the picture, not shown as half a map.
TEST_F(JpegFramePath, AHeightMadeSmallerIsToldWhenChosenToCalibrate)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0,
                      "ImageMagick and cjpeg");
    const std::string b = made("cjpeg -quality 85 -outfile j420.jpg base.ppm", "j420.jpg");
    std::string bytes;
    for (const Copy& k : jpeg_fields(b))
        if (k.what == "height 75 made 37") bytes = k.bytes;
    ASSERT_FALSE(bytes.empty());
    const auto [named, shown] = calibrate("scan.jpg", bytes);
    EXPECT_TRUE(named);
    EXPECT_FALSE(shown.has_value()) << "shown " << shown->width() << "x" << shown->height();
}

}   // namespace
