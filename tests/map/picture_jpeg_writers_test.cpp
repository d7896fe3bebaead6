// JPEG frames against their coded data on the map path, over the writers' options:
// - a Huffman-coded frame said 1 to 3 rows of MCUs shorter than its data (and, where the picture
//   is more than one MCU wide, one column narrower) is refused, grey and colour, sampled 1x1, 2x1
//   and 2x2, baseline, progressive, with restart intervals and optimised tables, one MCU wide or
//   wider, flat or busy;
// - what those writers make (cjpeg with each option, convert with its quality, sampling and
//   interlace settings, jpegtran's copies) is drawn as ImageMagick draws it, also with fill bytes,
//   zeros or a stray byte pair before the end marker, and with a restart marker closing the last
//   interval right before it (arithmetic coding included);
// - a restart marker after a scan's last interval (the last scan's or, progressive, any scan's)
//   is passed over alone or with fill bytes after it, and refused with coded data, a stuffed
//   byte or a second restart marker after it; fill bytes, zeros or stray bytes before restart
//   markers are drawn as ImageMagick draws the picture.
// The pictures are made in the test's folder:
//   convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm
//   flat: convert -size WxH xc:gray50 -colorspace Gray f.pgm | convert -size WxH xc:'#4080c0' f.ppm
//   busy: convert base.ppm [-crop WxH+0+0 +repage] [-colorspace Gray] b.p?m
//   cjpeg [-grayscale] [-sample HxV] [OPTION] -outfile x.jpg SOURCE
// and the frame's height or width (SOF bytes 5-8) lowered by hand.
#include "picture_outside.h"

using namespace maptest;
using namespace outside;

namespace {

struct Source {
    const char* name;
    const char* make;   // makes name.p?m from base.ppm
    const char* file;
    bool grey;
};
const Source kSources[] = {
    {"flat grey 40x40", "convert -size 40x40 xc:gray50 -colorspace Gray fg.pgm", "fg.pgm", true},
    {"busy grey 100x75", "convert base.ppm -colorspace Gray bg.pgm", "bg.pgm", true},
    {"flat grey one MCU wide", "convert -size 8x40 xc:gray50 -colorspace Gray fg8.pgm", "fg8.pgm", true},
    {"busy grey one MCU wide", "convert base.ppm -crop 8x75+0+0 +repage -colorspace Gray bg8.pgm", "bg8.pgm", true},
    {"flat colour 48x48", "convert -size 48x48 xc:'#4080c0' fc.ppm", "fc.ppm", false},
    {"busy colour 100x75", "cp base.ppm bc.ppm", "bc.ppm", false},
    {"flat colour 16 wide", "convert -size 16x48 xc:'#4080c0' fc16.ppm", "fc16.ppm", false},
    {"busy colour 16 wide", "convert base.ppm -crop 16x75+0+0 +repage bc16.ppm", "bc16.ppm", false},
};
const char* const kOptions[] = {"", "-progressive", "-restart 1", "-restart 3B", "-optimize", "-arithmetic",
                                "-progressive -arithmetic", "-progressive -restart 2B"};
bool arithmetic(const std::string& option) { return option.find("-arithmetic") != std::string::npos; }
const char* const kSampling[] = {"1x1", "2x1", "2x2"};

struct Writer {
    std::string name, make, file;
};
std::vector<Writer> cjpeg_writers()
{
    std::vector<Writer> out;
    int n = 0;
    for (const Source& s : kSources)
        for (const char* o : kOptions)
            for (const char* smp : kSampling) {
                if (s.grey && std::string(smp) != "1x1") continue;
                const std::string f = "w" + std::to_string(++n) + ".jpg";
                out.push_back({std::string(s.name) + ", cjpeg " + (s.grey ? "-grayscale " : "-sample " + std::string(smp) + " ") + o,
                               std::string(s.make) + " && cjpeg " + (s.grey ? "-grayscale " : "-sample " + std::string(smp) + " ") + o +
                                   " -outfile " + f + " " + s.file,
                               f});
            }
    return out;
}

size_t frame_at(const std::string& j)
{
    for (size_t p = 2; p + 4 <= j.size() && uint8_t(j[p]) == 0xFF;) {
        const int code = uint8_t(j[p + 1]);
        if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) return p;
        p += 2 + be(j, p + 2, 2);
    }
    return std::string::npos;
}

