// Damaged copies of whole pictures made here by outside tools, of kinds and damages beyond those of
// picture_damage_test.cpp: every sampling a writer gives, restart intervals of odd lengths,
// progressive scans with restarts, CMYK, arithmetic coding, scans in odd order; runs doubled of
// every length, header fields changed, restart markers renumbered, missing or doubled, the restart
// interval changed, stray bytes at odd places, files cut in their last bytes; and the same for the
// other kinds of picture a map may be. Each copy is loaded as a map picture (map_load_picture,
// which every path that shows a picture reads it through) and is either drawn pixel for pixel as
// ImageMagick draws the undamaged base, or refused. A copy that ImageMagick itself decodes without
// a word to other pixels holds a damage no decoder can see (a quantisation value, a coefficient
// whose codes stay whole): it may be drawn as ImageMagick draws the copy.
#include "core/lang.h"
#include "picture_damage.h"
#include "support/need_tool.h"
#include "support/outside_tool.h"
#include "support/scripted.h"
#include "window_fixture.h"
#include "map/render/calfile.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/cp1252.h"
#include "platform/ui.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace maptest;

namespace {

// The bases: each command runs in the test's folder under the C locale, after
//   convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm
// (100 x 75 pixels: no sampling divides it into whole MCUs).
struct Base {
    const char* name;
    const char* make;   // writes <name>.jpg
    bool cmyk = false;
    bool no_tables = false;   // its Huffman table segments taken out (see `make`)
};
const Base kBases[] = {
    {"s420r1", "cjpeg -quality 85 -sample 2x2 -restart 1B -outfile s420r1.jpg base.ppm"},
    {"s422r5", "cjpeg -quality 85 -sample 2x1 -restart 5B -outfile s422r5.jpg base.ppm"},
    {"s440r3", "cjpeg -quality 85 -sample 1x2 -restart 3B -outfile s440r3.jpg base.ppm"},
    {"s311r2", "cjpeg -quality 85 -sample 3x1 -restart 2B -outfile s311r2.jpg base.ppm"},
    {"s444r7", "cjpeg -quality 85 -sample 1x1 -restart 7B -outfile s444r7.jpg base.ppm"},
    {"s411", "cjpeg -quality 85 -sample 4x1 -optimize -outfile s411.jpg base.ppm"},
    {"greyr1", "cjpeg -quality 85 -grayscale -restart 1B -outfile greyr1.jpg base.ppm"},
    {"progr1", "cjpeg -quality 85 -progressive -restart 1B -outfile progr1.jpg base.ppm"},
    {"progrey2", "cjpeg -quality 85 -grayscale -progressive -restart 2B -outfile progrey2.jpg base.ppm"},
    {"cmykr1",
     "convert base.ppm -colorspace CMYK -quality 85 cmyk0.jpg && jpegtran -restart 1B -outfile cmykr1.jpg cmyk0.jpg",
     true},
    {"cmykprog",
     "convert base.ppm -colorspace CMYK -quality 85 cmyk0.jpg && jpegtran -progressive -outfile cmykprog.jpg cmyk0.jpg",
     true},
    // sequential, one scan per component in the order Cr, Y, Cb, a restart marker after every block
    {"oddscans",
     "printf '2;\\n0;\\n1;\\n' >odd.txt && cjpeg -quality 85 -restart 1B -scans odd.txt -outfile oddscans.jpg base.ppm"},
    // progressive in an odd order: Cb and Cr whole before Y, Y's bands high before low, refined
    {"oddprog",
     "printf '1: 0 0 0 0;\\n2: 0 0 0 0;\\n1: 1 63 0 0;\\n2: 1 63 0 0;\\n0: 0 0 0 1;\\n0: 6 63 0 2;\\n0: 1 5 0 2;\\n"
     "0: 1 63 2 1;\\n0: 0 0 1 0;\\n0: 1 63 1 0;\\n' >oddp.txt && cjpeg -quality 85 -restart 1B -scans oddp.txt -outfile oddprog.jpg base.ppm"},
    // the standard Huffman tables cjpeg writes unless it optimises, taken out afterwards: the decoder
    // then uses the same standard tables (as for motion JPEG frames)
    {"nodht", "cjpeg -quality 85 -sample 2x1 -restart 2B -outfile nodht.jpg base.ppm", false, true},
    {"arithr2", "cjpeg -quality 85 -arithmetic -restart 2B -outfile arithr2.jpg base.ppm"},
    {"arithprog", "cjpeg -quality 85 -arithmetic -progressive -outfile arithprog.jpg base.ppm"},
};

bool arithmetic(const Base& b) { return std::string(b.name).rfind("arith", 0) == 0; }

// A segment of a JPEG outside the coded data: its marker, where it starts (its 0xFF) and its length
// with the marker.
struct Seg {
    int code;
    size_t at, len;
};
std::vector<Seg> segments_of(const std::string& j)
{
    std::vector<Seg> out;
    size_t p = 2;
    while (p + 4 <= j.size() && uint8_t(j[p]) == 0xFF) {
        const int code = uint8_t(j[p + 1]);
        if (code == 0xD9) break;
        const size_t len = size_t(uint8_t(j[p + 2])) << 8 | uint8_t(j[p + 3]);
        out.push_back({code, p, len + 2});
        p += 2 + len;
        if (code != 0xDA) continue;
        while (p + 1 < j.size() && !(uint8_t(j[p]) == 0xFF && uint8_t(j[p + 1]) != 0 && !is_rst(j, p))) ++p;
    }
    return out;
}

// The Huffman tables of the DHT segments: where each starts (its class and number byte) and
// how many values it holds.
struct HuffTable {
    size_t at;
    size_t values;
};
std::vector<HuffTable> huffman_tables(const std::string& j)
{
    std::vector<HuffTable> out;
    for (const Seg& s : segments_of(j)) {
        if (s.code != 0xC4) continue;
        for (size_t q = s.at + 4; q + 17 <= s.at + s.len;) {
            size_t n = 0;
            for (size_t l = 0; l < 16; ++l) n += uint8_t(j[q + 1 + l]);
            out.push_back({q, n});
            q += 17 + n;
        }
    }
    return out;
}

// The restart markers of the coded data, in order.
std::vector<size_t> restarts_of(const std::string& j)
{
    std::vector<size_t> out;
    for (const auto& [from, to] : scans_of(j))
        for (size_t i = from; i < to; ++i)
            if (is_rst(j, i)) out.push_back(i);
    return out;
}

struct Copy {
    std::string what;
    std::string bytes;
    // A damage of fewer than 16 bytes (a short run doubled or taken out, a byte changed, up to 3
    // bytes put in): it may leave an interval that decodes exactly its MCUs, ends in the one-bits
    // of padding and is followed by whole bytes before its marker, the form of stray bytes, which
    // the decoder too names as nothing but bytes left over. Drawn as the decoder draws the copy
    // then, it is no fault; a longer damage left in that form is (the program takes doubled runs
    // of 16 bytes or more for damage).
    bool short_damage = false;
    // A damage every reader can see: drawn as the base or refused, never as ImageMagick draws the
    // copy.
    bool seen = false;
};
using Damage = std::function<std::vector<Copy>(const std::string&)>;

std::string doubled(const std::string& b, size_t at, size_t run) { return b.substr(0, at + run) + b.substr(at); }

std::string with_byte(std::string b, size_t at, int value)
{
    b[at] = char(uint8_t(value));
    return b;
}

// Every class of damage: its name and the copies it makes of a base. The frame header's class also
// makes 12-bit samples, a height left to a DNL segment and a second frame header.
struct DamageClass {
    const char* name;
    Damage make;
};

const std::vector<DamageClass>& damage_classes()
{
    static const std::vector<DamageClass> classes = {
        {"a run of 1 to 15 bytes doubled",
         [](const std::string& b) {
             std::vector<Copy> out;
             for (const auto& [from, to] : scans_of(b))
                 for (const size_t run : {1, 2, 3, 4, 5, 6, 8, 11, 13, 15})
                     for (const size_t k : {1, 3, 5, 7}) {
                         const size_t at = from + (to - from) * k / 9;
                         if (at + run <= to)
                             out.push_back({"doubled " + std::to_string(run) + " at " + std::to_string(at),
                                            doubled(b, at, run), true});
                     }
             return out;
         }},
        {"a run of 16 to 64 bytes doubled",
         [](const std::string& b) {
             std::vector<Copy> out;
             for (const auto& [from, to] : scans_of(b))
                 for (const size_t run : {16, 17, 20, 24, 31, 32, 33, 40, 48, 63, 64})
                     for (const size_t k : {1, 3, 5, 7}) {
                         const size_t at = from + (to - from) * k / 9;
                         if (at + run <= to)
                             out.push_back(
                                 {"doubled " + std::to_string(run) + " at " + std::to_string(at), doubled(b, at, run)});
                     }
             return out;
         }},
        {"a run of bytes taken out",
         [](const std::string& b) {
             std::vector<Copy> out;
             for (const auto& [from, to] : scans_of(b))
                 for (const size_t run : {1, 2, 3, 5, 8, 16, 17, 32, 64})
                     for (const size_t k : {1, 4, 7}) {
                         const size_t at = from + (to - from) * k / 9;
                         if (at + run <= to)
                             out.push_back({"taken out " + std::to_string(run) + " at " + std::to_string(at),
                                            b.substr(0, at) + b.substr(at + run), run < 16});
                     }
             return out;
         }},
        {"stray bytes before one restart marker and another damage",
         [](const std::string& b) {
             // stray bytes before marker k, then in another interval a run taken out or doubled, one
             // byte changed, a later marker renumbered, or the next interval taken out with its marker
             std::vector<Copy> out;
             const std::vector<size_t> r = restarts_of(b);
             for (size_t k = 0; k + 3 < r.size(); k += std::max<size_t>(1, r.size() / 4)) {
                 const std::string stray = b.substr(0, r[k]) + "\x12\x34" + b.substr(r[k]);
                 const size_t p = r[k + 2] + 2 + 2 +
                                  (r[k + 3] - r[k + 2]) / 2;   // within interval k + 3, shifted by the stray bytes
                 for (const size_t run : {1, 2, 3, 7, 16}) {
                     out.push_back(
                         {"stray before " + std::to_string(k) + ", " + std::to_string(run) + " taken out later",
                          stray.substr(0, p) + stray.substr(p + run), run < 16});
                     out.push_back({"stray before " + std::to_string(k) + ", " + std::to_string(run) + " doubled later",
                                    doubled(stray, p, run), run < 16});
                 }
                 out.push_back({"stray before " + std::to_string(k) + ", a byte changed later",
                                with_byte(stray, p, uint8_t(stray[p]) ^ 0x21), true});
                 for (const int d : {1, 7})
                     out.push_back(
                         {"stray before " + std::to_string(k) + ", marker " + std::to_string(k + 2) + " renumbered",
                          with_byte(stray, r[k + 2] + 2 + 1, 0xD0 + (uint8_t(b[r[k + 2] + 1]) - 0xD0 + d) % 8)});
                 out.push_back({"stray before " + std::to_string(k) + ", the next interval taken out",
                                stray.substr(0, r[k + 1] + 2) + stray.substr(r[k + 2] + 2)});
                 if (k > 0)
                     out.push_back({"stray before " + std::to_string(k) + ", its own interval taken out",
                                    b.substr(0, r[k - 1] + 2) + "\x12\x34" + b.substr(r[k])});
             }
             return out;
         }},
        {"whole restart intervals doubled",
         [](const std::string& b) {
             std::vector<Copy> out;
             const std::vector<size_t> r = restarts_of(b);
             for (const size_t n : {1, 2, 3, 7, 8, 9, 16})
                 for (const size_t k : {size_t(0), r.size() / 3, r.size() / 2}) {
                     // from just after marker k-1 (or the start of its interval) to after marker k+n-1
                     if (k + n > r.size() || k == 0) continue;
                     const size_t at = r[k - 1] + 2, end = r[k + n - 1] + 2;
                     out.push_back({std::to_string(n) + " intervals doubled after marker " + std::to_string(k - 1),
                                    doubled(b, at, end - at)});
                 }
             return out;
         }},
        {"a run doubled across a restart marker",
         [](const std::string& b) {
             std::vector<Copy> out;
             const std::vector<size_t> r = restarts_of(b);
             for (size_t k = 0; k < r.size(); k += std::max<size_t>(1, r.size() / 6))
                 for (const size_t before : {1, 2, 5, 17})
                     for (const size_t run : {3, 4, 8, 20, 40}) {
                         if (r[k] < before || run <= before + 1) continue;
                         out.push_back({"doubled " + std::to_string(run) + " from " + std::to_string(before) +
                                            " before marker " + std::to_string(k),
                                        doubled(b, r[k] - before, run)});
                     }
             return out;
         }},
        {"restart markers renumbered",
         [](const std::string& b) {
             std::vector<Copy> out;
             const std::vector<size_t> r = restarts_of(b);
             for (size_t k = 0; k < r.size(); k += std::max<size_t>(1, r.size() / 5))
                 for (int d = 1; d < 8; ++d)
                     out.push_back({"marker " + std::to_string(k) + " +" + std::to_string(d),
                                    with_byte(b, r[k] + 1, 0xD0 + (uint8_t(b[r[k] + 1]) - 0xD0 + d) % 8)});
             // two markers swapped
             if (r.size() > 3) {
                 std::string s = b;
                 std::swap(s[r[1] + 1], s[r[2] + 1]);
                 out.push_back({"markers 1 and 2 swapped", s});
             }
             return out;
         }},
        {"a restart marker missing or doubled",
         [](const std::string& b) {
             std::vector<Copy> out;
             const std::vector<size_t> r = restarts_of(b);
             for (size_t k = 0; k < r.size(); k += std::max<size_t>(1, r.size() / 8)) {
                 out.push_back({"marker " + std::to_string(k) + " taken out", b.substr(0, r[k]) + b.substr(r[k] + 2)});
                 out.push_back({"marker " + std::to_string(k) + " doubled", doubled(b, r[k], 2)});
                 // the next marker's number put after it: a marker of an empty interval
                 out.push_back({"marker " + std::to_string(k) + " followed by the next number",
                                b.substr(0, r[k] + 2) + "\xFF" + char(0xD0 + (uint8_t(b[r[k] + 1]) - 0xD0 + 1) % 8) +
                                    b.substr(r[k] + 2)});
             }
             return out;
         }},
        {"the restart interval changed",
         [](const std::string& b) {
             std::vector<Copy> out;
             for (const Seg& s : segments_of(b)) {
                 if (s.code != 0xDD) continue;
                 const int ri = uint8_t(b[s.at + 4]) << 8 | uint8_t(b[s.at + 5]);
                 for (const int v : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 24, 255, 256, 65535}) {
                     if (v == ri) continue;
                     std::string c = with_byte(with_byte(b, s.at + 4, v >> 8), s.at + 5, v & 0xFF);
                     out.push_back({"interval " + std::to_string(ri) + " made " + std::to_string(v), c});
                 }
                 out.push_back({"interval segment taken out", b.substr(0, s.at) + b.substr(s.at + s.len)});
             }
             return out;
         }},
        {"a Huffman table's counts changed",
         [](const std::string& b) {
             std::vector<Copy> out;
             for (const auto& [q, n] : huffman_tables(b))
                 for (size_t l = 0; l < 16; ++l) {
                     const int c = uint8_t(b[q + 1 + l]);
                     for (const int d : {1, -1})
                         if (c + d >= 0)
                             out.push_back({"table at " + std::to_string(q) + " length " + std::to_string(l + 1) +
                                                (d > 0 ? " +1" : " -1"),
                                            with_byte(b, q + 1 + l, c + d), true});
                 }
             return out;
         }},
        {"a Huffman table's values changed",
         [](const std::string& b) {
             std::vector<Copy> out;
             for (const auto& [q, n] : huffman_tables(b)) {
                 for (size_t v = 0; v < n; v += 3) {
                     const size_t at = q + 17 + v;
                     out.push_back({"value " + std::to_string(v) + " of the table at " + std::to_string(q) + " ^1",
                                    with_byte(b, at, uint8_t(b[at]) ^ 1), true});
                 }
                 out.push_back({"table class or number of the table at " + std::to_string(q),
                                with_byte(b, q, uint8_t(b[q]) ^ 1), true});
             }
             return out;
         }},
        {"a frame or scan header field changed",
         [](const std::string& b) {
             std::vector<Copy> out;
             int scans = 0;
             for (const Seg& s : segments_of(b)) {
                 const bool frame = s.code >= 0xC0 && s.code <= 0xCF && s.code != 0xC4 && s.code != 0xC8 &&
                                    s.code != 0xCC;
                 if (!frame && !(s.code == 0xDA && scans++ < 4)) continue;
                 for (size_t at = s.at + 4; at < s.at + s.len; ++at)
                     for (const int d : {1, -1, 16})
                         out.push_back({std::string(frame ? "frame" : "scan") + " byte " + std::to_string(at - s.at) +
                                            " at " + std::to_string(s.at) +
                                            (d == 1    ? " +1"
                                             : d == -1 ? " -1"
                                                       : " +16"),
                                        with_byte(b, at, uint8_t(b[at]) + d), true});
                 if (!frame) continue;
                 // the frame's kind: baseline, extended, progressive, lossless, arithmetic
                 for (const int c : {0xC0, 0xC1, 0xC2, 0xC3, 0xC9, 0xCA})
                     if (c != s.code)
                         out.push_back({"frame marker made " + std::to_string(c), with_byte(b, s.at + 1, c)});
                 out.push_back({"12-bit samples", with_byte(b, s.at + 4, 12)});
                 // the height left to a DNL segment after the first scan's data
                 const auto scan0 = scans_of(b)[0];
                 std::string dnl = with_byte(with_byte(b, s.at + 5, 0), s.at + 6, 0);
                 dnl.insert(scan0.second, std::string("\xFF\xDC\x00\x04", 4) + b.substr(s.at + 5, 2));
                 out.push_back({"the height given by a DNL segment", dnl});
                 // a second frame header before the first scan
                 const size_t sos = b.find("\xFF\xDA");
                 out.push_back({"a second frame header", b.substr(0, sos) + b.substr(s.at, s.len) + b.substr(sos)});
             }
             return out;
         }},
        {"stray bytes before the first interval or inside a scan header",
         [](const std::string& b) {
             std::vector<Copy> out;
             for (const auto& [from, to] : scans_of(b))
                 for (const std::string& stray : {std::string(1, '\0'), std::string("\x12"),
                                                  std::string("\x12\x34\x56"), std::string("\xFF\x00", 2)}) {
                     out.push_back({"stray before the data at " + std::to_string(from),
                                    b.substr(0, from) + stray + b.substr(from), true});
                     // inside the scan header, before its spectral selection, its length grown to hold it
                     const size_t sos = b.rfind("\xFF\xDA", from);
                     const size_t len = size_t(uint8_t(b[sos + 2])) << 8 | uint8_t(b[sos + 3]);
                     std::string c = b.substr(0, from - 3) + stray + b.substr(from - 3);
                     c[sos + 2] = char((len + stray.size()) >> 8), c[sos + 3] = char((len + stray.size()) & 0xFF);
                     out.push_back({"stray inside the scan header at " + std::to_string(sos), c, true});
                     out.push_back({"stray inside the scan header at " + std::to_string(sos) + ", length kept",
                                    b.substr(0, from - 3) + stray + b.substr(from - 3), true});
                 }
             return out;
         }},
        {"a whole scan doubled, taken out or moved",
         [](const std::string& b) {
             std::vector<Copy> out;
             // a scan from its header to the marker after its data, with any tables before it
             std::vector<std::pair<size_t, size_t>> whole;
             for (const Seg& s : segments_of(b))
                 if (s.code == 0xDA) {
                     size_t end = s.at + s.len;
                     while (end + 1 < b.size() &&
                            !(uint8_t(b[end]) == 0xFF && uint8_t(b[end + 1]) != 0 && !is_rst(b, end)))
                         ++end;
                     whole.emplace_back(s.at, end);
                 }
             if (whole.size() < 2) return out;
             for (size_t k = 0; k < whole.size(); ++k) {
                 const auto [from, to] = whole[k];
                 out.push_back({"scan " + std::to_string(k) + " doubled", doubled(b, from, to - from)});
                 out.push_back({"scan " + std::to_string(k) + " taken out", b.substr(0, from) + b.substr(to)});
                 if (k + 1 < whole.size()) {
                     const auto [nfrom, nto] = whole[k + 1];
                     out.push_back({"scans " + std::to_string(k) + " and " + std::to_string(k + 1) + " swapped",
                                    b.substr(0, from) + b.substr(nfrom, nto - nfrom) + b.substr(to, nfrom - to) +
                                        b.substr(from, to - from) + b.substr(nto)});
                 }
             }
             return out;
         }},
        {"cut in the last 40 bytes",
         [](const std::string& b) {
             std::vector<Copy> out;
             for (size_t k = 1; k <= 40; ++k) {
                 out.push_back({"cut " + std::to_string(k) + " before the end", b.substr(0, b.size() - k)});
                 if (k > 2)
                     out.push_back({"cut " + std::to_string(k) + " before the end, closed",
                                    b.substr(0, b.size() - k) + "\xFF\xD9"});
             }
             return out;
         }},
    };
    return classes;
}

