#include "platform/profile.h"
#include "platform/fileio.h"
#include "support/progdir.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using namespace platform;

namespace {

class Profile : public ::testing::Test {
protected:
    test::ProgramDir dir{false};
    std::filesystem::path ini = dir.file("roamkit.ini");
    void SetUp() override { dir.write("roamkit.ini", test::read_fixture("platform/odd.ini")); }
};

}   // namespace

TEST_F(Profile, ReadsKeysWithoutRegardToCaseAndTrims)
{
    struct {
        const char* sec;
        const char* key;
        const char* def;
        const char* want;
    } cases[] = {
        {"Main", "Lang3", "", "1"},         {"MAIN", "pr_act", "", "Standard"},
        {"Standard", "Units", "", "12"},    {"Standard", "Quoted", "", "a b"},
        {"Standard", "Empty", "d", ""},     {"Standard", "missing", "  dflt ", "dflt"},
        {"Nowhere", "x", "z", "z"},         {"Last", "LF", "", "only"},
        {"Last", "last", "", "no newline"}, {"Main", "odd line without equals", "-", "-"},
    };
    for (auto& c : cases) EXPECT_EQ(profile_get(ini, c.sec, c.key, c.def), c.want) << c.sec << "/" << c.key;
}

TEST_F(Profile, ReadsIntegers)
{
    EXPECT_EQ(profile_get_int(ini, "Main", "Lang3", 5), 1);
    EXPECT_EQ(profile_get_int(ini, "Standard", "Units", 5), 12);
    EXPECT_EQ(profile_get_int(ini, "Standard", "Neg", 5), -17);
    EXPECT_EQ(profile_get_int(ini, "Standard", "Hex", 5), 31);
    EXPECT_EQ(profile_get_int(ini, "Standard", "Word", 5), 0);
    EXPECT_EQ(profile_get_int(ini, "Standard", "Empty", 5), 0);
    EXPECT_EQ(profile_get_int(ini, "Standard", "missing", 5), 5);
    // the first of two sections with the same name (without regard to case) is the one read
    EXPECT_EQ(profile_get_int(ini, "STANDARD", "Units", 5), 12);
}

TEST_F(Profile, WritingKeepsEveryOtherLineAndUsesCrLf)
{
    ASSERT_TRUE(profile_write(ini, "standard", "units", std::string("7")));
    ASSERT_TRUE(profile_write(ini, "Standard", "NewKey", std::string("v")));
    ASSERT_TRUE(profile_write(ini, "Fresh", "k", std::string("1")));
    EXPECT_EQ(profile_get(ini, "Standard", "Units"), "7");
    EXPECT_EQ(profile_get(ini, "Standard", "NewKey"), "v");
    EXPECT_EQ(profile_get(ini, "fresh", "K"), "1");
    std::string s = dir.read("roamkit.ini");
    for (const char* keep : {"; settings written by hand", "odd line without equals", "; comment in a section",
                             "Quoted=\"a b\"", "[standard]\r\nUnits=99", "LF=only\r\n", "last=no newline\r\n"})
        EXPECT_NE(s.find(keep), std::string::npos) << keep;
    EXPECT_EQ(s.find("\n\n"), std::string::npos);
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '\n') {
            ASSERT_EQ(s[i - 1], '\r');
        }
    // the new key stands in its own section, before the next section
    EXPECT_LT(s.find("NewKey=v"), s.find("[standard]"));
    EXPECT_GT(s.find("NewKey=v"), s.find("Word=abc"));
}

TEST_F(Profile, DeletingKeysAndSections)
{
    ASSERT_TRUE(profile_write(ini, "Main", "Lang3", std::nullopt));
    EXPECT_FALSE(profile_has(ini, "Main", "Lang3"));
    EXPECT_TRUE(profile_has(ini, "Main", "Pr_act"));
    ASSERT_TRUE(profile_delete_key(ini, "Main", "nothing-there"));
    ASSERT_TRUE(profile_delete_section(ini, "STANDARD"));
    EXPECT_EQ(profile_get(ini, "Standard", "Quoted", "gone"), "gone");
    // the first [Standard] is gone; the second one ([standard]) is found now
    EXPECT_EQ(profile_get_int(ini, "Standard", "Units", 0), 99);
    EXPECT_EQ(profile_keys(ini, "Main"), (std::vector<std::string>{"Pr_act"}));
    EXPECT_EQ(profile_keys_raw(ini, "Last"), std::string("LF\0last\0", 8));
}

