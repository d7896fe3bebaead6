// The command-line probe gives the program's own texts, both ways.
#include "support/c_numbers.h"
#include "geo_util.h"
#include "support/need_tool.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace geotest;

namespace {

// True only when the geo_probe executable exists in the build directory; each test hands it to
// ROAMKIT_NEED_TOOL before running the probe.
bool probe_built() { return std::filesystem::exists(std::filesystem::path(ROAMKIT_BUILD_DIR) / "geo_probe"); }

// Writes the input to a temporary file named with the process id, runs the probe on it as standard
// input, and returns each output line with trailing CR and LF stripped. If popen fails, the result
// is empty, so the callers' size assertions fail.
std::vector<std::string> probe(const std::string& args, const std::string& input)
{
    const std::filesystem::path exe = std::filesystem::path(ROAMKIT_BUILD_DIR) / "geo_probe";
    const std::filesystem::path in = std::filesystem::temp_directory_path() /
                                     ("geo_probe_in_" + std::to_string(::getpid()));
    std::ofstream(in) << input;
    std::vector<std::string> lines;
    // The probe runs without ROAMKIT_HOME, and its stderr is dropped. The args are pasted into the
    // shell command as they stand, so a caller that passes a datum with a space quotes it itself,
    // as with "WGS 84" below.
    const std::string cmd = "env -u ROAMKIT_HOME " + exe.string() + " " + args + " < " + in.string() + " 2>/dev/null";
    if (FILE* f = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, f)) {
            std::string l(buf);
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
            lines.push_back(l);
        }
        ::pclose(f);
    }
    // Removed only after pclose, when the probe has finished reading it.
    std::filesystem::remove(in);
    return lines;
}

TEST(GeoProbe, UtmBothWays)
{
    ROAMKIT_NEED_TOOL(probe_built(), "the probe geo_probe");
    std::string input;
    std::vector<Row> refs;
    for (const auto& r : rows("utm.txt")) {
        // Rows whose first input field starts with 'z' are left out of both the input and the
        // references, which keeps output line i paired with refs[i].
        if (r.in[0][0] == 'z') continue;
        refs.push_back(r);
        input += r.in[0] + " " + r.in[1] + "\n";
    }
    // Each output line holds three tab-separated fields. Only the first two characters of the
    // first field are compared, and the other two must lie within 1 of the reference values.
    auto out = probe("--format 3", input);
    ASSERT_EQ(out.size(), refs.size());
    std::string back_in;
    for (size_t i = 0; i < refs.size(); ++i) {
        SCOPED_TRACE(refs[i].line);
        auto f = words(out[i], '\t');
        ASSERT_EQ(f.size(), 3u);
        EXPECT_EQ(f[0].substr(0, 2), refs[i].out[0].substr(0, 2));
        EXPECT_NEAR(test::c_stod(f[1]), test::c_stod(refs[i].out[1]), 1.0);
        EXPECT_NEAR(test::c_stod(f[2]), test::c_stod(refs[i].out[2]), 1.0);
        back_in += out[i] + "\n";
    }
    // The probe's own forward output is fed back in, so the round trip must land within 2.5 m of
    // the original latitude and longitude.
    auto back = probe("--format 3 --inverse", back_in);
    ASSERT_EQ(back.size(), refs.size());
    for (size_t i = 0; i < refs.size(); ++i) {
        auto ll = words(back[i]);
        ASSERT_EQ(ll.size(), 2u) << back[i];
        EXPECT_LT(metres(pos(test::c_stod(ll[0]), test::c_stod(ll[1])),
                         pos(test::c_stod(refs[i].in[0]), test::c_stod(refs[i].in[1]))),
                  2.5);
    }
}

TEST(GeoProbe, DatumZoneAndKilometres)
{
    ROAMKIT_NEED_TOOL(probe_built(), "the probe geo_probe");
    // --km prints kilometres: the cs2cs easting of 3571695.126 m becomes 3571.695, eight
    // characters beginning with 3. The first field is expected to be empty.
    auto out = probe("--format 5 --datum \"WGS 84\" --zone 3 --km", "50 10\n");
    ASSERT_EQ(out.size(), 1u);
    auto gk = words(out[0], '\t');   // cs2cs: 3571695.126 5541326.346 (tmerc, lon_0=9, WGS84)
    ASSERT_EQ(gk.size(), 3u);
    EXPECT_EQ(gk[0], "");
    EXPECT_EQ(gk[1].substr(0, 1), "3");
    EXPECT_EQ(gk[1].size(), 8u);
    EXPECT_NEAR(test::c_stod(gk[1]), 3571.695, 0.0011);
    EXPECT_NEAR(test::c_stod(gk[2]), 5541.326, 0.0011);
    out = probe("--format 10", "-41.3 174.8\n");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(words(out[0], '\t').size(), 3u);
    // This grid text is expected to give an empty line rather than a position.
    out = probe("--format 4 --inverse", "32ZMT\t12345\t12345\n");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "");
}

// Texts no UTM position can have give an empty line; the edges of the grid give positions.
// GeoConvert refuses the same inputs ("99n 500000 5000000", "0n ...", "61n ...", "75n ...",
// "32n 7441000 5000000", "32n 500000 28711000" each piped to GeoConvert; tests/fixtures/geo/utm_range.txt).
TEST(GeoProbe, ImpossibleUtmTextsGiveNoPosition)
{
    ROAMKIT_NEED_TOOL(probe_built(), "the probe geo_probe");
    const std::string impossible =
        "99U\t500.000\t5000.000\n"
        "0U\t500.000\t5000.000\n"
        "61U\t500.000\t5000.000\n"
        "75U\t500.000\t5000.000\n"
        "32U\t7441.000\t5000.000\n"
        "32U\t500.000\t28711.000\n";
    // Each impossible text must still produce exactly one line, an empty one, so the six outputs
    // stay aligned with the six inputs.
    auto out = probe("--format 3 --inverse --km", impossible);
    ASSERT_EQ(out.size(), 6u);
    for (const std::string& l : out) EXPECT_EQ(l, "");
    // GeoConvert: "32n 1000000 5000000" -> 44.97706124 15.34140834, "60n 500000 5000000" ->
    // 45.15347718 177.00000000
    out = probe("--format 3 --inverse --km", "32U\t1000.000\t5000.000\n60U\t500.000\t5000.000\n");
    ASSERT_EQ(out.size(), 2u);
    auto a = words(out[0]), b = words(out[1]);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_LT(metres(pos(test::c_stod(a[0]), test::c_stod(a[1])), pos(44.97706124, 15.34140834)), 2.0);
    EXPECT_LT(metres(pos(test::c_stod(b[0]), test::c_stod(b[1])), pos(45.15347718, 177.0)), 1.5);
}

}   // namespace