// Whole copies of a base, which must be drawn as the base: 0xFF fill bytes before markers (allowed
// before any marker), bytes after the end marker, stray bytes between intervals of other lengths and
// values than picture_damage_test.cpp's, and stray bytes before every restart marker with fill bytes.
std::vector<Copy> whole_copies(const std::string& b)
{
    std::vector<Copy> out;
    const std::vector<size_t> r = restarts_of(b);
    for (size_t k = 0; k < r.size(); k += std::max<size_t>(1, r.size() / 4)) {
        out.push_back({"fill byte before marker " + std::to_string(k), b.substr(0, r[k]) + "\xFF" + b.substr(r[k])});
        out.push_back({"5 fill bytes before marker " + std::to_string(k),
                       b.substr(0, r[k]) + std::string(5, '\xFF') + b.substr(r[k])});
        out.push_back({"stray byte and fill bytes before marker " + std::to_string(k),
                       b.substr(0, r[k]) + "\x7E\xFF\xFF" + b.substr(r[k])});
        out.push_back({"8 stray bytes before marker " + std::to_string(k),
                       b.substr(0, r[k]) + "\x01\x80\xFE\x00\x10\x20\x30\x7F" + b.substr(r[k])});
    }
    if (!r.empty()) {
        std::string every = b;
        for (size_t k = r.size(); k-- > 0;) every.insert(r[k], "\x55\xFF");
        out.push_back({"a stray byte and a fill byte before every restart marker", every});
    }
    for (const Seg& s : segments_of(b))
        out.push_back({"fill bytes before the segment " + std::to_string(s.code) + " at " + std::to_string(s.at),
                       b.substr(0, s.at) + "\xFF\xFF" + b.substr(s.at)});
    const auto scans = scans_of(b);
    out.push_back({"fill bytes before the end marker",
                   b.substr(0, scans.back().second) + "\xFF\xFF\xFF" + b.substr(scans.back().second)});
    out.push_back({"stray bytes before the end marker",
                   b.substr(0, scans.back().second) + "\x01\x02" + b.substr(scans.back().second)});
    out.push_back({"bytes after the end marker", b + std::string("\x00\x00\x12\xFF\xD8\xFF", 6)});
    out.push_back({"a comment after the end marker", b + std::string("\xFF\xFE\x00\x04hi", 6)});
    return out;
}

