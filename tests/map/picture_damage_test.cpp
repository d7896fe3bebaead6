// Damaged copies of whole JPEGs, generated here from the base pictures in tests/fixtures/map
// (damage_README.txt gives the commands that made them): each copy is either drawn pixel for
// pixel as ImageMagick decodes the undamaged base, or refused (map_load_picture throws for the
// drawing's handler, which names the map). Every path that shows a picture (current map, best-map
// search, calibration window, printed sheet) reads it through map_load_picture.
#include "core/lang.h"
#include "map/render/mapfind.h"
#include "map_util.h"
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

namespace fs = std::filesystem;

std::string fixture(const std::string& name)
{
    std::ifstream in(fs::path(ROAMKIT_FIXTURES_DIR) / "map" / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ImageMagick's decoding of a JPEG file (under the C locale): its pixels as 8-bit RGB rows,
// whether it warned of the data (a warning names "Corrupt JPEG data" or a premature end), and
// whether every such warning is one of bytes left over before a marker. A CMYK
// picture is taken as its ink values C, M, Y, K and shown as a reader shows Adobe's CMYK JPEGs
// (stored inverted): each of R, G, B is (255 - ink) * (255 - K) / 255, the division truncated.
struct Decoded {
    std::string rgb;
    bool warned = false;
    bool only_extraneous = false;
};
Decoded magick(const fs::path& jpg, bool cmyk = false)
{
    Decoded d;
    const std::string cmd = "LC_ALL=C convert '" + jpg.string() + "' -depth 8 " + (cmyk ? "cmyk" : "rgb") + ":- 2>'" +
                            jpg.string() + ".err'";
    if (FILE* f = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) d.rgb.append(buf, n);
        ::pclose(f);
    }
    if (cmyk) {
        std::string rgb;
        for (size_t i = 0; i + 3 < d.rgb.size(); i += 4) {
            const int k = 255 - uint8_t(d.rgb[i + 3]);
            for (size_t c = 0; c < 3; ++c) rgb += char((255 - uint8_t(d.rgb[i + c])) * k / 255);
        }
        d.rgb = rgb;
    }
    std::ifstream err(jpg.string() + ".err");
    const std::string e((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    d.warned = e.find("Corrupt JPEG data") != std::string::npos || e.find("remature end") != std::string::npos;
    d.only_extraneous = d.warned;
    for (size_t at = 0, eol; at < e.size(); at = eol + 1) {
        eol = std::min(e.find('\n', at), e.size());
        const std::string line = e.substr(at, eol - at);
        if ((line.find("Corrupt JPEG data") != std::string::npos || line.find("remature end") != std::string::npos) &&
            line.find("extraneous bytes before marker") == std::string::npos)
            d.only_extraneous = false;
    }
    return d;
}

std::string rgb_of(const QImage& img)
{
    const QImage c = img.convertToFormat(QImage::Format_RGB888);
    std::string out;
    for (int y = 0; y < c.height(); ++y) out.append(reinterpret_cast<const char*>(c.constScanLine(y)), size_t(c.width()) * 3);
    return out;
}

bool is_rst(const std::string& j, size_t i)
{
    return i + 1 < j.size() && uint8_t(j[i]) == 0xFF && uint8_t(j[i + 1]) >= 0xD0 && uint8_t(j[i + 1]) <= 0xD7;
}

// Where the coded data of a JPEG's scans lie: [from, to) after each scan header up to the marker
// that ends the scan (restart markers inside).
std::vector<std::pair<size_t, size_t>> scans_of(const std::string& j)
{
    std::vector<std::pair<size_t, size_t>> out;
    size_t p = 2;
    while (p + 4 <= j.size() && uint8_t(j[p]) == 0xFF) {
        const int code = uint8_t(j[p + 1]);
        if (code == 0xD9) break;
        const size_t len = size_t(uint8_t(j[p + 2])) << 8 | uint8_t(j[p + 3]);
        p += 2 + len;
        if (code != 0xDA) continue;
        const size_t from = p;
        while (p + 1 < j.size() && !(uint8_t(j[p]) == 0xFF && uint8_t(j[p + 1]) != 0 && !is_rst(j, p))) ++p;
        out.emplace_back(from, p);
    }
    return out;
}

class PictureDamage : public MapTest {
protected:
    bool cmyk_ = false;   // the base is a CMYK picture
    int files_ = 0;
    // The verdict on `bytes` as picture `name`: "refused", or whether the loaded picture has the
    // pixels `want` (8-bit RGB rows).
    enum Verdict { refused, drawn_as_wanted, drawn_otherwise };
    // The fixture picture `name` as the base of a test: written as "base.jpg", decoded by
    // ImageMagick without a warning, and drawn by the program as ImageMagick draws it.
    void base_of(const char* name, std::string& base, Decoded& ref)
    {
        base = fixture(name);
        ASSERT_FALSE(base.empty());
        dir->write("base.jpg", base);
        cmyk_ = std::string(name) == "cmyk.jpg";
        ref = magick(dir->file("base.jpg"), cmyk_);
        ASSERT_FALSE(ref.warned);
        ASSERT_EQ(load("base", base, ref.rgb), drawn_as_wanted);
    }
    Verdict load(const std::string& stem, const std::string& bytes, const std::string& want)
    {
        // a file of its own for each copy: judgements are kept by path, size and time, and two
        // copies of one size may be written within the file system's tick
        const std::string name = stem + std::to_string(++files_) + ".jpg";
        dir->write(name, bytes);
        map::pic_slots_reset();
        const std::string path = dir->file(name).string();
        try {
            const int slot = map::map_load_picture(path);
            return rgb_of(map::pic_slot[size_t(slot)].image) == want ? drawn_as_wanted : drawn_otherwise;
        } catch (const std::exception&) {
            return refused;
        }
    }
    // Holds a damaged copy to its base: drawn as ImageMagick draws the base, or refused. Where
    // ImageMagick decodes the copy itself without a warning to other pixels, the damage is one
    // that no decoder can see (a changed coefficient whose codes stay whole): drawn as it draws the
    // copy then, or refused. With `looks_stray`, the damage (a run shorter than 16 bytes doubled,
    // one byte changed) may also leave an interval that decodes exactly its MCUs, ends in the
    // one-bits of padding and is followed by whole bytes before its marker: the form of stray
    // bytes, which the decoder too names as nothing but bytes left over. Drawn then, it must be
    // drawn as the decoder draws the copy. Returns the verdict.
    Verdict hold(const std::string& what, const std::string& bytes, const std::string& base_rgb, bool looks_stray = false)
    {
        SCOPED_TRACE(what);
        const Verdict v = load("copy", bytes, base_rgb);
        if (v != drawn_otherwise) return v;
        const Decoded copy = magick(dir->file("copy" + std::to_string(files_) + ".jpg"), cmyk_);
        const bool seen = !copy.warned || (looks_stray && copy.only_extraneous);
        EXPECT_TRUE(seen && rgb_of(map::pic_slot[0].image) == copy.rgb)
            << "drawn with pixels other than the base's" << (copy.warned ? ", and the decoder warns" : "");
        return v;
    }
};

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
        std::string base;
        Decoded ref;
        ASSERT_NO_FATAL_FAILURE(base_of(name, base, ref));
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
        std::string base;
        Decoded ref;
        ASSERT_NO_FATAL_FAILURE(base_of(name, base, ref));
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
        std::string base;
        Decoded ref;
        ASSERT_NO_FATAL_FAILURE(base_of(name, base, ref));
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
