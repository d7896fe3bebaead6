// A palette PNG whose colour table (PLTE) holds fewer entries than the colour numbers its data uses
// (16 cut to 1, 2, 8 or 15; 200 cut to 1, 2, 100 or 199; the chunk's checksum summing the cut
// table) is drawn without a word, the pixels beyond the table black: up to 7481 of 7500 pixels
// wrong. ImageMagick refuses each ("invalid colormap index"). Such a picture should be refused
// naming it, as a BMP of colour numbers beyond its colour count is. A table grown past the numbers
// used is legal and drawn whole. Each base is made in the test's folder from
//   convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm
// by the command given with it.
#include "picture_outside.h"

#include <QBuffer>

using namespace maptest;
using namespace outside;

namespace {

class PngPalette : public OutsideFixture {};

TEST_F(PngPalette, ColourNumbersBeyondTheTableAreRefused)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    const std::string b = made("convert base.ppm -colors 16 png8:p8.png", "p8.png");
    ASSERT_FALSE(b.empty());
    std::string bytes;
    for (const Copy& k : png_palette_copies(b))
        if (k.what == "colour table of 16 made 8") bytes = k.bytes;
    ASSERT_FALSE(bytes.empty());
    dir->write("whole.png", b);
    const Ref whole = magick_ref(dir->file("whole.png").string());
    dir->write("copy.png", bytes);
    const Ref copy = magick_ref(dir->file("copy.png").string());
    ASSERT_NE(copy.said.find("invalid colormap index"), std::string::npos) << copy.said;
    for (const char* as : {".jpg", ".bmp"}) {
        SCOPED_TRACE(as);
        const std::optional<QImage> img = draw(bytes, as);
        EXPECT_FALSE(img.has_value() && !shows(*img, whole, 0)) << "drawn in silence: " << how(*img, whole);
    }
}

// The same as a generated class: the tables of two palette PNGs cut to 1, 2, half, one less, grown
// by one and to 256.
TEST_F(PngPalette, EveryTableLengthIsRefusedOrDrawnWhole)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    for (const Base& b : std::vector<Base>{{"palette16", "convert base.ppm -colors 16 png8:p8.png", "p8.png"},
                                           {"palette200", "convert base.ppm -colors 200 png8:p200.png", "p200.png"}}) {
        SCOPED_TRACE(b.name);
        sweep(b, ".jpg", png_palette_copies);
    }
}

// The toolkit's own writer: the PPM made into a picture of at most 256 colours (QImage's own
// reduction) saved as a palette PNG.
std::string qt_palette_png(const std::string& ppm)
{
    QImage img;
    img.loadFromData(QByteArray(ppm.data(), qsizetype(ppm.size())), "PPM");
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.convertToFormat(QImage::Format_Indexed8).save(&buf, "PNG");
    return std::string(out.constData(), size_t(out.size()));
}

// Palette PNGs of every bit depth and both row orders, from ImageMagick, netpbm's pnmtopng and the
// toolkit's own writer (each file's depth and table: 1 bit and 2 entries, 2 bits and 4, 4 bits and
// 12 interlaced, 4 bits and 16, 8 bits and 200 interlaced, 8 bits and Qt's own count): each drawn
// whole, its table cut refused, grown drawn whole.
TEST_F(PngPalette, EveryWritersPaletteIsDrawnAndItsCutTablesRefused)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v pnmtopng >/dev/null") == 0,
                      "ImageMagick and netpbm");
    for (const Base& b : std::vector<Base>{
             {"magick2bit1", "convert base.ppm -colors 2 -define png:bit-depth=1 png8:m2.png", "m2.png"},
             {"magick4bit2", "convert base.ppm -colors 4 -define png:bit-depth=2 png8:m4.png", "m4.png"},
             {"magick12bit4interlaced",
              "convert base.ppm -colors 12 -define png:bit-depth=4 -interlace PNG png8:mi.png", "mi.png"},
             {"pnmtopng16bit4", "pnmquant 16 base.ppm 2>/dev/null | pnmdepth 255 | pnmtopng > n16.png", "n16.png"},
             {"pnmtopng200bit8interlaced",
              "pnmquant 200 base.ppm 2>/dev/null | pnmdepth 255 | pnmtopng -interlace > n200.png", "n200.png"},
             {"qt", "cp base.ppm q.ppm", "q.ppm", qt_palette_png},
         }) {
        SCOPED_TRACE(b.name);
        sweep(b, ".jpg", png_palette_copies);
    }
}

}   // namespace