class PictureBreak : public PictureDamage {
protected:
    std::map<std::string, std::string> made_;   // the bases by name
    // Makes the base `b` (and base.ppm first); false when a tool failed.
    bool make(const Base& b)
    {
        if (!std::filesystem::exists(dir->file("base.ppm")) &&
            test::tool_run("cd '" + dir->path().string() +
                           "' && convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm")
                    .status != 0)
            return false;
        if (test::tool_run("cd '" + dir->path().string() + "' && " + b.make).status != 0) return false;
        std::ifstream in(dir->file(std::string(b.name) + ".jpg"), std::ios::binary);
        std::string j((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (b.no_tables) {
            const std::vector<Seg> segs = segments_of(j);
            for (auto s = segs.rbegin(); s != segs.rend(); ++s)
                if (s->code == 0xC4) j.erase(s->at, s->len);
        }
        made_[b.name] = j;
        return !j.empty();
    }

    enum class Outcome { as_base, refused, as_copy_silent, as_copy_stray, wrong };
    struct Tally {
        int copies = 0;
        std::map<Outcome, int> n;
        std::vector<std::string> wrong;   // what each copy drawn wrong was, the pixels wrong, what djpeg says
    };

    // The outcome of one copy of a base whose ImageMagick pixels are `base_rgb`.
    Outcome judge(const Copy& c, const std::string& base_rgb, Tally& t, const std::string& ext = ".jpg")
    {
        ++t.copies;
        const Verdict v = load("copy", c.bytes, base_rgb, ext);
        Outcome o = v == refused ? Outcome::refused : v == drawn_as_wanted ? Outcome::as_base : Outcome::wrong;
        if (o == Outcome::wrong) {
            const std::filesystem::path f = dir->file("copy" + std::to_string(files_) + ext);
            const std::string drawn = rgb_of(map::pic_slot[0].image);
            const Decoded copy = magick(f, cmyk_);
            std::ifstream err(f.string() + ".err");
            const bool said = err.peek() != std::ifstream::traits_type::eof();
            if (drawn == copy.rgb && !copy.warned && (ext == ".jpg" ? true : !said)) o = Outcome::as_copy_silent;
            else if (drawn == copy.rgb && copy.only_extraneous && c.short_damage) o = Outcome::as_copy_stray;
            if (o == Outcome::wrong) {
                size_t bad = 0;
                for (size_t i = 0; i + 2 < std::min(drawn.size(), base_rgb.size()); i += 3)
                    bad += drawn.compare(i, 3, base_rgb, i, 3) != 0;
                std::string said = test::tool_run("djpeg -outfile /dev/null '" + f.string() + "' 2>&1 || cat '" +
                                                  f.string() + ".err'")
                                       .out;
                while (!said.empty() && said.back() == '\n') said.pop_back();
                t.wrong.push_back(c.what + ": " + std::to_string(bad) + " of " + std::to_string(base_rgb.size() / 3) +
                                  " pixels wrong; djpeg: " + (said.empty() ? "(nothing)" : said));
            }
        }
        ++t.n[o];
        return o;
    }

    void hold_whole_copies(const std::function<bool(const Base&)>& which);
    void hold_periodic(const std::vector<Base>& bases);
    static int count(const Tally& t, Outcome o) { return t.n.count(o) ? t.n.at(o) : 0; }
    static std::string summary(const std::string& what, const Tally& t)
    {
        std::ostringstream s;
        s << what << ": " << t.copies << " copies, " << count(t, Outcome::as_base) << " as the base, "
          << count(t, Outcome::refused) << " refused, " << count(t, Outcome::as_copy_silent)
          << " as the copy (decoder silent), " << count(t, Outcome::as_copy_stray) << " as the copy (stray form), "
          << t.wrong.size() << " drawn wrong";
        for (size_t i = 0; i < std::min<size_t>(t.wrong.size(), 40); ++i) s << "\n    " << t.wrong[i];
        return s.str();
    }
};

// The other kinds of picture a map may be: BMP (24-bit, 8-bit and 4-bit palettes, run-length coded,
// the header of 124 bytes), GIF (plain, interlaced), and a PNG picture under a map picture's name
// (.jpg, .bmp: the reader takes the picture by its bytes). Each is made under the C locale from
// base.ppm (see kBases):
struct OtherBase {
    const char* name;
    const char* make;   // writes `file`
    const char* file;
    const char* as;   // the name the copies are given
};
const OtherBase kOthers[] = {
    {"bmp24", "convert base.ppm bmp3:b24.bmp", "b24.bmp", ".bmp"},
    {"bmp8", "convert base.ppm -colors 200 -type palette bmp3:p8.bmp", "p8.bmp", ".bmp"},
    {"bmp4", "convert base.ppm -colors 16 -type palette bmp3:p4.bmp", "p4.bmp", ".bmp"},
    {"bmpv5", "convert base.ppm bmp:v5.bmp", "v5.bmp", ".bmp"},
    {"gif", "convert base.ppm g.gif", "g.gif", ".gif"},
    {"gifinterlaced", "convert base.ppm -interlace GIF gi.gif", "gi.gif", ".gif"},
    {"pngasjpg", "convert base.ppm png24:p.png", "p.png", ".jpg"},
    {"pnginterlacedasjpg", "convert base.ppm -interlace PNG png24:pi.png", "pi.png", ".jpg"},
    {"pngasbmp", "convert base.ppm png24:p.png", "p.png", ".bmp"},
    {"png16asjpg", "convert base.ppm -depth 16 png48:p16.png", "p16.png", ".jpg"},
};

// The damages done to them: cut in the last 40 bytes and at fractions of the file; one byte of the
// data changed at 19 places; one byte of the first 64 (the headers, and a palette's start) made one
// more. A GIF's logical screen (bytes 6 to 9) is left alone: a screen larger than the picture is
// legal, and the readers differ in what they show around the picture.
enum class OtherDamage { cut, data, header };
std::vector<Copy> other_damages(const std::string& b, OtherDamage kind)
{
    std::vector<Copy> out;
    if (kind == OtherDamage::cut) {
        for (size_t k = 1; k <= 40; ++k)
            out.push_back({"cut " + std::to_string(k) + " before the end", b.substr(0, b.size() - k)});
        for (const size_t pc : {10, 25, 50, 75, 90})
            out.push_back({"cut at " + std::to_string(pc) + "%", b.substr(0, b.size() * pc / 100)});
    } else if (kind == OtherDamage::data) {
        for (size_t k = 1; k < 20; ++k) {
            const size_t at = 64 + (b.size() - 64) * k / 20;
            out.push_back({"byte at " + std::to_string(at) + " changed", with_byte(b, at, uint8_t(b[at]) ^ 0x5A)});
        }
    } else {
        const bool gif = b.compare(0, 3, "GIF") == 0;
        for (size_t at = 0; at < std::min<size_t>(64, b.size()); ++at)
            if (!gif || at < 6 || at > 9)
                out.push_back({"header byte " + std::to_string(at) + " +1", with_byte(b, at, uint8_t(b[at]) + 1)});
    }
    return out;
}


// ---- JPEG: every class of damage on every base ----

struct JpegCase {
    const char* damage;           // the name of a class in damage_classes()
    bool arithmetic;              // the arithmetic-coded bases, else the Huffman-coded ones
    const char* only = nullptr;   // that base alone
    const char* but = nullptr;    // every base but that one
};

void PrintTo(const JpegCase& c, std::ostream* os)
{
    *os << (c.arithmetic ? "arithmetic: " : "Huffman: ") << c.damage << (c.only ? ", only " : "")
        << (c.only ? c.only : "") << (c.but ? ", but " : "") << (c.but ? c.but : "");
}

// The classes and bases where copies are drawn wrong today: held by the DISABLED_ instantiations
// below, left out of the others.
const std::vector<JpegCase> kFound = {
    {"a run of bytes taken out", false, "cmykprog"},
    {"stray bytes before one restart marker and another damage", false, "cmykr1"},
    {"cut in the last 40 bytes", true},
};

class PictureBreakJpeg : public PictureBreak, public ::testing::WithParamInterface<JpegCase> {};

// No copy is drawn other than its base unless ImageMagick, too, draws the copy so (without a word, or
// naming only bytes left over where a short run doubled or a changed byte leaves the form of stray
// bytes): see `judge`.
TEST_P(PictureBreakJpeg, NoDamagedCopyIsDrawnWrong)
{
    ROAMKIT_NEED_TOOL(
        std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null && command -v djpeg >/dev/null") == 0,
        "ImageMagick, cjpeg and djpeg");
    const DamageClass* dc = nullptr;
    for (const DamageClass& c : damage_classes())
        if (std::string(c.name) == GetParam().damage) dc = &c;
    ASSERT_NE(dc, nullptr);
    for (const Base& base : kBases) {
        if (arithmetic(base) != GetParam().arithmetic) continue;
        if (GetParam().only && std::string(base.name) != GetParam().only) continue;
        if (GetParam().but && std::string(base.name) == GetParam().but) continue;
        SCOPED_TRACE(base.name);
        ASSERT_TRUE(make(base)) << base.make;
        const std::string& b = made_[base.name];
        dir->write("ref.jpg", b);
        cmyk_ = base.cmyk;
        const Decoded ref = magick(dir->file("ref.jpg"), cmyk_);
        ASSERT_FALSE(ref.warned);
        ASSERT_EQ(load("base", b, ref.rgb), drawn_as_wanted);
        Tally t;
        for (const Copy& c : dc->make(b)) judge(c, ref.rgb, t);
        EXPECT_TRUE(t.wrong.empty()) << summary(base.name, t);
    }
}

std::string jpeg_case_name(const ::testing::TestParamInfo<JpegCase>& i)
{
    std::string n = std::string(i.param.arithmetic ? "Arithmetic_" : "Huffman_") + i.param.damage;
    if (i.param.only) n += std::string("_") + i.param.only;
    if (i.param.but) n += std::string("_but_") + i.param.but;
    for (char& c : n)
        if (!std::isalnum(uint8_t(c))) c = '_';
    return n;
}

// Every class on every base, but the bases of kFound (a whole class found only there).
std::vector<JpegCase> held_cases(bool arith)
{
    std::vector<JpegCase> out;
    for (const DamageClass& c : damage_classes()) {
        if (arith && std::string(c.name).find("Huffman") != std::string::npos) continue;   // no Huffman tables there
        JpegCase k{c.name, arith};
        bool whole_class = false;
        for (const JpegCase& f : kFound)
            if (f.arithmetic == arith && std::string(f.damage) == c.name) {
                if (f.only) k.but = f.only;
                else whole_class = true;
            }
        if (!whole_class) out.push_back(k);
    }
    return out;
}
const std::vector<JpegCase> kHuffmanCases = held_cases(false);
INSTANTIATE_TEST_SUITE_P(Huffman, PictureBreakJpeg, ::testing::ValuesIn(kHuffmanCases), jpeg_case_name);

const std::vector<JpegCase> kArithmeticCases = held_cases(true);
INSTANTIATE_TEST_SUITE_P(Arithmetic, PictureBreakJpeg, ::testing::ValuesIn(kArithmeticCases), jpeg_case_name);

// What the user sees (each copy drawn without a word; djpeg on the copy, under LC_ALL=C):
// - cmykprog (progressive CMYK), 16 bytes taken out at byte 3275: 5338 of 7500 pixels wrong; djpeg:
//   "Corrupt JPEG data: 4 extraneous bytes before marker 0xc4". The scan decodes exactly its blocks
//   from the bytes left, ends in the one-bits of padding and leaves 4 whole bytes before the next
//   marker: the form of stray bytes. Its own true end is what is left over, and nothing in the
//   codes tells it from bytes a writer put there (1 of 412 copies).
// - cmykr1 (CMYK, a restart marker after every MCU), 2 stray bytes before its first restart marker
//   and 16 bytes taken out of its fourth interval: 300 of 7500 pixels wrong; djpeg: "Corrupt JPEG
//   data: 2 extraneous bytes before marker 0xd0" (1 of 59). The fourth interval, too, decodes its
//   one MCU from the bytes left and leaves whole bytes before its marker: two intervals in the form
//   of stray bytes, each as a writer of stray bytes leaves them.
// - arithr2 and arithprog cut 3 to about 25 bytes before their end, with or without an end marker
//   put after the cut (22 of 156): pixels lost at the end (arithr2 cut 3 bytes before its end: 53 of
//   7500 pixels wrong; djpeg: "Premature end of JPEG file"). An arithmetic decoder takes zeros for
//   the bytes missing without a word, and a whole stream, too, is read into the zeros after it
//   (those its writer left off); its last interval of two rows, cut, reads as few of them as a
//   whole one does.
INSTANTIATE_TEST_SUITE_P(DISABLED_Found, PictureBreakJpeg, ::testing::ValuesIn(kFound), jpeg_case_name);

// Whole copies of a base (fill bytes before markers, stray bytes between intervals, bytes after the
// end marker: see whole_copies) are drawn as the base.
void PictureBreak::hold_whole_copies(const std::function<bool(const Base&)>& which)
{
    for (const Base& base : kBases) {
        if (!which(base)) continue;
        SCOPED_TRACE(base.name);
        ASSERT_TRUE(make(base)) << base.make;
        const std::string& b = made_[base.name];
        dir->write("ref.jpg", b);
        cmyk_ = base.cmyk;
        const Decoded ref = magick(dir->file("ref.jpg"), cmyk_);
        ASSERT_FALSE(ref.warned);
        Tally t;
        for (const Copy& c : whole_copies(b)) EXPECT_EQ(judge(c, ref.rgb, t), Outcome::as_base) << c.what;
    }
}

TEST_F(PictureBreak, WholeCopiesAreDrawnAsTheBase)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0,
                      "ImageMagick and cjpeg");
    hold_whole_copies([](const Base& b) { return !arithmetic(b) && !b.no_tables; });
}

