// Damaged copies of whole JPEGs, generated here from the base pictures in tests/fixtures/map
// (damage_README.txt gives the commands that made them): each copy is either drawn pixel for
// pixel as ImageMagick decodes the undamaged base, or refused (map_load_picture throws for the
// drawing's handler, which names the map). Every path that shows a picture (current map, best-map
// search, calibration window, printed sheet) reads it through map_load_picture.
#include "core/lang.h"
#include "picture_damage.h"
#include "support/need_tool.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/wait.h>

using namespace maptest;

namespace {

// Every base, and the damage done to its coded data: a run of bytes doubled at several places
// and of several lengths, one byte changed at several places, and where the base has restart
// markers, one interval taken out or doubled and one marker renumbered (with a stray byte before
// it as well, and alone). None of them may be drawn other than its base, unless no decoder can
// tell (a short run doubled or a changed byte that leaves the form of stray bytes: drawn then as
// the decoder draws the copy, see `hold`). The bases: a restart marker after every MCU (4:2:0),
// after every third MCU (4:2:2), CMYK without restarts, progressive grey, progressive with
// restarts, a sequential one with restarts, 4:2:0 without restarts.
TEST_F(PictureDamage, EveryDamagedCopyIsDrawnAsItsBaseOrRefused)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick's convert");
    for (const char* name : {"mcu420.jpg", "r422.jpg", "cmyk.jpg", "progrey.jpg", "progr.jpg", "restart.jpg", "plain420.jpg"}) {
        SCOPED_TRACE(name);
        const std::string base = fixture(name);
        ASSERT_FALSE(base.empty());
        dir->write("base.jpg", base);
        cmyk_ = std::string(name) == "cmyk.jpg";
        const Decoded ref = magick(dir->file("base.jpg"), cmyk_);
        ASSERT_FALSE(ref.warned);
        ASSERT_EQ(load("base", base, ref.rgb), drawn_as_wanted);
        const auto scans = scans_of(base);
        ASSERT_FALSE(scans.empty());
        for (const auto& [from, to] : scans) {
            const size_t len = to - from;
            for (const size_t run : {size_t(1), size_t(7), size_t(64), size_t(256)})
                for (const double at : {0.1, 0.37, 0.5, 0.83}) {
                    const size_t p = from + size_t(double(len) * at);
                    if (p + run > to) continue;
                    hold("doubled " + std::to_string(run) + " bytes at " + std::to_string(p),
                         base.substr(0, p + run) + base.substr(p), ref.rgb, run < 16);
                }
            for (const double at : {0.05, 0.3, 0.5, 0.66, 0.95}) {
                const size_t p = from + size_t(double(len) * at);
                std::string flipped = base;
                flipped[p] = char(uint8_t(flipped[p]) ^ 0x5A);
                if (uint8_t(flipped[p]) == 0xFF) flipped[p] = char(0x7F);
                hold("byte at " + std::to_string(p) + " changed", flipped, ref.rgb, true);
            }
            std::vector<size_t> rst;
            for (size_t i = from; i < to; ++i)
                if (is_rst(base, i)) rst.push_back(i);
            if (rst.size() < 4) continue;
            const size_t k = rst.size() / 2, a = rst[k], b = rst[k + 1];
            hold("interval taken out", base.substr(0, a) + base.substr(b), ref.rgb);
            hold("interval doubled", base.substr(0, b) + base.substr(a), ref.rgb);
            std::string renumbered = base;
            renumbered[a + 1] = char(0xD0 + (uint8_t(base[a + 1]) - 0xD0 + 7) % 8);
            hold("marker renumbered", renumbered, ref.rgb);
            hold("stray byte before the first marker, another marker renumbered",
                 renumbered.substr(0, rst[0]) + "\x12" + renumbered.substr(rst[0]), ref.rgb);
            // eight intervals doubled: the markers' numbers go on as before
            if (rst.size() > 10)
                hold("eight intervals doubled", base.substr(0, rst[k - 4]) + base.substr(rst[k - 4], rst[k + 4] - rst[k - 4]) +
                                                    base.substr(rst[k - 4]),
                     ref.rgb);
        }
    }
}

