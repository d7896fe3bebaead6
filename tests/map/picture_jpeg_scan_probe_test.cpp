// A progressive JPEG (as ImageMagick writes it) one of whose refinement scans says a band that
// starts one coefficient later than its data (start 1 made 2 or 6): the scan decodes its blocks from
// the wrong bits and ends a few bytes early; the bytes left over (9 to 18) are passed over as the
// stray bytes some writers leave, and the picture is drawn in silence with most of its pixels wrong.
// ImageMagick warns of each ("Corrupt JPEG data: N extraneous bytes before marker"). Such a picture
// should be refused naming it. The base is made in the test's folder from
//   convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm
// by the command given.
#include "picture_outside.h"

using namespace maptest;
using namespace outside;

namespace {

class JpegScanStart : public OutsideFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(JpegScanStart, IsRefusedAsImageMagickWarnsOfIt)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    const std::string b = made("convert base.ppm -quality 85 -interlace JPEG mp.jpg", "mp.jpg");
    ASSERT_FALSE(b.empty());
    std::string bytes;
    for (const Copy& k : jpeg_scan_fields(b))
        if (k.what == GetParam()) bytes = k.bytes;
    ASSERT_FALSE(bytes.empty()) << GetParam();
    dir->write("whole.jpg", b);
    const Ref whole = magick_ref(dir->file("whole.jpg").string());
    dir->write("copy.jpg", bytes);
    const Ref copy = magick_ref(dir->file("copy.jpg").string());
    ASSERT_NE(copy.said.find("extraneous bytes before marker"), std::string::npos) << copy.said;
    const std::optional<QImage> img = draw(bytes, ".jpg");
    EXPECT_FALSE(img.has_value() && !shows(*img, whole, 0)) << "drawn in silence: " << how(*img, whole);
}

INSTANTIATE_TEST_SUITE_P(Copies, JpegScanStart,
                         ::testing::Values("scan 9 start 1 made 2", "scan 10 start 1 made 2", "scan 10 start 1 made 6"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             std::string n = i.param;
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

// The same as a generated class: every scan header field of ImageMagick's progressive JPEG at its
// bounds.
class JpegMagickScans : public OutsideFixture {};

TEST_F(JpegMagickScans, EveryScanHeaderFieldAtItsBoundsIsRefusedOrDrawnWhole)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    sweep({"magick_progressive", "convert base.ppm -quality 85 -interlace JPEG mp.jpg", "mp.jpg"}, ".jpg",
          jpeg_scan_fields);
}

}   // namespace
