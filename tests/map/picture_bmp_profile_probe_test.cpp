// A BMP of the 124-byte header with a colour profile embedded after its pixels (colour space
// "MBED", the profile's offset counted from the start of the info header, its size; as ImageMagick
// writes a picture that carries a profile) is refused as a damaged picture, on every path, also
// when chosen to calibrate. ImageMagick draws it without a word, and so should the program. Each
// picture is made in the test's folder from
//   convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm
// by the command given with it; the 8-bit picture with a profile is drawn, the 24- and 32-bit ones
// are refused (the profile is Ghostscript's default RGB profile, of Debian's libgs-common).
#include "picture_outside.h"

using namespace maptest;
using namespace outside;

namespace {

const std::vector<Base>& profile_bases()
{
    static const std::vector<Base> b = {
        {"rgb24", "convert base.ppm -profile /usr/share/color/icc/ghostscript/default_rgb.icc bmp:icc.bmp", "icc.bmp"},
        {"palette8",
         "convert base.ppm -colors 200 -type palette -profile /usr/share/color/icc/ghostscript/default_rgb.icc "
         "bmp:icc8.bmp",
         "icc8.bmp"},
        {"rgba32",
         "convert base.ppm -alpha set -channel A -fx 0.5 -profile /usr/share/color/icc/ghostscript/default_rgb.icc "
         "bmp:icc32.bmp",
         "icc32.bmp"},
    };
    return b;
}

class BmpProfile : public OutsideFixture, public ::testing::WithParamInterface<Base> {};

TEST_P(BmpProfile, AnEmbeddedProfileAfterThePixelsIsDrawnAsImageMagickDrawsIt)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && test -f /usr/share/color/icc/ghostscript/default_rgb.icc") == 0,
                      "ImageMagick and Ghostscript's profiles");
    const Base& b = GetParam();
    const std::string bytes = made(b.make, b.file);
    ASSERT_FALSE(bytes.empty()) << b.make;
    // laid out as the 124-byte header says: colour space "MBED", the profile right after the pixels
    ASSERT_EQ(le(bytes, 14, 4), 124u);
    ASSERT_EQ(le(bytes, 70, 4), 0x4D424544u);
    const size_t pixels_end = le(bytes, 10, 4) + le(bytes, 34, 4);
    ASSERT_EQ(14 + le(bytes, 126, 4), pixels_end);
    ASSERT_EQ(pixels_end + le(bytes, 130, 4), bytes.size());
    dir->write("whole.bmp", bytes);
    const Ref ref = magick_ref(dir->file("whole.bmp").string());
    ASSERT_FALSE(ref.rgba.empty()) << ref.said;
    EXPECT_EQ(ref.said, "");
    const std::optional<QImage> img = draw(bytes, ".bmp");
    ASSERT_TRUE(img.has_value()) << "refused";
    EXPECT_TRUE(shows(*img, ref, 0)) << how(*img, ref);
}

INSTANTIATE_TEST_SUITE_P(Writers, BmpProfile, ::testing::ValuesIn(profile_bases()),
                         [](const ::testing::TestParamInfo<Base>& i) { return std::string(i.param.name); });

class BmpProfilePath : public OutsidePathFixture {};

TEST_F(BmpProfilePath, ChosenToCalibrateItIsShownWithoutAWord)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && test -f /usr/share/color/icc/ghostscript/default_rgb.icc") == 0,
                      "ImageMagick and Ghostscript's profiles");
    const std::string bytes =
        made("convert base.ppm -profile /usr/share/color/icc/ghostscript/default_rgb.icc bmp:icc.bmp", "icc.bmp");
    ASSERT_FALSE(bytes.empty());
    const Ref ref = magick_ref(dir->file("icc.bmp").string());
    ASSERT_FALSE(ref.rgba.empty()) << ref.said;
    const auto [named, shown] = calibrate("scan.bmp", bytes);
    EXPECT_FALSE(named) << "told as a damaged picture";
    ASSERT_TRUE(shown.has_value()) << "not shown";
    EXPECT_TRUE(shows(*shown, ref, 0)) << how(*shown, ref);
}

}   // namespace