// A run of 16, 64 or 256 bytes doubled within one interval (here the whole scan of a base without
// restart markers: CMYK, and 4:2:0) at 99 places: where the interval then decodes its MCUs, ends
// in padding and leaves bytes over before its marker, as stray bytes would, it is refused; so is
// a copy whose walk fails. A copy whose codes come out exactly as long as its base's (the decoder
// silent) is drawn as the decoder draws it, or refused.
TEST_F(PictureDamage, ARunDoubledWithinAnIntervalIsRefusedUnlessNoDecoderCanTell)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick's convert");
    for (const char* name : {"cmyk.jpg", "plain420.jpg"}) {
        SCOPED_TRACE(name);
        const std::string base = fixture(name);
        dir->write("base.jpg", base);
        cmyk_ = std::string(name) == "cmyk.jpg";
        const Decoded ref = magick(dir->file("base.jpg"), cmyk_);
        ASSERT_FALSE(ref.warned);
        ASSERT_EQ(load("base", base, ref.rgb), drawn_as_wanted);
        const auto scans = scans_of(base);
        ASSERT_EQ(scans.size(), 1u);
        const auto [from, to] = scans[0];
        for (const size_t run : {size_t(16), size_t(64), size_t(256)})
            for (size_t k = 1; k < 100; ++k) {
                const size_t p = from + (to - from) * k / 100;
                if (p + run <= to)
                    hold("doubled " + std::to_string(run) + " bytes at " + std::to_string(p),
                         base.substr(0, p + run) + base.substr(p), ref.rgb);
            }
    }
}

// Stray bytes are drawn as the base: between segments (before a table segment, before the scan)
// and after an interval's coded data, where some writers leave them (before a restart marker,
// the end marker or the next scan): 1, 2, 3 or 5 bytes of zeros or of other values (never 0xFF,
// which would start a marker or be coded data) at several places, also before every restart
// marker at once. A whole progressive picture whose scans leave the lowest bits of some
// coefficients unrefined (a legal script) is drawn as ImageMagick draws it.
TEST_F(PictureDamage, StrayBytesAreDrawnAsTheBase)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick's convert");
    std::mt19937 random(98);
    for (const char* name : {"mcu420.jpg", "r422.jpg", "cmyk.jpg", "progrey.jpg", "progr.jpg", "partial.jpg", "plain420.jpg"}) {
        SCOPED_TRACE(name);
        const std::string base = fixture(name);
        dir->write("base.jpg", base);
        cmyk_ = std::string(name) == "cmyk.jpg";
        const Decoded ref = magick(dir->file("base.jpg"), cmyk_);
        ASSERT_FALSE(ref.warned);
        EXPECT_EQ(load("base", base, ref.rgb), drawn_as_wanted);
        const size_t dqt = base.find("\xFF\xDB"), sos = base.find("\xFF\xDA");
        EXPECT_EQ(load("copy", base.substr(0, dqt) + "\x01\x02" + base.substr(dqt), ref.rgb), drawn_as_wanted);
        EXPECT_EQ(load("copy", base.substr(0, sos) + std::string(1, '\0') + base.substr(sos), ref.rgb), drawn_as_wanted);
        // the places after an interval: before each restart marker, before the marker after each scan
        std::vector<size_t> places, rst;
        for (const auto& [from, to] : scans_of(base)) {
            for (size_t i = from; i < to; ++i)
                if (is_rst(base, i)) rst.push_back(i);
            places.push_back(to);
        }
        for (size_t k = 0; k < rst.size(); k += std::max<size_t>(1, rst.size() / 5)) places.push_back(rst[k]);
        if (!rst.empty()) places.push_back(rst.back());
        for (const size_t at : places)
            for (const size_t n : {1, 2, 3, 5})
                for (const bool zeros : {true, false}) {
                    std::string stray(n, '\0');
                    if (!zeros)
                        for (char& c : stray) c = char(std::uniform_int_distribution<int>(0, 254)(random));
                    SCOPED_TRACE(std::to_string(n) + (zeros ? " zero bytes" : " other bytes") + " before the marker at " +
                                 std::to_string(at));
                    EXPECT_EQ(load("copy", base.substr(0, at) + stray + base.substr(at), ref.rgb), drawn_as_wanted);
                }
        if (!rst.empty()) {
            std::string every = base;
            for (size_t k = rst.size(); k-- > 0;) every.insert(rst[k], "\x00\x12");
            EXPECT_EQ(load("copy", every, ref.rgb), drawn_as_wanted) << "2 stray bytes before every restart marker";
        }
    }
}

}   // namespace
