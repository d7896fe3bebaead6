// A PNG whose header chunk says other than its data while the chunk's checksum sums the changed
// bytes (a writer that puts a wrong height or colour type in and sums what it wrote): the PNG's
// checksums cannot judge it, and the program draws it in silence. A height made smaller draws the
// upper rows only (ImageMagick: "IDAT: Too much image data"); a palette picture whose colour type
// says grey draws its colour numbers as grey levels (ImageMagick: "PLTE: ignored in grayscale
// PNG"). Such a picture should be refused naming it, or drawn as the whole picture. Each base is
// made in the test's folder from
//   convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm
// by the command given with it.
#include "picture_outside.h"

using namespace maptest;
using namespace outside;

namespace {

struct Case {
    const char* what;
    const char* make;
    const char* file;
    const char* copy;   // the copy's name as png_fields gives it
    const char* magick_says;
};
const Case kCases[] = {
    {"height_74", "convert base.ppm png24:p.png", "p.png", "height 75 made 74, checksum made anew", "Too much image data"},
    {"height_1", "convert base.ppm png24:p.png", "p.png", "height 75 made 1, checksum made anew", "Too much image data"},
    {"palette_as_grey", "convert base.ppm -colors 16 png8:p8.png", "p8.png", "colour type 3 made 0, checksum made anew",
     "PLTE: ignored in grayscale PNG"},
};

class PngHeaderSummed : public OutsideFixture, public ::testing::WithParamInterface<Case> {};
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

TEST_P(PngHeaderSummed, IsRefusedOrDrawnWhole)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    const Case& c = GetParam();
    const std::string b = made(c.make, c.file);
    ASSERT_FALSE(b.empty());
    std::string bytes;
    for (const Copy& k : png_fields(b, true))
        if (k.what == c.copy) bytes = k.bytes;
    ASSERT_FALSE(bytes.empty()) << c.copy;
    dir->write("whole.png", b);
    const Ref whole = magick_ref(dir->file("whole.png").string());
    dir->write("copy.png", bytes);
    const Ref copy = magick_ref(dir->file("copy.png").string());
    ASSERT_NE(copy.said.find(c.magick_says), std::string::npos) << copy.said;
    for (const char* as : {".jpg", ".bmp"}) {
        SCOPED_TRACE(as);
        const std::optional<QImage> img = draw(bytes, as);
        EXPECT_FALSE(img.has_value() && !shows(*img, whole, 0)) << "drawn in silence: " << how(*img, whole);
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, PngHeaderSummed, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.what); });

// The same as a generated class: every header field of PNGs of several writers and layouts set to
// its bounds, the checksum made anew.
const std::vector<Base>& png_bases()
{
    static const std::vector<Base> b = {
        {"rgb", "convert base.ppm png24:p.png", "p.png"},
        {"palette", "convert base.ppm -colors 16 png8:p8.png", "p8.png"},
        {"grey", "convert base.ppm -colorspace Gray png:pg.png", "pg.png"},
        {"rgba", "convert base.ppm -alpha set -channel A -fx 'i/w' png32:pa.png", "pa.png"},
        {"rgb16", "convert base.ppm -depth 16 png48:p16.png", "p16.png"},
        {"interlaced", "convert base.ppm -interlace PNG png24:pi.png", "pi.png"},
        {"netpbm", "pnmtopng base.ppm > pn.png", "pn.png"},
        {"netpbm_bilevel", "ppmtopgm base.ppm | pamthreshold | pnmtopng > pb.png", "pb.png"},
    };
    return b;
}

class PngSummedFields : public OutsideFixture, public ::testing::WithParamInterface<Base> {};

TEST_P(PngSummedFields, EveryHeaderFieldAtItsBoundsIsRefusedOrDrawnWhole)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v pnmtopng >/dev/null") == 0,
                      "ImageMagick and netpbm");
    sweep(GetParam(), ".jpg", [](const std::string& b) { return png_fields(b, true); });
}

INSTANTIATE_TEST_SUITE_P(Writers, PngSummedFields, ::testing::ValuesIn(png_bases()),
                         [](const ::testing::TestParamInfo<Base>& i) { return std::string(i.param.name); });

}   // namespace
