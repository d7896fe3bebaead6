// A JPEG's frame against the rows its coded data holds, and what may stand between the last
// interval and the end marker, judged on the map path against ImageMagick's reading of the copy:
// - a frame said one or two rows of MCUs shorter than its data, whose rows left over take fewer
//   than 8 bytes (flat grey pictures; ImageMagick draws them cut, with "Corrupt JPEG data: 1
//   extraneous bytes before marker 0xd9"), is refused: those bytes are blocks, not a writer's fill;
// - the whole picture, and the same with fill bytes, zeros or a stray byte pair before its end
//   marker (what writers leave there), is drawn as ImageMagick draws the whole picture;
// - a restart marker after the last interval with the end marker right after it (some encoders
//   close every interval with one; libjpeg passes it over without a word) is drawn as the whole
//   picture, whatever its number; one followed by coded data is refused.
// The pictures are made in the test's folder by
//   convert -size WxH gradient:gray40-gray60 -colorspace Gray g.pgm && cjpeg -grayscale [-progressive] g.pgm
//   convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm && cjpeg -quality 85 [-restart 1] base.ppm
// and changed by hand: the frame's height (SOF0/SOF2 bytes 5-6), bytes put before FF D9.
#include "picture_outside.h"

using namespace maptest;
using namespace outside;