class JpegWriters : public OutsideFixture {
protected:
    bool need_tools()
    {
        return std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null && command -v jpegtran >/dev/null") == 0;
    }
    static std::string before_end(const std::string& j, const std::string& bytes)
    {
        return j.substr(0, j.size() - 2) + bytes + j.substr(j.size() - 2);
    }
};

TEST_F(JpegWriters, AHuffmanFrameSaidShorterOrAColumnNarrowerThanItsDataIsRefused)
{
    ROAMKIT_NEED_TOOL(need_tools(), "ImageMagick, cjpeg and jpegtran");
    std::vector<std::string> drawn;
    int tried = 0;
    for (const Writer& w : cjpeg_writers()) {
        if (arithmetic(w.name)) continue;   // Huffman-coded frames only
        const std::string whole = made(w.make, w.file);
        ASSERT_FALSE(whole.empty()) << w.make;
        const size_t sof = frame_at(whole);
        ASSERT_NE(sof, std::string::npos) << w.name;
        const int height = int(be(whole, sof + 5, 2)), width = int(be(whole, sof + 7, 2));
        const int nc = uint8_t(whole[sof + 9]);
        int hmax = 1, vmax = 1;
        for (int c = 0; c < nc; ++c) {
            hmax = std::max(hmax, uint8_t(whole[sof + 11 + size_t(c) * 3]) >> 4);
            vmax = std::max(vmax, uint8_t(whole[sof + 11 + size_t(c) * 3]) & 15);
        }
        std::vector<std::pair<std::string, std::string>> lies;
        for (int rows = 1; rows <= 3; ++rows)
            if (const int said = height - rows * 8 * vmax; said >= 1)
                lies.push_back({"height " + std::to_string(height) + " said " + std::to_string(said),
                                be_put(whole, sof + 5, 2, uint64_t(said))});
        if (const int said = width - 8 * hmax; said >= 1)
            lies.push_back({"width " + std::to_string(width) + " said " + std::to_string(said), be_put(whole, sof + 7, 2, uint64_t(said))});
        for (const auto& [what, bytes] : lies) {
            ++tried;
            const std::optional<QImage> img = draw(bytes, ".jpg");
            if (img) {
                const Ref copy = magick_ref(dir->file(last_).string());
                drawn.push_back(w.name + ", " + what + " (" + w.make + "): drawn " + std::to_string(img->width()) + "x" +
                                std::to_string(img->height()) + "; ImageMagick " +
                                (copy.said.empty() ? "says nothing" : copy.said.substr(0, 100)));
            }
        }
    }
    std::string list;
    for (const std::string& d : drawn) list += "\n    " + d;
    EXPECT_TRUE(drawn.empty()) << tried << " frames said smaller, " << drawn.size() << " drawn:" << list;
}

