// Bytes a picture's header does not describe, on the map path, both sides. Real writers' layouts
// the standards allow are drawn as ImageMagick draws the intact picture: JPEG fill bytes (0xFF)
// before the end marker, before restart markers and between the scans of a progressive frame, a
// trailer after the end marker (a second picture, as phones append one), many scans from a scan
// script; PNG data split over several data chunks with an empty one among them, bytes after the
// end chunk, ancillary chunks (text, significant bits, transparency), padding bits after a row's
// last colour number in a sub-byte palette picture. Header lies that leave coded data undescribed
// are refused where ImageMagick warns of them. The bases are made in the test's folder from
//   convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm
// by the command given with each; the edits are laid out by hand from the JPEG marker and PNG
// chunk tables.
#include "picture_outside.h"

using namespace maptest;
using namespace outside;

namespace {

// Inserts `fill` before each marker of the coded data whose code `pick` accepts (after the first
// scan header).
std::string fill_before(const std::string& j, const std::string& fill, const std::function<bool(int)>& pick)
{
    const size_t sos = j.find("\xFF\xDA");
    std::string out = j.substr(0, sos + 2);
    for (size_t p = sos + 2; p < j.size(); ++p) {
        if (uint8_t(j[p]) == 0xFF && p + 1 < j.size() && pick(uint8_t(j[p + 1]))) out += fill;
        out += j[p];
    }
    return out;
}

struct JpegCase {
    const char* name;
    const char* make;
    const char* file;
    std::function<std::string(const std::string&)> edit;
};
void PrintTo(const JpegCase& c, std::ostream* os) { *os << c.name; }

const std::vector<JpegCase>& jpeg_layouts()
{
    static const std::vector<JpegCase> c = {
        {"fill16_before_end", "cjpeg -quality 85 -outfile b.jpg base.ppm", "b.jpg",
         [](const std::string& j) { return j.substr(0, j.size() - 2) + std::string(16, '\xFF') + "\xFF\xD9"; }},
        {"fill8_before_restarts", "cjpeg -quality 85 -restart 1 -outfile r.jpg base.ppm", "r.jpg",
         [](const std::string& j) { return fill_before(j, std::string(8, '\xFF'), [](int c) { return c >= 0xD0 && c <= 0xD9; }); }},
        {"fill9_between_progressive_scans", "cjpeg -quality 85 -progressive -outfile p.jpg base.ppm", "p.jpg",
         [](const std::string& j) { return fill_before(j, std::string(9, '\xFF'), [](int c) { return c == 0xDA || c == 0xC4 || c == 0xD9; }); }},
        {"fill12_arithmetic", "cjpeg -quality 85 -arithmetic -outfile a.jpg base.ppm", "a.jpg",
         [](const std::string& j) { return j.substr(0, j.size() - 2) + std::string(12, '\xFF') + "\xFF\xD9"; }},
        {"second_picture_after_end", "cjpeg -quality 85 -outfile t.jpg base.ppm", "t.jpg",
         [](const std::string& j) { return j + std::string(64, '\0') + j; }},
        {"many_scans_script",
         "printf '0: 0 0 0 0;\\n1: 0 0 0 0;\\n2: 0 0 0 0;\\n0: 1 1 0 0;\\n0: 2 5 0 0;\\n0: 6 20 0 0;\\n0: 21 63 0 0;\\n"
         "1: 1 63 0 0;\\n2: 1 9 0 0;\\n2: 10 63 0 0;\\n' > s.txt && cjpeg -quality 85 -scans s.txt -outfile m.jpg base.ppm",
         "m.jpg", nullptr},
        {"arithmetic_restart_each_block_row", "cjpeg -quality 85 -arithmetic -restart 1 -outfile ar.jpg base.ppm", "ar.jpg", nullptr},
        {"arithmetic_progressive_restart", "cjpeg -quality 85 -arithmetic -progressive -restart 1B -outfile apr.jpg base.ppm",
         "apr.jpg", nullptr},
        {"arithmetic_grey_8x8", "convert base.ppm -resize 8x8! -colorspace Gray s.pgm && cjpeg -grayscale -arithmetic -outfile s.jpg s.pgm",
         "s.jpg", nullptr},
        {"jpegtran_copy_all_restart", "cjpeg -quality 85 -outfile c.jpg base.ppm && jpegtran -copy all -restart 2 -outfile ct.jpg c.jpg",
         "ct.jpg", nullptr},
    };
    return c;
}

class JpegSurplus : public OutsideFixture, public ::testing::WithParamInterface<JpegCase> {};

TEST_P(JpegSurplus, LayoutsTheStandardAllowsAreDrawnWhole)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null && command -v jpegtran >/dev/null") == 0,
                      "ImageMagick, cjpeg and jpegtran");
    const JpegCase& c = GetParam();
    const std::string whole = made(c.make, c.file);
    ASSERT_FALSE(whole.empty());
    const Ref ref = magick_ref(dir->file(c.file).string());
    ASSERT_FALSE(ref.rgba.empty()) << ref.said;
    const std::string bytes = c.edit ? c.edit(whole) : whole;
    dir->write("copy.jpg", bytes);
    const Ref copy = magick_ref(dir->file("copy.jpg").string());
    EXPECT_EQ(copy.said, "") << "ImageMagick warns of the layout";
    EXPECT_EQ(most_off(copy.rgba, ref.rgba), 0) << "ImageMagick draws the layout otherwise";
    const std::optional<QImage> img = draw(bytes, ".jpg");
    ASSERT_TRUE(img.has_value()) << "refused";
    EXPECT_TRUE(shows(*img, ref, 0)) << how(*img, ref);
}