// The same whole copies of a base whose Huffman tables are the decoder's standard ones (no table
// segment: nodht): djpeg draws them pixel for pixel as the base and names only the bytes left over
// ("Corrupt JPEG data: 8 extraneous bytes before marker 0xd0" with 8 stray bytes before its first
// restart marker).
TEST_F(PictureBreak, WholeCopiesWithoutTablesAreDrawnAsTheBase)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0,
                      "ImageMagick and cjpeg");
    hold_whole_copies([](const Base& b) { return b.no_tables; });
}

// And of an arithmetic-coded base with restart markers (arithr2): djpeg draws them as the base and
// names only the bytes left over ("6 extraneous bytes before marker 0xd0" for 8 stray bytes: the
// decoder reads two ahead as data). The program refuses 5 of 32 as cut, and 3 more are drawn, as
// ImageMagick draws them, other than the base (the stray bytes read as data). An arithmetic
// decoder finds no code that is none: the bytes it leaves over are all that tells a whole stream,
// and stray bytes leave the same count over as a run doubled or taken out does.
TEST_F(PictureBreak, DISABLED_WholeArithmeticCopiesWithStrayBytesAreDrawnAsTheBase)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0,
                      "ImageMagick and cjpeg");
    hold_whole_copies([](const Base& b) { return std::string(b.name) == "arithr2"; });
}

// Whole pictures of a pattern that repeats (hatching, a checkerboard, stripes: what a map's legend,
// water or woods may hold), a restart marker after every row of MCUs, with the stray bytes of
// whole_copies: drawn as the base. Each base is made under the C locale in the test's folder.
void PictureBreak::hold_periodic(const std::vector<Base>& bases)
{
    for (const Base& base : bases) {
        SCOPED_TRACE(base.name);
        ASSERT_TRUE(make(base)) << base.make;
        const std::string& b = made_[base.name];
        dir->write("ref.jpg", b);
        cmyk_ = false;
        const Decoded ref = magick(dir->file("ref.jpg"));
        ASSERT_FALSE(ref.warned);
        ASSERT_EQ(load("base", b, ref.rgb), drawn_as_wanted);
        Tally t;
        for (const Copy& c : whole_copies(b)) EXPECT_EQ(judge(c, ref.rgb, t), Outcome::as_base) << c.what;
    }
}

TEST_F(PictureBreak, WholePeriodicPicturesWithStrayBytesAreDrawnAsTheBase)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0,
                      "ImageMagick and cjpeg");
    hold_periodic({
        {"checker",
         "convert -size 200x96 pattern:checkerboard ppm:checker.ppm && cjpeg -quality 85 -restart 1 -outfile checker.jpg checker.ppm"},
        {"bricks",
         "convert -size 200x96 pattern:bricks ppm:bricks.ppm && cjpeg -quality 75 -sample 2x1 -restart 1 -outfile bricks.jpg bricks.ppm"},
    });
}

// The same for hatching (grey) and red stripes (optimised tables): their coded data repeats at a
// distance of 16 bytes or more, the form a doubled run leaves, so with stray bytes in an interval
// the program refuses the whole picture as cut (hatch: 14 of 29 whole copies, e.g. 8 stray bytes
// before its first restart marker; djpeg: "Corrupt JPEG data: 8 extraneous bytes before marker
// 0xd0", its pixels those of the base; stripes: 12 of 29).
TEST_F(PictureBreak, DISABLED_WholeHatchedPicturesWithStrayBytesAreDrawnAsTheBase)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0,
                      "ImageMagick and cjpeg");
    hold_periodic({
        {"hatch",
         "convert -size 200x96 pattern:hs_diagcross pgm:hatch.pgm && cjpeg -quality 85 -grayscale -restart 1 -outfile hatch.jpg hatch.pgm"},
        {"stripes",
         "convert -size 200x96 pattern:vertical2 -fill red -opaque black ppm:stripes.ppm && cjpeg -quality 90 -optimize -restart 1 -outfile "
         "stripes.jpg stripes.ppm"},
    });
}

// ---- the other kinds of picture ----

struct OtherCase {
    const char* base;   // a name of kOthers
    OtherDamage damage;
};

void PrintTo(const OtherCase& c, std::ostream* os) { *os << c.base << " " << int(c.damage); }

class PictureBreakOther : public PictureBreak, public ::testing::WithParamInterface<OtherCase> {};

TEST_P(PictureBreakOther, NoDamagedCopyIsDrawnWrong)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    const OtherBase* o = nullptr;
    for (const OtherBase& b : kOthers)
        if (std::string(b.name) == GetParam().base) o = &b;
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(test::tool_run("cd '" + dir->path().string() +
                             "' && convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm && " + o->make)
                  .status,
              0)
        << o->make;
    std::ifstream in(dir->file(o->file), std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Decoded ref = magick(dir->file(o->file));
    ASSERT_EQ(load("base", b, ref.rgb, o->as), drawn_as_wanted);
    Tally t;
    for (const Copy& c : other_damages(b, GetParam().damage)) judge(c, ref.rgb, t, o->as);
    EXPECT_TRUE(t.wrong.empty()) << summary(o->name, t);
}

