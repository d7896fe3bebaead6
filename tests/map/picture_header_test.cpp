// Map pictures whose headers say other than their data, and whole pictures as real writers make
// them. Each picture is loaded as a map picture (map_load_picture: the current map, the best map
// of a folder, the picture to calibrate and the printed sheet all read it through it, and each
// names the map when it throws) and held to ImageMagick's reading of the whole picture (RGBA, 8
// bits a sample, under the C locale). A whole picture must be drawn as ImageMagick draws it; a
// copy with one header field set to a boundary value (0, one less, one more, the largest, and
// every other legal value of a field with few) must be refused or drawn as the whole picture.
// Pictures of other kinds (TIFF, WebP, TGA, PPM) under a map picture's name must be refused.
// Every base is made in the test's folder from
//   convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm
// by the command given with it.
#include "app/shell.h"
#include "core/hooks.h"
#include "core/save.h"
#include "core/settings.h"
#include "core/lang.h"
#include "map/render/drawing.h"
#include "map/window/cal_state.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "picture_damage.h"
#include "platform/ui.h"
#include "support/fake_clock.h"
#include "support/need_tool.h"
#include "support/outside_tool.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <iterator>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace maptest;

namespace {

uint32_t get(const std::string& b, size_t at, size_t n)
{
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint32_t(uint8_t(b[at + i])) << (8 * i);
    return v;
}
std::string put(std::string b, size_t at, size_t n, uint64_t v)
{
    for (size_t i = 0; i < n; ++i) b[at + i] = char(uint8_t(v >> (8 * i)));
    return b;
}

// ImageMagick's reading of a picture's first frame: its frame's size and place on the logical
// screen (a GIF's), the screen's size, and its pixels as RGBA rows; empty pixels when it refuses
// the picture. `said` is what it wrote on its error output.
struct Ref {
    int w = 0, h = 0, x = 0, y = 0, sw = 0, sh = 0;
    std::string rgba;
    std::string said;
};

Ref magick_ref(const std::filesystem::path& f)
{
    Ref r;
    const std::string p = f.string();
    const test::ToolRun id =
        test::tool_run("identify -format '%w %h %X %Y %W %H\\n' '" + p + "[0]' 2>'" + p + ".iderr'");
    std::istringstream s(id.out);
    std::string x, y;
    s >> r.w >> r.h >> x >> y >> r.sw >> r.sh;
    if (!x.empty()) r.x = std::atoi(x.c_str());
    if (!y.empty()) r.y = std::atoi(y.c_str());
    const test::ToolRun px = test::tool_run("convert '" + p + "[0]' +repage -depth 8 rgba:- 2>'" + p + ".err'");
    if (px.status == 0 && px.out.size() == size_t(r.w) * size_t(r.h) * 4) r.rgba = px.out;
    std::ifstream err(p + ".err");
    r.said.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    while (!r.said.empty() && r.said.back() == '\n') r.said.pop_back();
    return r;
}

// The loaded picture's pixels in the rectangle (x, y, w, h) as RGBA rows, empty when it does not
// hold that rectangle.
std::string rgba_rect(const QImage& img, int x, int y, int w, int h)
{
    if (x < 0 || y < 0 || x + w > img.width() || y + h > img.height()) return {};
    const QImage c = img.convertToFormat(QImage::Format_RGBA8888);
    std::string out;
    for (int r = y; r < y + h; ++r) out.append(reinterpret_cast<const char*>(c.constScanLine(r)) + size_t(x) * 4, size_t(w) * 4);
    return out;
}

// Pixels that differ (a pixel that both leave fully transparent counts as the same, whatever its
// colour).
size_t differing(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return std::max(a.size(), b.size()) / 4;
    size_t n = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        if (a[i + 3] == 0 && b[i + 3] == 0) continue;
        n += a.compare(i, 4, b, i, 4) != 0;
    }
    return n;
}