INSTANTIATE_TEST_SUITE_P(Writers, JpegSurplus, ::testing::ValuesIn(jpeg_layouts()),
                         [](const ::testing::TestParamInfo<JpegCase>& i) { return std::string(i.param.name); });

// ---- PNG ----

std::string chunk(const std::string& type, const std::string& data)
{
    return be_put(std::string(4, '\0'), 0, 4, data.size()) + type + data +
           be_put(std::string(4, '\0'), 0, 4, crc32_of(type + data));
}
// The chunks of a PNG as (type, data).
std::vector<std::pair<std::string, std::string>> chunks(const std::string& p)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t at = 8; at + 12 <= p.size();) {
        const size_t len = be(p, at, 4);
        out.push_back({p.substr(at + 4, 4), p.substr(at + 8, len)});
        at += 12 + len;
    }
    return out;
}
// The PNG with its data chunks joined and laid out again by `lay` (given the joined data).
std::string relaid(const std::string& p, const std::function<std::string(const std::string&)>& lay)
{
    std::string data, out = p.substr(0, 8);
    bool done = false;
    for (const auto& [t, d] : chunks(p))
        if (t == "IDAT") data += d;
    for (const auto& [t, d] : chunks(p)) {
        if (t == "IDAT") {
            if (!done) out += lay(data);
            done = true;
            continue;
        }
        out += chunk(t, d);
    }
    return out;
}


class PngSurplus : public OutsideFixture {};

