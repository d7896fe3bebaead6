// A GIF whose global colour table holds fewer entries than the colour numbers of its data (the
// table cut with its size in the screen's flags: 32 made 16, 256 made 128, 4 made 2; the layout
// stays whole) is drawn without a word, the pixels beyond the table black: 2648 to 7328 of 7500
// pixels wrong. ImageMagick refuses each ("invalid colormap index"). Such a picture should be
// refused naming it, as a BMP of colour numbers beyond its colour count is. A table grown past the
// numbers used is legal and drawn whole. Each base is made in the test's folder from
//   convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm
// by the command given with it.
#include "picture_outside.h"

using namespace maptest;
using namespace outside;

namespace {

class GifPalette : public OutsideFixture {};

TEST_F(GifPalette, ColourNumbersBeyondTheTableAreRefused)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    const std::string b = made("convert base.ppm -colors 32 g32.gif", "g32.gif");
    ASSERT_FALSE(b.empty());
    std::string bytes;
    for (const Copy& k : gif_table_cut_copies(b))
        if (k.what == "global table of 32 made 16") bytes = k.bytes;
    ASSERT_FALSE(bytes.empty());
    dir->write("whole.gif", b);
    const Ref whole = magick_ref(dir->file("whole.gif").string());
    dir->write("copy.gif", bytes);
    const Ref copy = magick_ref(dir->file("copy.gif").string());
    ASSERT_NE(copy.said.find("invalid colormap index"), std::string::npos) << copy.said;
    const std::optional<QImage> img = draw(bytes, ".gif");
    EXPECT_FALSE(img.has_value() && !shows(*img, whole, 0)) << "drawn in silence: " << how(*img, whole);
}

// The same as a generated class: the global tables of GIFs of 4, 32 and 200 colours set to every
// other size.
TEST_F(GifPalette, EveryTableSizeIsRefusedOrDrawnWhole)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    for (const Base& b : std::vector<Base>{{"colours32", "convert base.ppm -colors 32 g32.gif", "g32.gif"},
                                           {"colours4", "convert base.ppm -colors 4 g4.gif", "g4.gif"},
                                           {"colours200", "convert base.ppm -colors 200 g200.gif", "g200.gif"}}) {
        SCOPED_TRACE(b.name);
        sweep(b, ".gif", gif_table_cut_copies);
    }
}

class GifPalettePath : public OutsidePathFixture {};

// Chosen with "Karte kalibrieren": told naming the picture, not shown with black pixels.
TEST_F(GifPalettePath, ChosenToCalibrateItIsTold)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    const std::string b = made("convert base.ppm -colors 32 g32.gif", "g32.gif");
    std::string bytes;
    for (const Copy& k : gif_table_cut_copies(b))
        if (k.what == "global table of 32 made 16") bytes = k.bytes;
    ASSERT_FALSE(bytes.empty());
    const auto [named, shown] = calibrate("scan.gif", bytes);
    EXPECT_TRUE(named);
    EXPECT_FALSE(shown.has_value());
}

}   // namespace
