// The waypoint file writing job with the own binary file: the golden file, option letters,
// appended blocks, cancel and failed writes.
#include "core/count_text.h"
#include "formats/selfil.h"
#include "formats/wpfile.h"
#include "formats/wpjobs.h"
#include "formats_fixture.h"
#include "platform/cp1252.h"
#include "support/progdir.h"
#include "wp_bytes.h"

#include <QListWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using test::Bytes;
using namespace platform;

namespace {

class WpWrite : public test::FormatsTest {
protected:
    void SetUp() override
    {
        FormatsTest::SetUp();
        lw.posform = {"hddd.ddddd\xB0", "hddd\xB0mm.mmm'", "UTM"};
        lw.posform_i = 1;
        lw.datum = {"WGS 84", "Potsdam"};
        lw.datum_i = 0;
        lw.sort = {"Name", "Kommentar", "Entfernung"};
        lw.sort_i = 0;
        lw.titel = "Golden list";
        core::zone_list = "+1 L3 L10";
        core::refp = core::refp_rec{"HOME", {563123456, -104857600}};
        core::massstab = 25000;
        core::wp_fmt = "Waypoints";
        core::selfil_name = path("out.wp");
    }

    // The golden list: three waypoints, shown in name order (not the table's), and two routes.
    void golden_list()
    {
        add_wp("GAMMA", "", {0, 0}, 2147483647, 0, 255, 0, -12);
        add_wp("ALPHA", "  padded comment  ", {100000, -200000}, 123456789, 15, 18, 1, 2962);
        add_wp("BETA", "@XYZ summit cross", {-1073741824, 2147483647}, 0, -3, 0, 2, -32768);   // the south pole
        list.items = {1, 2, 0};
        add_route("Ridge walk", "ALPHA $BETA  @XYZ$", 4);
        core::rou[0].speeds = "$4.5$";
        core::rou[0].corrections = "$-3$";
        core::rou[0].instructions = "$Keep left$";
        add_route("Back", "GAMMA $ALPHA $", 2);
    }

    // The same list laid out by hand, field by field.
    static Bytes golden_bytes()
    {
        Bytes b = test::wp_head203("WGS 84", "hddd\xB0mm.mmm'", "+1 L3 L10", 0, "HOME", 563123456, -104857600, 25000,
                                   "Golden list");
        test::wp_w203(b, "ALPHA", "padded comment", 100000, -200000, 123456789, 15, 256 + 18, 2962);
        test::wp_w203(b, "BETA", "@XYZ summit cross", -1073741824, 2147483647, 0, -3, 512, -32768);
        test::wp_w203(b, "GAMMA", "", 0, 0, 2147483647, 0, 255, -12);
        test::wp_r200(b, "Ridge walk", "ALPHA $BETA  @XYZ$", 4, "$4.5$", "$-3$", "$Keep left$");
        test::wp_r200(b, "Back", "GAMMA $ALPHA $", 2);
        return b;
    }

    std::string run_write(const std::string& options, test::Scripted& s) { return run_job("W_C" + options); }
};

}   // namespace

TEST_F(WpWrite, GoldenFileIsTheHandLayoutByteForByte)
{
    golden_list();
    core::wayp_changed = true;
    test::Scripted s;
    expect_job(s);
    EXPECT_EQ(run_write("WR", s), "OK");
    std::string out = dir().read("out.wp");
    const Bytes want = golden_bytes();
    EXPECT_EQ(out, want.str());
    if (std::getenv("ROAMKIT_WRITE_GOLDEN")) {
        std::ofstream(test::fixture("formats/golden203.wp"), std::ios::binary) << out;
    }
    EXPECT_EQ(test::read_fixture("formats/golden203.wp"), want.str());
    EXPECT_FALSE(core::wayp_changed);
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2580, 3, 2));
}

