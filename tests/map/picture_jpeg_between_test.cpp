// What may stand between a JPEG's segments and after its last interval, judged on the map path
// against ImageMagick's reading of each copy:
// - segments after or between scans as writers and editors put them (a comment or an APPn segment
//   between progressive scans or after the last scan, a quantisation table repeated between scans,
//   an Exif segment holding a thumbnail with its own scan, jpegtran -copy all of a commented
//   progressive file) are drawn as ImageMagick draws the picture;
// - junk after a segment before the first scan header (cameras leave it there) is passed over;
//   junk after a segment once a scan header has been read, or a segment put into coded data, is
//   refused (a lone stuffed pair FF 00 there: see picture_jpeg_stuffed_junk_probe_test);
// - every single byte, and runs of 1 to 7 bytes of many values, put before the end marker: drawn
//   as ImageMagick draws the whole picture wherever it reads the copy so without a word, save the
//   one copy whose bytes decode as one more whole block ended by a fill bit (refused: blocks left
//   over) and the stuffed fill byte (see picture_jpeg_stuffed_fill_probe_test);
// - frames said one MCU row shorter or one MCU column narrower (odd sizes, progressive, optimised
//   tables): refused.
// The pictures are made in the test's folder:
//   convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm
//   cjpeg [-grayscale] [OPTION] -outfile x.jpg SOURCE, wrjpgcom, jpegtran -copy all, convert -comment
// and changed by hand: segments and bytes put in, the frame's height or width (SOF bytes 5-8).
#include "picture_outside.h"

#include <tuple>

using namespace maptest;
using namespace outside;

namespace {

size_t frame_at(const std::string& j)
{
    for (size_t p = 2; p + 4 <= j.size() && uint8_t(j[p]) == 0xFF;) {
        const int code = uint8_t(j[p + 1]);
        if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) return p;
        p += 2 + be(j, p + 2, 2);
    }
    return std::string::npos;
}

// Where each segment (marker, its place) stands, scans' coded data passed over.
std::vector<std::pair<int, size_t>> segments(const std::string& j)
{
    std::vector<std::pair<int, size_t>> out;
    for (size_t p = 2; p + 4 <= j.size() && uint8_t(j[p]) == 0xFF;) {
        const int code = uint8_t(j[p + 1]);
        out.push_back({code, p});
        if (code == 0xD9) break;
        p += 2 + be(j, p + 2, 2);
        if (code != 0xDA) continue;
        while (p + 1 < j.size() &&
               !(uint8_t(j[p]) == 0xFF && uint8_t(j[p + 1]) != 0 && uint8_t(j[p + 1]) != 0xFF &&
                 !(uint8_t(j[p + 1]) >= 0xD0 && uint8_t(j[p + 1]) <= 0xD7)))
            ++p;
    }
    return out;
}

std::string segment(int code, const std::string& body)
{
    std::string s = "\xFF";
    s += char(code);
    return s + be_put(std::string(2, '\0'), 0, 2, body.size() + 2) + body;
}

class JpegBetween : public OutsideFixture {
protected:
    bool need_tools()
    {
        return std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null && command -v jpegtran >/dev/null && "
                           "command -v wrjpgcom >/dev/null") == 0;
    }
    static std::string before_end(const std::string& j, const std::string& bytes)
    {
        return j.substr(0, j.size() - 2) + bytes + j.substr(j.size() - 2);
    }
    // Draws `bytes`; "" when drawn as `ref`, else what happened and what ImageMagick says of it.
    std::string judge(const std::string& bytes, const Ref& ref)
    {
        const std::optional<QImage> img = draw(bytes, ".jpg");
        if (img && shows(*img, ref, 0)) return "";
        const Ref copy = magick_ref(dir->file(last_).string());
        return (img ? how(*img, ref) : std::string("refused")) + "; ImageMagick " +
               (copy.rgba.empty() ? "refuses it" : most_off(copy.rgba, ref.rgba) == 0 ? "draws it whole" : "draws it otherwise") +
               (copy.said.empty() ? " without a word" : " (" + copy.said.substr(0, 100) + ")");
    }
    bool magick_silent_whole(const std::string& bytes, const Ref& ref)
    {
        dir->write("im.jpg", bytes);
        const Ref copy = magick_ref(dir->file("im.jpg").string());
        return copy.said.empty() && most_off(copy.rgba, ref.rgba) == 0;
    }
};