TEST_F(PngSurplus, LayoutsTheStandardAllowsAreDrawnWhole)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    struct Case {
        const char* what;
        const char* make;
        const char* file;
        std::function<std::string(const std::string&)> edit;
    };
    const auto split = [](const std::string& p) {
        return relaid(p, [](const std::string& d) {
            const size_t a = d.size() / 3, b = 2 * d.size() / 3;
            return chunk("IDAT", d.substr(0, a)) + chunk("IDAT", "") + chunk("IDAT", d.substr(a, b - a)) +
                   chunk("IDAT", d.substr(b));
        });
    };
    const auto one_byte_chunks = [](const std::string& p) {
        return relaid(p, [](const std::string& d) {
            std::string o;
            for (const char ch : d) o += chunk("IDAT", std::string(1, ch));
            return o;
        });
    };
    const Case cases[] = {
        {"data in four chunks, an empty one among them", "convert base.ppm png24:a.png", "a.png", split},
        {"palette interlaced, data in one-byte chunks", "convert base.ppm -colors 5 -interlace PNG png8:b.png", "b.png", one_byte_chunks},
        {"empty data chunk first", "convert base.ppm -colorspace Gray png:c.png", "c.png",
         [](const std::string& p) { return relaid(p, [](const std::string& d) { return chunk("IDAT", "") + chunk("IDAT", d); }); }},
        {"bytes after the end chunk", "convert base.ppm png24:d.png", "d.png",
         [](const std::string& p) { return p + std::string(40, '\x55'); }},
        {"text, time and significant bits", "convert base.ppm -depth 5 -set comment 'Karte 1' png24:e.png", "e.png", nullptr},
        {"palette with shorter transparency table", "convert base.ppm -colors 7 -transparent-color white -alpha set -channel A -fx 'u.r>0.6?0:1' png8:f.png",
         "f.png", nullptr},
        {"grey 2 bits interlaced", "convert base.ppm -colorspace Gray -depth 2 -interlace PNG -define png:bit-depth=2 png:g.png", "g.png", nullptr},
        {"stored deflate blocks", "convert base.ppm -quality 0 png24:h.png", "h.png", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string whole = made(c.make, c.file);
        ASSERT_FALSE(whole.empty());
        const Ref ref = magick_ref(dir->file(c.file).string());
        ASSERT_FALSE(ref.rgba.empty()) << ref.said;
        const std::string bytes = c.edit ? c.edit(whole) : whole;
        dir->write("copy.png", bytes);
        const Ref copy = magick_ref(dir->file("copy.png").string());
        EXPECT_EQ(most_off(copy.rgba, ref.rgba), 0) << "ImageMagick draws the layout otherwise: " << copy.said;
        const std::optional<QImage> img = draw(bytes, ".bmp");
        ASSERT_TRUE(img.has_value()) << "refused";
        EXPECT_TRUE(shows(*img, ref, 0)) << how(*img, ref);
    }
}

}   // namespace