TEST_F(WpWrite, GoldenFileReadsBackIntoTheSameList)
{
    lw.posform_i = 0;
    lw.datum_i = 1;
    lw.sort_i = 2;
    lw.titel.clear();
    core::refp = core::refp_rec{};
    dir().write("in.wp", test::read_fixture("formats/golden203.wp"));
    core::selfil_name = path("in.wp");
    test::Scripted s;
    expect_job(s);
    run_job("W_O");
    ASSERT_EQ(core::wayp_anz, 2);
    EXPECT_EQ(core::wayp[0].name(), "ALPHA ");
    EXPECT_EQ(core::wayp[0].comment(), "padded comment");
    EXPECT_EQ(core::wayp[1].pos(), (core::pos_rec{-1073741824, 2147483647}));
    EXPECT_EQ(core::rou_anz, 1);
    EXPECT_EQ(lw.posform_i, 1);
    EXPECT_EQ(lw.datum_i, 0);
    EXPECT_EQ(lw.sort_i, 0);
    EXPECT_EQ(lw.titel, "Golden list");
    EXPECT_EQ(core::refp.name, "HOME  ");
    EXPECT_EQ(core::zone_list, "+1 L3 L10");
}

TEST_F(WpWrite, MarkedWaypointsAndTheWaypointsOfEveryRoute)
{
    // two marked waypoints and one route over three other waypoints: five waypoints and the route
    add_wp("M1");
    add_wp("M2");
    add_wp("R1", "@ABC in the route");
    add_wp("R2");
    add_wp("R3");
    add_wp("OTHER");
    add_wp("R1");   // same name, but its key is not the route's "R1    @ABC"
    add_route("Loop", "R1    @ABC$R2    $R3    $");
    list.marks = {true, true, false, false, false, false, false};
    core::wayp_changed = true;
    test::Scripted s;
    expect_job(s);
    // written, but only a save of everything counts as the list saved: no "OK", the flag stays
    EXPECT_EQ(run_write("WMR", s), "");
    EXPECT_TRUE(core::wayp_changed);
    std::string out = dir().read("out.wp");
    int w = 0;
    std::string names;
    for (size_t p = out.find("Golden list") + 11; p < out.size();) {
        if (out[p] != 'W') break;
        ++w;
        names += out.substr(p + 1, 6) + "|";
        p += 27 + size_t((unsigned char)out[p + 7]);
    }
    EXPECT_EQ(w, 5);
    EXPECT_EQ(names, "M1    |M2    |R1    |R2    |R3    |");
    EXPECT_NE(out.find("RLoop"), std::string::npos);
    // the count, then what the file lacks and why
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2582, 5, 1) + core::crlf +
                                                   core::lang_text(9430, "out.wp") + core::crlf +
                                                   core::lang_text(9431, 2, 7));
}

TEST_F(WpWrite, ChosenRoutesOnlyWithRM)
{
    add_wp("A");
    add_wp("B");
    add_route("First", "A     $");
    add_route("Second", "B     $");
    auto& d = formats::selfil::instance();
    d.Routen_m->addItem("First");
    d.Routen_m->addItem("Second");
    d.Routen_m->item(1)->setSelected(true);
    test::Scripted s;
    expect_job(s);
    run_write("RM", s);
    std::string out = dir().read("out.wp");
    EXPECT_EQ(out.find("RFirst"), std::string::npos);
    EXPECT_NE(out.find("RSecond"), std::string::npos);
    EXPECT_EQ(out.find("WA     "), std::string::npos);
    EXPECT_NE(out.find("WB     "), std::string::npos);
}

TEST_F(WpWrite, AppendAndMatchBlocksGoAfterTheFileAsItWas)
{
    golden_list();
    const std::string before = golden_bytes();
    dir().write("out.wp", before);
    core::wayp_changed = true;
    {
        test::Scripted s;
        expect_job(s);
        EXPECT_EQ(run_write("WRA", s), "");   // a block added: the list is not saved by it
    }
    std::string out = dir().read("out.wp");
    ASSERT_GT(out.size(), before.size());
    EXPECT_EQ(out.substr(0, before.size()), before);
    Bytes block;
    block.ch('A').i16(203);
    std::string tail = golden_bytes().str().substr(test::wp_head203("WGS 84", "hddd\xB0mm.mmm'", "+1 L3 L10", 0, "HOME",
                                                                    563123456, -104857600, 25000, "Golden list")
                                                       .size());
    EXPECT_EQ(out.substr(before.size()), block.str() + tail);
    EXPECT_TRUE(core::wayp_changed);

    // a match block: tagged "U", waypoints only
    {
        test::Scripted s;
        expect_job(s);
        run_write("WRU", s);
    }
    std::string out2 = dir().read("out.wp");
    EXPECT_EQ(out2.substr(0, out.size()), out);
    std::string u = out2.substr(out.size());
    EXPECT_EQ(u.substr(0, 3), Bytes().ch('U').i16(203).str());
    EXPECT_EQ(u.find("RRidge"), std::string::npos);
    EXPECT_NE(u.find("WGAMMA"), std::string::npos);
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2580, 3, 0));

    // appending to a file that does not exist yet starts it with the header
    core::selfil_name = path("new.wp");
    {
        test::Scripted s;
        expect_job(s);
        run_write("WRA", s);
    }
    EXPECT_EQ(dir().read("new.wp"), golden_bytes().str());
}

