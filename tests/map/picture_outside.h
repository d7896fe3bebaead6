// Support of the outside picture tests: ImageMagick's reading of a picture, the fields of JPEG, PNG,
// GIF and BMP headers set one by one to their boundary values, pictures laid out by hand (a GIF
// whose code table stays full without a clear code, a BMP run-length coded in 4 bits, 16-bit BMPs
// with and without bit fields), and a fixture that loads each copy as a map picture and holds it to
// the whole picture.
#pragma once

#include "app/shell.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/save.h"
#include "core/settings.h"
#include "map/render/drawing.h"
#include "map/render/mapfind.h"
#include "map/window/cal_state.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/ui.h"
#include "support/fake_clock.h"
#include "map_util.h"
#include "support/need_tool.h"
#include "support/outside_tool.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace outside {

inline uint32_t le(const std::string& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = v << 8 | uint8_t(b[at + size_t(k)]);
    return v;
}
inline std::string le_put(std::string b, size_t at, int n, uint64_t v)
{
    for (int k = 0; k < n; ++k) b[at + size_t(k)] = char(uint8_t(v >> (8 * k)));
    return b;
}
inline uint32_t be(const std::string& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int k = 0; k < n; ++k) v = v << 8 | uint8_t(b[at + size_t(k)]);
    return v;
}
inline std::string be_put(std::string b, size_t at, int n, uint64_t v)
{
    for (int k = 0; k < n; ++k) b[at + size_t(k)] = char(uint8_t(v >> (8 * (n - 1 - k))));
    return b;
}

// ImageMagick's reading of a picture's first frame: the frame's size and place on the logical
// screen, and its pixels as RGBA rows (empty when it refuses the picture); `said` is what it wrote
// on its error output. A CMYK JPEG is taken as its ink values and shown as readers show Adobe's
// CMYK JPEGs (stored inverted): each of R, G, B is (255 - ink) * (255 - K) / 255, truncated.
struct Ref {
    int w = 0, h = 0, x = 0, y = 0;
    std::string rgba, said;
};
inline Ref magick_ref(const std::string& p)
{
    Ref r;
    const test::ToolRun id =
        test::tool_run("identify -format '%w %h %X %Y %[colorspace]\\n' '" + p + "[0]' 2>/dev/null");
    std::istringstream s(id.out);
    std::string x, y, space;
    s >> r.w >> r.h >> x >> y >> space;
    if (!x.empty()) r.x = std::atoi(x.c_str());
    if (!y.empty()) r.y = std::atoi(y.c_str());
    const bool cmyk = space == "CMYK";
    const test::ToolRun px =
        test::tool_run("convert '" + p + "[0]' +repage -depth 8 " + (cmyk ? "cmyk" : "rgba") + ":- 2>'" + p + ".err'");
    if (px.status == 0 && px.out.size() == size_t(r.w) * size_t(r.h) * 4) {
        r.rgba = px.out;
        if (cmyk)
            for (size_t i = 0; i + 3 < r.rgba.size(); i += 4) {
                const int k = 255 - uint8_t(r.rgba[i + 3]);
                for (size_t c = 0; c < 3; ++c) r.rgba[i + c] = char((255 - uint8_t(r.rgba[i + c])) * k / 255);
                r.rgba[i + 3] = char(255);
            }
    }
    std::ifstream err(p + ".err");
    r.said.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    while (!r.said.empty() && r.said.back() == '\n') r.said.pop_back();
    return r;
}

// The picture's pixels in the rectangle (x, y, w, h) as RGBA rows, empty when it does not hold it.
inline std::string rgba_rect(const QImage& img, int x, int y, int w, int h)
{
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > img.width() || y + h > img.height()) return {};
    const QImage c = img.convertToFormat(QImage::Format_RGBA8888);
    std::string out;
    for (int r = y; r < y + h; ++r)
        out.append(reinterpret_cast<const char*>(c.constScanLine(r)) + size_t(x) * 4, size_t(w) * 4);
    return out;
}