namespace {

// ---- colour numbers: padding bits, GIF code sizes and transparent entries ----

// A palette PNG of `depth` bits, `w` x `h`, whose colour numbers are `px` (row by row) and whose
// row ends are padded with set bits; a table of `n` grey entries.
std::string padded_palette_png(int w, int h, int depth, int n, const std::vector<int>& px, int pad = -1)
{
    std::string rows;
    for (int y = 0; y < h; ++y) {
        rows += '\0';
        const int per = 8 / depth;
        for (int x0 = 0; x0 < w; x0 += per) {
            int byte = 0;
            for (int k = 0; k < per; ++k) {
                const int x = x0 + k;
                const int v = x < w ? px[size_t(y * w + x)] : pad < 0 ? (1 << depth) - 1 : pad;
                byte |= v << (8 - depth * (k + 1));
            }
            rows += char(byte);
        }
    }
    std::string plte;
    for (int i = 0; i < n; ++i) plte += std::string(3, char(40 + 60 * i));
    std::string ihdr = be_put(std::string(13, '\0'), 0, 4, uint32_t(w));
    ihdr = be_put(ihdr, 4, 4, uint32_t(h));
    ihdr[8] = char(depth), ihdr[9] = 3;
    const QByteArray z = qCompress(QByteArray(rows.data(), qsizetype(rows.size())), 9);
    return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", ihdr) + chunk("PLTE", plte) +
           chunk("IDAT", std::string(z.constData() + 4, size_t(z.size() - 4))) + chunk("IEND", "");
}

// A GIF of `w` x `h` with a global table of `table` entries (a power of two), the colour numbers
// `px`, coded with LZW code size `code_size` as plain codes (a clear code before the table would
// grow past code_size + 1 bits, so the codes stay that wide); a control block with transparent entry `transparent`
// when it is 0 or more.
std::string plain_gif(int w, int h, int table, int code_size, const std::vector<int>& px, int transparent = -1)
{
    std::string g = "GIF89a";
    g += char(w & 0xFF), g += char(w >> 8), g += char(h & 0xFF), g += char(h >> 8);
    int bits = 0;
    while ((2 << bits) < table) ++bits;
    g += char(0x80 | bits << 4 | bits), g += '\0', g += '\0';
    for (int i = 0; i < table; ++i) g += char(30 * i), g += char(255 - 30 * i), g += char(60 + 20 * i);
    if (transparent >= 0) g += std::string("\x21\xF9\x04\x01\x00\x00", 6) + char(transparent) + '\0';
    g += ',';
    g += std::string(4, '\0');
    g += char(w & 0xFF), g += char(w >> 8), g += char(h & 0xFF), g += char(h >> 8), g += '\0';
    g += char(code_size);
    const int clear = 1 << code_size, width = code_size + 1;
    std::string data;
    uint32_t acc = 0;
    int nb = 0;
    const auto put = [&](int code) {
        acc |= uint32_t(code) << nb;
        nb += width;
        while (nb >= 8) data += char(acc & 0xFF), acc >>= 8, nb -= 8;
    };
    for (size_t i = 0; i < px.size(); ++i) {
        if (i % size_t(std::max(1, (1 << width) - clear - 4)) == 0) put(clear);
        put(px[i]);
    }
    put(clear + 1);
    if (nb > 0) data += char(acc & 0xFF);
    for (size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        g += char(block.size()) + block;
    }
    return g + std::string("\x00;", 2);
}

std::vector<int> pattern(int w, int h, int colours)
{
    std::vector<int> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.push_back((x / 3 + y / 2) % colours);
    return px;
}

class ColourNumbers : public OutsideFixture {};

TEST_F(ColourNumbers, DrawnAsImageMagickDrawsThemOrRefusedAsItRefusesThem)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    struct Case {
        const char* what;
        std::string bytes;
        const char* ext;
    };
    const Case cases[] = {
        {"PNG of 2 bits, 3 entries, width 5: set padding bits after each row",
         padded_palette_png(5, 4, 2, 3, pattern(5, 4, 3)), ".bmp"},
        {"PNG of 1 bit, 1 entry, width 3: set padding bits after each row",
         padded_palette_png(3, 2, 1, 1, pattern(3, 2, 1)), ".bmp"},
        {"PNG of 4 bits, 5 entries, width 7", padded_palette_png(7, 3, 4, 5, pattern(7, 3, 5)), ".bmp"},
        {"PNG of 2 bits, 3 entries, width 5, padding bits clear", padded_palette_png(5, 4, 2, 3, pattern(5, 4, 3), 0), ".bmp"},
        {"PNG of 4 bits, 5 entries, width 7, padding bits clear", padded_palette_png(7, 3, 4, 5, pattern(7, 3, 5), 0), ".bmp"},
        {"GIF, 4 entries, LZW code size 8", plain_gif(40, 30, 4, 8, pattern(40, 30, 4)), ".gif"},
        {"GIF, 2 entries, LZW code size 7", plain_gif(40, 30, 2, 7, pattern(40, 30, 2)), ".gif"},
        {"GIF, 4 entries, transparent entry 200 not used", plain_gif(40, 30, 4, 8, pattern(40, 30, 4), 200), ".gif"},
        {"GIF, 4 entries, LZW code size 3, transparent entry 5 used beyond the table",
         plain_gif(40, 30, 4, 3, [] { auto p = pattern(40, 30, 4); for (size_t i = 0; i < p.size(); i += 7) p[i] = 5; return p; }(), 5), ".gif"},
        {"GIF, 4 entries, LZW code size 3, transparent entry 3 used", plain_gif(40, 30, 4, 3, pattern(40, 30, 4), 3), ".gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir->write(std::string("ref") + c.ext, c.bytes);
        const Ref ref = magick_ref(dir->file(std::string("ref") + c.ext).string());
        const std::optional<QImage> img = draw(c.bytes, c.ext);
        if (ref.rgba.empty()) {   // ImageMagick refuses it
            EXPECT_FALSE(img.has_value()) << "drawn, ImageMagick refuses it: " << ref.said;
            continue;
        }
        EXPECT_EQ(ref.said, "");
        EXPECT_TRUE(img.has_value()) << "refused";
        if (img) EXPECT_TRUE(shows(*img, ref, 0)) << how(*img, ref);
    }
}

TEST_F(ColourNumbers, BmpsOfImageMagicksHeadersAreDrawnWhole)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    struct Writer {
        const char* make;
        const char* file;
    };
    const Writer writers[] = {
        {"convert base.ppm -define bmp:format=bmp4 bmp:a.bmp", "a.bmp"},
        {"convert base.ppm -colors 40 -type palette -define bmp:format=bmp4 bmp:b.bmp", "b.bmp"},
        {"convert base.ppm -colors 40 -type palette bmp:c.bmp", "c.bmp"},
        {"convert base.ppm -alpha set -channel A -fx 'i/w' bmp:d.bmp", "d.bmp"},
        {"convert base.ppm -colors 2 -type palette bmp:e.bmp", "e.bmp"},
        {"convert base.ppm -colors 16 -type palette -compress RLE bmp3:f.bmp", "f.bmp"},
        {"convert base.ppm -colors 200 -type palette -compress RLE bmp3:g.bmp", "g.bmp"},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.make);
        const std::string b = made(w.make, w.file);
        ASSERT_FALSE(b.empty());
        const Ref ref = magick_ref(dir->file(w.file).string());
        ASSERT_FALSE(ref.rgba.empty()) << ref.said;
        const std::optional<QImage> img = draw(b, ".bmp");
        EXPECT_TRUE(img.has_value()) << "refused";
        if (img) EXPECT_TRUE(shows(*img, ref, 0)) << how(*img, ref);
    }
}

}   // namespace