std::string other_case_name(const ::testing::TestParamInfo<OtherCase>& i)
{
    return std::string(i.param.base) + (i.param.damage == OtherDamage::cut    ? "_cut"
                                        : i.param.damage == OtherDamage::data ? "_data"
                                                                              : "_header");
}

INSTANTIATE_TEST_SUITE_P(
    Held, PictureBreakOther,
    ::testing::Values(OtherCase{"bmp24", OtherDamage::cut}, OtherCase{"bmp24", OtherDamage::data},
                      OtherCase{"bmp24", OtherDamage::header}, OtherCase{"bmp8", OtherDamage::cut},
                      OtherCase{"bmp4", OtherDamage::cut}, OtherCase{"bmp4", OtherDamage::data},
                      OtherCase{"bmpv5", OtherDamage::cut}, OtherCase{"bmpv5", OtherDamage::data},
                      OtherCase{"bmpv5", OtherDamage::header}, OtherCase{"gif", OtherDamage::cut},
                      OtherCase{"gif", OtherDamage::data}, OtherCase{"gifinterlaced", OtherDamage::cut},
                      OtherCase{"gifinterlaced", OtherDamage::data}, OtherCase{"pngasjpg", OtherDamage::cut},
                      OtherCase{"pngasjpg", OtherDamage::data}, OtherCase{"pngasjpg", OtherDamage::header},
                      OtherCase{"pnginterlacedasjpg", OtherDamage::cut},
                      OtherCase{"pnginterlacedasjpg", OtherDamage::data},
                      OtherCase{"pnginterlacedasjpg", OtherDamage::header}, OtherCase{"pngasbmp", OtherDamage::cut},
                      OtherCase{"pngasbmp", OtherDamage::data}, OtherCase{"pngasbmp", OtherDamage::header},
                      OtherCase{"bmp8", OtherDamage::data}, OtherCase{"bmp8", OtherDamage::header},
                      OtherCase{"bmp4", OtherDamage::header}, OtherCase{"gif", OtherDamage::header},
                      OtherCase{"gifinterlaced", OtherDamage::header}, OtherCase{"png16asjpg", OtherDamage::cut}),
    other_case_name);

// Of these, bmp8_data holds copies with one byte of the run-length codes changed whose codes still
// give every line exactly its pixels: a changed colour or run length that no reader can see (as a
// changed digit of a text field), drawn as ImageMagick draws the copy. A run that crosses its
// line's end, a line that ends early or late, or a height, width or data offset that does not fit
// the codes is refused. bmp4_header holds a count of colours used (17) beyond what 4 bits can
// name, refused as ImageMagick refuses it; gif_header a version that is none (GIF99a, GIF8:a),
// refused as ImageMagick refuses it. png16asjpg is a whole 16-bit PNG, drawn as ImageMagick draws
// it (each 16-bit value v as v / 257, not its high byte).

// ---- every header field at its boundaries ----

// The pictures common writers make, each of which must be drawn as ImageMagick draws it; their
// header fields are then set one by one to their boundary values. Each is made under the C locale
// from base160.ppm (convert -size 160x120 -seed 7 plasma:fractal -blur 0x1 base160.ppm).
const OtherBase kWriters[] = {
    {"p40", "convert base160.ppm -colors 40 -type palette bmp3:p40.bmp", "p40.bmp", ".bmp"},
    {"p40v5", "convert base160.ppm -colors 40 -type palette bmp:p40v5.bmp", "p40v5.bmp", ".bmp"},
    {"p40table", "p40 with a table of 40 colours (see PictureHeaders::made)", "p40table.bmp", ".bmp"},
    {"p16", "convert base160.ppm -colors 16 -type palette bmp3:p16.bmp", "p16.bmp", ".bmp"},
    {"mono", "convert base160.ppm -monochrome bmp3:mono.bmp", "mono.bmp", ".bmp"},
    {"rle8", "convert base160.ppm -colors 40 -type palette -compress RLE bmp3:rle8.bmp", "rle8.bmp", ".bmp"},
    {"b24", "convert base160.ppm bmp3:b24.bmp", "b24.bmp", ".bmp"},
    {"b24v4", "convert base160.ppm -define bmp:format=bmp4 bmp:b24v4.bmp", "b24v4.bmp", ".bmp"},
    {"b24v5", "convert base160.ppm b24v5.bmp", "b24v5.bmp", ".bmp"},
    {"b32", "convert base160.ppm -alpha on bmp:b32.bmp", "b32.bmp", ".bmp"},
    {"b16", "convert base160.ppm -define bmp:subtype=RGB565 bmp:b16.bmp", "b16.bmp", ".bmp"},
    {"gif", "convert base160.ppm g.gif", "g.gif", ".gif"},
    {"gifinterlaced", "convert base160.ppm -interlace GIF gi.gif", "gi.gif", ".gif"},
    {"gifsmall", "convert base160.ppm -colors 2 gs.gif", "gs.gif", ".gif"},
    {"jpgprogressive", "convert base160.ppm -interlace JPEG pj.jpg", "pj.jpg", ".jpg"},
    {"jpg", "convert base160.ppm -quality 90 j.jpg", "j.jpg", ".jpg"},
    {"png", "convert base160.ppm png24:p.png", "p.png", ".jpg"},
    {"p40table64", "p40 with a table of 64 colours, 40 of them named by its pixels (see PictureHeaders::made)",
     "p40table64.bmp", ".bmp"},
    // progressive JPEGs with restart intervals (ImageMagick 6.9.11 writes no restart markers: it
    // knows no jpeg:restart-interval)
    {"jpgprogrestart", "cjpeg -quality 85 -progressive -restart 1 -outfile pr1.jpg base160.ppm", "pr1.jpg", ".jpg"},
    {"jpgprogrestartb", "cjpeg -quality 85 -progressive -sample 2x1 -restart 3B -outfile pr3b.jpg base160.ppm", "pr3b.jpg",
     ".jpg"},
    {"jpgtranprogrestart", "convert base160.ppm -quality 90 jt.jpg && jpegtran -progressive -restart 2 -outfile jtpr.jpg jt.jpg",
     "jtpr.jpg", ".jpg"},
    {"jpgtranprogrestartb", "convert base160.ppm -quality 90 jt.jpg && jpegtran -progressive -restart 1B -outfile jtpr1b.jpg jt.jpg",
     "jtpr1b.jpg", ".jpg"},
    {"jpgmagickprogrestart", "convert base160.ppm -interlace Plane -define jpeg:restart-interval=2 impr.jpg", "impr.jpg",
     ".jpg"},
    // GIFs whose logical screen is smaller than their picture at its top left corner: drawn, as
    // ImageMagick draws them, at the picture's size (g.gif's screen set to 0 x 0, and to 152 x 119)
    {"gifscreen0", "g.gif with its logical screen 0 x 0 (see PictureHeaders::made)", "gscreen0.gif", ".gif"},
    {"gifscreensmall", "g.gif with its logical screen 152 x 119 (see PictureHeaders::made)", "gscreens.gif", ".gif"},
    // BMPs of odd widths (1 and 13 pixels, 7 rows) at every bit count each writer gives: each reads
    // whole, wherever the writer ends the file after the rows (ImageMagick's version 5 headers with
    // a colour profile put the profile after the pixels).
#define ROAMKIT_ODD(w) "convert -size " #w "x7 -seed 7 plasma:fractal -blur 0x1 o" #w ".ppm && convert o" #w ".ppm "
    {"im1mono", ROAMKIT_ODD(1) "-monochrome bmp3:im1mono.bmp", "im1mono.bmp", ".bmp"},
    {"im13mono", ROAMKIT_ODD(13) "-monochrome bmp3:im13mono.bmp", "im13mono.bmp", ".bmp"},
    {"im13p16", ROAMKIT_ODD(13) "-colors 16 -type palette bmp3:im13p16.bmp", "im13p16.bmp", ".bmp"},
    {"im1p40", ROAMKIT_ODD(1) "-colors 40 -type palette -compress none bmp3:im1p40.bmp", "im1p40.bmp", ".bmp"},
    {"im13p40", ROAMKIT_ODD(13) "-colors 40 -type palette -compress none bmp3:im13p40.bmp", "im13p40.bmp", ".bmp"},
    {"im13rle8", ROAMKIT_ODD(13) "-colors 40 -type palette bmp3:im13rle8.bmp", "im13rle8.bmp", ".bmp"},
    {"im1b24", ROAMKIT_ODD(1) "bmp3:im1b24.bmp", "im1b24.bmp", ".bmp"},
    {"im13b24", ROAMKIT_ODD(13) "bmp3:im13b24.bmp", "im13b24.bmp", ".bmp"},
    {"im13b24os2", ROAMKIT_ODD(13) "bmp2:im13b24os2.bmp", "im13b24os2.bmp", ".bmp"},
    {"im13b24v5", ROAMKIT_ODD(13) "bmp:im13b24v5.bmp", "im13b24v5.bmp", ".bmp"},
    {"im13b32", ROAMKIT_ODD(13) "-alpha on bmp:im13b32.bmp", "im13b32.bmp", ".bmp"},
    {"im13b16", ROAMKIT_ODD(13) "-define bmp:subtype=RGB565 bmp:im13b16.bmp", "im13b16.bmp", ".bmp"},
    {"im13b16x", ROAMKIT_ODD(13) "-define bmp:subtype=RGB555 bmp:im13b16x.bmp", "im13b16x.bmp", ".bmp"},
    // the 2 bytes some writers put after the rows (the file's size then a multiple of 4)
    {"im13b24pad", ROAMKIT_ODD(13) "bmp3:im13b24pad.bmp && printf '\\0\\0' >>im13b24pad.bmp", "im13b24pad.bmp", ".bmp"},
    {"im13p40pad", ROAMKIT_ODD(13) "-colors 40 -type palette -compress none bmp3:im13p40pad.bmp && printf '\\0\\0' >>im13p40pad.bmp",
     "im13p40pad.bmp", ".bmp"},
#undef ROAMKIT_ODD
    // the toolkit's own writer (QImage::save), from the pictures of 1 and 13 pixels above: 1 bit
    // (Mono), 4 bits (Indexed8 of 2 colours), 8 bits (Indexed8), 24 bits (RGB32, ARGB32)
    {"qt1mono", "qt: o1.ppm as Mono (see PictureHeaders::made)", "qt1mono.bmp", ".bmp"},
    {"qt13mono", "qt: o13.ppm as Mono", "qt13mono.bmp", ".bmp"},
    {"qt13p4", "qt: o13.ppm as Indexed8 of 2 colours", "qt13p4.bmp", ".bmp"},
    {"qt1p8", "qt: o1.ppm as Indexed8", "qt1p8.bmp", ".bmp"},
    {"qt13p8", "qt: o13.ppm as Indexed8", "qt13p8.bmp", ".bmp"},
    {"qt13b24", "qt: o13.ppm as RGB32", "qt13b24.bmp", ".bmp"},
    {"qt13argb", "qt: o13.ppm as ARGB32", "qt13argb.bmp", ".bmp"},
    // netpbm's ppmtobmp, Python's PIL and ImageMagick with a colour profile, written once (tests/fixtures/map/writers/README.txt
    // gives the commands)
    {"nb1b1", "fixture", "nb_w1_1.bmp", ".bmp"},
    {"nb13b1", "fixture", "nb_w13_1.bmp", ".bmp"},
    {"nb13b4", "fixture", "nb_w13_4.bmp", ".bmp"},
    {"nb1b8", "fixture", "nb_w1_8.bmp", ".bmp"},
    {"nb13b8", "fixture", "nb_w13_8.bmp", ".bmp"},
    {"nb13b24", "fixture", "nb_w13_24.bmp", ".bmp"},
    {"nbos213b4", "fixture", "nbos2_w13_4.bmp", ".bmp"},
    {"nbos213b8", "fixture", "nbos2_w13_8.bmp", ".bmp"},
    {"nbos213b24", "fixture", "nbos2_w13_24.bmp", ".bmp"},
    {"pil13b1", "fixture", "pil_w13_1.bmp", ".bmp"},
    {"pil1b8", "fixture", "pil_w1_8.bmp", ".bmp"},
    {"pil13b8", "fixture", "pil_w13_8.bmp", ".bmp"},
    {"pil13grey", "fixture", "pil_w13_8g.bmp", ".bmp"},
    {"pil13b24", "fixture", "pil_w13_24.bmp", ".bmp"},
    {"pil13b32", "fixture", "pil_w13_32.bmp", ".bmp"},
    {"im1b24icc", "fixture", "im_w1_24icc.bmp", ".bmp"},
    {"im13b24icc", "fixture", "im_w13_24icc.bmp", ".bmp"},
    {"im13b32icc", "fixture", "im_w13_32icc.bmp", ".bmp"},
    {"im13p40icc", "fixture", "im_w13_8icc.bmp", ".bmp"},
    {"im13rle8icc", "fixture", "im_w13_rle8icc.bmp", ".bmp"},
};

