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

// A GIF laid out by hand: `w` x `h` pixels of the colour numbers `px`, coded with LZW code size
// `code_size` and a clear code before the code table would grow a bit wider (every code a colour
// number of its own); a global table of 2 << `global` entries and a local one of 2 << `local`
// (-1: none; entry i of the global table (40 i, 90 i, 150 i), of the local one (70 i, 20 i, 50 i),
// each modulo 256); a transparent colour number `transparent` (-1: none). `screen_flags_size`:
// the size bits of the screen's flags when there is no global table.
std::string gif_by_hand(int w, int h, const std::vector<int>& px, int code_size, int global, int local, int transparent,
                        int screen_flags_size = 0)
{
    std::string g = "GIF89a";
    g += char(w), g += char(w >> 8), g += char(h), g += char(h >> 8);
    g += char(global >= 0 ? 0x80 | global : screen_flags_size), g += '\0', g += '\0';
    for (int i = 0; global >= 0 && i < 2 << global; ++i) g += char(i * 40), g += char(i * 90), g += char(i * 150);
    if (transparent >= 0) g += std::string("\x21\xF9\x04\x01\x00\x00", 6) + char(transparent) + '\0';
    g += ',';
    g += std::string(4, '\0');
    g += char(w), g += char(w >> 8), g += char(h), g += char(h >> 8);
    g += char(local >= 0 ? 0x80 | local : 0);
    for (int i = 0; local >= 0 && i < 2 << local; ++i) g += char(i * 70), g += char(i * 20), g += char(i * 50);
    g += char(code_size);
    const int clear = 1 << code_size;
    std::string data;
    uint32_t acc = 0;
    int nbits = 0, since = 0;
    const auto put = [&](int code) {
        acc |= uint32_t(code) << nbits;
        nbits += code_size + 1;
        while (nbits >= 8) data += char(acc & 0xFF), acc >>= 8, nbits -= 8;
    };
    put(clear);
    for (const int p : px) {
        put(p);
        if (++since == clear - 2) put(clear), since = 0;   // before the table's next entry widens the codes
    }
    put(clear + 1);
    if (nbits > 0) data += char(acc & 0xFF);
    for (size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        g += char(block.size()) + block;
    }
    return g + std::string("\x00;", 2);
}

// Laid out by hand, each judged against ImageMagick: refused where it refuses ("invalid colormap
// index"), else drawn as it draws it. The transparent colour's number is no pixel: beyond the
// table it is harmless while no pixel names it. A local table is the one the pixels name, larger
// or smaller than the global one. Without any table, the screen's flags give the table's size
// (black entries).
TEST_F(GifPalette, HandLaidTablesAreJudgedAsImageMagickJudgesThem)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    std::vector<int> px, with6, with5, two;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 11; ++x) px.push_back((x + y) % 4), two.push_back((x + y) % 2);
    with6 = px, with5 = px;
    with6[17] = 6, with5[40] = 5;
    struct Case {
        const char* what;
        std::string bytes;
        bool refused;
    };
    const Case cases[] = {
        {"table of 4, transparent 6 named by no pixel", gif_by_hand(11, 6, px, 3, 1, -1, 6), false},
        {"table of 4, transparent 255 named by no pixel", gif_by_hand(11, 6, px, 2, 1, -1, 255), false},
        {"table of 4, transparent 6 named by a pixel", gif_by_hand(11, 6, with6, 3, 1, -1, 6), true},
        {"table of 4, a pixel 5", gif_by_hand(11, 6, with5, 3, 1, -1, -1), true},
        {"table of 8, no pixel beyond 3", gif_by_hand(11, 6, px, 3, 2, -1, -1), false},
        {"global table of 4, local of 8, a pixel 6", gif_by_hand(11, 6, with6, 3, 1, 2, -1), false},
        {"global table of 8, local of 4, a pixel 6", gif_by_hand(11, 6, with6, 3, 2, 1, -1), true},
        {"global table of 8, local of 4, transparent 6 named by no pixel", gif_by_hand(11, 6, px, 3, 2, 1, 6), false},
        {"no table, pixels 0 and 1 (flags' size 2)", gif_by_hand(11, 6, two, 3, -1, -1, -1), false},
        {"no table, pixels 0 to 3 (flags' size 2)", gif_by_hand(11, 6, px, 3, -1, -1, -1), true},
        {"no table, pixels 0 to 3 (flags' size 4)", gif_by_hand(11, 6, px, 3, -1, -1, -1, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir->write("hand.gif", c.bytes);
        const Ref ref = magick_ref(dir->file("hand.gif").string());
        ASSERT_EQ(ref.rgba.empty(), c.refused) << "ImageMagick: " << ref.said;
        ASSERT_EQ(ref.said.find("invalid colormap index") != std::string::npos, c.refused) << ref.said;
        const std::optional<QImage> img = draw(c.bytes, ".gif");
        if (c.refused) {
            EXPECT_FALSE(img.has_value()) << how(*img, ref);
        } else {
            ASSERT_TRUE(img.has_value()) << "refused";
            EXPECT_TRUE(shows(*img, ref, 0)) << how(*img, ref);
        }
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