TEST_F(WpWrite, PlainSaveOverAnExistingFileStartsItAnew)
{
    golden_list();
    dir().write("out.wp", "Roamkit waypoints and whatever followed");
    test::Scripted s;
    expect_job(s);
    EXPECT_EQ(run_write("WR", s), "OK");
    EXPECT_EQ(dir().read("out.wp"), golden_bytes().str());
}

TEST_F(WpWrite, SortKeysThatDependOnTheDataAreStoredAsZero)
{
    for (int t : {1080, 1090, 1100}) {
        SCOPED_TRACE(t);
        lw.sort = {"Name", "Kommentar", core::lang_text(t)};
        lw.sort_i = 2;
        test::Scripted s;
        expect_job(s);
        run_write("WR", s);
        std::string bytes = dir().read("out.wp");
        formats::WpReader r2(bytes);
        formats::WpHeader h;
        ASSERT_EQ(r2.read_header(h), formats::WpHeaderResult::Ok);
        EXPECT_EQ(h.sort_index, 0);
    }
}

TEST_F(WpWrite, SingleWaypointShowsNoCountWhileWriting)
{
    add_wp("ONLY");
    test::Scripted s;
    expect_job(s);
    EXPECT_EQ(run_write("WR", s), "OK");
    EXPECT_EQ(app::Op::instance().anz_text(), "");
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2581, 1, 0));
}

TEST_F(WpWrite, CancelWritesNothingAndReportsNoSuccess)
{
    for (int i = 0; i < 20; ++i) add_wp("WP" + std::to_string(i));
    add_route("R", "WP1   $");
    dir().write("out.wp", "old contents");
    core::wayp_changed = true;
    int reads = 0;
    clock.on_read = [&] {
        clock.t += 0.5;
        if (++reads == 6) core::op_abort = true;
    };
    test::Scripted s;
    expect_job(s);
    s.box_text(2500);
    EXPECT_EQ(run_write("WR", s), "");
    EXPECT_EQ(dir().read("out.wp"), "old contents");
    EXPECT_TRUE(core::wayp_changed);
    // no count of what was never written: the cancel stands in the progress window
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2500));
}

// Only a save of everything (waypoints and routes, no block added) counts as the list saved and
// leaves "OK" for the save command; the other option sets write their file all the same.
TEST_F(WpWrite, OnlyASaveOfEverythingCountsAsTheListSaved)
{
    golden_list();
    list.marks = {true, false, false};
    const struct {
        const char* options;
        bool saved;
    } cases[] = {{"WR", true}, {"WMR", false}, {"W", false},   {"WM", false},
                 {"R", false}, {"WRM", false}, {"WRA", false}, {"WRU", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        std::filesystem::remove(path("out.wp"));
        core::wayp_changed = true;
        test::Scripted s;
        expect_job(s);
        EXPECT_EQ(run_write(c.options, s), c.saved ? "OK" : "");
        EXPECT_EQ(core::wayp_changed, !c.saved);
        EXPECT_EQ(dir().read("out.wp").substr(0, 17), "Roamkit waypoints");
        // the count, and after it what a part lacks (an added block is told by the save command)
        const std::string report = app::Op2::instance().anz_text();
        const size_t nl = report.find(core::crlf);
        const std::string counts = report.substr(0, nl);
        EXPECT_TRUE(std::any_of(core::wp_rou_written_texts.begin(), core::wp_rou_written_texts.end(), [&](int t) {
            return test::matches_text(t, counts);
        })) << counts;
        // (the golden list's waypoints all stand in its routes: without the routes the file lacks them)
        const bool part = std::string(c.options).find_first_of("RAU") == std::string::npos;
        if (part) {
            EXPECT_NE(nl, std::string::npos) << report;
        }
        if (c.saved) {
            EXPECT_EQ(nl, std::string::npos) << report;
        }
        if (nl != std::string::npos) {
            EXPECT_EQ(report.substr(nl + 2, 10), core::lang_text(9430, "out.wp").substr(0, 10));
        }
    }
}

TEST_F(WpWrite, FailedWriteLeavesTheOldFileAndNoOK)
{
    golden_list();
    dir().write("out.wp", "old contents");
    core::wayp_changed = true;
    platform::fail_write_after = 100;
    test::Scripted s;
    expect_job(s);
    s.box(core::lang_text(2505, platform::utf8_to_1252(path("out.wp"))));
    EXPECT_EQ(run_write("WR", s), "");
    EXPECT_EQ(dir().read("out.wp"), "old contents");
    EXPECT_TRUE(core::wayp_changed);
    // the failure, not a count of what was not written, stands in the progress window
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2505, platform::utf8_to_1252(path("out.wp"))));
    for (const auto& e : std::filesystem::directory_iterator(dir().path()))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();

    // a folder that does not exist: the same
    platform::fail_write_after.reset();
    core::selfil_name = path("no/such/folder/out.wp");
    test::Scripted s2;
    expect_job(s2);
    s2.box_text(2505);
    EXPECT_EQ(run_write("WR", s2), "");
}