class PictureHeader : public PictureDamage {
protected:
    // Runs the command in the test's folder (after making base.ppm once); the bytes of `file`.
    std::string made(const std::string& cmd, const std::string& file)
    {
        const std::string d = dir->path().string();
        EXPECT_EQ(test::tool_run("cd '" + d + "' && { [ -f base.ppm ] || convert -size 100x75 -seed 7 plasma:fractal " +
                                 "-blur 0x1 base.ppm; } && " + cmd)
                      .status,
                  0)
            << cmd;
        return dir->read(file);
    }
    // Writes `bytes` as a file of its own named with `ext` and loads it as a map picture; the
    // loaded picture, or nothing when map_load_picture refuses it.
    std::optional<QImage> draw(const std::string& bytes, const std::string& ext)
    {
        last_ = "pic" + std::to_string(++files_) + ext;
        dir->write(last_, bytes);
        map::pic_slots_reset();
        try {
            const int slot = map::map_load_picture(dir->file(last_).string());
            return map::pic_slot[size_t(slot)].image;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    std::string last_;   // the name of the last file drawn

    // Whether `img` shows the frame of `ref` whole: the loaded picture is the frame itself, or holds
    // it at the frame's place on the screen or at one of `places`.
    static bool shows(const QImage& img, const Ref& ref, const std::vector<std::pair<int, int>>& places = {})
    {
        if (ref.rgba.empty()) return false;
        std::vector<std::pair<int, int>> at = {{0, 0}, {ref.x, ref.y}};
        at.insert(at.end(), places.begin(), places.end());
        for (const auto& [x, y] : at) {
            const std::string got = rgba_rect(img, x, y, ref.w, ref.h);
            if (!got.empty() && differing(got, ref.rgba) == 0) return true;
        }
        return false;
    }
    // What a drawn picture that does not match shows, for the message.
    static std::string how(const QImage& img, const Ref& ref)
    {
        std::ostringstream s;
        s << "drawn " << img.width() << "x" << img.height() << ", ImageMagick's frame " << ref.w << "x" << ref.h << "+"
          << ref.x << "+" << ref.y << " on " << ref.sw << "x" << ref.sh;
        if (img.width() >= ref.w && img.height() >= ref.h) {
            const std::string at0 = rgba_rect(img, 0, 0, ref.w, ref.h);
            int most = 0;
            for (size_t i = 0; i < std::min(at0.size(), ref.rgba.size()); ++i)
                most = std::max(most, std::abs(int(uint8_t(at0[i])) - int(uint8_t(ref.rgba[i]))));
            s << ", " << differing(at0, ref.rgba) << " of " << ref.w * ref.h << " pixels wrong at +0+0 (by up to "
              << most << ")";
        }
        return s.str();
    }
};

// ---- whole pictures as real writers make them: drawn as ImageMagick draws them ----

struct Whole {
    const char* what;
    const char* make;   // writes `file`
    const char* file;
    const char* as;     // the name's extension the map picture gets
    // a change of the bytes made, as a writer leaves it (see below), or none
    std::function<std::string(const std::string&)> edit = nullptr;
    // the most a sample may differ: the readers widen the 5 and 6 bits of a 16-bit BMP's samples to
    // 8 differently (ImageMagick fills the low bits with zeros, others repeat the high bits)
    int tolerance = 0;
};

// 2 bytes of zeros after the pixels, counted in the file size and the image size (ImageMagick
// refuses a file whose size field does not count them: "length and filesize do not match").
std::string two_padding_counted(const std::string& b)
{
    std::string c = put(b + std::string(2, '\0'), 2, 4, get(b, 2, 4) + 2);
    if (get(b, 34, 4) != 0) c = put(c, 34, 4, get(b, 34, 4) + 2);
    return c;
}
// A palette BMP stored with a table of only the `n` colours it uses (ImageMagick writes 2^bits
// entries): its colour count n, its data offset and file size less by the entries left out.
std::string table_of(const std::string& b, size_t n)
{
    const size_t table = 14 + get(b, 14, 4), off = get(b, 10, 4);
    std::string c = b.substr(0, table + n * 4) + b.substr(off);
    c = put(c, 10, 4, table + n * 4);
    c = put(c, 2, 4, c.size());
    return put(c, 46, 4, n);
}
// An 8-bit BMP of 40 colours stored with a table of 40 entries.
std::string forty_colours(const std::string& b) { return table_of(b, 40); }
// `n` bytes of zeros between the header (and table) and the pixels, the data offset and file size
// counting them (as writers that align the pixels leave them).
std::string gap(const std::string& b, size_t n)
{
    const size_t off = get(b, 10, 4);
    std::string c = b.substr(0, off) + std::string(n, '\0') + b.substr(off);
    c = put(c, 10, 4, off + n);
    return put(c, 2, 4, c.size());
}
// A BMP of a 124-byte header given the 108-byte one of the version before (no colour profile):
// the 16 bytes after the 108 taken out.
std::string v4_header(const std::string& b)
{
    std::string c = b.substr(0, 14 + 108) + b.substr(14 + 124);
    c = put(c, 14, 4, 108);
    c = put(c, 10, 4, get(b, 10, 4) - 16);
    return put(c, 2, 4, c.size());
}
// A GIF with a comment extension before its first frame.
std::string gif_comment(const std::string& b)
{
    const size_t frame = b.find(',', 13 + ((uint8_t(b[10]) & 0x80) ? (size_t(3) << ((uint8_t(b[10]) & 7) + 1)) : 0));
    return b.substr(0, frame) + std::string("!\xFE\x05hello\x00", 9) + b.substr(frame);
}
// An uncompressed BMP made top-down: rows in the other order, the height negative.
std::string top_down(const std::string& b)
{
    const size_t off = get(b, 10, 4);
    const int w = int(get(b, 18, 4)), h = int(get(b, 22, 4)), bits = int(get(b, 28, 2));
    const size_t row = (size_t(w) * size_t(bits) + 31) / 32 * 4;
    std::string c = b.substr(0, off);
    for (int r = h - 1; r >= 0; --r) c += b.substr(off + size_t(r) * row, row);
    c += b.substr(off + size_t(h) * row);
    return put(c, 22, 4, uint32_t(-h));
}
// A GIF whose global colour table is moved into its first frame as a local one.
std::string local_table(const std::string& b)
{
    const uint8_t packed = uint8_t(b[10]);
    const size_t n = size_t(3) << ((packed & 7) + 1);
    const std::string table = b.substr(13, n);
    std::string c = b.substr(0, 13) + b.substr(13 + n);
    c[10] = char(packed & 0x7F);
    const size_t frame = c.find(',', 13);   // after the graphic control extension
    c[frame + 9] = char(0x80 | (packed & 7));
    return c.substr(0, frame + 10) + table + c.substr(frame + 10);
}

// A GIF of 100 x 75 pixels in 16 colours written as some simple writers write it: every pixel a
// code of its own, a clear code after every 10 (the codes stay 5 bits wide), then `tail`: "end"
// (the end code), "clear end" (a clear code before it), or "none" (the data stops after the last
// pixel's code).
std::string plain_gif(const std::string& tail)
{
    std::string g = "GIF89a";
    g += std::string("\x64\x00\x4B\x00\xF3\x00\x00", 7);
    for (int i = 0; i < 16; ++i) g += char(i * 16), g += char(255 - i * 13), g += char((i * 71) % 256);
    g += std::string(",\x00\x00\x00\x00\x64\x00\x4B\x00\x00", 10);
    g += char(4);
    std::string data;
    uint32_t acc = 0;
    int nbits = 0;
    const auto put_code = [&](int code) {
        acc |= uint32_t(code) << nbits;
        nbits += 5;
        while (nbits >= 8) data += char(acc & 0xFF), acc >>= 8, nbits -= 8;
    };
    int n = 0;
    for (int y = 0; y < 75; ++y)
        for (int x = 0; x < 100; ++x) {
            if (n++ % 10 == 0) put_code(16);
            put_code((x * 7 + y * 3) % 16);
        }
    if (tail == "clear end") put_code(16);
    if (tail != "none") put_code(17);
    if (nbits > 0) data += char(acc & 0xFF);
    for (size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        g += char(block.size()) + block;
    }
    return g + std::string("\x00;", 2);
}

const std::vector<Whole>& wholes()
{
    static const std::vector<Whole> w = {
        {"BMP3 1-bit", "convert base.ppm -type bilevel bmp3:w1.bmp", "w1.bmp", ".bmp"},
        {"BMP3 4-bit", "convert base.ppm -colors 16 -type palette bmp3:w4.bmp", "w4.bmp", ".bmp"},
        {"BMP3 8-bit", "convert base.ppm -colors 200 -type palette -compress none bmp3:w8.bmp", "w8.bmp", ".bmp"},
        {"BMP3 8-bit RLE", "convert base.ppm -colors 200 -type palette -compress RLE bmp3:w8r.bmp", "w8r.bmp", ".bmp"},
        {"BMP3 8-bit of 16 colours RLE", "convert base.ppm -colors 16 -type palette -compress RLE bmp3:w4r.bmp",
         "w4r.bmp", ".bmp"},
        {"BMP3 24-bit", "convert base.ppm bmp3:w24.bmp", "w24.bmp", ".bmp"},
        {"BMP3 32-bit with alpha", "convert base.ppm -alpha set -define bmp3:alpha=true bmp3:w32.bmp", "w32.bmp", ".bmp"},
        {"BMP2 1-bit", "convert base.ppm -type bilevel bmp2:v1.bmp", "v1.bmp", ".bmp"},
        {"BMP2 4-bit", "convert base.ppm -colors 16 -type palette bmp2:v4.bmp", "v4.bmp", ".bmp"},
        {"BMP2 8-bit", "convert base.ppm -colors 200 -type palette bmp2:v8.bmp", "v8.bmp", ".bmp"},
        {"BMP2 24-bit", "convert base.ppm bmp2:v24.bmp", "v24.bmp", ".bmp"},
        {"BMP v5 1-bit", "convert base.ppm -type bilevel bmp:x1.bmp", "x1.bmp", ".bmp"},
        {"BMP v5 4-bit", "convert base.ppm -colors 16 -type palette bmp:x4.bmp", "x4.bmp", ".bmp"},
        {"BMP v5 8-bit", "convert base.ppm -colors 200 -type palette -compress none bmp:x8.bmp", "x8.bmp", ".bmp"},
        {"BMP v5 8-bit RLE", "convert base.ppm -colors 200 -type palette -compress RLE bmp:x8r.bmp", "x8r.bmp", ".bmp"},
        {"BMP v5 24-bit", "convert base.ppm -type truecolor bmp:x24.bmp", "x24.bmp", ".bmp"},
        {"BMP v5 32-bit with alpha", "convert base.ppm -alpha set -channel A -fx 0.5 bmp:x32.bmp", "x32.bmp", ".bmp"},
        {"BMP3 24-bit, 2 padding bytes counted in the sizes", "convert base.ppm bmp3:q24.bmp", "q24.bmp", ".bmp",
         two_padding_counted},
        {"BMP3 8-bit, 2 padding bytes counted in the sizes",
         "convert base.ppm -colors 200 -type palette -compress none bmp3:p8.bmp", "p8.bmp", ".bmp", two_padding_counted},
        {"BMP v5 32-bit, 2 padding bytes counted in the sizes", "convert base.ppm -alpha set bmp:p32.bmp", "p32.bmp",
         ".bmp", two_padding_counted},
        {"BMP3 8-bit RLE, 2 padding bytes counted in the sizes",
         "convert base.ppm -colors 200 -type palette -compress RLE bmp3:q8r.bmp", "q8r.bmp", ".bmp",
         two_padding_counted},
        {"BMP3 8-bit with a table of 40 colours, colour count 40",
         "convert base.ppm -colors 40 -type palette -compress none bmp3:f8.bmp", "f8.bmp", ".bmp", forty_colours},
        {"BMP3 4-bit with a table of 10 colours, colour count 10",
         "convert base.ppm -colors 10 -type palette bmp3:f4.bmp", "f4.bmp", ".bmp",
         [](const std::string& b) { return table_of(b, 10); }},
        {"BMP3 1-bit, colour count 0 (2 meant)", "convert base.ppm -type bilevel bmp3:z1.bmp", "z1.bmp", ".bmp",
         [](const std::string& b) { return put(b, 46, 4, 0); }},
        {"BMP3 8-bit, colour count 0 (256 meant)",
         "convert base.ppm -colors 200 -type palette -compress none bmp3:z8.bmp", "z8.bmp", ".bmp",
         [](const std::string& b) { return put(b, 46, 4, 0); }},
        {"BMP3 24-bit, image size 0 (legal without compression)", "convert base.ppm bmp3:i24.bmp", "i24.bmp", ".bmp",
         [](const std::string& b) { return put(b, 34, 4, 0); }},
        {"BMP3 8-bit, image size 0", "convert base.ppm -colors 200 -type palette -compress none bmp3:i8.bmp", "i8.bmp",
         ".bmp", [](const std::string& b) { return put(b, 34, 4, 0); }},
        {"BMP3 24-bit, important colours 0 and colour count 0", "convert base.ppm bmp3:k24.bmp", "k24.bmp", ".bmp",
         [](const std::string& b) { return put(put(b, 46, 4, 0), 50, 4, 0); }},
        {"BMP3 24-bit, 4 bytes between header and pixels", "convert base.ppm bmp3:g24.bmp", "g24.bmp", ".bmp",
         [](const std::string& b) { return gap(b, 4); }},
        {"BMP3 8-bit, 16 bytes between table and pixels",
         "convert base.ppm -colors 200 -type palette -compress none bmp3:g8.bmp", "g8.bmp", ".bmp",
         [](const std::string& b) { return gap(b, 16); }},
        {"BMP v5 24-bit, 2 bytes between header and pixels", "convert base.ppm -type truecolor bmp:g5.bmp", "g5.bmp",
         ".bmp", [](const std::string& b) { return gap(b, 2); }},
        {"BMP v5 16-bit RGB565", "convert base.ppm -define bmp:subtype=RGB565 bmp:s565.bmp", "s565.bmp", ".bmp",
         nullptr, 7},
        {"BMP v5 16-bit RGB555", "convert base.ppm -define bmp:subtype=RGB555 bmp:s555.bmp", "s555.bmp", ".bmp",
         nullptr, 7},
        {"BMP v4 (108-byte header) 24-bit", "convert base.ppm -type truecolor bmp:h4.bmp", "h4.bmp", ".bmp", v4_header},
        {"BMP v4 (108-byte header) 32-bit with alpha", "convert base.ppm -alpha set -channel A -fx 0.5 bmp:h4a.bmp",
         "h4a.bmp", ".bmp", v4_header},
        {"BMP3 24-bit top-down", "convert base.ppm bmp3:t24.bmp", "t24.bmp", ".bmp", top_down},
        {"BMP3 8-bit top-down", "convert base.ppm -colors 200 -type palette -compress none bmp3:t8.bmp", "t8.bmp",
         ".bmp", top_down},
        {"BMP3 1-bit top-down", "convert base.ppm -type bilevel bmp3:t1.bmp", "t1.bmp", ".bmp", top_down},
        {"GIF", "convert base.ppm g.gif", "g.gif", ".gif"},
        {"GIF of 16 colours", "convert base.ppm -colors 16 g16.gif", "g16.gif", ".gif"},
        {"GIF of 2 colours", "convert base.ppm -type bilevel g2.gif", "g2.gif", ".gif"},
        {"GIF interlaced", "convert base.ppm -interlace GIF gi.gif", "gi.gif", ".gif"},
        {"GIF87a", "convert base.ppm gif87:g87.gif", "g87.gif", ".gif"},
        {"GIF of a code per pixel, a clear code every 10", "true", "base.ppm", ".gif",
         [](const std::string&) { return plain_gif("end"); }},
        {"GIF of a code per pixel, a clear code before the end code", "true", "base.ppm", ".gif",
         [](const std::string&) { return plain_gif("clear end"); }},
        {"GIF of a code per pixel without the end code", "true", "base.ppm", ".gif",
         [](const std::string&) { return plain_gif("none"); }},
        {"GIF with a comment before its frame", "convert base.ppm gcm.gif", "gcm.gif", ".gif", gif_comment},
        {"GIF with a local colour table", "convert base.ppm -colors 16 gl.gif", "gl.gif", ".gif", local_table},
        {"GIF on a larger logical screen", "convert base.ppm -page 120x90+10+5 gp.gif", "gp.gif", ".gif"},
        {"GIF of two frames (the first drawn)", "convert base.ppm \\( base.ppm -negate -colors 32 \\) -loop 0 ga.gif",
         "ga.gif", ".gif"},
        {"GIF of two frames with their own tables", "convert base.ppm \\( base.ppm -negate \\) -loop 0 +map gm.gif",
         "gm.gif", ".gif"},
        {"JPEG baseline", "convert base.ppm -quality 85 j.jpg", "j.jpg", ".jpg"},
        {"JPEG progressive", "convert base.ppm -quality 85 -interlace JPEG jp.jpg", "jp.jpg", ".jpg"},
        {"JPEG grey", "convert base.ppm -quality 85 -colorspace Gray jg.jpg", "jg.jpg", ".jpg"},
        {"JPEG with restart intervals (cjpeg)", "cjpeg -quality 85 -restart 2B -outfile jr.jpg base.ppm", "jr.jpg",
         ".jpg"},
        {"JPEG with a restart interval per row (jpegtran)",
         "convert base.ppm -quality 85 j0.jpg && jpegtran -restart 1 -outfile jt.jpg j0.jpg", "jt.jpg", ".jpg"},
        {"JPEG progressive grey with restart intervals",
         "cjpeg -quality 85 -grayscale -progressive -restart 3B -outfile jpg3.jpg base.ppm", "jpg3.jpg", ".jpg"},
    };
    return w;
}

TEST_F(PictureHeader, WholePicturesOfRealWritersAreDrawnAsImageMagickDrawsThem)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0,
                      "ImageMagick and cjpeg");
    for (const Whole& w : wholes()) {
        SCOPED_TRACE(w.what);
        std::string b = made(w.make, w.file);
        ASSERT_FALSE(b.empty());
        if (w.edit) b = w.edit(b);
        dir->write(std::string("ref_") + w.file + w.as, b);
        const Ref ref = magick_ref(dir->file(std::string("ref_") + w.file + w.as));
        EXPECT_FALSE(ref.rgba.empty()) << "ImageMagick refuses the whole picture: " << ref.said;
        EXPECT_EQ(ref.said, "") << "ImageMagick warns of the whole picture";
        if (ref.rgba.empty()) continue;
        const std::optional<QImage> img = draw(b, w.as);
        EXPECT_TRUE(img.has_value()) << "refused";
        if (!img) continue;
        if (w.tolerance > 0) {
            const std::string got = rgba_rect(*img, 0, 0, ref.w, ref.h);
            int most = got.size() == ref.rgba.size() ? 0 : 256;
            for (size_t i = 0; i < std::min(got.size(), ref.rgba.size()); ++i)
                most = std::max(most, std::abs(int(uint8_t(got[i])) - int(uint8_t(ref.rgba[i]))));
            EXPECT_LE(most, w.tolerance) << how(*img, ref);
        } else {
            EXPECT_TRUE(shows(*img, ref)) << how(*img, ref);
        }
        // the size every pixel coordinate of its calibration refers to
        EXPECT_TRUE((img->width() == ref.w && img->height() == ref.h) ||
                    (img->width() == ref.sw && img->height() == ref.sh))
            << img->width() << "x" << img->height();
    }
}