TEST_F(JpegWriters, WhatTheWritersMakeIsDrawnAsImageMagickDrawsIt)
{
    ROAMKIT_NEED_TOOL(need_tools(), "ImageMagick, cjpeg and jpegtran");
    std::vector<Writer> writers = cjpeg_writers();
    int n = 0;
    for (const char* q : {"-quality 30", "-quality 75", "-quality 98"})
        for (const char* sf : {"-sampling-factor 4:4:4", "-sampling-factor 4:2:2", "-sampling-factor 4:2:0", "-sampling-factor 4:1:1"})
            for (const char* il : {"-interlace none", "-interlace JPEG", "-interlace Plane"}) {
                const std::string f = "c" + std::to_string(++n) + ".jpg";
                writers.push_back({std::string("convert ") + q + " " + sf + " " + il,
                                   std::string("convert base.ppm ") + q + " " + sf + " " + il + " " + f, f});
            }
    writers.push_back({"convert grey -quality 60", "convert base.ppm -colorspace Gray -quality 60 cg.jpg", "cg.jpg"});
    writers.push_back({"convert grey -interlace Plane", "convert base.ppm -colorspace Gray -interlace Plane cgp.jpg", "cgp.jpg"});
    for (const char* t : {"-copy all", "-optimize", "-progressive", "-restart 1", "-restart 2B", "-arithmetic",
                          "-optimize -progressive -restart 1", "-copy all -restart 5B"}) {
        const std::string f = "t" + std::to_string(++n) + ".jpg";
        writers.push_back({std::string("jpegtran ") + t,
                           std::string("cjpeg -quality 80 -outfile src.jpg base.ppm && jpegtran ") + t + " -outfile " + f + " src.jpg", f});
    }
    std::vector<std::string> wrong;
    int tried = 0;
    for (const Writer& w : writers) {
        const std::string whole = made(w.make, w.file);
        ASSERT_FALSE(whole.empty()) << w.make;
        const Ref ref = magick_ref(dir->file(w.file).string());
        ASSERT_FALSE(ref.rgba.empty()) << w.make << ": " << ref.said;
        EXPECT_EQ(ref.said, "") << w.make;
        const bool restarts = whole.find("\xFF\xDD") != std::string::npos;
        std::vector<std::pair<std::string, std::string>> tails = {
            {"as written", ""},
            {"fill bytes", "\xFF\xFF\xFF"},
            {"zeros", std::string(3, '\0')},
            {"a stray byte pair", "\x01\x02"},
            {"a restart marker closing the last interval", "\xFF\xD7"},
        };
        for (const auto& [what, bytes] : tails) {
            ++tried;
            const std::string copy = before_end(whole, bytes);
            const std::optional<QImage> img = draw(copy, ".jpg");
            // a restart marker closing the last interval: ImageMagick's reading of the copy
            const Ref cref = bytes.empty() ? ref : magick_ref(dir->file(last_).string());
            if (!cref.said.empty() && !bytes.empty()) continue;   // told by ImageMagick too: either way
            if (!img)
                wrong.push_back(w.name + ", " + what + ": refused (" + w.make + ")" + (restarts ? ", restarts" : ""));
            else if (!shows(*img, ref, 0))
                wrong.push_back(w.name + ", " + what + ": " + how(*img, ref));
        }
    }
    std::string list;
    for (const std::string& d : wrong) list += "\n    " + d;
    EXPECT_TRUE(wrong.empty()) << tried << " pictures, " << wrong.size() << " not drawn as ImageMagick draws them:" << list;
}


// Pictures whose sides are no multiple of their MCUs (blocks past the edge in each MCU, a
// component's own block count in its own scans), each sampling: drawn as ImageMagick draws them,
// also with a closing restart marker or zeros before the end marker where it reads those without
// a word; said one MCU row shorter, refused.
// One size each, so that a run stays short on a loaded machine.
class JpegWritersOdd : public JpegWriters, public ::testing::WithParamInterface<const char*> {};

TEST_P(JpegWritersOdd, PicturesOfOddSizesDrawWholeAndRefuseARowLess)
{
    ROAMKIT_NEED_TOOL(need_tools(), "ImageMagick, cjpeg and jpegtran");
    std::vector<std::string> wrong;
    const char* size = GetParam();
    for (const std::string smp : {"grey", "1x1", "2x1", "1x2", "2x2"})
            for (const char* o : {"", "-progressive", "-progressive -restart 1", "-arithmetic", "-optimize -restart 1B"}) {
                const bool grey = smp == "grey";
                const std::string src = grey ? "s.pgm" : "s.ppm";
                const std::string mk = "convert base.ppm -resize " + std::string(size) + "! " + (grey ? "-colorspace Gray " : "") + src +
                                       " && cjpeg " + (grey ? std::string("-grayscale ") : "-sample " + smp + " ") + o + " -outfile s.jpg " + src;
                const std::string whole = made(mk, "s.jpg");
                ASSERT_FALSE(whole.empty()) << mk;
                const Ref ref = magick_ref(dir->file("s.jpg").string());
                ASSERT_FALSE(ref.rgba.empty()) << mk << ": " << ref.said;
                for (const std::string tail : {std::string(), std::string("\xFF\xD7"), std::string(3, '\0')}) {
                    const std::optional<QImage> img = draw(whole.substr(0, whole.size() - 2) + tail + "\xFF\xD9", ".jpg");
                    if (!tail.empty() && !magick_ref(dir->file(last_).string()).said.empty()) continue;
                    if (!img) wrong.push_back(mk + (tail.empty() ? "" : ", a tail") + ": refused");
                    else if (!shows(*img, ref, 0)) wrong.push_back(mk + (tail.empty() ? "" : ", a tail") + ": " + how(*img, ref));
                }
                if (std::string(o).find("-arithmetic") != std::string::npos) continue;   // see picture_jpeg_arith_rows_probe_test
                const size_t sof = frame_at(whole);
                int vmax = 1;
                for (int c = 0; c < uint8_t(whole[sof + 9]); ++c) vmax = std::max(vmax, uint8_t(whole[sof + 11 + size_t(c) * 3]) & 15);
                const int height = int(be(whole, sof + 5, 2));
                if (height > 8 * vmax && draw(be_put(whole, sof + 5, 2, uint64_t(height - 8 * vmax)), ".jpg"))
                    wrong.push_back(mk + ": said a row shorter, drawn");
            }
    std::string list;
    for (const std::string& d : wrong) list += "\n    " + d;
    EXPECT_TRUE(wrong.empty()) << list;
}

