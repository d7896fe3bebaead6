// Support of the tests that damage copies of whole pictures: ImageMagick's decoding of a picture
// (the reference), the pixels of a loaded picture, where a JPEG's scans lie, and a fixture that
// loads a copy as a map picture (map_load_picture, which every path that shows a picture reads
// it through) and holds it to its base.
#pragma once

#include "map/render/mapfind.h"
#include "map_util.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace maptest {

inline std::string fixture(const std::string& name)
{
    std::ifstream in(std::filesystem::path(ROAMKIT_FIXTURES_DIR) / "map" / name, std::ios::binary);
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
inline Decoded magick(const std::filesystem::path& jpg, bool cmyk = false)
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

inline std::string rgb_of(const QImage& img)
{
    const QImage c = img.convertToFormat(QImage::Format_RGB888);
    std::string out;
    for (int y = 0; y < c.height(); ++y)
        out.append(reinterpret_cast<const char*>(c.constScanLine(y)), size_t(c.width()) * 3);
    return out;
}

inline bool is_rst(const std::string& j, size_t i)
{
    return i + 1 < j.size() && uint8_t(j[i]) == 0xFF && uint8_t(j[i + 1]) >= 0xD0 && uint8_t(j[i + 1]) <= 0xD7;
}

// Where the coded data of a JPEG's scans lie: [from, to) after each scan header up to the marker
// that ends the scan (restart markers inside).
inline std::vector<std::pair<size_t, size_t>> scans_of(const std::string& j)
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
    Verdict load(const std::string& stem, const std::string& bytes, const std::string& want,
                 const std::string& ext = ".jpg")
    {
        // a file of its own for each copy: judgements are kept by path, size and time, and two
        // copies of one size may be written within the file system's tick
        const std::string name = stem + std::to_string(++files_) + ext;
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
    Verdict hold(const std::string& what, const std::string& bytes, const std::string& base_rgb,
                 bool looks_stray = false)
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

}   // namespace maptest