namespace {

// ---- header lies refused as ImageMagick refuses them ----

class HeaderLie : public OutsideFixture {};

TEST_F(HeaderLie, HeaderSizesAndDictionariesTheDataDoesNotHoldAreRefused)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    struct Case {
        const char* what;
        const char* make;
        const char* file;
        std::function<std::string(const std::string&)> edit;
        const char* ext;
        bool magick_refuses = true;   // else ImageMagick draws the colours from the wrong place without a word
    };
    // the zlib stream's flag byte with its preset-dictionary bit set (check bits made anew) and a
    // dictionary id put after it: the data asks for a dictionary PNG does not have
    const auto fdict = [](const std::string& p) {
        return relaid(p, [](const std::string& d) {
            const int cmf = uint8_t(d[0]);
            int flg = (uint8_t(d[1]) & 0xC0) | 0x20;
            flg += 31 - (cmf * 256 + flg) % 31;
            return chunk("IDAT", d.substr(0, 1) + char(flg) + std::string("\x01\x02\x03\x04", 4) + d.substr(2));
        });
    };
    const Case cases[] = {
        {"BMP info header 108 over a 40-byte header", "convert base.ppm -colors 40 -type palette bmp3:a.bmp", "a.bmp",
         [](const std::string& b) { return le_put(b, 14, 4, 108); }, ".bmp", false},
        {"BMP info header 124 over a 40-byte header", "convert base.ppm bmp3:b.bmp", "b.bmp",
         [](const std::string& b) { return le_put(b, 14, 4, 124); }, ".bmp"},
        {"PNG data asking for a preset dictionary", "convert base.ppm png24:c.png", "c.png", fdict, ".bmp"},
        {"palette PNG data asking for a preset dictionary", "convert base.ppm -colors 9 png8:d.png", "d.png", fdict, ".jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string whole = made(c.make, c.file);
        ASSERT_FALSE(whole.empty());
        const std::string bytes = c.edit(whole);
        dir->write(std::string("copy_") + c.file, bytes);
        const Ref copy = magick_ref(dir->file(std::string("copy_") + c.file).string());
        if (c.magick_refuses) EXPECT_TRUE(copy.rgba.empty()) << "ImageMagick draws it: " << copy.said;
        const std::optional<QImage> img = draw(bytes, c.ext);
        EXPECT_FALSE(img.has_value()) << "drawn " << img->width() << "x" << img->height();
    }
}

}   // namespace