// Segments between and after scans, as writers and editors leave them.
TEST_F(JpegBetween, SegmentsBetweenAndAfterScansAreDrawnAsImageMagickDrawsThem)
{
    ROAMKIT_NEED_TOOL(need_tools(), "ImageMagick, cjpeg, jpegtran and wrjpgcom");
    const char* const kMakes[] = {
        "cjpeg -quality 80 -progressive -outfile s.jpg base.ppm",
        "cjpeg -quality 80 -progressive -restart 1 -outfile s.jpg base.ppm",
        "cjpeg -grayscale -progressive -optimize -outfile s.jpg base.ppm",
        "cjpeg -quality 80 -outfile s.jpg base.ppm",
        "cjpeg -quality 80 -restart 2B -outfile s.jpg base.ppm",
        "convert base.ppm -interlace Plane -quality 70 s.jpg",
        // sequential, one scan per component, tables between the scans
        "printf '0;\\n1;\\n2;\\n' > sc.txt && cjpeg -optimize -scans sc.txt -outfile s.jpg base.ppm",
        "printf '0;\\n1 2;\\n' > sc.txt && cjpeg -restart 1 -scans sc.txt -outfile s.jpg base.ppm",
    };
    const std::string com = segment(0xFE, "edited by hand");
    const std::string app = segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 34));
    std::vector<std::string> wrong;
    int tried = 0;
    for (const char* mk : kMakes) {
        const std::string whole = made(mk, "s.jpg");
        ASSERT_FALSE(whole.empty()) << mk;
        const Ref ref = magick_ref(dir->file("s.jpg").string());
        ASSERT_FALSE(ref.rgba.empty()) << ref.said;
        ASSERT_EQ(ref.said, "") << mk;
        const auto segs = segments(whole);
        std::string dqt;
        for (const auto& [code, at] : segs)
            if (code == 0xDB && dqt.empty()) dqt = whole.substr(at, 2 + be(whole, at + 2, 2));
        bool after_scan = false;
        for (const auto& [code, at] : segs) {
            // before each segment that follows a scan (another scan, tables, the end marker)
            if (after_scan) {
                for (const auto& [what, put] : {std::pair<const char*, std::string>{"a comment", com},
                                                {"an APP1 segment", app},
                                                {"a quantisation table repeated", dqt},
                                                {"a comment and an APP1 segment", com + app}}) {
                    ++tried;
                    const std::string copy = whole.substr(0, at) + put + whole.substr(at);
                    const std::string r = judge(copy, ref);
                    if (!r.empty() && magick_silent_whole(copy, ref))
                        wrong.push_back(std::string(mk) + ", " + what + " before the segment FF " + std::to_string(code) +
                                        " at " + std::to_string(at) + ": " + r);
                }
            }
            after_scan = after_scan || code == 0xDA;
        }
    }
    EXPECT_GT(tried, 50);
    std::string list;
    for (const std::string& d : wrong) list += "\n    " + d;
    EXPECT_TRUE(wrong.empty()) << tried << " copies, " << wrong.size() << " not drawn as ImageMagick draws them:" << list;
}

