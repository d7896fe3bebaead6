// A JPEG with a restart interval per row of MCUs whose frame says a row fewer than its intervals:
// the restart marker after the last interval the frame counts is followed by a segment (a comment
// or an application segment), then the coded data of the row it does not count, then the end
// marker. On the map path. The pictures are made in the test's folder by
//   convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm && cjpeg -quality 80 -restart 1 base.ppm
//   convert -size 40x40 xc:gray50 -colorspace Gray f.pgm && cjpeg -grayscale -restart 1 f.pgm
// the frame's height (SOF0 bytes 5-6) lowered by one MCU row and the segment put in by hand
// (FF FE 00 02: an empty comment; FF E5 00 04 00 00). ImageMagick draws the copy cut and says
// "Corrupt JPEG data: N extraneous bytes before marker 0xd9".
#include "picture_outside.h"

using namespace maptest;
using namespace outside;

namespace {

class JpegHiddenRows : public OutsideFixture {
public:
    void check(const char* make);
};

// The row hidden behind the segment takes 8 bytes or more (the plasma picture: 217): refused.
// A hidden row of fewer (the flat grey one: 4 bytes) is drawn cut today and left so: bytes after a
// segment once a scan began are taken as stray bytes under 8, as before a marker (libjpeg, too,
// reads them without losing a pixel of the frame it was given); see the disabled test below.
TEST_F(JpegHiddenRows, RowsBehindASegmentAfterTheClosingRestartMarkerAreRefused)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0, "ImageMagick and cjpeg");
    check("cjpeg -quality 80 -restart 1 -outfile h.jpg base.ppm");
}

TEST_F(JpegHiddenRows, DISABLED_AFlatRowUnderEightBytesBehindASegmentIsRefused)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0, "ImageMagick and cjpeg");
    check("convert -size 40x40 xc:gray50 -colorspace Gray f.pgm && cjpeg -grayscale -restart 1 -outfile h.jpg f.pgm");
}

void JpegHiddenRows::check(const char* make)
{
    {
        const std::string whole = made(make, "h.jpg");
        ASSERT_FALSE(whole.empty()) << make;
        const size_t sof = whole.find("\xFF\xC0");
        ASSERT_NE(sof, std::string::npos);
        const int vmax = uint8_t(whole[sof + 11]) & 15;
        const std::string lie = be_put(whole, sof + 5, 2, be(whole, sof + 5, 2) - uint64_t(8 * vmax));
        size_t rst = std::string::npos;   // the last restart marker: the row after it is not counted
        for (size_t p = lie.size() - 2; p > 0 && rst == std::string::npos; --p)
            if (uint8_t(lie[p]) == 0xFF && uint8_t(lie[p + 1]) >= 0xD0 && uint8_t(lie[p + 1]) <= 0xD7) rst = p;
        ASSERT_NE(rst, std::string::npos);
        {
            SCOPED_TRACE(std::string(make) + ", the frame said a row shorter");
            EXPECT_FALSE(draw(lie, ".jpg").has_value()) << "drawn";
        }
        for (const auto& [what, seg] : {std::pair<const char*, std::string>{"an empty comment", std::string("\xFF\xFE\x00\x02", 4)},
                                        {"an application segment", std::string("\xFF\xE5\x00\x04\x00\x00", 6)}}) {
            SCOPED_TRACE(std::string(make) + ", the frame said a row shorter, " + what + " after the last restart marker");
            const std::optional<QImage> img = draw(lie.substr(0, rst + 2) + seg + lie.substr(rst + 2), ".jpg");
            if (img) {
                const Ref copy = magick_ref(dir->file(last_).string());
                ADD_FAILURE() << "drawn " << img->width() << "x" << img->height() << "; ImageMagick: " << copy.said;
            }
        }
    }
}


// Without restart intervals: a flat grey picture of 5 x 5 blocks, its frame said one row of
// blocks high (40x40 said 40x8), an empty comment (FF FE 00 02) put at each place in its coded
// data. ImageMagick draws each copy cut and says "Corrupt JPEG data: N extraneous bytes before
// marker" (0xd9 or 0xfe); the rows behind the comment are coded data the frame does not count.
TEST_F(JpegHiddenRows, RowsBehindACommentInTheCodedDataAreRefused)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0, "ImageMagick and cjpeg");
    const std::string whole =
        made("convert -size 40x40 xc:gray50 -colorspace Gray f.pgm && cjpeg -grayscale -outfile s.jpg f.pgm", "s.jpg");
    ASSERT_FALSE(whole.empty());
    const size_t sof = whole.find("\xFF\xC0"), sos = whole.find("\xFF\xDA");
    ASSERT_NE(sof, std::string::npos);
    ASSERT_NE(sos, std::string::npos);
    const size_t data = sos + 2 + be(whole, sos + 2, 2);
    const std::string lie = be_put(whole, sof + 5, 2, 8);
    for (size_t at = data + 1; at + 2 < lie.size(); ++at) {
        SCOPED_TRACE("40x40 said 40x8, a comment after " + std::to_string(at - data) + " of " +
                     std::to_string(lie.size() - 2 - data) + " bytes of coded data");
        const std::optional<QImage> img = draw(lie.substr(0, at) + std::string("\xFF\xFE\x00\x02", 4) + lie.substr(at), ".jpg");
        if (img) {
            const Ref copy = magick_ref(dir->file(last_).string());
            ADD_FAILURE() << "drawn " << img->width() << "x" << img->height() << "; ImageMagick: " << copy.said;
        }
    }
}

}   // namespace
