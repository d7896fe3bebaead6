// A Huffman-coded JPEG whose frame says fewer columns of MCUs than its coded data holds (its
// height left, or lowered too), on the map path. The pictures are made in the test's folder by
//   convert -size WxH xc:gray50|gradient:gray40-gray60 -colorspace Gray s.pgm && cjpeg -grayscale [-optimize] s.pgm
// and the frame's width (and height) (SOF0 bytes 5-8) lowered by hand by whole MCUs: the coded
// data holds whole MCUs more than the frame counts.
#include "picture_outside.h"

using namespace maptest;
using namespace outside;

namespace {

class JpegColumns : public OutsideFixture {};

TEST_F(JpegColumns, AFrameSaidNarrowerThanItsCodedDataIsRefused)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0, "ImageMagick and cjpeg");
    struct Case {
        const char* make;
        int w, h;   // said
    };
    const Case kCases[] = {
        // 6 blocks in a row, said 5
        {"convert -size 48x8 xc:gray50 -colorspace Gray s.pgm && cjpeg -grayscale -outfile s.jpg s.pgm", 40, 8},
        // 3 x 5 blocks, said 2 x 5
        {"convert -size 24x40 gradient:gray40-gray60 -colorspace Gray s.pgm && cjpeg -grayscale -optimize -outfile s.jpg s.pgm", 16, 40},
        // 4 x 4 blocks, said 3 x 3
        {"convert -size 32x32 xc:gray50 -colorspace Gray s.pgm && cjpeg -grayscale -outfile s.jpg s.pgm", 24, 24},
    };
    for (const Case& c : kCases) {
        const std::string whole = made(c.make, "s.jpg");
        ASSERT_FALSE(whole.empty()) << c.make;
        const size_t sof = whole.find("\xFF\xC0");
        ASSERT_NE(sof, std::string::npos) << c.make;
        SCOPED_TRACE(std::string(c.make) + ": " + std::to_string(be(whole, sof + 7, 2)) + "x" + std::to_string(be(whole, sof + 5, 2)) +
                     " said " + std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::optional<QImage> img = draw(be_put(be_put(whole, sof + 5, 2, uint64_t(c.h)), sof + 7, 2, uint64_t(c.w)), ".jpg");
        if (img) {
            const Ref copy = magick_ref(dir->file(last_).string());
            ADD_FAILURE() << "drawn " << img->width() << "x" << img->height() << "; ImageMagick: "
                          << (copy.said.empty() ? "says nothing" : copy.said);
        }
    }
}

}   // namespace
