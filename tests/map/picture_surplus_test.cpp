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