// Real files with comments, Exif thumbnails and copied segments.
TEST_F(JpegBetween, CommentedAndThumbnailedFilesAreDrawnAsImageMagickDrawsThem)
{
    ROAMKIT_NEED_TOOL(need_tools(), "ImageMagick, cjpeg, jpegtran and wrjpgcom");
    const char* const kMakes[] = {
        "cjpeg -progressive -outfile a.jpg base.ppm && wrjpgcom -comment 'first' a.jpg > b.jpg && "
        "jpegtran -copy all -outfile s.jpg b.jpg",
        "cjpeg -outfile a.jpg base.ppm && wrjpgcom -comment 'x' a.jpg > b.jpg && jpegtran -copy all -progressive -outfile s.jpg b.jpg",
        "convert base.ppm -comment 'a comment' -interlace JPEG s.jpg",
        "convert base.ppm -comment 'a comment' -quality 50 -sampling-factor 2x2 s.jpg",
        "cjpeg -outfile a.jpg base.ppm && wrjpgcom -replace -comment 'y' a.jpg > b.jpg && jpegtran -copy all -restart 1 -outfile s.jpg b.jpg",
    };
    std::vector<std::string> wrong;
    for (const char* mk : kMakes) {
        const std::string whole = made(mk, "s.jpg");
        ASSERT_FALSE(whole.empty()) << mk;
        const Ref ref = magick_ref(dir->file("s.jpg").string());
        ASSERT_FALSE(ref.rgba.empty()) << ref.said;
        ASSERT_EQ(ref.said, "") << mk;
        if (const std::string r = judge(whole, ref); !r.empty()) wrong.push_back(std::string(mk) + ": " + r);
    }
    // An Exif segment holding a thumbnail: a whole JPEG with its own frame, tables and scan, put
    // after the JFIF segment of a baseline and of a progressive picture.
    const std::string thumb = made("convert base.ppm -resize 16x12 -quality 60 th.jpg", "th.jpg");
    ASSERT_FALSE(thumb.empty());
    // TIFF header (II), IFD0 with no entries pointing to IFD1 holding JPEGInterchangeFormat(Length)
    std::string tiff = std::string("II*\0\x08\0\0\0", 8);
    tiff += std::string("\0\0", 2) + le_put(std::string(4, '\0'), 0, 4, 14);   // IFD0: 0 entries, next IFD at 14
    const uint32_t data_at = 14 + 2 + 2 * 12 + 4;
    std::string ifd1 = le_put(std::string(2, '\0'), 0, 2, 2);
    ifd1 += le_put(le_put(le_put(std::string(12, '\0'), 0, 2, 0x0201), 2, 2, 4), 4, 4, 1);
    ifd1 = le_put(ifd1, 2 + 8, 4, data_at);
    ifd1 += le_put(le_put(le_put(std::string(12, '\0'), 0, 2, 0x0202), 2, 2, 4), 4, 4, 1);
    ifd1 = le_put(ifd1, 2 + 12 + 8, 4, thumb.size());
    ifd1 += std::string(4, '\0');
    tiff += ifd1 + thumb;
    const std::string exif = segment(0xE1, std::string("Exif\0\0", 6) + tiff);
    for (const char* mk : {"cjpeg -quality 80 -outfile s.jpg base.ppm", "cjpeg -quality 80 -progressive -outfile s.jpg base.ppm"}) {
        const std::string whole = made(mk, "s.jpg");
        const Ref ref = magick_ref(dir->file("s.jpg").string());
        ASSERT_FALSE(ref.rgba.empty()) << ref.said;
        const size_t app0 = 2 + 2 + be(whole, 4, 2);
        const std::string copy = whole.substr(0, app0) + exif + whole.substr(app0);
        dir->write("ex.jpg", copy);
        const Ref cref = magick_ref(dir->file("ex.jpg").string());
        EXPECT_EQ(cref.said, "") << mk << ": ImageMagick warns of the Exif copy";
        if (const std::string r = judge(copy, ref); !r.empty()) wrong.push_back(std::string(mk) + " with an Exif thumbnail: " + r);
    }
    std::string list;
    for (const std::string& d : wrong) list += "\n    " + d;
    EXPECT_TRUE(wrong.empty()) << list;
}

