// The list print probe from outside: a waypoint file laid out by hand (tests/formats/wp_bytes.h),
// printed by the probe to a PDF and read back with pdftotext; its exit codes for bad calls and
// unreadable files.
#include "formats/wp_bytes.h"
#include "print/print_fixture.h"
#include "support/need_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace test {
namespace {

namespace fs = std::filesystem;

const fs::path probe_exe = fs::path(ROAMKIT_BUILD_DIR) / "print_probe";

struct ProbeRun {
    int status = -1;
    std::string err;
};

class PrintProbe : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("print_probe_test_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    // Runs the probe, with its data files in `home` when one is given; its standard error is kept.
    ProbeRun probe(const std::string& args, const fs::path& home = {}) const
    {
        ProbeRun r;
        const std::string err = file("stderr.txt");
        const std::string env = home.empty() ? "env -u ROAMKIT_HOME" : "env ROAMKIT_HOME=" + home.string();
        const std::string cmd = env + " QT_QPA_PLATFORM=offscreen " + probe_exe.string() + " " + args +
                                " >/dev/null 2>" + err;
        const int st = std::system(cmd.c_str());
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        std::ifstream in(err);
        r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return r;
    }

    static long semi(double deg) { return std::lround(deg / 180.0 * 2147483648.0); }

    // Three waypoints whose keys carry their "@" comment, and a route over them whose legs have
    // speeds and whose second leg has no instruction: a line the job must not hang on on B5.
    std::string hang_file() const
    {
        Bytes b = wp_head203("WGS 84", "Grad", "", 0, "ALPHA", semi(47.0), semi(8.0), 50000, "Probe list");
        wp_w203(b, "ALPHA", "@abc first", semi(47.0), semi(8.0), 0, 0, 0, -32768);
        wp_w203(b, "BRAVO", "@def second", semi(47.1), semi(8.0), 0, 0, 0, -32768);
        wp_w203(b, "CHARLY", "@ghi third", semi(47.1), semi(8.1), 0, 0, 0, 1234);
        wp_r200(b, "Ridge", "ALPHA @abc$BRAVO @def$CHARLY@ghi$", 2, "$5$4$", "", "$$turn left at the chapel$");
        wp_r200(b, "Back", "CHARLY@ghi$ALPHA @abc$", 3);
        const std::string path = file("list.wp");
        std::ofstream(path, std::ios::binary) << b.str();
        return path;
    }
};

TEST_F(PrintProbe, BadCallsAndUnreadableFilesExitWithTwo)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe print_probe");
    const std::string wp = hang_file();
    fs::create_directories(dir / "folder.wp");
    std::ofstream(file("junk.wp"), std::ios::binary) << "this is no waypoint file";
    std::ofstream(file("list.xyz"), std::ios::binary) << "no format reads this extension";
    const std::string page = " --page A4 --orientation portrait --out " + file("out.pdf");
    const std::string good = "--wp " + wp + " --what both --format 0";
    struct Case {
        const char* what;
        std::string args;
    } cases[] = {
        {"no arguments", ""},
        {"unknown argument", good + page + " --colour red"},
        {"missing value", good + page + " --margins"},
        {"bad --what", "--wp " + wp + " --what all --format 0" + page},
        {"no --format", "--wp " + wp + " --what both" + page},
        {"bad --format", "--wp " + wp + " --what both --format x1" + page},
        {"format beyond the list", "--wp " + wp + " --what both --format 999" + page},
        {"unknown datum", good + " --datum Atlantis" + page},
        {"bad page", good + " --page A3 --orientation portrait --out " + file("out.pdf")},
        {"bad orientation", good + " --page A4 --orientation sideways --out " + file("out.pdf")},
        {"margins too wide", good + page + " --margins 80"},
        {"negative margins", good + page + " --margins -1"},
        {"bad font sizes", good + page + " --font-sizes 8,8,8"},
        {"bad route list", good + page + " --routes 1,,2"},
        {"mark beyond the list", good + page + " --mark 4"},
        {"not a PDF", good + " --page A4 --orientation portrait --out " + file("out.png")},
        {"missing file", "--wp " + file("none.wp") + " --what both --format 0" + page},
        {"a folder", "--wp " + file("folder.wp") + " --what both --format 0" + page},
        {"not a waypoint file", "--wp " + file("junk.wp") + " --what both --format 0" + page},
        {"no reader for the extension", "--wp " + file("list.xyz") + " --what both --format 0" + page},
    };
    for (const Case& c : cases) {
        const ProbeRun r = probe(c.args);
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_NE(r.err.find("print_probe: "), std::string::npos) << c.what;
        EXPECT_FALSE(fs::exists(file("out.pdf"))) << c.what;
    }
    const ProbeRun ok = probe(good + page);
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_TRUE(fs::exists(file("out.pdf")));
}

