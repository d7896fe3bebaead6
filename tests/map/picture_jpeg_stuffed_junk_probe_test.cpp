// A stuffed byte pair (FF 00) right after a segment once a scan header has been read: two bytes
// of junk after a segment, as any other, which ImageMagick warns of ("Corrupt JPEG data: 2
// extraneous bytes before marker 0xda", "... 0xd9") and draws whole. Fewer than 8 such bytes are
// stray bytes, drawn whole as those before a marker; four pairs (8 bytes) are coded data put
// behind the segment, refused.
// The pictures: convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm &&
//   cjpeg -quality 80 -progressive -outfile p.jpg base.ppm: FF 00 put after the first Huffman
//     table segment that follows a scan (before the next scan header);
//   cjpeg -quality 80 -outfile b.jpg base.ppm: a comment FF FE 00 06 "note" and FF 00 put before
//     the end marker.
#include "picture_outside.h"

using namespace maptest;
using namespace outside;

namespace {

class JpegStuffedJunk : public OutsideFixture {};

TEST_F(JpegStuffedJunk, StuffedPairsAfterASegmentAfterAScanAreStrayBytesUnderEight)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0, "ImageMagick and cjpeg");
    const std::string prog = made("cjpeg -quality 80 -progressive -outfile p.jpg base.ppm", "p.jpg");
    ASSERT_FALSE(prog.empty());
    const size_t dht = prog.find("\xFF\xC4", prog.find("\xFF\xDA"));
    ASSERT_NE(dht, std::string::npos);
    const size_t end = dht + 2 + be(prog, dht + 2, 2);
    ASSERT_EQ(prog.compare(end, 2, "\xFF\xDA"), 0);
    const std::string base = made("cjpeg -quality 80 -outfile b.jpg base.ppm", "b.jpg");
    ASSERT_FALSE(base.empty());
    const std::pair<const char*, std::string> kCopies[] = {
        {"between progressive scans, after a Huffman table", prog.substr(0, end) + std::string("\xFF\x00", 2) + prog.substr(end)},
        {"after the scan, after a comment", base.substr(0, base.size() - 2) + std::string("\xFF\xFE\x00\x06note\xFF\x00", 10) + "\xFF\xD9"},
    };
    for (const auto& [what, copy] : kCopies) {
        SCOPED_TRACE(what);
        dir->write("im.jpg", copy);
        EXPECT_NE(magick_ref(dir->file("im.jpg").string()).said, "");
        const std::optional<QImage> img = draw(copy, ".jpg");
        EXPECT_TRUE(img.has_value()) << "refused";
    }
    // four pairs after the Huffman table: 8 bytes, refused
    const std::string four = prog.substr(0, end) + std::string("\xFF\x00\xFF\x00\xFF\x00\xFF\x00", 8) + prog.substr(end);
    EXPECT_FALSE(draw(four, ".jpg").has_value()) << "drawn";
}

}   // namespace