// Junk after a segment: passed over before the first scan header, refused after one.
TEST_F(JpegBetween, JunkAfterASegmentIsPassedOverBeforeTheFirstScanAndRefusedAfterFromEightBytes)
{
    ROAMKIT_NEED_TOOL(need_tools(), "ImageMagick, cjpeg, jpegtran and wrjpgcom");
    const std::string junks[] = {std::string(1, '\0'),         std::string(4, '\0'),
                                 "\x12\x34\x56",                 "junk",
                                 std::string("\x01", 1),        std::string("\xFF\x00", 2),
                                 std::string("\x00\xFF\x00\x12", 4), std::string("\x00\xFF\xFF\x00", 4),
                                 "junk123",                       std::string(8, '\0'),
                                 "\x12\x34\x56\x78\x9A\xBC\xDE\x01\x23", std::string("\xFF\x00\xFF\x00\xFF\x00\xFF\x00", 8)};
    std::vector<std::string> wrong;
    for (const char* mk : {"cjpeg -quality 80 -progressive -outfile s.jpg base.ppm", "cjpeg -quality 80 -outfile s.jpg base.ppm",
                           "cjpeg -grayscale -progressive -restart 1 -outfile s.jpg base.ppm"}) {
        const std::string whole = made(mk, "s.jpg");
        ASSERT_FALSE(whole.empty()) << mk;
        const Ref ref = magick_ref(dir->file("s.jpg").string());
        ASSERT_FALSE(ref.rgba.empty()) << ref.said;
        const auto segs = segments(whole);
        bool scan_read = false;
        for (size_t k = 0; k + 1 < segs.size(); ++k) {
            const auto [code, at] = segs[k];
            if (code == 0xDA) {
                scan_read = true;
                continue;   // the junk after a scan header is coded data
            }
            const size_t end = at + 2 + be(whole, at + 2, 2);
            if (end != segs[k + 1].second) continue;   // followed by coded data
            for (const std::string& junk : junks) {
                const std::string copy = whole.substr(0, end) + junk + whole.substr(end);
                const std::optional<QImage> img = draw(copy, ".jpg");
                const std::string where = std::string(mk) + ", " + std::to_string(junk.size()) + " junk bytes after the segment FF " +
                                          std::to_string(code) + " at " + std::to_string(at);
                if (!scan_read) {
                    if (!img) wrong.push_back(where + ": refused");
                    else if (!shows(*img, ref, 0)) wrong.push_back(where + ": " + how(*img, ref));
                } else if (junk.size() < 8) {   // stray bytes, as before a marker: drawn whole
                    if (!img) wrong.push_back(where + " (after a scan header): refused");
                    else if (!shows(*img, ref, 0)) wrong.push_back(where + " (after a scan header): " + how(*img, ref));
                } else if (img) {   // 8 or more: coded data put behind the segment
                    wrong.push_back(where + " (after a scan header): drawn");
                }
            }
        }
        // a comment or APP1 segment put into the coded data of the first scan, between two bytes
        const size_t sos = segs[0].second;
        (void)sos;
        for (const auto& [code, at] : segs) {
            if (code != 0xDA) continue;
            const size_t data = at + 2 + be(whole, at + 2, 2);
            for (const size_t off : {size_t(1), size_t(7)}) {
                size_t p = data + off;
                while (uint8_t(whole[p - 1]) == 0xFF || uint8_t(whole[p]) == 0xFF) ++p;
                for (const std::string& seg : {segment(0xFE, "in the data"), segment(0xE3, "app3")}) {
                    const std::string copy = whole.substr(0, p) + seg + whole.substr(p);
                    if (draw(copy, ".jpg"))
                        wrong.push_back(std::string(mk) + ", a segment put into the coded data at " + std::to_string(p) + ": drawn");
                }
            }
            break;
        }
    }
    std::string list;
    for (const std::string& d : wrong) list += "\n    " + d;
    EXPECT_TRUE(wrong.empty()) << list;
}

