// A stuffed 0xFF byte (FF 00: eight more fill one-bits) after the last interval, right before the
// end marker, alone or after fill bytes: no block can be coded in one-bits only, and ImageMagick
// draws the picture whole without a word; the map path must draw it whole too.
// The picture: convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm &&
//              cjpeg -quality 85 -outfile s.jpg base.ppm, FF 00 put before FF D9 by hand.
#include "picture_outside.h"

using namespace maptest;
using namespace outside;

namespace {

class JpegStuffedFill : public OutsideFixture {};

TEST_F(JpegStuffedFill, AStuffedFillByteBeforeTheEndMarkerIsDrawnWhole)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0, "ImageMagick and cjpeg");
    const std::string whole = made("cjpeg -quality 85 -outfile s.jpg base.ppm", "s.jpg");
    ASSERT_FALSE(whole.empty());
    const Ref ref = magick_ref(dir->file("s.jpg").string());
    ASSERT_FALSE(ref.rgba.empty()) << ref.said;
    for (const std::string tail : {std::string("\xFF\x00", 2), std::string("\xFF\xFF\x00", 3)}) {
        SCOPED_TRACE(std::to_string(tail.size()) + " bytes ending in FF 00 before the end marker");
        const std::string copy = whole.substr(0, whole.size() - 2) + tail + "\xFF\xD9";
        dir->write("t.jpg", copy);
        const Ref cref = magick_ref(dir->file("t.jpg").string());
        ASSERT_EQ(cref.said, "");
        ASSERT_EQ(most_off(cref.rgba, ref.rgba), 0);
        const std::optional<QImage> img = draw(copy, ".jpg");
        ASSERT_TRUE(img.has_value()) << "refused";
        EXPECT_TRUE(shows(*img, ref, 0)) << how(*img, ref);
    }
}

}   // namespace