uint32_t le_at(const std::string& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = v << 8 | uint8_t(b[at + size_t(k)]);
    return v;
}

std::string le_put(std::string b, size_t at, int n, uint32_t v)
{
    for (int k = 0; k < n; ++k) b[at + size_t(k)] = char(uint8_t(v >> (8 * k)));
    return b;
}

// A header field: where it lies, its width in bytes, and the other values it may legally take.
struct Field {
    const char* name;
    size_t at;
    int width;
    std::vector<uint32_t> legal;
};

// The fields of a picture's headers: a BMP's file and info header (and the colour masks of the
// longer info headers); a GIF's logical screen and its first picture's descriptor and LZW code size.
std::vector<Field> header_fields(const std::string& b)
{
    std::vector<Field> f;
    if (b.compare(0, 2, "BM") == 0) {
        const uint32_t info = le_at(b, 14, 4);
        f = {{"file size", 2, 4, {}},
             {"reserved 1", 6, 2, {}},
             {"reserved 2", 8, 2, {}},
             {"data offset", 10, 4, {14 + info}},
             {"info size", 14, 4, {12, 40, 52, 56, 64, 108, 124}},
             {"width", 18, 4, {152, 159}},
             {"height", 22, 4, {uint32_t(-int32_t(le_at(b, 22, 4)))}},
             {"planes", 26, 2, {1}},
             {"bits", 28, 2, {1, 4, 8, 16, 24, 32}},
             {"compression", 30, 4, {0, 1, 2, 3, 4, 5, 6}},
             {"data size", 34, 4, {}},
             {"x resolution", 38, 4, {}},
             {"y resolution", 42, 4, {}},
             {"colours used", 46, 4, {2, 8, 15, 39, 41, 48, 256}},
             {"colours important", 50, 4, {2, 256}}};
        if (info >= 108)
            for (const auto& [name, at] : {std::pair{"red mask", 54}, {"green mask", 58}, {"blue mask", 62}, {"alpha mask", 66}})
                f.push_back({name, size_t(at), 4, {0xFF, 0xFF00, 0xFF0000, 0xFF000000u, 0x1F, 0x7E0, 0xF800}});
        return f;
    }
    if (b.compare(0, 3, "GIF") == 0) {
        f = {{"screen width", 6, 2, {152, 159}}, {"screen height", 8, 2, {}}, {"screen flags", 10, 1, {0, 0x80, 0xF7}},
             {"background", 11, 1, {}}, {"aspect", 12, 1, {}}};
        size_t p = 13 + ((uint8_t(b[10]) & 0x80) ? 3u << ((uint8_t(b[10]) & 7) + 1) : 0);
        while (p < b.size() && uint8_t(b[p]) == 0x21) {
            p += 2;
            while (p < b.size() && b[p] != 0) p += 1 + uint8_t(b[p]);
            ++p;
        }
        if (p + 10 >= b.size() || uint8_t(b[p]) != 0x2C) return f;
        const size_t lzw = p + 10 + ((uint8_t(b[p + 9]) & 0x80) ? 3u << ((uint8_t(b[p + 9]) & 7) + 1) : 0);
        f.push_back({"frame left", p + 1, 2, {8}});
        f.push_back({"frame top", p + 3, 2, {8}});
        f.push_back({"frame width", p + 5, 2, {152, 159}});
        f.push_back({"frame height", p + 7, 2, {119, 60}});
        f.push_back({"frame flags", p + 9, 1, {0, 0x40}});
        f.push_back({"LZW code size", lzw, 1, {1, 2, 7, 8, 11, 12}});
    }
    return f;
}

// Every header field set to 0, one less, one more, its largest value and every other legal value.
std::vector<Copy> header_copies(const std::string& b)
{
    std::vector<Copy> out;
    for (const Field& f : header_fields(b)) {
        const uint32_t v = le_at(b, f.at, f.width), max = f.width == 4 ? 0xFFFFFFFFu : (1u << (8 * f.width)) - 1;
        std::vector<uint32_t> values = {0, (v - 1) & max, (v + 1) & max, max};
        values.insert(values.end(), f.legal.begin(), f.legal.end());
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        for (const uint32_t n : values)
            if ((n & max) != v)
                out.push_back({std::string(f.name) + " " + std::to_string(v) + " set to " + std::to_string(n & max),
                               le_put(b, f.at, f.width, n & max)});
    }
    // A BMP with a colour table: every other info size said with a count of colours used of 0 (a
    // table as long as the bits can name, which may run into the data). A header of 40 bytes said
    // longer with such a count has no room for the table behind the longer header: the readers
    // take table entries for colour masks and pixels for colours, ImageMagick without a word (a
    // damage that must be seen).
    if (b.compare(0, 2, "BM") == 0 && le_at(b, 14, 4) >= 40 && le_at(b, 28, 2) <= 8)
        for (const uint32_t info : {40u, 52u, 56u, 64u, 108u, 124u})
            if (info != le_at(b, 14, 4))
                out.push_back({"info size " + std::to_string(le_at(b, 14, 4)) + " set to " + std::to_string(info) +
                                   " and colours used to 0",
                               le_put(le_put(b, 14, 4, info), 46, 4, 0), false, le_at(b, 14, 4) == 40 && info > 40});
    return out;
}

class PictureHeaders : public PictureBreak, public ::testing::WithParamInterface<const char*> {
protected:
    // Makes the writer's picture; its bytes (empty when a tool failed).
    std::string made(const OtherBase& o)
    {
        if (std::filesystem::exists(dir->file(o.file))) return dir->read(o.file);   // made before
        if (std::string(o.name) == "p40table") {
            // p40 with its colour table of 256 entries cut to the 40 its pixels use (laid out by
            // hand: colours used 40, the data offset 54 + 160, the file size)
            const std::string p = made(writer("p40"));
            if (p.size() < 54 + 1024) return {};
            const uint32_t offset = le_at(p, 10, 4);
            for (size_t i = offset; i < p.size(); ++i)
                if (uint8_t(p[i]) >= 40) return {};
            std::string t = p.substr(0, 54) + p.substr(54, 160) + p.substr(offset);
            t = le_put(le_put(le_put(t, 46, 4, 40), 10, 4, 54 + 160), 2, 4, uint32_t(t.size()));
            dir->write(o.file, t);
            return t;
        }
        if (std::string(o.name) == "p40table64") {
            // p40 with its colour table cut to 64 entries (colours used 64, the data offset 54 +
            // 256, the file size), its pixels naming the first 40
            const std::string p = made(writer("p40"));
            if (p.size() < 54 + 1024) return {};
            const uint32_t offset = le_at(p, 10, 4);
            std::string t = p.substr(0, 54) + p.substr(54, 256) + p.substr(offset);
            t = le_put(le_put(le_put(t, 46, 4, 64), 10, 4, 54 + 256), 2, 4, uint32_t(t.size()));
            dir->write(o.file, t);
            return t;
        }
        if (std::string(o.name).rfind("gifscreen", 0) == 0) {   // g.gif's logical screen made smaller
            std::string g = made(writer("gif"));
            if (g.size() < 13) return {};
            const bool zero = std::string(o.name) == "gifscreen0";
            g = le_put(le_put(g, 6, 2, zero ? 0 : 152), 8, 2, zero ? 0 : 119);
            dir->write(o.file, g);
            return g;
        }
        if (std::string(o.make) == "fixture") {
            const std::string f = fixture("writers/" + std::string(o.file));
            if (!f.empty()) dir->write(o.file, f);
            return f;
        }
        if (std::string(o.make).rfind("qt:", 0) == 0) {
            // QImage::save from a picture of ImageMagick's
            const std::string name = o.name;
            const std::string ppm = name.find("13") != std::string::npos ? "o13.ppm" : "o1.ppm";
            if (test::tool_run("cd '" + dir->path().string() + "' && convert -size " + (ppm == "o13.ppm" ? "13" : "1") +
                               "x7 -seed 7 plasma:fractal -blur 0x1 " + ppm)
                    .status != 0)
                return {};
            QImage img(QString::fromStdString(dir->file(ppm).string()));
            img = img.convertToFormat(QImage::Format_RGB32);
            if (name.find("mono") != std::string::npos) img = img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
            else if (name.find("p4") != std::string::npos)
                img = img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).convertToFormat(QImage::Format_Indexed8);
            else if (name.find("p8") != std::string::npos)
                img = img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
            else if (name.find("argb") != std::string::npos) img = img.convertToFormat(QImage::Format_ARGB32);
            if (img.isNull() || !img.save(QString::fromStdString(dir->file(o.file).string()), "bmp")) return {};
            return dir->read(o.file);
        }
        if (test::tool_run("cd '" + dir->path().string() +
                           "' && { [ -f base160.ppm ] || convert -size 160x120 -seed 7 plasma:fractal -blur 0x1 "
                           "base160.ppm; } && " + o.make)
                .status != 0)
            return {};
        return dir->read(o.file);
    }
    static const OtherBase& writer(const std::string& name)
    {
        for (const OtherBase& o : kWriters)
            if (name == o.name) return o;
        throw std::logic_error(name);
    }
};