// Every single byte, and runs of 1 to 7 bytes, before the end marker.
TEST_F(JpegBetween, StrayBytesBeforeTheEndMarkerAreDrawnWhereImageMagickDrawsThemWithoutAWord)
{
    ROAMKIT_NEED_TOOL(need_tools(), "ImageMagick, cjpeg, jpegtran and wrjpgcom");
    const char* const kMakes[] = {
        "convert -size 8x16 gradient:gray40-gray60 -colorspace Gray g.pgm && cjpeg -grayscale -outfile s.jpg g.pgm",
        "convert -size 40x40 xc:gray50 -colorspace Gray g.pgm && cjpeg -grayscale -optimize -outfile s.jpg g.pgm",
        "convert base.ppm -colorspace Gray g.pgm && cjpeg -grayscale -outfile s.jpg g.pgm",
        "cjpeg -quality 85 -outfile s.jpg base.ppm",
        "cjpeg -quality 85 -optimize -outfile s.jpg base.ppm",
        "convert -size 48x48 xc:'#4080c0' c.ppm && cjpeg -sample 1x1 -outfile s.jpg c.ppm",
        "cjpeg -quality 85 -progressive -outfile s.jpg base.ppm",
        "cjpeg -quality 85 -restart 1 -outfile s.jpg base.ppm",
    };
    std::vector<std::string> wrong;
    int tried = 0, told = 0, blocks = 0;
    for (const char* mk : kMakes) {
        const std::string whole = made(mk, "s.jpg");
        ASSERT_FALSE(whole.empty()) << mk;
        const Ref ref = magick_ref(dir->file("s.jpg").string());
        ASSERT_FALSE(ref.rgba.empty()) << ref.said;
        ASSERT_EQ(ref.said, "") << mk;
        std::vector<std::string> tails;
        for (int b = 0; b < 256; ++b) tails.push_back(std::string(1, char(b)));
        for (const int v : {0x00, 0x01, 0x0F, 0x55, 0x7F, 0x80, 0xAA, 0xC3, 0xFE, 0xFF})
            for (size_t n = 2; n <= 7; ++n) tails.push_back(std::string(n, char(v)));
        for (size_t n = 2; n <= 7; ++n) {
            tails.push_back(std::string(n - 1, '\0') + "\xFF");
            tails.push_back(std::string(n - 1, '\0') + "\x7F");
            tails.push_back(std::string(n - 1, '\0') + "\x01");
            tails.push_back(std::string("\x80") + std::string(n - 1, '\0'));
            tails.push_back(std::string(n - 1, '\xFF') + std::string(1, '\0'));
            std::string mix;
            for (size_t k = 0; k < n; ++k) mix += char(0x13 * (k + 1) + 0x31);
            tails.push_back(mix);
        }
        for (const std::string& t : tails) {
            if (t.size() >= 2 && t.compare(t.size() - 2, 2, std::string("\xFF\x00", 2)) == 0)
                continue;   // a stuffed fill byte last: see picture_jpeg_stuffed_fill_probe_test
            ++tried;
            const std::string copy = before_end(whole, t);
            const std::optional<QImage> img = draw(copy, ".jpg");
            if (img && shows(*img, ref, 0)) continue;
            if (!magick_silent_whole(copy, ref)) {
                ++told;
                if (img) {
                    // ImageMagick tells it: refused or drawn whole, never drawn otherwise
                    wrong.push_back(std::string(mk) + ", " + std::to_string(t.size()) + " bytes from " +
                                    std::to_string(uint8_t(t[0])) + ": " + how(*img, ref) + " (ImageMagick warns)");
                }
                continue;
            }
            std::string hex;
            for (const char c : t) hex += " " + std::to_string(uint8_t(c));
            // After g8x16's last byte 7F (its last MCU, then seven fill bits), 55 55 reads as one
            // more whole block (DC code 11111110, ten bits, EOB 1010) and a fill bit: blocks left
            // over, which libjpeg does not look at.
            if (!img && t == "\x55\x55" && std::string(mk).find("8x16") != std::string::npos) {
                ++blocks;
                continue;
            }
            wrong.push_back(std::string(mk) + ", bytes" + hex + ": " + (img ? how(*img, ref) : std::string("refused")) +
                            "; ImageMagick draws it whole without a word");
        }
    }
    std::string list;
    for (const std::string& d : wrong) list += "\n    " + d;
    EXPECT_EQ(blocks, 1);
    EXPECT_TRUE(wrong.empty()) << tried << " copies, " << told << " told by ImageMagick, " << wrong.size()
                               << " drawn otherwise:" << list;
}

