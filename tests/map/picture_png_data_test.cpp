// A PNG's header held against its data on the map path: the inflated data exactly as long as the
// header's width, height, bit depth, colour type and interlace give, a colour table only where
// the colour type allows one and always in a palette picture. Both sides: the PNGs real writers
// make (ImageMagick, netpbm's pnmtopng, Qt's writer at its strongest compression and stored
// without any) are drawn as ImageMagick draws them; copies laid out by hand from the PNG chunk
// tables, every checksum made anew, whose header disagrees with their data are refused as
// ImageMagick warns of or refuses them. The ImageMagick bases are made in the test's folder from
//   convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm
// by the command given with each.
#include "picture_outside.h"

#include <QBuffer>
#include <QImageWriter>

using namespace maptest;
using namespace outside;

namespace {

// A chunk of `type` with `data`, its length and checksum laid out as the PNG tables give them.
std::string chunk(const std::string& type, const std::string& data)
{
    return be_put(std::string(4, '\0'), 0, 4, data.size()) + type + data +
           be_put(std::string(4, '\0'), 0, 4, crc32_of(type + data));
}

// A PNG of `rows` (each row its filter byte 0 and its pixel bytes), deflated by Qt's compressor
// (a zlib stream after its own 4 bytes of length), the header saying `w` x `h`, `depth`, `type`.
std::string png(uint32_t w, uint32_t h, int depth, int type, const std::string& rows, const std::string& plte = {})
{
    std::string ihdr = be_put(std::string(13, '\0'), 0, 4, w);
    ihdr = be_put(ihdr, 4, 4, h);
    ihdr[8] = char(depth), ihdr[9] = char(type);
    const QByteArray z = qCompress(QByteArray(rows.data(), qsizetype(rows.size())), 9);
    return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", ihdr) + (plte.empty() ? "" : chunk("PLTE", plte)) +
           chunk("IDAT", std::string(z.constData() + 4, size_t(z.size() - 4))) + chunk("IEND", "");
}

// `n` rows of 8 grey pixels (8 bits), filter byte 0.
std::string grey_rows(int n)
{
    std::string r;
    for (int y = 0; y < n; ++y) {
        r += '\0';
        for (int x = 0; x < 8; ++x) r += char(16 * x + 8 * y);
    }
    return r;
}

class PngData : public OutsideFixture {};

TEST_F(PngData, PngsOfRealWritersAreDrawnWhole)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v pnmtopng >/dev/null") == 0,
                      "ImageMagick and netpbm");
    struct Writer {
        const char* make;
        const char* file;
    };
    const Writer writers[] = {
        {"convert base.ppm png24:p.png", "p.png"},
        {"convert base.ppm -colors 16 png8:p8.png", "p8.png"},
        {"convert base.ppm -colorspace Gray png:pg.png", "pg.png"},
        {"convert base.ppm -colorspace Gray -alpha opaque -depth 8 -define png:color-type=4 png:pga.png", "pga.png"},
        {"convert base.ppm -alpha set -channel A -fx 'i/w' png32:pa.png", "pa.png"},
        {"convert base.ppm -depth 16 png48:p16.png", "p16.png"},
        {"convert base.ppm -interlace PNG png24:pi.png", "pi.png"},
        {"convert base.ppm -colors 4 -interlace PNG png8:pi4.png", "pi4.png"},
        {"pnmtopng base.ppm > pn.png", "pn.png"},
        {"pnmtopng -interlace base.ppm > pni.png", "pni.png"},
        {"ppmtopgm base.ppm | pamthreshold | pnmtopng > pb.png", "pb.png"},
        {"pnmtopng -compression=0 base.ppm > pn0.png", "pn0.png"},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.make);
        const std::string b = made(w.make, w.file);
        ASSERT_FALSE(b.empty());
        const Ref ref = magick_ref(dir->file(w.file).string());
        ASSERT_FALSE(ref.rgba.empty()) << ref.said;
        const std::optional<QImage> img = draw(b, ".jpg");
        ASSERT_TRUE(img.has_value()) << "refused";
        EXPECT_TRUE(shows(*img, ref, 0)) << how(*img, ref);
    }
    // Qt's writer: strongest compression, and none (stored blocks in several data chunks)
    QImage src(dir->file("base.ppm").string().c_str());
    ASSERT_FALSE(src.isNull());
    for (const QImage::Format f : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_Grayscale8,
                                   QImage::Format_Indexed8, QImage::Format_Mono})
        for (const int quality : {0, 100}) {
            SCOPED_TRACE(std::to_string(int(f)) + " quality " + std::to_string(quality));
            QByteArray bytes;
            QBuffer buf(&bytes);
            buf.open(QIODevice::WriteOnly);
            QImageWriter wr(&buf, "png");
            wr.setQuality(quality);
            const QImage conv = f == QImage::Format_ARGB32 ? src.convertToFormat(f) : src.convertToFormat(f, Qt::ThresholdDither);
            ASSERT_TRUE(wr.write(conv));
            const std::string b(bytes.constData(), size_t(bytes.size()));
            dir->write("qt.png", b);
            const Ref ref = magick_ref(dir->file("qt.png").string());
            ASSERT_FALSE(ref.rgba.empty()) << ref.said;
            EXPECT_EQ(ref.said, "");
            const std::optional<QImage> img = draw(b, ".bmp");
            ASSERT_TRUE(img.has_value()) << "refused";
            EXPECT_TRUE(shows(*img, ref, 0)) << how(*img, ref);
        }
}

TEST_F(PngData, AHeaderThatDisagreesWithItsDataIsRefused)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    const std::string grey4(12, '\x40');   // 4 entries of the colour table
    struct Case {
        const char* what;
        std::string bytes;
        const char* magick_says;   // ImageMagick's word on the copy (empty: it refuses it)
    };
    const Case cases[] = {
        {"one row of data more than the header's 4", png(8, 4, 8, 0, grey_rows(5)), "Too much image data"},
        {"a byte of data less than the header's 4 rows", png(8, 4, 8, 0, grey_rows(4).substr(0, 35)), ""},
        {"a colour table in a grey picture", png(8, 4, 8, 0, grey_rows(4), grey4), "PLTE: ignored in grayscale PNG"},
        {"colour numbers without their colour table", png(8, 4, 8, 3, grey_rows(4)), ""},
        {"the file cut after its data, before its end chunk",
         png(8, 4, 8, 0, grey_rows(4)).substr(0, png(8, 4, 8, 0, grey_rows(4)).size() - 12), ""},
    };
    // the intact picture, laid out the same way, is drawn
    dir->write("whole.png", png(8, 4, 8, 0, grey_rows(4)));
    const Ref whole = magick_ref(dir->file("whole.png").string());
    ASSERT_EQ(whole.said, "");
    const std::optional<QImage> img0 = draw(png(8, 4, 8, 0, grey_rows(4)), ".bmp");
    ASSERT_TRUE(img0.has_value());
    EXPECT_TRUE(shows(*img0, whole, 0)) << how(*img0, whole);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir->write("copy.png", c.bytes);
        const Ref copy = magick_ref(dir->file("copy.png").string());
        if (*c.magick_says) EXPECT_NE(copy.said.find(c.magick_says), std::string::npos) << copy.said;
        else EXPECT_FALSE(copy.said.empty()) << "ImageMagick reads it without a word";
        const std::optional<QImage> img = draw(c.bytes, ".bmp");
        EXPECT_FALSE(img.has_value()) << "drawn " << img->width() << "x" << img->height();
    }
}

}   // namespace