// PNG pictures under a map picture's name: drawn as ImageMagick draws them (their own checksums
// judge their damage), or refused.
TEST_F(PictureHeader, PngPicturesAreDrawnAsImageMagickDrawsThemOrRefused)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    for (const auto& [make, file] : std::vector<std::pair<std::string, std::string>>{
             {"convert base.ppm png24:p.png", "p.png"},
             {"convert base.ppm -alpha set -channel A -fx 'i/w' png32:pa.png", "pa.png"},
             {"convert base.ppm -colors 16 png8:p8.png", "p8.png"}}) {
        const std::string b = made(make, file);
        const Ref ref = magick_ref(dir->file(file));
        ASSERT_FALSE(ref.rgba.empty());
        for (const char* as : {".bmp", ".jpg", ".gif"}) {
            SCOPED_TRACE(make + " as " + as);
            const std::optional<QImage> img = draw(b, as);
            if (img) {
            EXPECT_TRUE(shows(*img, ref)) << how(*img, ref);
        }
        }
    }
}

// Pictures of kinds the program does not judge, under a map picture's name: refused (the drawing
// names the map), never drawn in silence.
TEST_F(PictureHeader, OtherKindsUnderAMapPicturesNameAreRefused)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"convert base.ppm tiff:k.tif", "k.tif"},
        {"convert base.ppm -compress lzw tiff:kl.tif", "kl.tif"},
        {"convert base.ppm webp:k.webp", "k.webp"},
        {"convert base.ppm -define webp:lossless=true webp:kll.webp", "kll.webp"},
        {"convert base.ppm tga:k.tga", "k.tga"},
        {"convert base.ppm -compress RLE tga:kr.tga", "kr.tga"},
        {"convert base.ppm ppm:k.ppm", "k.ppm"},
        {"convert base.ppm -compress none ppm:ka.ppm", "ka.ppm"},
        {"convert base.ppm pgm:k.pgm", "k.pgm"},
        {"convert base.ppm -type bilevel pbm:k.pbm", "k.pbm"},
        {"convert base.ppm xpm:k.xpm", "k.xpm"},
        {"convert base.ppm -type bilevel xbm:k.xbm", "k.xbm"},
        {"convert base.ppm ico:k.ico", "k.ico"},
        {"convert base.ppm -colors 16 pcx:k.pcx", "k.pcx"},
    };
    for (const auto& [make, file] : kinds) {
        const std::string b = made(make, file);
        if (b.empty()) continue;
        for (const char* as : {".bmp", ".jpg", ".gif"}) {
            SCOPED_TRACE(make + " as " + as);
            const std::optional<QImage> img = draw(b, as);
            EXPECT_FALSE(img.has_value()) << "drawn " << img->width() << "x" << img->height();
        }
    }
}