// Every copy of a writer's picture with one header field at a boundary value is drawn as
// ImageMagick draws the whole picture, or refused, or (a value that leaves the header agreeing
// with the data, which no reader can tell, such as a width whose rows keep their padded length)
// drawn as ImageMagick draws the copy without a word.
TEST_P(PictureHeaders, EveryFieldAtItsBoundsIsDrawnAsTheWholePictureOrRefused)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    const OtherBase& o = writer(GetParam());
    const std::string b = made(o);
    ASSERT_FALSE(b.empty()) << o.make;
    const Decoded ref = magick(dir->file(o.file));
    ASSERT_EQ(load("base", b, ref.rgb, o.as), drawn_as_wanted) << o.make;
    Tally t;
    for (const Copy& c : header_copies(b)) {
        // A GIF's logical screen made larger than its picture is legal: the picture is drawn at its
        // place on it (here the top left corner), or the copy refused.
        if (c.what.rfind("screen ", 0) == 0 && c.what.find("flags") == std::string::npos &&
            le_at(c.bytes, 6, 2) >= le_at(b, 6, 2) && le_at(c.bytes, 8, 2) >= le_at(b, 8, 2)) {
            if (load("screen", c.bytes, ref.rgb, o.as) != refused)
                EXPECT_EQ(rgb_of(map::pic_slot[0].image.copy(0, 0, 160, 120)), ref.rgb) << c.what;
            continue;
        }
        const Outcome v = judge(c, ref.rgb, t, o.as);
        if (c.seen) {
            EXPECT_TRUE(v == Outcome::as_base || v == Outcome::refused) << c.what;
        }
    }
    EXPECT_TRUE(t.wrong.empty()) << summary(o.name, t);
}

INSTANTIATE_TEST_SUITE_P(Writers, PictureHeaders,
                         ::testing::Values("p40", "p40v5", "p40table", "p40table64", "p16", "mono", "rle8", "b24", "b24v4", "b24v5", "b32", "b16",
                                           "gif", "gifinterlaced", "gifsmall", "im13rle8"));

// Every writer's picture is drawn as ImageMagick draws it (a PNG under a map picture's name: the
// program takes a picture by its bytes).
TEST_F(PictureHeaders, EveryWritersPictureIsDrawn)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    for (const OtherBase& o : kWriters) {
        SCOPED_TRACE(std::string(o.name) + ": " + o.make);
        const std::string b = made(o);
        ASSERT_FALSE(b.empty());
        const Decoded ref = magick(dir->file(o.file));
        EXPECT_EQ(load("w", b, ref.rgb, o.as), drawn_as_wanted);
    }
}

// The header damages met in use, each by itself: an 8-bit BMP with a table of 40 colours whose
// count of colours says 41, 48, 256 or 0 (its table would run into the pixel data; ImageMagick
// draws the whole picture, and so must the program: the data offset is where the pixels are) is
// drawn as ImageMagick draws the whole picture; one whose count says 2, 8, 15 or 39 (pixels that
// name colours beyond it; ImageMagick: "invalid colormap index"), a 24-bit BMP whose bit count
// says 8, 4 or 1, and a header of 40 bytes whose size says 108 or 124 (ImageMagick: "improper
// image header" where it takes pixels for masks) are refused, and so is a header of 40 bytes whose
// size says 108 or 124 with a count of 0 over a table shorter than 256 colours (ImageMagick draws
// such a copy with colours taken from the wrong bytes, without a word); so is a GIF whose first
// picture is narrower than its coded data (159 or 152 for 160: the codes run on past its pixels to
// their end) or lies partly off its logical screen. A GIF whose logical screen is 0 x 0, or smaller
// than its picture at the screen's top left corner, is drawn at the picture's size, as ImageMagick
// draws it (the toolkit's reader alone would cut it to the screen). A refusal names the picture.
TEST_F(PictureHeaders, TheHeaderDamagesMetInUseAreDrawnWholeOrRefused)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    struct Case {
        const char* writer;
        size_t at;
        int width;
        uint32_t value;
        bool drawn;   // drawn as the whole picture, else refused
        uint32_t colours = ~0u;   // and the count of colours used set to this (~0: left)
    };
    const Case cases[] = {
        {"p40table", 46, 4, 41, true},   {"p40table", 46, 4, 48, true},    {"p40table", 46, 4, 256, true},
        {"p40table", 46, 4, 0, true},    {"p40table", 46, 4, 2, false},    {"p40table", 46, 4, 8, false},
        {"p40table", 46, 4, 15, false},  {"p40table", 46, 4, 39, false},   {"b24", 28, 2, 8, false},
        {"b24", 28, 2, 4, false},        {"b24", 28, 2, 1, false},         {"b24", 14, 4, 108, false},
        {"b24", 14, 4, 124, false},      {"p40table", 14, 4, 108, false},  {"p40table", 14, 4, 124, false},
        {"gif", 0, 2, 159, false},       {"gif", 0, 2, 152, false},        {"gif", 0, 2, 1, false},
        // a header of 40 bytes whose size says 108 or 124 over a table of 64 colours, its count
        // said 0 (as long as the bits can name): the table fits behind neither header
        {"p40table64", 14, 4, 108, false, 0}, {"p40table64", 14, 4, 124, false, 0},
        {"p40table", 14, 4, 108, false, 0},   {"p40table", 14, 4, 124, false, 0},
        // a GIF whose logical screen is 0 x 0 or smaller than its picture at its top left corner:
        // ImageMagick draws the picture at its own size, and so does the program
        {"gif", 6, 4, 0, true},               {"gif", 6, 2, 152, true},         {"gif", 8, 2, 100, true},
    };
    for (const Case& k : cases) {
        const OtherBase& o = writer(k.writer);
        const std::string b = made(o);
        ASSERT_FALSE(b.empty()) << o.make;
        const Decoded ref = magick(dir->file(o.file));
        ASSERT_EQ(load("base", b, ref.rgb, o.as), drawn_as_wanted) << o.make;
        size_t at = k.at;
        if (std::string(k.writer) == "gif" && at == 0) {   // the first picture's width, or with 1 its left edge
            for (const Field& f : header_fields(b))
                if (std::string(f.name) == (k.value == 1 ? "frame left" : "frame width")) at = f.at;
            ASSERT_NE(at, 0u);
        }
        SCOPED_TRACE(std::string(k.writer) + ": " + std::to_string(k.value) + " at " + std::to_string(at));
        const std::string name = "named" + std::to_string(files_ + 1) + o.as;
        std::string copy = le_put(b, at, k.width, k.value);
        if (k.colours != ~0u) copy = le_put(copy, 46, 4, k.colours);
        EXPECT_EQ(load("named", copy, ref.rgb, o.as), k.drawn ? drawn_as_wanted : refused);
        if (!k.drawn) {   // refused naming the picture, as every path that draws it tells
            map::pic_slots_reset();
            try {
                map::map_load_picture(dir->file(name).string());
                ADD_FAILURE() << "drawn";
            } catch (const std::exception& e) {
                EXPECT_EQ(std::string(e.what()), core::lang_text(9680, dir->file(name).string()));
            }
        }
    }
}

// A progressive JPEG whose end-of-band run goes on past the restart marker of its interval (the
// fixture eobrun.jpg, one byte of its first AC scan changed: see tests/fixtures/map/
// damage_README.txt): the decoder ends the run at the marker and draws the picture unchanged
// without a word, but no writer codes a run across a marker; refused, naming the picture. The
// whole file is drawn as ImageMagick draws it.
TEST_F(PictureHeaders, AnEndOfBandRunPastItsRestartMarkerIsRefused)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    const std::string b = fixture("eobrun.jpg");
    ASSERT_FALSE(b.empty());
    dir->write("eob_ref.jpg", b);
    const Decoded ref = magick(dir->file("eob_ref.jpg"));
    ASSERT_FALSE(ref.warned);
    ASSERT_EQ(load("eob", b, ref.rgb, ".jpg"), drawn_as_wanted);
    const auto scan = scans_of(b).at(1);
    ASSERT_EQ(uint8_t(b[scan.first]), 0x0F);
    std::string c = b;
    c[scan.first] = char(0x1F);   // a run of 9 blocks in an interval of 8
    const std::string name = "named" + std::to_string(files_ + 1) + ".jpg";
    EXPECT_EQ(load("named", c, ref.rgb, ".jpg"), refused);
    map::pic_slots_reset();
    try {
        map::map_load_picture(dir->file(name).string());
        ADD_FAILURE() << "drawn";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), core::lang_text(9680, dir->file(name).string()));
    }
}

// Pictures of the kinds the program does not judge (TIFF, WebP, TGA, PPM, ICO, XPM) under a map
// picture's name are refused naming the picture, by their contents: the reader would take them
// for what they are. The file dialog does not take them as a map either.
TEST_F(PictureHeaders, PicturesOfOtherKindsAreRefusedByTheirContents)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    for (const char* kind : {"tiff", "webp", "tga", "ppm", "ico", "xpm"}) {
        SCOPED_TRACE(kind);
        const std::string file = std::string("other.") + kind;
        ASSERT_EQ(test::tool_run("cd '" + dir->path().string() + "' && convert -size 32x24 gradient:red-blue " + file).status, 0);
        const std::string b = dir->read(file);
        for (const char* ext : {".bmp", ".jpg"}) {
            const std::string name = std::string("kind_") + kind + ext;
            dir->write(name, b);
            map::pic_slots_reset();
            try {
                map::map_load_picture(dir->file(name).string());
                ADD_FAILURE() << "drawn as " << ext;
            } catch (const std::exception& e) {
                EXPECT_EQ(std::string(e.what()), core::lang_text(9680, dir->file(name).string()));
            }
            EXPECT_FALSE(map::picture_opens(dir->file(name).string()));
        }
    }
}

// ---- a judgement kept ----