// The most a sample differs (a pixel both leave fully transparent counts as the same); 256 for
// pictures of other sizes.
inline int most_off(const std::string& a, const std::string& b)
{
    if (a.size() != b.size() || a.empty()) return 256;
    int most = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        if (a[i + 3] == 0 && b[i + 3] == 0) continue;
        for (size_t c = 0; c < 4; ++c) most = std::max(most, std::abs(int(uint8_t(a[i + c])) - int(uint8_t(b[i + c]))));
    }
    return most;
}
inline size_t pixels_off(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return std::max(a.size(), b.size()) / 4;
    size_t n = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4)
        if (!(a[i + 3] == 0 && b[i + 3] == 0)) n += a.compare(i, 4, b, i, 4) != 0;
    return n;
}

// A writer's picture: the command that makes `file` in the test's folder from base.ppm, and a
// change of its bytes laid out by hand, or none. `tolerance`: the most a sample may differ (the
// readers widen the 5 and 6 bits of a 16-bit BMP's samples to 8 differently).
struct Base {
    const char* name;
    const char* make;
    const char* file;
    std::function<std::string(const std::string&)> edit = nullptr;
    int tolerance = 0;
};
inline void PrintTo(const Base& b, std::ostream* os) { *os << b.name; }

// A copy of a picture with one field changed; `places`: where else on the drawn picture the whole
// frame may lie (a GIF frame moved on its screen).
struct Copy {
    std::string what, bytes;
    std::vector<std::pair<int, int>> places = {};
};