// Started where its data files are missing, the probe says so once, naming the file and the
// folder, and fails: no language file (the message about it does not look for the file again,
// until the stack runs out), no datum file.
TEST_F(PrintProbe, AMissingDataFileIsToldOnceAndTheProbeFails)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe print_probe");
    const std::string wp = hang_file();
    const std::string args = "--wp " + wp + " --what both --format 0 --page A4 --orientation portrait --out " +
                             file("out.pdf");
    const fs::path home = dir / "home";
    fs::create_directories(home);
    const auto count = [](const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
        return n;
    };
    {
        const ProbeRun r = probe(args, home);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(count(r.err, "print_probe: "), 1u) << r.err;
        EXPECT_NE(r.err.find("print_probe: File roamkit.res not found in the folder " + home.string() + "\n"),
                  std::string::npos)
            << r.err;
    }
    fs::copy_file(fs::path(ROAMKIT_BUILD_DIR) / "roamkit.res", home / "roamkit.res");
    {
        const ProbeRun r = probe(args, home);
        EXPECT_NE(r.status, 0) << r.err;
        EXPECT_EQ(count(r.err, "print_probe: "), 1u) << r.err;
        EXPECT_NE(r.err.find("Datum.ini"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(home.string()), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(file("out.pdf")));
}

// The route printout of speeds and a leg without instruction ends: B5 portrait (no page-size
// question), degrees-minutes-seconds, and A5, whose page-size question is answered Yes.
TEST_F(PrintProbe, PrintsARouteWithSpeedsAndALegWithoutInstruction)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe print_probe");
    ROAMKIT_NEED_TOOL(std::system("command -v pdftotext >/dev/null") == 0, "pdftotext");
    const std::string wp = hang_file();
    for (const char* page : {"B5", "A5"}) {
        const std::string pdf = file(std::string(page) + ".pdf");
        const ProbeRun r = probe("--wp " + wp + " --what routes --format 2 --page " + page +
                                 " --orientation portrait --out " + pdf);
        ASSERT_EQ(r.status, 0) << page << "\n" << r.err;
        // The page-size question only for the sheet narrower than 150 mm.
        EXPECT_EQ(r.err.find("Papierformat") != std::string::npos, std::string(page) == "A5") << r.err;
        const std::string t = pdf_text(pdf);
        EXPECT_TRUE(has_seq(t, {"Route 01 Ridge"})) << t;
        EXPECT_TRUE(has_seq(t, {"turn", "left", "at", "the", "chapel"})) << t;
        EXPECT_TRUE(has_seq(t, {"Route 02 Back"})) << t;
        EXPECT_TRUE(has_seq(t, {"03", "CHARLY@ghi", "N",
                                "47\xC2\xB0"
                                "06'00.0\""}))
            << t;
        EXPECT_EQ(layout_faults(pdf, 10), std::vector<std::string>{}) << page << "\n" << t;
    }
}

// The chooser's answers: only marked waypoints (the lines --mark marks), only the routes named
// by their printed numbers; a landscape sheet with its own margins; the datum named.
TEST_F(PrintProbe, ChooserAnswersAndSheet)
{
    ROAMKIT_NEED_TOOL(fs::exists(probe_exe), "the probe print_probe");
    ROAMKIT_NEED_TOOL(std::system("command -v pdftotext >/dev/null") == 0, "pdftotext");
    const std::string wp = hang_file(), pdf = file("out.pdf");
    const ProbeRun r = probe(
        "--wp " + wp +
        " --what both --marked --mark 1,3 --routes 2 --format 3 --datum \"DHDN Potsdam (Germany)\""
        " --page A4 --orientation landscape --margins 15 --font-sizes 8,8,8,8,6,5,6,6,6,6,12,12,2,2,1,3"
        " --out " +
        pdf);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Papierformat"), std::string::npos) << r.err;   // landscape asked for, answered Yes
    const std::string info = run_tool("pdfinfo '" + pdf + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex("Page size:\\s+84[12][.0-9]* x 595[.0-9]* pts"))) << info;
    const std::string t = pdf_text(pdf);
    EXPECT_TRUE(has_seq(t, {"Probe list"})) << t;
    EXPECT_TRUE(has_seq(t, {"UTM", "DHDN", "Potsdam"})) << t;
    EXPECT_NE(t.find("ALPHA"), std::string::npos) << t;
    EXPECT_NE(t.find("CHARLY"), std::string::npos) << t;
    EXPECT_EQ(t.find("BRAVO"), std::string::npos) << t;   // not marked, and not in route 2
    EXPECT_EQ(t.find("Route 01"), std::string::npos) << t;
    EXPECT_TRUE(has_seq(t, {"Route 02 Back"})) << t;
    EXPECT_EQ(layout_faults(pdf, 15), std::vector<std::string>{}) << t;
}

}   // namespace
}   // namespace test