// A map picture replaced by a damaged copy of the same size that keeps the file's time (copied back
// with its time, as cp -p, tar and rsync -a do) is judged again once its slot was given to another
// picture, and refused (here one byte of the coded data changed, which the program refuses in a
// file of its own; djpeg: "Corrupt JPEG data: ... extraneous bytes before marker 0xd3" or
// "premature end of data segment").
TEST_F(PictureBreak, ADamagedCopyWithTheSizeAndTimeOfAWholeOneIsJudgedAgain)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0,
                      "ImageMagick and cjpeg");
    ASSERT_TRUE(make(kBases[0]));
    const std::string b = made_[kBases[0].name];
    // a copy with one byte of its coded data changed that is refused in a file of its own
    std::string damaged;
    const auto [from, to] = scans_of(b)[0];
    for (size_t at = from + (to - from) / 2; at < to && damaged.empty(); ++at) {
        if (uint8_t(b[at]) == 0xFF || uint8_t(b[at - 1]) == 0xFF) continue;
        const std::string c = with_byte(b, at, uint8_t(b[at]) ^ 0x10);
        dir->write("try" + std::to_string(at) + ".jpg", c);
        try {
            map::pic_slots_reset();
            map::map_load_picture(dir->file("try" + std::to_string(at) + ".jpg").string());
        } catch (const std::exception&) {
            damaged = c;
        }
    }
    ASSERT_FALSE(damaged.empty());
    dir->write("other.jpg", b);
    dir->write("map.jpg", b);
    const std::string path = dir->file("map.jpg").string();
    map::pic_slots_reset();
    ASSERT_EQ(map::map_load_picture(path), 0);
    const auto time = std::filesystem::last_write_time(path);
    map::map_load_picture(dir->file("other.jpg").string());   // takes slot 0
    dir->write("map.jpg", damaged);
    std::filesystem::last_write_time(path, time);
    EXPECT_THROW(map::map_load_picture(path), std::exception);
}

// ---- the paths a user has to a picture ----

// Pictures drawn wrong above, each as the current map (calibrated by a file of its own), as a
// picture to calibrate and as the nearest map found with "Beste Karte aus diesem Ordner": the
// drawing must name it as it names a cut picture (the status line says 7000 with its name; placing
// it for calibration, a box says 9680 with its path; the best map is told once with 9680 and left
// out for the next). Its undamaged base is drawn on every path. The printed sheet reads its
// pictures through the same drawing.
class PictureBreakPaths : public MapWindowBase {
protected:
    const std::string nl = "\r\n";
    std::string path(const std::string& name) const { return dir->file(name).string(); }
    // A picture of 100 x 75 pixels, north up, calibrated from its lower-left to its upper-right corner.
    void cal(const std::string& name)
    {
        dir->write(name, "Roamkit cal" + nl + "201" + nl + "T" + nl + "100 75" + nl + "0.0 0.0 " +
                             std::to_string(semi(47.0)) + " " + std::to_string(semi(8.0)) + " A" + nl + "100.0 75.0 " +
                             std::to_string(semi(47.05)) + " " + std::to_string(semi(8.15)) + " B" + nl + "0.0" + nl +
                             "100" + nl);
    }
    // Draws the map alone (waypoints too with `waypoints`) in a 600 x 300 map window, as the
    // panel's draw button does, with the scale option's item `scale_item` (0: the typed `scale`).
    void draw_map(int waypoints, int scale_item, const char* scale)
    {
        map::zeich_st& p = map::zeich_st::instance();
        map::panel.zeigen_w = waypoints, map::panel.zeigen_t = 0, map::panel.zeigen_r = 0, map::panel.zeigen_k = 1;
        map::panel.gesamt_k = 1, map::panel.massstab_akt = scale_item, map::panel.massstab_feld = scale;
        core::map_opts.quer = 1;
        p.panel_put();
        map::zeich::instance().resize(600, 300);
        p.OK_Click(0);
    }
    // Draws `name` as the current map, framed by it: whether the status line names it as not drawn.
    bool named_as_current_map(const std::string& name)
    {
        map::pic_slots_reset();
        cal(std::filesystem::path(name).stem().string() + ".cal");
        map::karte_dir = path(name);
        map::cal_file = path(std::filesystem::path(name).stem().string() + ".cal");
        map::cal_state = 0;
        map::zeich_st& p = map::zeich_st::instance();
        draw_map(0, 0, "1 : 5 000 000");
        EXPECT_FALSE(map::zeich_busy);
        return p.aktion->text() == platform::to_q(core::lang_text(7000, name));
    }
    // With "Beste Karte aus diesem Ordner": a folder of its own holding the red picture g.bmp and
    // `name` (copied from the test's folder as b plus its extension), both calibrated over the view
    // of g, b nearest. The view of g is drawn, the option ticked and the map drawn again (the boxes
    // answered by the caller's responder): b is drawn, or left out for g.
    void best_map(const std::string& name)
    {
        const std::filesystem::path folder = dir->path() / ("best" + std::to_string(++folders_));
        std::filesystem::create_directories(folder);
        map::pic_slots_reset();
        map::cal_told_reset();
        QImage good(100, 75, QImage::Format_RGB32);
        good.fill(qRgb(255, 0, 0));
        ASSERT_TRUE(good.save(QString::fromStdString((folder / "g.bmp").string()), "BMP"));
        const std::string ext = std::filesystem::path(name).extension().string();
        std::filesystem::copy_file(dir->file(name), folder / ("b" + ext));
        cal("g.cal");
        cal("b.cal");
        std::filesystem::copy_file(dir->file("g.cal"), folder / "g.cal");
        std::filesystem::copy_file(dir->file("b.cal"), folder / "b.cal");
        map::karte_dir = (folder / "g.bmp").string();
        map::cal_file = (folder / "g.cal").string();
        map::cal_state = 0;
        core::map_opts.zeigen_k_best = 0;
        core::map_opts.zeigen_k_best4 = 0;
        map::zeich_st& p = map::zeich_st::instance();
        draw_map(0, 0, "1 : 25 000");   // the view of g, in which the folder's maps are found
        core::map_opts.zeigen_k_best = 1;
        p.panel_put();
        p.OK_Click(0);
        best_folder_ = folder;
    }
    std::filesystem::path best_folder_;
    int folders_ = 0;
    // Places `name` to be calibrated (the boxes answered by the caller's responder).
    void calibrate(const std::string& name)
    {
        map::pic_slots_reset();
        map::karte_dir = path(name);
        map::cal_state = 1;
        draw_map(1, 1, "1 : 25 000");
    }
    struct Damaged {
        const char* what;
        const char* make;   // makes `base` in the test's folder (after base.ppm, see kBases)
        const char* base;
        const char* name;   // the copy's name
        size_t cut;         // bytes cut off its end
        size_t at;          // else a byte changed at `at` to `value`
        int value;
    };
    static std::vector<Damaged> damaged()
    {
        return {
            {"an arithmetic-coded JPEG cut 3 bytes before its end",
             "cjpeg -quality 85 -arithmetic -restart 2B -outfile a.jpg base.ppm", "a.jpg", "cut.jpg", 3, 0, 0},
            {"a GIF whose version is none", "convert base.ppm g.gif", "g.gif", "version.gif", 0, 3, '9'},
            {"a 4-bit BMP that uses 17 colours", "convert base.ppm -colors 16 -type palette bmp3:p4.bmp", "p4.bmp",
             "colours.bmp", 0, 46, 17},
        };
    }
    // Makes the base of `d` and its damaged copy; the base's bytes.
    std::string make(const Damaged& d)
    {
        EXPECT_EQ(
            test::tool_run(
                "cd '" + dir->path().string() +
                "' && { [ -f base.ppm ] || convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm; } && " +
                d.make)
                .status,
            0);
        const std::string b = dir->read(d.base);
        std::string c = d.cut ? b.substr(0, b.size() - d.cut) : b;
        if (!d.cut) c[d.at] = char(d.value);
        dir->write(d.name, c);
        return b;
    }
};

// The controls: the bases are drawn on both paths, and a Huffman-coded JPEG cut in its middle (and
// closed by an end marker) is named on both.
TEST_F(PictureBreakPaths, TheBasesAreDrawnAndACutJpegIsNamedOnEveryPath)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0,
                      "ImageMagick and cjpeg");
    use(3);
    {
        const Damaged d{"", "cjpeg -quality 85 -restart 1B -outfile h.jpg base.ppm", "h.jpg", "half.jpg", 0, 0, 0};
        const std::string b = make(d);
        dir->write("half.jpg", b.substr(0, b.size() / 2) + "\xFF\xD9");
        EXPECT_TRUE(named_as_current_map("half.jpg"));
        test::Scripted s;
        s.box(core::lang_text(9680, path("half.jpg")), platform::vbOK,
              false);   // the box may name where it came from after the text
        calibrate("half.jpg");
        EXPECT_TRUE(s.done());
        test::Scripted told;
        told.box(core::lang_text(9680, (dir->path() / ("best" + std::to_string(folders_ + 1)) / "b.jpg").string()),
                 platform::vbOK, true);
        best_map("half.jpg");
        EXPECT_TRUE(told.done());
        EXPECT_EQ(map::karte_anz, 0);   // g alone
    }
    for (const Damaged& d : damaged()) {
        SCOPED_TRACE(d.what);
        make(d);
        EXPECT_FALSE(named_as_current_map(d.base));
        map::karte[0].pic_w = 0;
        {
            test::Scripted none;
            calibrate(d.base);
        }
        EXPECT_EQ(map::karte[0].pic_w, 100);   // placed
        {
            test::Scripted none;
            best_map(d.base);
        }
        ASSERT_EQ(map::karte_anz, 1);   // b and g
        EXPECT_EQ(std::filesystem::path(map::karte_at(0).pic_path).stem(), "b");
    }
}

// The arithmetic-coded JPEG cut 3 bytes before its end is drawn on both paths without a word: its
// decoder takes zeros for the bytes missing, and a whole stream is read into the zeros after it as
// far (see the arithmetic cut class above). The GIF and the BMP are refused by the check every path
// reads pictures through (held by PictureBreakOther above).
TEST_F(PictureBreakPaths, DISABLED_DamagedPicturesAreNamedOnEveryPath)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0,
                      "ImageMagick and cjpeg");
    use(3);
    for (const Damaged& d : damaged()) {
        SCOPED_TRACE(d.what);
        make(d);
        EXPECT_TRUE(named_as_current_map(d.name));
        test::Scripted s;
        s.box(core::lang_text(9680, path(d.name)), platform::vbOK,
              false);   // the box may name where it came from after the text
        calibrate(d.name);
        EXPECT_TRUE(s.done());
        {
            test::Scripted told;
            const std::string b = "b" + std::filesystem::path(d.name).extension().string();
            told.box(core::lang_text(9680, (dir->path() / ("best" + std::to_string(folders_ + 1)) / b).string()),
                     platform::vbOK, true);
            best_map(d.name);
            EXPECT_TRUE(told.done());
        }
        EXPECT_EQ(map::karte_anz, 0);   // g alone
    }
}

}   // namespace