// ---- one header field at a boundary value: refused, or drawn as the whole picture ----

struct Field {
    std::string name;
    size_t at, len;
    bool is_signed = false;
    std::vector<int64_t> legal;   // other legal values of a field with few
    // a change that keeps the data's layout (a width whose rows keep their padded length): no
    // reader can tell it, so it may also be drawn as ImageMagick draws the copy without a word
    std::function<bool(int64_t)> unseen = nullptr;
};

std::vector<int64_t> boundary_values(const std::string& b, const Field& f)
{
    const int64_t v = f.is_signed && f.len == 4 ? int64_t(int32_t(get(b, f.at, 4))) : int64_t(get(b, f.at, f.len));
    std::vector<int64_t> out = {0, v - 1, v + 1, f.len == 4 ? int64_t(0xFFFFFFFF) : (int64_t(1) << (8 * f.len)) - 1};
    if (f.is_signed) out.push_back(0x7FFFFFFF), out.push_back(int64_t(INT32_MIN));
    out.insert(out.end(), f.legal.begin(), f.legal.end());
    std::vector<int64_t> uniq;
    for (const int64_t x : out)
        if (x != v && x >= (f.is_signed ? int64_t(INT32_MIN) : 0) && std::find(uniq.begin(), uniq.end(), x) == uniq.end())
            uniq.push_back(x);
    return uniq;
}