INSTANTIATE_TEST_SUITE_P(Sizes, JpegWritersOdd, ::testing::Values("1x1", "1x17", "17x1", "17x17", "23x33", "41x25"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string("s") + i.param; });


// jpegtran's lossless transforms and cjpeg's and convert's rarer settings (samplings up to 4,
// chroma sampled finer than luma, RGB and CMYK frames, float DCT, smoothing): drawn as
// ImageMagick draws them; each said a row of MCUs shorter (Huffman-coded), refused.
TEST_F(JpegWriters, RarerSettingsDrawWholeAndRefuseARowLess)
{
    ROAMKIT_NEED_TOOL(need_tools(), "ImageMagick, cjpeg and jpegtran");
    const char* const kMakes[] = {
        "cjpeg -quality 80 -outfile src.jpg base.ppm && jpegtran -rotate 90 -outfile s.jpg src.jpg",
        "cjpeg -quality 80 -outfile src.jpg base.ppm && jpegtran -rotate 90 -trim -outfile s.jpg src.jpg",
        "cjpeg -quality 80 -outfile src.jpg base.ppm && jpegtran -flip horizontal -outfile s.jpg src.jpg",
        "cjpeg -quality 80 -outfile src.jpg base.ppm && jpegtran -transpose -outfile s.jpg src.jpg",
        "cjpeg -quality 80 -outfile src.jpg base.ppm && jpegtran -crop 37x29+5+3 -outfile s.jpg src.jpg",
        "cjpeg -quality 80 -outfile src.jpg base.ppm && jpegtran -grayscale -outfile s.jpg src.jpg",
        "cjpeg -quality 80 -progressive -outfile src.jpg base.ppm && jpegtran -arithmetic -restart 1 -outfile s.jpg src.jpg",
        "cjpeg -quality 80 -arithmetic -outfile src.jpg base.ppm && jpegtran -optimize -restart 2B -outfile s.jpg src.jpg",
        "cjpeg -smooth 50 -outfile s.jpg base.ppm",
        "cjpeg -dct float -quality 1 -outfile s.jpg base.ppm",
        "cjpeg -quality 100 -sample 1x1 -outfile s.jpg base.ppm",
        "cjpeg -sample 4x1 -outfile s.jpg base.ppm",
        "cjpeg -sample 1x4 -restart 1 -outfile s.jpg base.ppm",
        "cjpeg -sample 1x1,2x2,2x2 -outfile s.jpg base.ppm",
        "cjpeg -sample 2x2,1x1,2x1 -progressive -outfile s.jpg base.ppm",
        "cjpeg -sample 4x2 -progressive -restart 1 -outfile s.jpg base.ppm",
        "cjpeg -sample 3x2 -outfile s.jpg base.ppm",
        "cjpeg -rgb -outfile s.jpg base.ppm",
        "cjpeg -rgb -progressive -restart 1 -outfile s.jpg base.ppm",
        "convert base.ppm -colorspace CMYK -quality 80 s.jpg",
        "convert base.ppm -colorspace CMYK -interlace JPEG s.jpg",
        "convert base.ppm -define jpeg:optimize-coding=false -quality 60 s.jpg",
        "convert base.ppm -define jpeg:dct-method=float -sampling-factor 2x1 s.jpg",
        "convert base.ppm -resize 1000x750 -interlace JPEG -quality 85 s.jpg",
    };
    std::vector<std::string> wrong;
    for (const char* mk : kMakes) {
        const std::string whole = made(mk, "s.jpg");
        ASSERT_FALSE(whole.empty()) << mk;
        const Ref ref = magick_ref(dir->file("s.jpg").string());
        ASSERT_FALSE(ref.rgba.empty()) << mk << ": " << ref.said;
        EXPECT_EQ(ref.said, "") << mk;
        const std::optional<QImage> img = draw(whole, ".jpg");
        if (!img) wrong.push_back(std::string(mk) + ": refused");
        else if (!shows(*img, ref, 0)) wrong.push_back(std::string(mk) + ": " + how(*img, ref));
        const size_t sof = frame_at(whole);
        ASSERT_NE(sof, std::string::npos) << mk;
        if (uint8_t(whole[sof + 1]) >= 0xC8) continue;   // arithmetic: see picture_jpeg_arith_rows_probe_test
        int vmax = 1;
        for (int c = 0; c < uint8_t(whole[sof + 9]); ++c) vmax = std::max(vmax, uint8_t(whole[sof + 11 + size_t(c) * 3]) & 15);
        const int height = int(be(whole, sof + 5, 2));
        if (height > 8 * vmax && draw(be_put(whole, sof + 5, 2, uint64_t(height - 8 * vmax)), ".jpg"))
            wrong.push_back(std::string(mk) + ": said a row shorter, drawn");
    }
    std::string list;
    for (const std::string& d : wrong) list += "\n    " + d;
    EXPECT_TRUE(wrong.empty()) << list;
}

}   // namespace