// Frames said one MCU row shorter or one MCU column narrower: refused.
TEST_F(JpegBetween, AFrameSaidARowShorterOrAColumnNarrowerIsRefused)
{
    ROAMKIT_NEED_TOOL(need_tools(), "ImageMagick, cjpeg, jpegtran and wrjpgcom");
    std::vector<std::string> drawn;
    int tried = 0;
    for (const char* size : {"33x29", "100x75", "64x64", "9x40", "40x9", "17x17"})
        for (const std::string smp : {"grey", "1x1", "2x2", "2x1", "1x2"})
            for (const char* o : {"", "-optimize", "-progressive", "-progressive -optimize -restart 1", "-restart 1B"}) {
                const bool grey = smp == "grey";
                const std::string src = grey ? "s.pgm" : "s.ppm";
                const std::string mk = "convert base.ppm -resize " + std::string(size) + "! " + (grey ? "-colorspace Gray " : "") + src +
                                       " && cjpeg " + (grey ? std::string("-grayscale ") : "-sample " + smp + " ") + o +
                                       " -outfile s.jpg " + src;
                const std::string whole = made(mk, "s.jpg");
                ASSERT_FALSE(whole.empty()) << mk;
                const size_t sof = frame_at(whole);
                ASSERT_NE(sof, std::string::npos);
                int hmax = 1, vmax = 1;
                for (int c = 0; c < uint8_t(whole[sof + 9]); ++c) {
                    hmax = std::max(hmax, uint8_t(whole[sof + 11 + size_t(c) * 3]) >> 4);
                    vmax = std::max(vmax, uint8_t(whole[sof + 11 + size_t(c) * 3]) & 15);
                }
                const int h = int(be(whole, sof + 5, 2)), w = int(be(whole, sof + 7, 2));
                // the last MCU row or column taken away: said a whole MCU less, rounded up
                const int hs = ((h + 8 * vmax - 1) / (8 * vmax) - 1) * 8 * vmax, ws = ((w + 8 * hmax - 1) / (8 * hmax) - 1) * 8 * hmax;
                for (const auto& [what, copy] :
                     {std::pair<std::string, std::string>{"height " + std::to_string(h) + " said " + std::to_string(hs),
                                                          hs >= 1 ? be_put(whole, sof + 5, 2, uint64_t(hs)) : ""},
                      {"width " + std::to_string(w) + " said " + std::to_string(ws), ws >= 1 ? be_put(whole, sof + 7, 2, uint64_t(ws)) : ""}}) {
                    if (copy.empty()) continue;
                    ++tried;
                    if (const std::optional<QImage> img = draw(copy, ".jpg"))
                        drawn.push_back(mk + ", " + what + ": drawn " + std::to_string(img->width()) + "x" + std::to_string(img->height()));
                }
            }
    std::string list;
    for (const std::string& d : drawn) list += "\n    " + d;
    EXPECT_TRUE(drawn.empty()) << tried << " frames said smaller, " << drawn.size() << " drawn:" << list;
}

}   // namespace