std::vector<Field> bmp_fields(const std::string& b)
{
    const uint32_t hs = get(b, 14, 4);
    // A shorter header of the same layout (124 or 108 bytes said as 108, 56, 52 or 40, the masks
    // where they were) leaves out only what the longer one adds (an alpha mask, colour space): a
    // legal file that no reader can tell from a damaged one.
    const std::function<bool(int64_t)> shorter = [hs](int64_t v) { return v >= 40 && v < int64_t(hs) && hs >= 108; };
    // A data offset moved within bytes a writer left between the table and the pixels: the
    // pixels start earlier, the last bytes left over as trailing padding; no reader can tell.
    const uint32_t bits_ = hs == 12 ? get(b, 24, 2) : get(b, 28, 2);
    const uint32_t used_ = hs == 12 ? 0 : get(b, 46, 4);
    const size_t entries = bits_ <= 8 ? (used_ ? used_ : (size_t(1) << bits_)) : used_;
    const size_t table_end = 14 + hs + (hs == 40 && get(b, 30, 4) == 3 ? 12 : 0) + entries * (hs == 12 ? 3 : 4);
    const int64_t off_ = get(b, 10, 4);
    const std::function<bool(int64_t)> in_gap = [=](int64_t v) { return v >= int64_t(table_end) && v < off_; };
    std::vector<Field> f = {{"file size", 2, 4},
                            {"data offset", 10, 4, false, {}, in_gap},
                            {"header size", 14, 4, false, {12, 16, 40, 52, 56, 64, 108, 124}, shorter}};
    const bool os2 = hs == 12;
    const int bits = int(os2 ? get(b, 24, 2) : get(b, 28, 2));
    const uint32_t comp = os2 ? 0 : get(b, 30, 4);
    const int width = int(os2 ? get(b, 18, 2) : get(b, 18, 4));
    const auto row = [bits](int64_t w) { return (w * bits + 31) / 32 * 4; };
    // Run-length coded lines may run on over the padding of their stored row (ImageMagick codes
    // whole padded rows: 100 pixels a line for a width of 99), so a narrower width of the same
    // padded row is just such a picture.
    const std::function<bool(int64_t)> same_rows = [=](int64_t w) {
        return (comp == 0 || ((comp == 1 || comp == 2) && w <= width)) && w > 0 && row(w) == row(width);
    };
    if (os2) {
        f.push_back({"width", 18, 2, false, {}, same_rows});
        f.push_back({"height", 20, 2});
        f.push_back({"planes", 22, 2});
        f.push_back({"bit count", 24, 2, false, {1, 4, 8, 24}});
        return f;
    }
    f.push_back({"width", 18, 4, true, {}, same_rows});
    f.push_back({"height", 22, 4, true});
    f.push_back({"planes", 26, 2});
    f.push_back({"bit count", 28, 2, false, {1, 4, 8, 16, 24, 32}});
    f.push_back({"compression", 30, 4, false, {0, 1, 2, 3, 4, 5, 6}});
    f.push_back({"image size", 34, 4});
    f.push_back({"colour count", 46, 4, false, {1, 2, 15, 16, 17, 39, 40, 41, 48, 255, 256, 257}});
    f.push_back({"important colours", 50, 4, false, {1, 2, 16, 256}});
    if (hs >= 52 || comp == 3) {
        // a mask of 0: a colour the file leaves out, legal
        const std::function<bool(int64_t)> none = [](int64_t v) { return v == 0; };
        f.push_back({"red mask", 54, 4, false, {}, none});
        f.push_back({"green mask", 58, 4, false, {}, none});
        f.push_back({"blue mask", 62, 4, false, {}, none});
    }
    if (hs >= 56) f.push_back({"alpha mask", 66, 4, false, {}, [](int64_t v) { return v == 0; }});
    return f;
}

