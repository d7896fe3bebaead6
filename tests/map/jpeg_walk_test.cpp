// The walk of a JPEG's coded data called by itself (jpeg_entropy_judge), each of its rules held
// on a copy of a whole base that breaks that rule alone: the later checks (the decoding at a small
// size) refuse most such copies too, so only here does a rule that is lost show. The bases are
// the fixtures of tests/fixtures/map (damage_README.txt gives the commands that made them); the
// copies are laid out here by hand from the bases' segments.
#include "map/render/jpeg_entropy.h"
#include "picture_damage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace maptest;

namespace {

struct Segment {
    size_t at, len;   // where its marker starts; its length with the marker, a scan's coded data included
    int code;
};

// The segments of a JPEG after its start marker, up to its end marker, each scan with its data.
std::vector<Segment> segments(const std::string& j)
{
    std::vector<Segment> out;
    const auto scans = scans_of(j);
    size_t p = 2, scan = 0;
    while (p + 4 <= j.size() && uint8_t(j[p]) == 0xFF && uint8_t(j[p + 1]) != 0xD9) {
        const int code = uint8_t(j[p + 1]);
        size_t len = 2 + (size_t(uint8_t(j[p + 2])) << 8 | uint8_t(j[p + 3]));
        if (code == 0xDA) len = scans.at(scan++).second - p;
        out.push_back({p, len, code});
        p += len;
    }
    return out;
}

// The stream the walk is given: application segments and comments left out.
std::string stream_of(const std::string& j)
{
    std::string s = j.substr(0, 2);
    for (const Segment& g : segments(j))
        if (!((g.code >= 0xE0 && g.code <= 0xEF) || g.code == 0xFE)) s += j.substr(g.at, g.len);
    return s + "\xFF\xD9";
}

map::JpegJudged judge(const std::string& s) { return map::jpeg_entropy_judge(QByteArray(s.data(), qsizetype(s.size()))); }

std::vector<size_t> restarts_in(const std::string& s, size_t from, size_t to)
{
    std::vector<size_t> r;
    for (size_t i = from; i < to; ++i)
        if (is_rst(s, i)) r.push_back(i);
    return r;
}

// The stream with one byte of the coded data of its scan number `scan` (from 0) replaced: the byte
// `from_end` bytes before the end of the scan's data when `from_end` > 0, else its first byte.
std::string with_scan_byte(const std::string& s, size_t scan, size_t from_end, char byte)
{
    const auto [from, to] = scans_of(s).at(scan);
    std::string c = s;
    c.at(from_end > 0 ? to - from_end : from) = byte;
    return c;
}

// The stream with `bytes` put between its last scan's coded data and the end marker.
std::string with_before_end(const std::string& s, const std::string& bytes)
{
    const size_t end = s.size() - 2;
    return s.substr(0, end) + bytes + s.substr(end);
}

TEST(JpegWalk, EachRuleRefusesTheCopyThatBreaksItAlone)
{
    struct Case {
        const char* what;
        const char* base;
        std::string (*copy)(const std::string& s);   // from the base's stream; empty: the base as it is
        map::JpegJudged want;
    };
    const Case cases[] = {
        {"whole, a restart marker after every MCU", "mcu420.jpg", nullptr, map::JpegJudged::whole},
        {"whole, sequential with restart markers", "restart.jpg", nullptr, map::JpegJudged::whole},
        {"whole, progressive", "progrey.jpg", nullptr, map::JpegJudged::whole},
        {"whole, progressive with restart markers", "progr.jpg", nullptr, map::JpegJudged::whole},
        {"whole, a script that leaves low bits unrefined", "partial.jpg", nullptr, map::JpegJudged::whole},
        {"whole, progressive, every interval one end-of-band run", "eobrun.jpg", nullptr, map::JpegJudged::whole},
        // eobrun.jpg: each interval of an AC scan is one row of 8 blocks, coded as the byte 0F: the
        // code 0 of EOB3 in force, its bits 000 (a run of 8 blocks), the padding 1111. The byte 1F
        // makes it a run of 9, one block past the interval; the decoder ends every run at the
        // restart marker and shows the picture unchanged, without a warning.
        {"an end-of-band run past the restart marker of its interval", "eobrun.jpg",
         [](const std::string& s) { return with_scan_byte(s, 1, 0, char(0x1F)); }, map::JpegJudged::cut},
        {"an end-of-band run past the end of its scan (the last interval)", "eobrun.jpg",
         [](const std::string& s) { return with_scan_byte(s, 1, 1, char(0x1F)); }, map::JpegJudged::cut},
        {"a refinement's end-of-band run past the restart marker of its interval", "eobrun.jpg",
         [](const std::string& s) { return with_scan_byte(s, 5, 0, char(0x1F)); }, map::JpegJudged::cut},
        {"a restart marker with the number of the one after it", "mcu420.jpg",
         [](const std::string& s) {
             std::string c = s;
             const size_t r = restarts_in(s, scans_of(s)[0].first, scans_of(s)[0].second).at(3);
             c[r + 1] = char(0xD0 + (uint8_t(s[r + 1]) - 0xD0 + 1) % 8);
             return c;
         },
         map::JpegJudged::cut},
        {"an interval more than the frame needs, numbered on", "restart.jpg",
         [](const std::string& s) {
             const auto [from, to] = scans_of(s)[0];
             const auto r = restarts_in(s, from, to);
             const std::string marker{char(0xFF), char(0xD0 + int(r.size() % 8))};
             return s.substr(0, to) + marker + s.substr(r.back() + 2, to - r.back() - 2) + s.substr(to);
         },
         map::JpegJudged::cut},
        {"a sequential picture's scan given twice", "plain420.jpg",
         [](const std::string& s) {
             for (const Segment& g : segments(s))
                 if (g.code == 0xDA) return s.substr(0, g.at + g.len) + s.substr(g.at, g.len) + s.substr(g.at + g.len);
             return std::string();
         },
         map::JpegJudged::cut},
        {"a progressive picture's AC coefficients before its DC (its first scan taken out)", "progrey.jpg",
         [](const std::string& s) {
             for (const Segment& g : segments(s))
                 if (g.code == 0xDA) return s.substr(0, g.at) + s.substr(g.at + g.len);
             return std::string();
         },
         map::JpegJudged::cut},
        {"a refinement before the first scan of its band (the second scan taken out)", "progrey.jpg",
         [](const std::string& s) {
             int n = 0;
             for (const Segment& g : segments(s))
                 if (g.code == 0xDA && n++ == 1) return s.substr(0, g.at) + s.substr(g.at + g.len);
             return std::string();
         },
         map::JpegJudged::cut},
        {"a progressive picture of its first scan alone (its AC coefficients in no scan)", "progrey.jpg",
         [](const std::string& s) {
             int n = 0;
             std::string c = s;
             const auto g = segments(s);
             for (auto it = g.rbegin(); it != g.rend(); ++it)
                 if (it->code == 0xDA && ++n < int(std::count_if(g.begin(), g.end(), [](const Segment& x) { return x.code == 0xDA; })))
                     c.erase(it->at, it->len);
             return c;
         },
         map::JpegJudged::cut},
        // Bytes left after a scan's last block: a writer's padding to a word (fewer than 8), or coded
        // data of blocks the headers do not ask for (a frame said smaller, a band said to start
        // later: the copies of picture_jpeg_frame_probe_test.cpp and picture_jpeg_scan_probe_test.cpp,
        // where no 0xFF in the bytes left over tells them).
        {"7 bytes before the end marker (a writer's padding)", "plain420.jpg",
         [](const std::string& s) { return with_before_end(s, std::string(7, '\0')); }, map::JpegJudged::whole},
        {"8 bytes before the end marker", "plain420.jpg",
         [](const std::string& s) { return with_before_end(s, std::string(8, '\0')); }, map::JpegJudged::cut},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string base = fixture(k.base);
        ASSERT_FALSE(base.empty()) << k.base;
        const std::string s = stream_of(base);
        const std::string c = k.copy ? k.copy(s) : s;
        ASSERT_FALSE(c.empty());
        EXPECT_EQ(int(judge(c)), int(k.want));
    }
}

}   // namespace
