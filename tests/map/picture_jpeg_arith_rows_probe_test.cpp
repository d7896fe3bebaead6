// An arithmetic-coded JPEG whose frame says fewer rows or columns of MCUs than its coded data
// holds, on the map path. The pictures are made in the test's folder by
//   convert -size 40x40 xc:gray50 -colorspace Gray f.pgm && cjpeg -grayscale -arithmetic f.pgm
//   convert -size 48x48 xc:'#4080c0' c.ppm && cjpeg -sample 2x2 -arithmetic c.ppm
//   convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm &&
//     convert base.ppm -crop 8x75+0+0 +repage -colorspace Gray b8.pgm && cjpeg -grayscale -progressive -arithmetic b8.pgm
// and the frame's height or width (SOF9/SOF10 bytes 5-8) lowered by hand by one MCU. ImageMagick
// draws each copy cut without a word; the coded data still holds the rows and columns cut off.
// Drawn cut today, and left so: an arithmetic decoder takes any bits for codes and never meets
// one that is none, and the only sign it gives (the bytes it leaves over before the end marker)
// has a slack of 8 bytes that a flat row or column fits in (see `jpeg_arithmetic_whole`).
// Run with --gtest_also_run_disabled_tests.
#include "picture_outside.h"

using namespace maptest;
using namespace outside;

namespace {

class JpegArithRows : public OutsideFixture {};

TEST_F(JpegArithRows, DISABLED_AFrameSaidShorterOrNarrowerThanItsArithmeticCodedDataIsRefused)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0, "ImageMagick and cjpeg");
    struct Case {
        const char* make;
        size_t at;   // the field lowered: 5 height, 7 width
        int by;
    };
    const Case kCases[] = {
        {"convert -size 40x40 xc:gray50 -colorspace Gray f.pgm && cjpeg -grayscale -arithmetic -outfile a.jpg f.pgm", 5, 8},
        {"convert -size 40x40 xc:gray50 -colorspace Gray f.pgm && cjpeg -grayscale -arithmetic -outfile a.jpg f.pgm", 7, 8},
        {"convert -size 48x48 xc:'#4080c0' c.ppm && cjpeg -sample 2x2 -arithmetic -outfile a.jpg c.ppm", 5, 16},
        {"convert base.ppm -crop 8x75+0+0 +repage -colorspace Gray b8.pgm && cjpeg -grayscale -progressive -arithmetic "
         "-outfile a.jpg b8.pgm",
         5, 8},
    };
    for (const Case& c : kCases) {
        const std::string whole = made(c.make, "a.jpg");
        ASSERT_FALSE(whole.empty()) << c.make;
        size_t sof = whole.find("\xFF\xC9");
        if (sof == std::string::npos) sof = whole.find("\xFF\xCA");
        ASSERT_NE(sof, std::string::npos) << c.make;
        const uint64_t was = be(whole, sof + c.at, 2);
        SCOPED_TRACE(std::string(c.make) + ": " + (c.at == 5 ? "height " : "width ") + std::to_string(was) + " said " +
                     std::to_string(was - uint64_t(c.by)));
        const std::optional<QImage> img = draw(be_put(whole, sof + c.at, 2, was - uint64_t(c.by)), ".jpg");
        EXPECT_FALSE(img.has_value()) << "drawn " << img->width() << "x" << img->height() << " in silence";
    }
}

}   // namespace