// The GIF's fields: the logical screen's size, its colour table's flag and size, the first
// frame's place, size, local table flag and LZW code size.
std::vector<Field> gif_fields(const std::string& b)
{
    std::vector<Field> f = {{"screen width", 6, 2}, {"screen height", 8, 2}};
    size_t p = 13;
    if (uint8_t(b[10]) & 0x80) p += size_t(3) << ((uint8_t(b[10]) & 7) + 1);
    while (p < b.size() && b[p] == '!') {
        p += 2;
        while (p < b.size() && b[p] != 0) p += size_t(uint8_t(b[p])) + 1;
        ++p;
    }
    if (p >= b.size() || b[p] != ',') return f;
    f.push_back({"frame left", p + 1, 2});
    f.push_back({"frame top", p + 3, 2});
    f.push_back({"frame width", p + 5, 2, false, {1, 152, 159, 161, 200}});
    f.push_back({"frame height", p + 7, 2, false, {1}});
    size_t lzw = p + 10;
    if (uint8_t(b[p + 9]) & 0x80) lzw += size_t(3) << ((uint8_t(b[p + 9]) & 7) + 1);
    f.push_back({"LZW code size", lzw, 1, false, {1, 2, 3, 4, 7, 8, 9, 11, 12}});
    return f;
}

// A GIF's packed bytes changed bit by bit: its global table's flag and size, the first frame's
// local table flag and size, the copies with their names.
std::vector<std::pair<std::string, std::string>> gif_table_copies(const std::string& b)
{
    std::vector<std::pair<std::string, std::string>> out;
    const uint8_t packed = uint8_t(b[10]);
    std::string c = b;
    c[10] = char(packed ^ 0x80);
    out.emplace_back("global table flag flipped", c);
    for (int s = 0; s < 8; ++s) {
        if (s == (packed & 7)) continue;
        c = b;
        c[10] = char((packed & ~7) | s);
        out.emplace_back("global table size " + std::to_string(2 << s), c);
    }
    const size_t frame = b.find(',', 13 + ((packed & 0x80) ? (size_t(3) << ((packed & 7) + 1)) : 0));
    if (frame != std::string::npos) {
        const uint8_t fp = uint8_t(b[frame + 9]);
        for (int s = 0; s < 8; ++s) {
            c = b;
            c[frame + 9] = char(((fp | 0x80) & ~7) | s);
            if (c == b) continue;
            out.emplace_back("local table flag set, size " + std::to_string(2 << s), c);
        }
        if (fp & 0x80) {
            c = b;
            c[frame + 9] = char(fp & 0x7F);
            out.emplace_back("local table flag cleared", c);
        }
    }
    return out;
}

struct HeaderBase {
    const char* name;
    const char* make;
    const char* file;
    std::function<std::string(const std::string&)> edit = nullptr;
};

const std::vector<HeaderBase>& header_bases()
{
    static const std::vector<HeaderBase> b = {
        {"bmp3_1", "convert base.ppm -type bilevel bmp3:h1.bmp", "h1.bmp"},
        {"bmp3_4", "convert base.ppm -colors 16 -type palette bmp3:h4.bmp", "h4.bmp"},
        {"bmp3_8", "convert base.ppm -colors 200 -type palette -compress none bmp3:h8.bmp", "h8.bmp"},
        {"bmp3_8_40", "convert base.ppm -colors 40 -type palette -compress none bmp3:h40.bmp", "h40.bmp", forty_colours},
        {"bmp3_4_10", "convert base.ppm -colors 10 -type palette bmp3:h10.bmp", "h10.bmp",
         [](const std::string& b) { return table_of(b, 10); }},
        {"bmp3_8_gap", "convert base.ppm -colors 200 -type palette -compress none bmp3:hg.bmp", "hg.bmp",
         [](const std::string& b) { return gap(b, 16); }},
        {"bmp3_8rle", "convert base.ppm -colors 200 -type palette -compress RLE bmp3:h8r.bmp", "h8r.bmp"},
        {"bmp3_24", "convert base.ppm bmp3:h24.bmp", "h24.bmp"},
        {"bmp3_24_topdown", "convert base.ppm bmp3:h24t.bmp", "h24t.bmp", top_down},
        {"bmp3_32", "convert base.ppm -alpha set -define bmp3:alpha=true bmp3:h32.bmp", "h32.bmp"},
        {"bmp2_8", "convert base.ppm -colors 200 -type palette bmp2:o8.bmp", "o8.bmp"},
        {"bmp2_24", "convert base.ppm bmp2:o24.bmp", "o24.bmp"},
        {"bmp5_24", "convert base.ppm -type truecolor bmp:v24.bmp", "v24.bmp"},
        {"bmp5_32", "convert base.ppm -alpha set -channel A -fx 0.5 bmp:v32.bmp", "v32.bmp"},
        {"bmp5_4", "convert base.ppm -colors 16 -type palette bmp:v4.bmp", "v4.bmp"},
        {"gif", "convert base.ppm g.gif", "g.gif"},
        {"gif16", "convert base.ppm -colors 16 g16.gif", "g16.gif"},
        {"gif_interlaced", "convert base.ppm -interlace GIF gi.gif", "gi.gif"},
        {"gif_local", "convert base.ppm -colors 16 gl.gif", "gl.gif", local_table},
        {"gif_screen", "convert base.ppm -page 120x90+10+5 gp.gif", "gp.gif"},
        {"gif_frames", "convert base.ppm \\( base.ppm -negate -colors 32 \\) -loop 0 ga.gif", "ga.gif"},
    };
    return b;
}

void PrintTo(const HeaderBase& b, std::ostream* os) { *os << b.name; }

class PictureHeaderField : public PictureHeader, public ::testing::WithParamInterface<HeaderBase> {};