namespace {

class JpegRows : public OutsideFixture {
protected:
    static size_t frame_at(const std::string& j)
    {
        for (const char* sof : {"\xFF\xC0", "\xFF\xC2"})
            if (const size_t at = j.find(sof); at != std::string::npos) return at;
        return std::string::npos;
    }
    // `bytes` put right before the end marker
    static std::string before_end(const std::string& j, const std::string& bytes)
    {
        return j.substr(0, j.size() - 2) + bytes + j.substr(j.size() - 2);
    }
    bool need_tools()
    {
        return std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0;
    }
};

struct Picture {
    const char* name;
    const char* make;   // run in the test's folder, makes name.jpg
};
const Picture kGrey[] = {
    {"g8x16", "convert -size 8x16 gradient:gray40-gray60 -colorspace Gray g8x16.pgm && cjpeg -grayscale -outfile g8x16.jpg g8x16.pgm"},
    {"g16x16", "convert -size 16x16 gradient:gray40-gray60 -colorspace Gray g16x16.pgm && cjpeg -grayscale -outfile g16x16.jpg g16x16.pgm"},
    {"g8x24", "convert -size 8x24 gradient:gray40-gray60 -colorspace Gray g8x24.pgm && cjpeg -grayscale -outfile g8x24.jpg g8x24.pgm"},
    {"g24x16", "convert -size 24x16 gradient:gray50-gray50 -colorspace Gray g24x16.pgm && cjpeg -grayscale -outfile g24x16.jpg g24x16.pgm"},
    {"g16x32p", "convert -size 16x32 gradient:gray40-gray60 -colorspace Gray g16x32p.pgm && cjpeg -grayscale -progressive -outfile g16x32p.jpg g16x32p.pgm"},
    {"plasma", "cjpeg -quality 85 -outfile plasma.jpg base.ppm"},
};

TEST_F(JpegRows, AFrameSaidShorterThanItsRowsIsRefusedWhateverTheBytesLeftOver)
{
    ROAMKIT_NEED_TOOL(need_tools(), "ImageMagick and cjpeg");
    for (const Picture& p : kGrey) {
        const std::string whole = made(p.make, std::string(p.name) + ".jpg");
        ASSERT_FALSE(whole.empty()) << p.make;
        const size_t sof = frame_at(whole);
        ASSERT_NE(sof, std::string::npos) << p.name;
        const int height = int(be(whole, sof + 5, 2));
        const int mcu_h = uint8_t(whole[sof + 11]) & 15;   // the first component's vertical sampling
        for (int rows = 1; rows <= 2; ++rows) {
            const int said = height - rows * 8 * mcu_h;
            if (said < 1) continue;
            SCOPED_TRACE(std::string(p.name) + " said " + std::to_string(said) + " rows high");
            const std::string lie = be_put(whole, sof + 5, 2, uint64_t(said));
            const std::optional<QImage> img = draw(lie, ".jpg");
            EXPECT_FALSE(img.has_value()) << "drawn " << img->width() << "x" << img->height() << " in silence";
        }
    }
}

TEST_F(JpegRows, WhatWritersLeaveBeforeTheEndMarkerIsDrawnAsTheWholePicture)
{
    ROAMKIT_NEED_TOOL(need_tools(), "ImageMagick and cjpeg");
    for (const Picture& p : kGrey) {
        const std::string whole = made(p.make, std::string(p.name) + ".jpg");
        ASSERT_FALSE(whole.empty()) << p.make;
        const Ref ref = magick_ref(dir->file(std::string(p.name) + ".jpg").string());
        ASSERT_FALSE(ref.rgba.empty()) << ref.said;
        ASSERT_EQ(ref.said, "") << p.name;
        const std::pair<const char*, std::string> tails[] = {
            {"nothing", ""},
            {"fill bytes", "\xFF\xFF\xFF"},
            {"zeros", std::string(3, '\0')},
            {"seven zeros", std::string(7, '\0')},
            {"a stray byte pair", "\x01\x02"},
        };
        for (const auto& [what, bytes] : tails) {
            SCOPED_TRACE(std::string(p.name) + ", " + what + " before the end marker");
            const std::optional<QImage> img = draw(before_end(whole, bytes), ".jpg");
            ASSERT_TRUE(img.has_value()) << "refused";
            EXPECT_TRUE(shows(*img, ref, 0)) << how(*img, ref);
        }
    }
}

TEST_F(JpegRows, ARestartMarkerClosingTheLastIntervalIsPassedOverOneBeforeDataIsNot)
{
    ROAMKIT_NEED_TOOL(need_tools(), "ImageMagick and cjpeg");
    const std::string whole = made("cjpeg -quality 85 -restart 1 -outfile rl.jpg base.ppm", "rl.jpg");
    ASSERT_FALSE(whole.empty());
    const Ref ref = magick_ref(dir->file("rl.jpg").string());
    ASSERT_FALSE(ref.rgba.empty()) << ref.said;
    ASSERT_NE(whole.find("\xFF\xD3"), std::string::npos);   // 5 rows of MCUs: markers 0 to 3 between them
    ASSERT_EQ(whole.find("\xFF\xD4"), std::string::npos);
    for (const char* rst : {"\xFF\xD4", "\xFF\xD0", "\xFF\xD7"}) {
        SCOPED_TRACE(std::string("closed by FF ") + std::to_string(uint8_t(rst[1])));
        const std::string tail = before_end(whole, rst);
        dir->write("tail.jpg", tail);
        const Ref copy = magick_ref(dir->file("tail.jpg").string());
        EXPECT_EQ(copy.said, "");
        EXPECT_EQ(most_off(copy.rgba, ref.rgba), 0);
        for (const char* ext : {".jpg", ".bmp"}) {
            SCOPED_TRACE(ext);
            const std::optional<QImage> img = draw(tail, ext);
            ASSERT_TRUE(img.has_value()) << "refused";
            EXPECT_TRUE(shows(*img, ref, 0)) << how(*img, ref);
        }
    }
    // a restart marker with coded data after it, or a second one right after it
    for (const auto& [what, bytes] : {std::pair<const char*, std::string>{"data after it", "\xFF\xD4\x12\x34"},
                                      {"a second one", "\xFF\xD4\xFF\xD5"},
                                      {"a stuffed byte after it", std::string("\xFF\xD4\xFF\x00", 4)}}) {
        SCOPED_TRACE(what);
        const std::optional<QImage> img = draw(before_end(whole, bytes), ".jpg");
        EXPECT_FALSE(img.has_value()) << "drawn";
    }
}

}   // namespace