inline std::vector<uint64_t> bounds(uint64_t v, uint64_t max, std::vector<uint64_t> legal = {})
{
    std::vector<uint64_t> out = {0, (v - 1) & max, (v + 1) & max, max};
    out.insert(out.end(), legal.begin(), legal.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    out.erase(std::remove_if(out.begin(), out.end(), [&](uint64_t x) { return x == v || x > max; }), out.end());
    return out;
}

// ---- JPEG: the frame header (precision, height, width, components with their sampling factors
// and quantisation tables), the restart interval, the first scan's header (its components' ids
// and tables, spectral selection and approximation), each quantisation and Huffman table's id ----
inline std::vector<Copy> jpeg_fields(const std::string& j)
{
    std::vector<Copy> out;
    const auto field = [&](const std::string& name, size_t at, int n, std::vector<uint64_t> legal = {}) {
        const uint64_t v = be(j, at, n), max = n == 2 ? 0xFFFF : 0xFF;
        for (const uint64_t x : bounds(v, max, legal))
            out.push_back({name + " " + std::to_string(v) + " made " + std::to_string(x), be_put(j, at, n, x)});
    };
    size_t p = 2;
    bool scan_seen = false;
    int dqt = 0, dht = 0;
    while (p + 4 <= j.size() && uint8_t(j[p]) == 0xFF) {
        const int code = uint8_t(j[p + 1]);
        if (code == 0xD9) break;
        const size_t len = be(j, p + 2, 2);
        if ((code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC)) {
            field("precision", p + 4, 1, {8, 12, 16});
            const uint32_t h = be(j, p + 5, 2), w = be(j, p + 7, 2);
            field("height", p + 5, 2, {h - 8, h + 8, h * 2, h / 2});
            field("width", p + 7, 2, {w - 8, w + 8, w * 2, w / 2});
            field("components", p + 9, 1, {1, 2, 3, 4});
            const int nc = uint8_t(j[p + 9]);
            for (int c = 0; c < nc; ++c) {
                const size_t at = p + 10 + size_t(c) * 3;
                const std::string k = "component " + std::to_string(c) + " ";
                field(k + "id", at, 1, {0, 1, 2, 3, 4});
                field(k + "sampling", at + 1, 1, {0x11, 0x12, 0x21, 0x22, 0x14, 0x41, 0x44, 0x13, 0x31, 0x10, 0x01, 0x55});
                field(k + "quantisation table", at + 2, 1, {0, 1, 2, 3, 4});
            }
        } else if (code == 0xDD) {
            field("restart interval", p + 4, 2, {1, 2, 3});
        } else if (code == 0xDB && dqt++ < 2) {
            field("quantisation table " + std::to_string(dqt) + " id", p + 4, 1, {0x00, 0x01, 0x02, 0x03, 0x10, 0x11});
        } else if (code == 0xC4 && dht++ < 4) {
            field("Huffman table " + std::to_string(dht) + " id", p + 4, 1, {0x00, 0x01, 0x10, 0x11, 0x02, 0x12, 0x20});
        } else if (code == 0xDA && !scan_seen) {
            scan_seen = true;
            field("scan components", p + 4, 1, {1, 2, 3, 4});
            const int ns = uint8_t(j[p + 4]);
            for (int c = 0; c < ns; ++c) {
                const size_t at = p + 5 + size_t(c) * 2;
                const std::string k = "scan component " + std::to_string(c) + " ";
                field(k + "id", at, 1, {0, 1, 2, 3, 4});
                field(k + "tables", at + 1, 1, {0x00, 0x01, 0x10, 0x11, 0x22, 0x02, 0x20});
            }
            const size_t at = p + 5 + size_t(ns) * 2;
            field("scan start", at, 1, {0, 1, 63});
            field("scan end", at + 1, 1, {0, 5, 63});
            field("scan approximation", at + 2, 1, {0x00, 0x01, 0x10, 0x11});
        }
        p += 2 + len;
        if (code == 0xDA)   // past the coded data
            while (p + 1 < j.size() &&
                   !(uint8_t(j[p]) == 0xFF && uint8_t(j[p + 1]) != 0 && !(uint8_t(j[p + 1]) >= 0xD0 && uint8_t(j[p + 1]) <= 0xD7)))
                ++p;
    }
    return out;
}

// Every scan header's spectral selection, approximation and component fields (a progressive
// frame's later scans too), at their bounds.
inline std::vector<Copy> jpeg_scan_fields(const std::string& j)
{
    std::vector<Copy> out;
    const auto field = [&](const std::string& name, size_t at, std::vector<uint64_t> legal) {
        const uint64_t v = uint8_t(j[at]);
        for (const uint64_t x : bounds(v, 0xFF, legal))
            out.push_back({name + " " + std::to_string(v) + " made " + std::to_string(x), be_put(j, at, 1, x)});
    };
    size_t p = 2;
    int scan = 0;
    while (p + 4 <= j.size() && uint8_t(j[p]) == 0xFF) {
        const int code = uint8_t(j[p + 1]);
        if (code == 0xD9) break;
        if (code == 0xFF) {
            ++p;
            continue;
        }
        const size_t len = be(j, p + 2, 2);
        if (code == 0xDA) {
            const std::string k = "scan " + std::to_string(++scan) + " ";
            const int ns = uint8_t(j[p + 4]);
            for (int c = 0; c < ns; ++c) field(k + "component " + std::to_string(c) + " id", p + 5 + size_t(c) * 2, {1, 2, 3});
            const size_t at = p + 5 + size_t(ns) * 2;
            const int ss = uint8_t(j[at]), se = uint8_t(j[at + 1]), a = uint8_t(j[at + 2]);
            field(k + "start", at, {0, 1, uint64_t(se), uint64_t(se + 1), 6});
            field(k + "end", at + 1, {0, 5, 6, 63, 64, uint64_t(ss)});
            field(k + "approximation", at + 2, {0x00, 0x01, 0x02, 0x10, 0x21, uint64_t(a >> 4), uint64_t((a & 15) << 4)});
            p += 2 + len;
            while (p + 1 < j.size() &&
                   !(uint8_t(j[p]) == 0xFF && uint8_t(j[p + 1]) != 0 && !(uint8_t(j[p + 1]) >= 0xD0 && uint8_t(j[p + 1]) <= 0xD7)))
                ++p;
            continue;
        }
        p += 2 + len;
    }
    return out;
}

// ---- PNG: the header chunk's fields, with the chunk's checksum left as it was, or made anew over
// the changed bytes (a writer that puts a wrong size in and sums what it wrote) ----
inline uint32_t crc32_of(const std::string& s)
{
    uint32_t c = 0xFFFFFFFFu;
    for (const char ch : s) {
        c ^= uint8_t(ch);
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}
inline std::vector<Copy> png_fields(const std::string& p, bool checksum_anew)
{
    std::vector<Copy> out;
    if (p.compare(12, 4, "IHDR") != 0) return out;
    const auto field = [&](const std::string& name, size_t at, int n, std::vector<uint64_t> legal = {}) {
        const uint64_t v = be(p, at, n), max = n == 4 ? 0xFFFFFFFFu : 0xFF;
        for (const uint64_t x : bounds(v, max, legal)) {
            const std::string c = be_put(p, at, n, x);
            if (!checksum_anew)
                out.push_back({name + " " + std::to_string(v) + " made " + std::to_string(x) + ", old checksum", c});
            else
                out.push_back({name + " " + std::to_string(v) + " made " + std::to_string(x) + ", checksum made anew",
                               be_put(c, 29, 4, crc32_of(c.substr(12, 17)))});
        }
    };
    const uint32_t w = be(p, 16, 4), h = be(p, 20, 4);
    field("width", 16, 4, {0x7FFFFFFF, w * 2, w / 2, 1});
    field("height", 20, 4, {0x7FFFFFFF, h * 2, h / 2, 1});
    field("bit depth", 24, 1, {1, 2, 4, 8, 16});
    field("colour type", 25, 1, {0, 2, 3, 4, 6});
    field("compression", 26, 1, {1});
    field("filter", 27, 1, {1, 64});
    field("interlace", 28, 1, {1, 2});
    return out;
}

// A palette PNG's colour table (PLTE) cut to n entries or grown by blank ones, its checksum made
// anew: colour numbers of the data beyond the table's entries, or a longer table than they use.
inline std::vector<Copy> png_palette_copies(const std::string& p)
{
    std::vector<Copy> out;
    const size_t at = p.find("PLTE");
    if (at == std::string::npos || at < 4) return out;
    const size_t len = be(p, at - 4, 4), n = len / 3;
    const size_t end = at + 4 + len + 4;   // past the checksum
    for (const size_t k : {size_t(1), size_t(2), n / 2, n - 1, n + 1, size_t(256)}) {
        if (k == 0 || k == n || k > 256) continue;
        std::string table = p.substr(at + 4, std::min(k, n) * 3);
        table.resize(k * 3, '\0');
        std::string chunk = "PLTE" + table;
        std::string c = p.substr(0, at - 4) + be_put(std::string(4, '\0'), 0, 4, table.size()) + chunk +
                        be_put(std::string(4, '\0'), 0, 4, crc32_of(chunk)) + p.substr(end);
        out.push_back({"colour table of " + std::to_string(n) + " made " + std::to_string(k), c});
    }
    return out;
}

// A GIF's global colour table cut to a smaller size (its flag's size and its entries both: the
// layout stays whole), or grown by blank entries: colour numbers of the data beyond the table's
// entries, or a longer table than they use.
inline std::vector<Copy> gif_table_cut_copies(const std::string& g)
{
    std::vector<Copy> out;
    const uint8_t packed = uint8_t(g[10]);
    if (!(packed & 0x80)) return out;
    const int size = packed & 7;
    const size_t n = size_t(2) << size;
    for (int s = 0; s < 8; ++s) {
        if (s == size) continue;
        const size_t k = size_t(2) << s;
        std::string table = g.substr(13, std::min(k, n) * 3);
        table.resize(k * 3, '\0');
        std::string c = g.substr(0, 13) + table + g.substr(13 + n * 3);
        c[10] = char((packed & ~7) | s);
        out.push_back({"global table of " + std::to_string(n) + " made " + std::to_string(k), c});
    }
    return out;
}

// ---- GIF: the logical screen's size and flags, the first frame's place, size, flags and LZW code
// size. BMP: the file and info header (the 16-bit fields of a 12-byte one), the bit-field masks ----
inline std::vector<Copy> gif_bmp_fields(const std::string& b)
{
    std::vector<Copy> out;
    const auto field = [&](const std::string& name, size_t at, int n, std::vector<uint64_t> legal = {},
                           std::function<std::vector<std::pair<int, int>>(uint64_t)> places = nullptr) {
        const uint64_t v = le(b, at, n), max = n == 4 ? 0xFFFFFFFFu : n == 2 ? 0xFFFF : 0xFF;
        for (const uint64_t x : bounds(v, max, legal))
            out.push_back({name + " " + std::to_string(v) + " made " + std::to_string(x), le_put(b, at, n, x),
                           places ? places(x) : std::vector<std::pair<int, int>>{}});
    };
    if (b.compare(0, 3, "GIF") == 0) {
        field("screen width", 6, 2, {1, 200});
        field("screen height", 8, 2, {1, 200});
        field("screen flags", 10, 1, {0x00, 0x80, 0xF7, 0x87, 0x81});
        size_t p = 13 + ((uint8_t(b[10]) & 0x80) ? size_t(3) << ((uint8_t(b[10]) & 7) + 1) : 0);
        while (p < b.size() && uint8_t(b[p]) == 0x21) {
            p += 2;
            while (p < b.size() && b[p] != 0) p += 1 + size_t(uint8_t(b[p]));
            ++p;
        }
        if (p + 10 >= b.size() || uint8_t(b[p]) != 0x2C) return out;
        const int top = int(le(b, p + 3, 2)), left = int(le(b, p + 1, 2));
        field("frame left", p + 1, 2, {1, 8}, [top](uint64_t x) { return std::vector<std::pair<int, int>>{{int(x), top}}; });
        field("frame top", p + 3, 2, {1, 8}, [left](uint64_t x) { return std::vector<std::pair<int, int>>{{left, int(x)}}; });
        field("frame width", p + 5, 2, {1, 50, 99, 101, 200});
        field("frame height", p + 7, 2, {1, 37, 74, 76, 150});
        field("frame flags", p + 9, 1, {0x00, 0x40, 0x80, 0x87, 0xC7});
        const size_t lzw = p + 10 + ((uint8_t(b[p + 9]) & 0x80) ? size_t(3) << ((uint8_t(b[p + 9]) & 7) + 1) : 0);
        field("LZW code size", lzw, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        return out;
    }
    if (b.compare(0, 2, "BM") != 0) return out;
    const uint32_t hs = le(b, 14, 4);
    field("file size", 2, 4);
    field("data offset", 10, 4, {14 + hs});
    field("header size", 14, 4, {12, 16, 40, 52, 56, 64, 108, 124});
    if (hs == 12) {
        field("width", 18, 2);
        field("height", 20, 2);
        field("planes", 22, 2, {1});
        field("bit count", 24, 2, {1, 4, 8, 24});
        return out;
    }
    field("width", 18, 4, {0x80000000u, 0x7FFFFFFF});
    field("height", 22, 4, {0x80000000u, 0x7FFFFFFF, uint32_t(-int32_t(le(b, 22, 4)))});
    field("planes", 26, 2, {1});
    field("bit count", 28, 2, {1, 2, 4, 8, 16, 24, 32});
    field("compression", 30, 4, {0, 1, 2, 3, 4, 5, 6});
    field("image size", 34, 4);
    field("colour count", 46, 4, {1, 2, 15, 16, 17, 255, 256, 257});
    field("important colours", 50, 4, {1, 16, 256});
    if (hs >= 52 || le(b, 30, 4) == 3) {
        field("red mask", 54, 4, {0x7C00, 0xF800, 0xFF0000, 0xFFFF, 0xF00});
        field("green mask", 58, 4, {0x3E0, 0x7E0, 0xFF00, 0xFFFF, 0xF0});
        field("blue mask", 62, 4, {0x1F, 0xFF, 0xFFFF, 0xF});
    }
    if (hs >= 56) field("alpha mask", 66, 4, {0x8000, 0xF000, 0xFF000000u});
    if (hs >= 108) field("colour space", 70, 4, {0x73524742, 0x57696E20, 0x4C494E4B, 0x4D424544});
    if (hs >= 124) {
        field("intent", 122, 4, {1, 2, 4, 8});
        field("profile offset", 126, 4, {uint32_t(b.size() - 14), uint32_t(b.size())});
        field("profile size", 130, 4, {uint32_t(b.size())});
    }
    return out;
}

// ---- pictures laid out by hand ----

// A GIF of 100 x 75 pixels of 256 grey levels in a scattered pattern, coded with LZW code size 8
// and without any clear code after the first: once its code table holds 4096 entries, the codes
// go on 12 bits wide and add no entry (a "deferred clear", as some encoders write it), then the end
// code. (The base picture's bytes are not used.)
inline std::string full_table_gif(const std::string&)
{
    std::string g = "GIF89a";
    g += std::string("\x64\x00\x4B\x00\xF7\x00\x00", 7);
    for (int i = 0; i < 256; ++i) g += char(i), g += char(i), g += char(255 - i);
    g += std::string(",\x00\x00\x00\x00\x64\x00\x4B\x00\x00", 10);
    g += char(8);
    std::vector<uint8_t> px;
    uint32_t s = 12345;
    for (int i = 0; i < 100 * 75; ++i) {
        s = s * 1103515245u + 12345u;
        px.push_back(uint8_t((s >> 16) % 24 * 10));   // 24 levels: strings grow, the table fills
    }
    std::string data;
    uint32_t acc = 0;
    int nbits = 0, width = 9, next = 258;
    const auto put = [&](int code) {
        acc |= uint32_t(code) << nbits;
        nbits += width;
        while (nbits >= 8) data += char(acc & 0xFF), acc >>= 8, nbits -= 8;
    };
    std::vector<std::vector<int>> table(4096, std::vector<int>(256, -1));   // child of (prefix, pixel)
    put(256);
    int prefix = px[0];
    bool full_seen = false;
    for (size_t i = 1; i < px.size(); ++i) {
        const int c = px[i];
        if (table[size_t(prefix)][size_t(c)] >= 0) {
            prefix = table[size_t(prefix)][size_t(c)];
            continue;
        }
        put(prefix);
        if (next < 4096) {
            table[size_t(prefix)][size_t(c)] = next++;
            if (next - 1 == (1 << width) && width < 12) ++width;   // the decoder widens one code later
        } else {
            full_seen = true;
        }
        prefix = c;
    }
    put(prefix);
    put(257);
    if (nbits > 0) data += char(acc & 0xFF);
    EXPECT_TRUE(full_seen) << "the table never filled";
    for (size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        g += char(block.size()) + block;
    }
    return g + std::string("\x00;", 2);
}

// A 4-bit BMP (40-byte header, 16 entries) run-length coded in 4 bits (compression 2): runs of 3 or
// more pixels of one colour (or two colours alternating) as counted pairs, the rest in absolute
// runs of 3 or more padded to a 16-bit boundary, an end-of-line code after every line and the
// end-of-picture code; image size and file size counting the codes.
inline std::string rle4_of(const std::string& b)
{
    const size_t off = le(b, 10, 4);
    const int w = int(le(b, 18, 4)), h = int(le(b, 22, 4));
    const size_t row = (size_t(w) * 4 + 31) / 32 * 4;
    std::string codes;
    for (int y = 0; y < h; ++y) {
        std::vector<int> px;
        for (int x = 0; x < w; ++x) {
            const uint8_t byte = uint8_t(b[off + size_t(y) * row + size_t(x) / 2]);
            px.push_back(x % 2 ? byte & 15 : byte >> 4);
        }
        size_t x = 0;
        std::vector<int> lit;
        const auto flush = [&] {
            if (lit.size() >= 3) {
                codes += char(0), codes += char(lit.size());
                std::string bytes;
                for (size_t k = 0; k < lit.size(); k += 2)
                    bytes += char(lit[k] << 4 | (k + 1 < lit.size() ? lit[k + 1] : 0));
                if (bytes.size() % 2) bytes += char(0);
                codes += bytes;
            } else {
                for (const int c : lit) codes += char(1), codes += char(c << 4);
            }
            lit.clear();
        };
        while (x < px.size()) {
            size_t n = 1;
            while (x + n < px.size() && px[x + n] == px[x] && n < 255) ++n;
            if (n >= 3) {
                flush();
                codes += char(n), codes += char(px[x] << 4 | px[x]);
            } else {
                for (size_t k = 0; k < n; ++k) lit.push_back(px[x + k]);
                if (lit.size() >= 250) flush();
            }
            x += n;
        }
        flush();
        codes += std::string("\x00\x00", 2);
    }
    codes += std::string("\x00\x01", 2);
    std::string c = b.substr(0, off) + codes;
    c = le_put(c, 30, 4, 2);
    c = le_put(c, 34, 4, codes.size());
    return le_put(c, 2, 4, c.size());
}

// A 16-bit BMP from a palette BMP (40-byte header): each pixel's colour in 5-6-5 bits with bit
// fields after the header (compression 3, masks F800, 07E0, 001F), or in 5-5-5 bits without
// (compression 0, the default layout of 16 bits).
inline std::string sixteen_of(const std::string& b, bool fields)
{
    const size_t off = le(b, 10, 4);
    const int w = int(le(b, 18, 4)), h = int(le(b, 22, 4)), bits = int(le(b, 28, 2));
    const size_t row = (size_t(w) * size_t(bits) + 31) / 32 * 4, row16 = (size_t(w) * 16 + 31) / 32 * 4;
    std::string head = b.substr(0, 54);
    std::string masks = fields ? std::string("\x00\xF8\x00\x00\xE0\x07\x00\x00\x1F\x00\x00\x00", 12) : "";
    std::string data;
    for (int y = 0; y < h; ++y) {
        std::string r;
        for (int x = 0; x < w; ++x) {
            int idx = uint8_t(b[off + size_t(y) * row + size_t(x) * size_t(bits) / 8]);
            if (bits == 4) idx = x % 2 ? idx & 15 : idx >> 4;
            const size_t e = 54 + size_t(idx) * 4;
            const int bl = uint8_t(b[e]), g = uint8_t(b[e + 1]), rd = uint8_t(b[e + 2]);
            const uint32_t v = fields ? uint32_t((rd >> 3) << 11 | (g >> 2) << 5 | (bl >> 3))
                                      : uint32_t((rd >> 3) << 10 | (g >> 3) << 5 | (bl >> 3));
            r += char(v & 0xFF), r += char(v >> 8);
        }
        r.resize(row16, '\0');
        data += r;
    }
    std::string c = head + masks + data;
    c = le_put(c, 10, 4, 54 + masks.size());
    c = le_put(c, 28, 2, 16);
    c = le_put(c, 30, 4, fields ? 3 : 0);
    c = le_put(c, 34, 4, data.size());
    c = le_put(c, 46, 4, 0);
    c = le_put(c, 50, 4, 0);
    return le_put(c, 2, 4, c.size());
}
inline std::string bitfields565_40(const std::string& b) { return sixteen_of(b, true); }
inline std::string plain555(const std::string& b) { return sixteen_of(b, false); }

class OutsideFixture : public maptest::MapTest {
protected:
    int files_ = 0;
    std::string last_;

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
    static bool shows(const QImage& img, const Ref& ref, int tolerance, const std::vector<std::pair<int, int>>& places = {})
    {
        if (ref.rgba.empty()) return false;
        std::vector<std::pair<int, int>> at = {{0, 0}, {ref.x, ref.y}};
        at.insert(at.end(), places.begin(), places.end());
        for (const auto& [x, y] : at)
            if (most_off(rgba_rect(img, x, y, ref.w, ref.h), ref.rgba) <= tolerance) return true;
        return false;
    }
    static std::string how(const QImage& img, const Ref& ref)
    {
        std::ostringstream s;
        s << "drawn " << img.width() << "x" << img.height() << " (whole: " << ref.w << "x" << ref.h << "+" << ref.x
          << "+" << ref.y << ")";
        const std::string at0 = rgba_rect(img, 0, 0, ref.w, ref.h);
        if (!at0.empty()) s << ", " << pixels_off(at0, ref.rgba) << " of " << ref.w * ref.h << " pixels wrong";
        return s.str();
    }

    // Makes the base, holds the whole picture to ImageMagick's reading, then every copy that
    // `fields` makes: refused, drawn as the whole picture, or drawn as ImageMagick draws the copy
    // without a word (a change no reader can see). Fails listing the copies drawn otherwise.
    void sweep(const Base& base, const std::string& ext, const std::function<std::vector<Copy>(const std::string&)>& fields)
    {
        std::string b = made(base.make, base.file);
        ASSERT_FALSE(b.empty()) << base.make;
        if (base.edit) b = base.edit(b);
        dir->write(std::string("whole_") + base.name + ext, b);
        const Ref ref = magick_ref(dir->file(std::string("whole_") + base.name + ext).string());
        ASSERT_FALSE(ref.rgba.empty()) << "ImageMagick refuses the whole picture: " << ref.said;
        EXPECT_EQ(ref.said, "") << "ImageMagick warns of the whole picture";
        {
            const std::optional<QImage> img = draw(b, ext);
            ASSERT_TRUE(img.has_value()) << base.name << ": the whole picture is refused";
            ASSERT_TRUE(shows(*img, ref, base.tolerance)) << base.name << ": the whole picture " << how(*img, ref);
        }
        int refused = 0, whole = 0, unseen = 0;
        std::vector<std::string> wrong;
        const std::vector<Copy> copies = fields(b);
        EXPECT_FALSE(copies.empty()) << base.name << ": no field found";
        for (const Copy& c : copies) {
            const std::optional<QImage> img = draw(c.bytes, ext);
            if (!img) {
                ++refused;
                continue;
            }
            if (shows(*img, ref, base.tolerance, c.places)) {
                ++whole;
                continue;
            }
            const Ref copy = magick_ref(dir->file(last_).string());
            if (copy.said.empty() && shows(*img, copy, base.tolerance)) {
                ++unseen;
                continue;
            }
            wrong.push_back(c.what + ": " + how(*img, ref) + "; ImageMagick " +
                            (copy.rgba.empty() ? "refuses it" : "draws it " + std::to_string(copy.w) + "x" + std::to_string(copy.h)) +
                            (copy.said.empty() ? "" : " (" + copy.said.substr(0, 140) + ")"));
        }
        std::string list;
        for (const std::string& w : wrong) list += "\n    " + w;
        EXPECT_TRUE(wrong.empty()) << base.name << " as " << ext << ": " << copies.size() << " copies, " << refused
                                   << " refused, " << whole << " drawn whole, " << unseen
                                   << " drawn as ImageMagick draws the copy without a word, " << wrong.size()
                                   << " drawn otherwise:" << list;
    }
};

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

// The user's way to a picture: "Karte kalibrieren" (the map chooser answered with `chosen`, then
// the picture placed to be calibrated in the map window).
class OutsidePathFixture : public OutsideFixture {
protected:
    std::string chosen;
    std::unique_ptr<test::FakeClock> clock;
    void SetUp() override
    {
        OutsideFixture::SetUp();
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
        OutsideFixture::TearDown();
    }
    // Chooses `bytes` as picture `name` to calibrate. Whether a box named it (text 9680), and the
    // picture shown for it, if any.
    std::pair<bool, std::optional<QImage>> calibrate(const std::string& name, const std::string& bytes)
    {
        use(3);
        dir->write(name, bytes);
        chosen = dir->file(name).string();
        map::pic_slots_reset();
        Told told;
        map::karte_kalibrieren_Click();
        bool named = false;
        for (const std::string& b : told.boxes) named = named || b.find(core::lang_text(9680, chosen)) != std::string::npos;
        std::optional<QImage> shown;
        for (const map::PicSlot& s : map::pic_slot)
            if (s.path == chosen) shown = s.image;
        return {named, shown};
    }
};

}   // namespace outside