// Every field of the base at each of its boundary values: the copy is refused, or drawn as
// ImageMagick draws the whole base; a width that keeps the rows' padded length may also be drawn as
// ImageMagick draws the copy without a word. The copies drawn otherwise are listed with what
// ImageMagick makes of them.
TEST_P(PictureHeaderField, EveryFieldAtItsBoundariesIsRefusedOrDrawnWhole)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    const HeaderBase& hb = GetParam();
    std::string b = made(hb.make, hb.file);
    ASSERT_FALSE(b.empty());
    if (hb.edit) b = hb.edit(b);
    const bool gif = b.compare(0, 3, "GIF") == 0;
    const std::string ext = gif ? ".gif" : ".bmp";
    dir->write(std::string("base") + ext, b);
    const Ref ref = magick_ref(dir->file(std::string("base") + ext));
    ASSERT_FALSE(ref.rgba.empty()) << ref.said;
    {
        const std::optional<QImage> img = draw(b, ext);
        ASSERT_TRUE(img.has_value()) << "the whole base refused";
        ASSERT_TRUE(shows(*img, ref)) << how(*img, ref);
    }
    struct Copy {
        std::string what, bytes;
        std::function<bool(int64_t)> unseen;
        int64_t value;
        std::vector<std::pair<int, int>> places;
    };
    std::vector<Copy> copies;
    for (const Field& f : gif ? gif_fields(b) : bmp_fields(b))
        for (const int64_t v : boundary_values(b, f)) {
            std::vector<std::pair<int, int>> places;
            if (f.name == "frame left") places.push_back({int(v), ref.y});
            if (f.name == "frame top") places.push_back({ref.x, int(v)});
            copies.push_back({f.name + " " + std::to_string(int64_t(get(b, f.at, f.len))) + " made " + std::to_string(v),
                              put(b, f.at, f.len, uint64_t(v)), f.unseen, v, places});
        }
    if (gif)
        for (auto& [what, bytes] : gif_table_copies(b)) copies.push_back({what, bytes, nullptr, 0, {}});
    std::vector<std::string> wrong;
    int refused = 0, whole = 0;
    for (const Copy& c : copies) {
        const std::optional<QImage> img = draw(c.bytes, ext);
        if (!img) {
            ++refused;
            continue;
        }
        if (shows(*img, ref, c.places)) {
            ++whole;
            continue;
        }
        const Ref copy = magick_ref(dir->file(last_));
        if (c.unseen && c.unseen(c.value) && copy.said.empty() && !copy.rgba.empty() && shows(*img, copy)) continue;
        wrong.push_back(c.what + ": " + how(*img, ref) + "; ImageMagick: " +
                        (copy.rgba.empty() ? "refuses" : copy.said.empty() ? "draws it without a word" : "draws it") +
                        (copy.rgba.empty() || copy.said.empty() ? "" : std::string(", ") + "") +
                        (copy.said.empty() ? "" : " (" + copy.said.substr(0, 160) + ")") +
                        (!copy.rgba.empty() && shows(*img, copy) ? ", as drawn here" : ""));
    }
    std::string list;
    for (const std::string& w : wrong) list += "\n    " + w;
    EXPECT_TRUE(wrong.empty()) << hb.name << ": " << copies.size() << " copies, " << refused << " refused, " << whole
                               << " drawn whole, " << wrong.size() << " drawn otherwise:" << list;
}

INSTANTIATE_TEST_SUITE_P(Bases, PictureHeaderField, ::testing::ValuesIn(header_bases()),
                         [](const ::testing::TestParamInfo<HeaderBase>& i) { return std::string(i.param.name); });

// ---- the cases of the report, each alone ----

// An 8-bit BMP of a legal 40-colour table whose colour count is raised (the table then runs into
// the pixels), a 24-bit BMP whose bit count says 8, 4 or 1, a 40-byte header whose size says 108
// or 124, colour numbers beyond a lowered colour count: refused or drawn as the whole picture.
TEST_F(PictureHeader, BmpTablesBitCountsAndColourNumbersAgainstTheirData)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    const std::string forty =
        forty_colours(made("convert base.ppm -colors 40 -type palette -compress none bmp3:c40.bmp", "c40.bmp"));
    const std::string b24 = made("convert base.ppm bmp3:c24.bmp", "c24.bmp");
    struct Case {
        std::string what, base, bytes;
    };
    std::vector<Case> cases;
    for (const uint32_t n : {41u, 48u, 256u, 0u})
        cases.push_back({"40 colours, count " + std::to_string(n), forty, put(forty, 46, 4, n)});
    for (const uint32_t n : {2u, 8u, 15u, 39u})
        cases.push_back({"40 colours, count " + std::to_string(n), forty, put(forty, 46, 4, n)});
    for (const uint32_t bits : {8u, 4u, 1u})
        cases.push_back({"24-bit, bit count " + std::to_string(bits), b24, put(b24, 28, 2, bits)});
    for (const uint32_t hs : {108u, 124u, 52u, 56u, 64u})
        cases.push_back({"24-bit, header size " + std::to_string(hs), b24, put(b24, 14, 4, hs)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir->write("whole.bmp", c.base);
        const Ref ref = magick_ref(dir->file("whole.bmp"));
        ASSERT_FALSE(ref.rgba.empty());
        const std::optional<QImage> img = draw(c.bytes, ".bmp");
        if (img) {
            EXPECT_TRUE(shows(*img, ref)) << how(*img, ref);
        }
    }
}