namespace {

// Where each scan's coded data ends: the first marker after its header that is neither a restart
// marker nor a stuffed byte (fill bytes before it count to the marker).
std::vector<size_t> scan_ends(const std::string& j)
{
    std::vector<size_t> out;
    for (size_t p = 2; p + 4 <= j.size() && uint8_t(j[p]) == 0xFF;) {
        const int code = uint8_t(j[p + 1]);
        if (code == 0xD9) break;
        p += 2 + be(j, p + 2, 2);
        if (code != 0xDA) continue;
        while (p + 1 < j.size() &&
               !(uint8_t(j[p]) == 0xFF && uint8_t(j[p + 1]) != 0 && uint8_t(j[p + 1]) != 0xFF &&
                 !(uint8_t(j[p + 1]) >= 0xD0 && uint8_t(j[p + 1]) <= 0xD7)))
            ++p;
        out.push_back(p);
    }
    return out;
}

class JpegClosingRestart : public JpegWriters {};

TEST_F(JpegClosingRestart, WhatARestartMarkerAfterTheLastIntervalMayHideIsTold)
{
    ROAMKIT_NEED_TOOL(need_tools(), "ImageMagick, cjpeg and jpegtran");
    struct After {
        const char* what;
        std::string bytes;
        bool whole;   // drawn whole (ImageMagick draws it so without a word); else refused
    };
    const After kAfter[] = {
        {"a restart marker", "\xFF\xD7", true},
        {"a restart marker and fill bytes", "\xFF\xD7\xFF\xFF", true},
        {"a restart marker numbered 0", "\xFF\xD0", true},
        {"a restart marker and coded data", "\xFF\xD7\x12\x34", false},
        {"a restart marker and one data byte", "\xFF\xD7\x80", false},
        {"two restart markers", "\xFF\xD7\xFF\xD0", false},
        {"a restart marker and a stuffed byte", std::string("\xFF\xD7\xFF\x00", 4), false},
        {"a restart marker, fill and a stuffed byte", std::string("\xFF\xD7\xFF\xFF\x00", 5), false},
    };
    const Writer kFiles[] = {
        {"baseline, an interval per row", "cjpeg -quality 80 -restart 1 -outfile rb.jpg base.ppm", "rb.jpg"},
        {"progressive, an interval per row", "cjpeg -quality 80 -progressive -restart 1 -outfile rp.jpg base.ppm", "rp.jpg"},
        {"progressive grey, intervals of 3 MCUs", "cjpeg -grayscale -progressive -restart 3B -outfile rg.jpg base.ppm", "rg.jpg"},
        {"baseline, no intervals", "cjpeg -quality 80 -outfile nb.jpg base.ppm", "nb.jpg"},
    };
    std::vector<std::string> wrong;
    for (const Writer& f : kFiles) {
        const std::string whole = made(f.make, f.file);
        ASSERT_FALSE(whole.empty()) << f.make;
        const Ref ref = magick_ref(dir->file(f.file).string());
        ASSERT_FALSE(ref.rgba.empty()) << ref.said;
        const std::vector<size_t> ends = scan_ends(whole);
        ASSERT_FALSE(ends.empty()) << f.name;
        for (size_t s = 0; s < ends.size(); ++s)
            for (const After& a : kAfter) {
                const std::string copy = whole.substr(0, ends[s]) + a.bytes + whole.substr(ends[s]);
                const std::optional<QImage> img = draw(copy, ".jpg");
                const std::string where = f.name + ", after scan " + std::to_string(s + 1) + " of " +
                                          std::to_string(ends.size()) + ", " + a.what;
                if (a.whole) {
                    const Ref cref = magick_ref(dir->file(last_).string());
                    if (!cref.said.empty() || most_off(cref.rgba, ref.rgba) != 0) continue;   // ImageMagick tells it: either way
                    if (!img) wrong.push_back(where + ": refused");
                    else if (!shows(*img, ref, 0)) wrong.push_back(where + ": " + how(*img, ref));
                } else if (img) {
                    const Ref cref = magick_ref(dir->file(last_).string());
                    wrong.push_back(where + ": drawn " + std::to_string(img->width()) + "x" + std::to_string(img->height()) +
                                    "; ImageMagick " + (cref.said.empty() ? "says nothing" : cref.said.substr(0, 90)));
                }
            }
    }
    std::string list;
    for (const std::string& d : wrong) list += "\n    " + d;
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " copies drawn otherwise:" << list;
}



// `fill` put before the first restart marker (`all`: before each) of the coded data.
std::string before_restarts(const std::string& j, const std::string& fill, bool all)
{
    const size_t sos = j.find("\xFF\xDA");
    std::string out = j.substr(0, sos + 2);
    bool put = false;
    for (size_t p = sos + 2; p < j.size(); ++p) {
        if (uint8_t(j[p]) == 0xFF && p + 1 < j.size() && uint8_t(j[p + 1]) >= 0xD0 && uint8_t(j[p + 1]) <= 0xD7 && (all || !put)) {
            out += fill;
            put = true;
        }
        out += j[p];
    }
    return out;
}

// Bytes before restart markers, as writers leave them (fill bytes, zeros, a stray byte or pair
// padding an interval): drawn as ImageMagick draws the picture where it reads the copy whole
// without a word; where it warns, refused or drawn whole, never otherwise.
TEST_F(JpegClosingRestart, BytesBeforeRestartMarkersAreDrawnAsImageMagickDrawsThem)
{
    ROAMKIT_NEED_TOOL(need_tools(), "ImageMagick, cjpeg and jpegtran");
    std::vector<std::string> wrong;
    for (const char* make : {"cjpeg -quality 80 -restart 1 -outfile s.jpg base.ppm", "cjpeg -quality 80 -restart 3B -outfile s.jpg base.ppm",
                             "cjpeg -quality 80 -progressive -restart 1 -outfile s.jpg base.ppm",
                             "cjpeg -grayscale -optimize -restart 2B -outfile s.jpg base.ppm",
                             "convert -size 40x40 xc:gray50 -colorspace Gray f.pgm && cjpeg -grayscale -restart 1B -outfile s.jpg f.pgm"}) {
        const std::string whole = made(make, "s.jpg");
        ASSERT_FALSE(whole.empty()) << make;
        const Ref ref = magick_ref(dir->file("s.jpg").string());
        ASSERT_FALSE(ref.rgba.empty()) << ref.said;
        for (const auto& [what, fill] : {std::pair<const char*, std::string>{"fill bytes", "\xFF\xFF"}, {"a zero", std::string(1, '\0')},
                                         {"three zeros", std::string(3, '\0')}, {"seven zeros", std::string(7, '\0')},
                                         {"a stray byte pair", "\x01\x02"}, {"a stray byte", "\x80"}})
            for (const bool all : {false, true}) {
                const std::string where = std::string(make) + ", " + what + " before " + (all ? "each" : "the first") + " restart marker";
                const std::optional<QImage> img = draw(before_restarts(whole, fill, all), ".jpg");
                const Ref copy = magick_ref(dir->file(last_).string());
                const bool silent_whole = copy.said.empty() && most_off(copy.rgba, ref.rgba) == 0;
                if (!img) {
                    if (silent_whole) wrong.push_back(where + ": refused; ImageMagick draws it whole without a word");
                } else if (!shows(*img, ref, 0)) {
                    wrong.push_back(where + ": " + how(*img, ref));
                }
            }
    }
    std::string list;
    for (const std::string& d : wrong) list += "\n    " + d;
    EXPECT_TRUE(wrong.empty()) << list;
}

struct PathCase {
    const char* name;
    const char* make;   // makes k.jpg
    bool shorter;       // the frame said a row of MCUs shorter: told, else the whole picture
    const char* tail;   // put before the end marker (2 bytes or none)
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }
const PathCase kPathCases[] = {
    {"BaselineShort", "cjpeg -quality 80 -outfile k.jpg base.ppm", true, ""},
    {"ProgressiveRestartsShort", "cjpeg -quality 80 -progressive -restart 1 -outfile k.jpg base.ppm", true, ""},
    {"FlatGreyOneMcuWideShort", "convert -size 8x40 xc:gray50 -colorspace Gray f.pgm && cjpeg -grayscale -optimize -outfile k.jpg f.pgm",
     true, ""},
    {"Baseline", "cjpeg -quality 80 -outfile k.jpg base.ppm", false, ""},
    {"RestartsClosedByAMarker", "cjpeg -quality 80 -restart 1 -outfile k.jpg base.ppm", false, "\xFF\xD3"},
};

class JpegRowsPath : public OutsidePathFixture, public ::testing::WithParamInterface<PathCase> {};

// Chosen to calibrate: a frame said shorter is told by the picture's name and not shown; a whole
// picture, with a restart marker closing its last interval or not, is shown without a word.
TEST_P(JpegRowsPath, ChosenToCalibrate)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0, "ImageMagick and cjpeg");
    const PathCase& c = GetParam();
    const std::string whole = made(c.make, "k.jpg");
    ASSERT_FALSE(whole.empty()) << c.make;
    const Ref ref = magick_ref(dir->file("k.jpg").string());
    ASSERT_FALSE(ref.rgba.empty()) << ref.said;
    const size_t sof = frame_at(whole);
    ASSERT_NE(sof, std::string::npos);
    if (c.shorter) {
        const int vmax = uint8_t(whole[sof + 11]) & 15;
        const auto [named, shown] = calibrate("short.jpg", be_put(whole, sof + 5, 2, be(whole, sof + 5, 2) - uint64_t(8 * vmax)));
        EXPECT_TRUE(named) << "no box names the picture";
        EXPECT_FALSE(shown.has_value()) << "shown";
    } else {
        const auto [named, shown] = calibrate("scan.jpg", whole.substr(0, whole.size() - 2) + c.tail + "\xFF\xD9");
        EXPECT_FALSE(named) << "told as a damaged picture";
        ASSERT_TRUE(shown.has_value()) << "not shown";
        EXPECT_TRUE(shows(*shown, ref, 0)) << how(*shown, ref);
    }
}
INSTANTIATE_TEST_SUITE_P(Frames, JpegRowsPath, ::testing::ValuesIn(kPathCases),
                         [](const ::testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });

}   // namespace