namespace {

// Around segments after and between scans: fill bytes (FF) before a marker, a restart marker
// before or after a comment there, are drawn as ImageMagick draws the picture where it reads the
// copy whole without a word; junk after a comment put after the last scan or between
// progressive scans is drawn whole when under 8 bytes (stray bytes, as before a marker) and
// refused from 8 (coded data put behind the comment); junk right after the start marker is
// passed over.
TEST_F(JpegBetween, FillBeforeMarkersAfterScansIsDrawnJunkAfterTheirSegmentsRefusedFromEightBytes)
{
    ROAMKIT_NEED_TOOL(need_tools(), "ImageMagick, cjpeg, jpegtran and wrjpgcom");
    const std::string com = segment(0xFE, "note");
    std::vector<std::string> wrong;
    for (const char* mk : {"cjpeg -quality 80 -outfile s.jpg base.ppm", "cjpeg -quality 80 -progressive -outfile s.jpg base.ppm",
                           "cjpeg -grayscale -progressive -restart 1 -outfile s.jpg base.ppm"}) {
        const std::string whole = made(mk, "s.jpg");
        ASSERT_FALSE(whole.empty()) << mk;
        const Ref ref = magick_ref(dir->file("s.jpg").string());
        ASSERT_FALSE(ref.rgba.empty()) << ref.said;
        const auto segs = segments(whole);
        bool after_scan = false;
        for (const auto& [code, at] : segs) {
            if (after_scan) {
                const std::string where = std::string(mk) + ", before the segment FF " + std::to_string(code) + " at " + std::to_string(at);
                for (const auto& [what, put] : {std::pair<const char*, std::string>{"a comment and fill bytes", com + "\xFF\xFF"},
                                                {"fill bytes and a comment", "\xFF\xFF" + com},
                                                {"a comment, fill bytes and a comment", com + "\xFF" + com},
                                                {"a restart marker and a comment", "\xFF\xD7" + com},
                                                {"a comment and a restart marker", com + "\xFF\xD7"}}) {
                    const std::string copy = whole.substr(0, at) + put + whole.substr(at);
                    const std::string r = judge(copy, ref);
                    if (!r.empty() && magick_silent_whole(copy, ref)) wrong.push_back(where + ", " + what + ": " + r);
                }
                for (const auto& [what, put] :
                     {std::pair<const char*, std::string>{"a comment and a junk byte", com + "\x12"},
                      {"a comment and zeros", com + std::string(3, '\0')},
                      {"a comment and a stray pair", com + "\x01\x02"}}) {
                    const std::string copy = whole.substr(0, at) + put + whole.substr(at);
                    if (const std::string r = judge(copy, ref); !r.empty()) wrong.push_back(where + ", " + what + ": " + r);
                }
                const std::string eight = whole.substr(0, at) + com + "\x12\x34\x56\x78\x9A\xBC\xDE\x01" + whole.substr(at);
                if (draw(eight, ".jpg")) wrong.push_back(where + ", a comment and 8 junk bytes: drawn");
            }
            after_scan = after_scan || code == 0xDA;
        }
        for (const std::string junk : {std::string(1, '\0'), std::string("\x00\x00\x00\x00", 4), std::string("abc")}) {
            const std::string copy = whole.substr(0, 2) + junk + whole.substr(2);
            if (const std::string r = judge(copy, ref); !r.empty())
                wrong.push_back(std::string(mk) + ", " + std::to_string(junk.size()) + " junk bytes after the start marker: " + r);
        }
    }
    std::string list;
    for (const std::string& d : wrong) list += "\n    " + d;
    EXPECT_TRUE(wrong.empty()) << list;
}

}   // namespace