TEST_F(Profile, GarbageLongValuesAndAMissingFile)
{
    std::string junk = "\x01\x02garbage]]\r\n[\r\n[Open\r\n=novalue\r\n[S]\r\nk=" + std::string(5000, 'x') + "\r\n";
    dir.write("junk.ini", junk);
    auto j = dir.file("junk.ini");
    EXPECT_EQ(profile_get(j, "S", "k").size(), 1023u);
    EXPECT_EQ(profile_get(j, "Open", "", "d"), "d");
    ASSERT_TRUE(profile_write(j, "S", "other", std::string("1")));
    EXPECT_NE(dir.read("junk.ini").find("\x01\x02garbage]]"), std::string::npos);
    EXPECT_EQ(profile_get(j, "S", "k").size(), 1023u);

    auto none = dir.file("none.ini");
    EXPECT_EQ(profile_get(none, "A", "b", "def"), "def");
    EXPECT_EQ(profile_get_int(none, "A", "b", -4), -4);
    ASSERT_TRUE(profile_write(none, "A", "b", std::string("c")));
    EXPECT_EQ(dir.read("none.ini"), "[A]\r\nb=c\r\n");
}

TEST_F(Profile, AFailedWriteLeavesTheFileAsItWas)
{
    std::string before = dir.read("roamkit.ini");
    auto sub = dir.file("no-such-folder") / "x.ini";
    EXPECT_FALSE(profile_write(sub, "A", "b", std::string("c")));
    EXPECT_EQ(dir.read("roamkit.ini"), before);
}

TEST_F(Profile, ASectionNameHoldingABracketIsFoundAndWrittenInPlace)
{
    // Written by an older version that let a profile be named "x]y": three headers, one per write.
    dir.write("old.ini", "[Main]\r\nPr_1=x]y\r\n\r\n[x]y]\r\nTime=12:00\r\nFlags= 1\r\n\r\n[x]y]\r\nOpt=5\r\n");
    auto f = dir.file("old.ini");
    EXPECT_EQ(profile_get(f, "x]y", "Time"), "12:00");
    EXPECT_EQ(profile_get_int(f, "X]Y", "Flags", 0), 1);
    EXPECT_EQ(profile_keys(f, "x]y"), (std::vector<std::string>{"Time", "Flags"}));
    ASSERT_TRUE(profile_write(f, "x]y", "Time", std::string("13:00")));
    const std::string s = dir.read("old.ini");
    EXPECT_EQ(s, "[Main]\r\nPr_1=x]y\r\n\r\n[x]y]\r\nTime=13:00\r\nFlags= 1\r\n\r\n[x]y]\r\nOpt=5\r\n");
}

// The file is read once and kept: what the program wrote is what it reads back, a write that
// failed leaves the view of the file as it is on disk, and a change made by someone else (an
// editor, a copy put in its place) is seen at the next read.
TEST_F(Profile, TheKeptViewFollowsEveryWrite)
{
    EXPECT_EQ(profile_get(ini, "Standard", "Units"), "12");
    ASSERT_TRUE(profile_write(ini, "Standard", "Units", std::string("7")));
    EXPECT_EQ(profile_get(ini, "standard", "UNITS"), "7");
    ASSERT_TRUE(profile_write(ini, "Fresh", "k", std::string("1")));
    EXPECT_EQ(profile_keys(ini, "Fresh"), std::vector<std::string>{"k"});
    ASSERT_TRUE(profile_delete_key(ini, "Main", "Lang3"));
    EXPECT_FALSE(profile_has(ini, "Main", "Lang3"));
    ASSERT_TRUE(profile_delete_section(ini, "Fresh"));
    EXPECT_EQ(profile_get(ini, "Fresh", "k", "gone"), "gone");
    // a new section after a deleted one, and a key moved between sections, are found
    ASSERT_TRUE(profile_write(ini, "Fresh", "k", std::string("2")));
    EXPECT_EQ(profile_get(ini, "Fresh", "k"), "2");
    EXPECT_EQ(profile_get(ini, "Standard", "Units"), "7");

    // a failed write: the file and what is read stay as they were
    const std::string before = dir.read("roamkit.ini");
    platform::fail_write_after = 0;
    EXPECT_FALSE(profile_write(ini, "Standard", "Units", std::string("99")));
    platform::fail_write_after.reset();
    EXPECT_EQ(dir.read("roamkit.ini"), before);
    EXPECT_EQ(profile_get(ini, "Standard", "Units"), "7");

    // written by someone else, also in place with the same size
    dir.write("roamkit.ini", "[Standard]\r\nUnits=3\r\n");
    EXPECT_EQ(profile_get(ini, "Standard", "Units"), "3");
    EXPECT_EQ(profile_get(ini, "Fresh", "k", "none"), "none");
    {
        std::ofstream out(ini, std::ios::binary | std::ios::in);
        out.seekp(std::string("[Standard]\r\nUnits=").size());
        out << "4";
    }
    // (an edit by hand comes later than the program's write; the clock of file times may be coarser)
    std::filesystem::last_write_time(ini, std::filesystem::last_write_time(ini) + std::chrono::seconds(2));
    EXPECT_EQ(profile_get(ini, "Standard", "Units"), "4");
    std::filesystem::remove(ini);
    EXPECT_EQ(profile_get(ini, "Standard", "Units", "none"), "none");
    ASSERT_TRUE(profile_write(ini, "Standard", "Units", std::string("5")));
    EXPECT_EQ(dir.read("roamkit.ini"), "[Standard]\r\nUnits=5\r\n");
}