// A GIF whose frame is narrower than its data (160 wide made 159 or 152), and one whose frame lies
// partly off its logical screen: refused or drawn as the whole picture.
TEST_F(PictureHeader, GifFramesAgainstTheirDataAndScreen)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    const std::string g = made("convert -size 160x120 -seed 3 plasma:fractal -blur 0x1 w.gif", "w.gif");
    dir->write("whole.gif", g);
    const Ref ref = magick_ref(dir->file("whole.gif"));
    ASSERT_FALSE(ref.rgba.empty());
    const size_t frame = g.find(',', 13 + (size_t(3) << ((uint8_t(g[10]) & 7) + 1)));
    ASSERT_NE(frame, std::string::npos);
    struct Case {
        std::string what, bytes;
        std::vector<std::pair<int, int>> places;
    };
    const std::vector<Case> cases = {
        {"frame width 159", put(put(g, frame + 5, 2, 159), 6, 2, 159), {}},
        {"frame width 152", put(put(g, frame + 5, 2, 152), 6, 2, 152), {}},
        {"frame width 159, screen 160", put(g, frame + 5, 2, 159), {}},
        {"frame height 119", put(g, frame + 7, 2, 119), {}},
        {"frame at +8+0 on a screen of 160", put(g, frame + 1, 2, 8), {{8, 0}}},
        {"frame at +0+8 on a screen of 120", put(g, frame + 3, 2, 8), {{0, 8}}},
        {"screen 150x120", put(g, 6, 2, 150), {}},
        {"screen 160x100", put(g, 8, 2, 100), {}},
        {"screen 0x0", put(put(g, 6, 2, 0), 8, 2, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QImage> img = draw(c.bytes, ".gif");
        if (img) {
            EXPECT_TRUE(shows(*img, ref, c.places)) << how(*img, ref);
        }
    }
}

// ---- the user's ways to a picture: the map chooser and calibration ----

// Answers every box with OK and records its text.
class Told : public platform::Dialogs {
public:
    Told() : prev_(&platform::dialogs()) { platform::set_dialogs(this); }
    ~Told() override { platform::set_dialogs(prev_); }
    std::vector<std::string> boxes;
    int msgbox(const std::string& text, int, const std::string&) override
    {
        boxes.push_back(text);
        return platform::vbOK;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string&) override { return {}; }
    void beep() override {}
    int show_modal(QWidget*) override { return 0; }
    [[noreturn]] void end_program(int) override { throw std::runtime_error("program ended"); }

private:
    platform::Dialogs* prev_;
};

class PictureHeaderPaths : public PictureHeader {
protected:
    std::string chosen;
    std::unique_ptr<test::FakeClock> clock;
    void SetUp() override
    {
        PictureHeader::SetUp();
        clock = std::make_unique<test::FakeClock>();
        map::drawing_reset();
        map::cal_reset();
        app::zeich_state = 0;
        core::profil_akt = "Standard";
        map::map_window_install();
        map::zeich::instance().resize(600, 424);
        map::zeich_st::instance();
        core::hooks.selfil_show = [this](int, const std::string&) {
            core::selfil_name = chosen;
            return core::SelfilChoice{};
        };
    }
    void TearDown() override
    {
        core::hooks.selfil_show = nullptr;
        maptest::map_window_uninstall();
        app::cal_mode = false;
        map::cal_reset();
        core::selfil_name.clear();
        clock.reset();
        PictureHeader::TearDown();
    }
};

// Pictures whose header says other than their data, and pictures of other kinds under a map
// picture's name, chosen with "Karte kalibrieren" (the map chooser, then the picture placed to be
// calibrated): told with text 9680 naming the file (by the chooser or by the drawing), or shown as
// ImageMagick draws the whole picture. A whole picture is shown without a word.
const char* const kPathCases[] = {
    "a whole BMP",          "a whole BMP of 40 colours", "a whole GIF",          "40 colours, count 41",
    "40 colours, count 15", "24-bit, bit count 8",       "24-bit, header size 108", "GIF frame width 159",
    "GIF frame at +8+0",    "TIFF as .bmp",              "WebP as .jpg",         "TGA as .gif",
    "PPM as .jpg",
};

class PictureHeaderPath : public PictureHeaderPaths, public ::testing::WithParamInterface<int> {};

TEST_P(PictureHeaderPath, ChosenToCalibrateItIsToldByNameOrShownWhole)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    use(3);
    const std::string what = kPathCases[GetParam()];
    const auto at = [&](const std::string& w) { return what == w; };
    std::string whole, bytes, ext = ".bmp";
    if (what.find("40 colours") != std::string::npos) {
        whole = forty_colours(made("convert base.ppm -colors 40 -type palette -compress none bmp3:c40.bmp", "c40.bmp"));
        bytes = at("40 colours, count 41") ? put(whole, 46, 4, 41) : at("40 colours, count 15") ? put(whole, 46, 4, 15) : whole;
    } else if (what.find("GIF") != std::string::npos) {
        whole = made("convert -size 160x120 -seed 3 plasma:fractal -blur 0x1 w.gif", "w.gif");
        ext = ".gif";
        const size_t frame = whole.find(',', 13 + (size_t(3) << ((uint8_t(whole[10]) & 7) + 1)));
        bytes = at("GIF frame width 159")  ? put(put(whole, frame + 5, 2, 159), 6, 2, 159)
                : at("GIF frame at +8+0") ? put(whole, frame + 1, 2, 8)
                                          : whole;
    } else if (what.find("BMP") != std::string::npos || what.find("24-bit") != std::string::npos) {
        whole = made("convert base.ppm bmp3:c24.bmp", "c24.bmp");
        bytes = at("24-bit, bit count 8") ? put(whole, 28, 2, 8) : at("24-bit, header size 108") ? put(whole, 14, 4, 108) : whole;
    } else {
        const std::string kind = what.substr(0, what.find(' '));
        const std::string file = kind == "TIFF" ? "k.tif" : kind == "WebP" ? "k.webp" : kind == "TGA" ? "k.tga" : "k.ppm";
        const std::string magick_kind = kind == "TIFF" ? "tiff" : kind == "WebP" ? "webp" : kind == "TGA" ? "tga" : "ppm";
        bytes = made("convert base.ppm " + magick_kind + ":" + file, file);
        ext = what.substr(what.rfind('.'));
    }
    SCOPED_TRACE(what);
    Ref ref;
    if (!whole.empty()) {
        dir->write("whole" + ext, whole);
        ref = magick_ref(dir->file("whole" + ext));
        ASSERT_FALSE(ref.rgba.empty());
    }
    dir->write("chosen" + ext, bytes);
    chosen = dir->file("chosen" + ext).string();
    map::pic_slots_reset();
    Told told;
    map::karte_kalibrieren_Click();
    bool named = false;
    for (const std::string& b : told.boxes) named = named || b.find(core::lang_text(9680, chosen)) != std::string::npos;
    if (bytes == whole) {
        EXPECT_FALSE(named);
        EXPECT_TRUE(app::cal_mode);
    }
    if (!named) {
        // shown: the picture in its slot must be the whole one
        bool shown_whole = false, loaded = false;
        for (const map::PicSlot& s : map::pic_slot)
            if (s.path == chosen) loaded = true, shown_whole = !whole.empty() && shows(s.image, ref);
        EXPECT_TRUE(shown_whole) << (loaded ? "shown in silence, not as the whole picture" : "not shown, not told")
                                 << "; boxes: " << told.boxes.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureHeaderPath, ::testing::Range(0, int(std::size(kPathCases))),
                         [](const ::testing::TestParamInfo<int>& i) {
                             std::string n = kPathCases[i.param];
                             for (char& c : n)
                                 if (!std::isalnum(uint8_t(c))) c = '_';
                             return n;
                         });

}   // namespace