namespace {

// Flat grey pictures with optimised tables code a block in two bits (DC difference 0, end of
// block), so the blocks of a row or column left over are zero bits, ending the data on a byte
// boundary for some sizes (no fill bits after them): said a row shorter or a column narrower,
// each is refused all the same.
TEST_F(JpegBetween, ZeroBitBlocksLeftOverAreRefusedWhereverTheDataEnds)
{
    ROAMKIT_NEED_TOOL(need_tools(), "ImageMagick, cjpeg, jpegtran and wrjpgcom");
    std::vector<std::string> drawn;
    for (int w = 8; w <= 40; w += 8)
        for (int h = 8; h <= 96; h += 8)
            for (const char* o : {"-optimize", "-optimize -restart 2B", "-progressive"}) {
                const std::string mk = "convert -size " + std::to_string(w) + "x" + std::to_string(h) +
                                       " xc:gray50 -colorspace Gray f.pgm && cjpeg -grayscale " + o + " -outfile f.jpg f.pgm";
                const std::string whole = made(mk, "f.jpg");
                ASSERT_FALSE(whole.empty()) << mk;
                const size_t sof = frame_at(whole);
                for (const auto& [what, at, side] : {std::tuple<const char*, size_t, int>{"height", sof + 5, h}, {"width", sof + 7, w}}) {
                    if (side <= 8) continue;
                    const std::string copy = be_put(whole, at, 2, uint64_t(side - 8));
                    if (const std::optional<QImage> img = draw(copy, ".jpg"))
                        drawn.push_back(mk + ", " + what + " said 8 less: drawn " + std::to_string(img->width()) + "x" +
                                        std::to_string(img->height()));
                }
            }
    std::string list;
    for (const std::string& d : drawn) list += "\n    " + d;
    EXPECT_TRUE(drawn.empty()) << drawn.size() << " drawn:" << list;
}

}   // namespace

namespace {

// Each single byte, and a few runs, at the end of each scan's coded data (before the segment that
// follows it) of colour progressive files: drawn as ImageMagick draws the whole picture wherever
// it reads the copy so without a word. (In a grey picture's DC scan a block takes a few bits, so
// many single bytes there decode as whole blocks ended by fill bits: blocks left over, refused.)
TEST_F(JpegBetween, StrayBytesEndingEachProgressiveScanAreDrawnWhereImageMagickDrawsThemWithoutAWord)
{
    ROAMKIT_NEED_TOOL(need_tools(), "ImageMagick, cjpeg, jpegtran and wrjpgcom");
    std::vector<std::string> wrong;
    int tried = 0;
    for (const char* mk : {"cjpeg -quality 85 -progressive -outfile s.jpg base.ppm",
                           "convert base.ppm -interlace JPEG -quality 70 s.jpg",
                           "cjpeg -quality 85 -progressive -restart 2B -optimize -outfile s.jpg base.ppm"}) {
        const std::string whole = made(mk, "s.jpg");
        ASSERT_FALSE(whole.empty()) << mk;
        const Ref ref = magick_ref(dir->file("s.jpg").string());
        ASSERT_FALSE(ref.rgba.empty()) << ref.said;
        const auto segs = segments(whole);
        bool after_scan = false;
        for (const auto& [code, at] : segs) {
            if (after_scan && code != 0xD9) {
                std::vector<std::string> tails;
                for (int b = 0; b < 256; ++b)
                    if (b != 0xFF) tails.push_back(std::string(1, char(b)));
                for (const char* t : {"\x01\x02", "\x80\x00\x00"}) tails.push_back(t);
                tails.push_back(std::string(3, '\0'));
                for (const std::string& t : tails) {
                    ++tried;
                    const std::string copy = whole.substr(0, at) + t + whole.substr(at);
                    const std::optional<QImage> img = draw(copy, ".jpg");
                    if (img && shows(*img, ref, 0)) continue;
                    if (!magick_silent_whole(copy, ref)) {
                        if (img) wrong.push_back(std::string(mk) + ", before FF " + std::to_string(code) + " at " + std::to_string(at) +
                                                 ", byte " + std::to_string(uint8_t(t[0])) + ": " + how(*img, ref) + " (ImageMagick warns)");
                        continue;
                    }
                    wrong.push_back(std::string(mk) + ", before FF " + std::to_string(code) + " at " + std::to_string(at) + ", " +
                                    std::to_string(t.size()) + " bytes from " + std::to_string(uint8_t(t[0])) + ": " +
                                    (img ? how(*img, ref) : std::string("refused")) + "; ImageMagick draws it whole without a word");
                }
            }
            after_scan = code == 0xDA;
        }
    }
    std::string list;
    for (size_t k = 0; k < wrong.size() && k < 40; ++k) list += "\n    " + wrong[k];
    EXPECT_TRUE(wrong.empty()) << tried << " copies, " << wrong.size() << " drawn otherwise:" << list;
}

}   // namespace
