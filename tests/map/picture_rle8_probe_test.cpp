// ImageMagick writes an 8-bit run-length coded BMP whose width is not a multiple of 4 with the runs
// of each line covering the line's padding as well (a picture 1 pixel wide: a run of 4 pixels, then
// the end of the line). ImageMagick, as other readers, draws such a file without a word, each line
// cut at the picture's width. The program refuses it, on every path, as a damaged picture: a map
// scanned and saved so cannot be opened. Each picture is made in the test's folder from
//   convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm
// by the command given with it, and held to ImageMagick's reading of it.
#include "picture_outside.h"

using namespace maptest;
using namespace outside;

namespace {

const std::vector<Base>& rle8_bases()
{
    static const std::vector<Base> b = {
        {"w1x1", "convert -size 1x1 xc:red -type palette -compress RLE bmp3:d.bmp", "d.bmp"},
        {"w101x3", "convert base.ppm -resize 101x3! -colors 30 -type palette -compress RLE bmp3:e1.bmp", "e1.bmp"},
        {"w102x3", "convert base.ppm -resize 102x3! -colors 30 -type palette -compress RLE bmp3:e2.bmp", "e2.bmp"},
        {"w103x3_v5", "convert base.ppm -resize 103x3! -colors 30 -type palette -compress RLE bmp:e3.bmp", "e3.bmp"},
        {"w257x2", "convert base.ppm -resize 257x2! -colors 30 -type palette -compress RLE bmp3:e.bmp", "e.bmp"},
        {"w99x75", "convert base.ppm -resize 99x75! -colors 200 -type palette -compress RLE bmp3:e4.bmp", "e4.bmp"},
    };
    return b;
}

class Rle8Widths : public OutsideFixture, public ::testing::WithParamInterface<Base> {};

TEST_P(Rle8Widths, ImageMagicksRunLengthBmpIsDrawnAsImageMagickDrawsIt)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    const Base& b = GetParam();
    const std::string bytes = made(b.make, b.file);
    ASSERT_FALSE(bytes.empty()) << b.make;
    ASSERT_EQ(le(bytes, 30, 4), 1u) << "run-length coded";
    dir->write("whole.bmp", bytes);
    const Ref ref = magick_ref(dir->file("whole.bmp").string());
    ASSERT_FALSE(ref.rgba.empty()) << ref.said;
    EXPECT_EQ(ref.said, "");
    const std::optional<QImage> img = draw(bytes, ".bmp");
    ASSERT_TRUE(img.has_value()) << "refused";
    EXPECT_TRUE(shows(*img, ref, 0)) << how(*img, ref);
}

INSTANTIATE_TEST_SUITE_P(Writers, Rle8Widths, ::testing::ValuesIn(rle8_bases()),
                         [](const ::testing::TestParamInfo<Base>& i) { return std::string(i.param.name); });

class Rle8Path : public OutsidePathFixture {};

// Chosen with "Karte kalibrieren": shown without a word, as ImageMagick draws it.
TEST_F(Rle8Path, ChosenToCalibrateItIsShownWhole)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    const std::string bytes =
        made("convert base.ppm -resize 99x75! -colors 200 -type palette -compress RLE bmp3:c.bmp", "c.bmp");
    ASSERT_FALSE(bytes.empty());
    const Ref ref = magick_ref(dir->file("c.bmp").string());
    ASSERT_FALSE(ref.rgba.empty()) << ref.said;
    const auto [named, shown] = calibrate("scan.bmp", bytes);
    EXPECT_FALSE(named) << "told as a damaged picture";
    EXPECT_TRUE(app::cal_mode);
    ASSERT_TRUE(shown.has_value()) << "not shown";
    EXPECT_TRUE(shows(*shown, ref, 0)) << how(*shown, ref);
}

}   // namespace