// Saving over what is already there: through a symbolic link the file it leads to is replaced
// and the link stays; the replaced file's permission bits and group are kept; a read-only file
// (no write permission for its owner: the rule holds for root as well) is refused with its own
// message and left as it was.
TEST_F(WpWrite, SavingOverALinkAGroupFileAndAReadOnlyFile)
{
    namespace fs = std::filesystem;
    golden_list();
    const fs::path out = dir().file("out.wp");

    // a relative link into a folder beside it
    fs::create_directories(dir().file("real"));
    dir().write("real/target.wp", "old contents");
    fs::create_symlink("real/target.wp", out);
    {
        test::Scripted s;
        expect_job(s);
        EXPECT_EQ(run_write("WR", s), "OK");
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(out)));
    EXPECT_EQ(fs::read_symlink(out), fs::path("real/target.wp"));
    EXPECT_EQ(dir().read("real/target.wp"), golden_bytes().str());
    fs::remove(out);

    // a file of mode 640 in the group "users" (gid 100)
    dir().write("out.wp", "old contents");
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    const bool group_set = ::chown(out.c_str(), uid_t(-1), gid_t(100)) == 0;
    struct stat before {};
    ASSERT_EQ(::stat(out.c_str(), &before), 0);
    {
        test::Scripted s;
        expect_job(s);
        EXPECT_EQ(run_write("WR", s), "OK");
    }
    struct stat after {};
    ASSERT_EQ(::stat(out.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_uid, before.st_uid);
    if (group_set) {
        EXPECT_EQ(after.st_gid, gid_t(100));
    }
    EXPECT_EQ(dir().read("out.wp"), golden_bytes().str());

    // read-only: no write bit at all, and none for the owner alone
    for (mode_t mode : {mode_t(0444), mode_t(0464)}) {
        SCOPED_TRACE(mode);
        dir().write("out.wp", "old contents");
        ASSERT_EQ(::chmod(out.c_str(), mode), 0);
        core::wayp_changed = true;
        test::Scripted s;
        expect_job(s);
        s.box(core::lang_text(8600, platform::utf8_to_1252(out.string())), platform::vbOK, true);
        EXPECT_EQ(run_write("WR", s), "");
        EXPECT_EQ(dir().read("out.wp"), "old contents");
        EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(8600, platform::utf8_to_1252(out.string())));
        struct stat st {};
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_TRUE(core::wayp_changed);
        for (const auto& e : fs::directory_iterator(dir().path()))
            EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
        ::chmod(out.c_str(), 0644);
    }
}

TEST_F(WpWrite, FormatWordsChooseTheBranch)
{
    add_wp("A");
    struct Case {
        const char* word;
        int text;
    };
    const Case cases[] = {{"Bogus", 2480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        core::wp_fmt = c.word;
        test::Scripted s;
        expect_job(s);
        s.box_text(c.text);
        EXPECT_EQ(run_write("WR", s), "");
        EXPECT_FALSE(std::filesystem::exists(path("out.wp")));
    }
}
