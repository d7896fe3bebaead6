/*
 * Checks the text lookup that reads numbered, tab-separated records from roamkit.res, with
 * roamkit.txt as the source it is built from. Each fixture writes both files into a test program
 * folder and calls lang_reset, so the next lang_text loads them afresh. lang_akt picks the field
 * of each record, and '#' marks in a text are filled by the arguments. The tests also cover the
 * language menu hook, messages for missing or damaged files, window texting from "Tag" properties,
 * and the generation mode. The tests also check that the built file decodes back to its source.
 */
#include "core/hooks.h"
#include "core/lang.h"
#include "core/lang_header.h"
#include "core/globals.h"
#include "platform/colors.h"
#include "platform/fileio.h"
#include "platform/paths.h"
#include "support/progdir.h"
#include "support/scripted.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using namespace core;
using platform::vbOK;

namespace {

// Each record is a number, a tab, then one field per language separated by tabs, ending in CRLF;
// the header record 203 names the languages. Record 102 has both fields empty, 101 has an empty
// English field, and 150 has only a third field, "fr".
const char* kTxt =
    "203\tDeutsch\tEnglish\tFran\xe7"
    "ais\r\n"
    "11\tDeutsch\tEnglish\tFran\xe7"
    "ais\r\n"
    "\r\n"
    "100\teins # zwei # drei #\tone # two # three #\r\n"
    "101\tx#y\t\r\n"
    "102\t\t\r\n"
    "103\tDer Track # wurde ge\xe4ndert.\tTrack #changed (#).\r\n"
    "104\t# Seiten, fertig\t# pages, done\r\n"
    "120\tKnopf\tButton\r\n"
    "130\tHinweis\tTip\r\n"
    "140\tFeld\tField\r\n"
    "150\tnur deutsch\t\tfr\r\n";

class Lang : public ::testing::Test {
protected:
    test::ProgramDir dir{false};
    // Collects each (index, name) pair the loader hands to hooks.lang_menu_add.
    std::vector<std::pair<int, std::string>> menu;
    void SetUp() override
    {
        install(kTxt);
        // Menu items are made at the first lookup, not by install, so a hook set after install
        // still receives them.
        hooks.lang_menu_add = [this](int i, const std::string& c) { menu.emplace_back(i, c); };
    }
    void TearDown() override
    {
        // The hook and the command line are global, so they are cleared here to keep one test from
        // steering the next.
        hooks.lang_menu_add = nullptr;
        platform::set_command_line("");
    }
    void install(const std::string& txt)
    {
        // The source and its encoded form are written together, so the generation-mode test finds
        // the source's timestamp next to the built file.
        dir.write("roamkit.txt", txt);
        dir.write("roamkit.res", lang_encode(txt));
        lang_reset();
    }
};

}   // namespace

TEST_F(Lang, PlaceholdersAreFilledInOrder)
{
    lang_akt = 1;
    EXPECT_EQ(lang_text(100, "1", 2, 3.5), "one 1 two 2 three 3.5");
    // The argument count must match the '#' count: two or no arguments for the three '#' of text
    // 100 give the missing-text message instead.
    EXPECT_EQ(lang_text(100, "a", "b"), "Missing text 100");
    EXPECT_EQ(lang_text(100), "Missing text 100");
    EXPECT_EQ(lang_text(100, "#", "#", "#"), "one # two # three #");
    // a "#" inside an argument is the argument's own character: a name with "#" stays whole,
    // the next argument fills the text's next "#", and a text with one "#" needs one argument
    lang_akt = 0;
    EXPECT_EQ(lang_text(101, "1#2", "Z"), "x1#2y");
    // The one argument, which contains a '#', fills the single '#' of "x#y" whole; its own '#' is
    // not filled again.
    EXPECT_EQ(lang_text(101, "H\xfctte #2"), "xH\xfctte #2y");
    lang_akt = 1;
    EXPECT_EQ(lang_text(100, "#1", "a#", "#"), "one #1 two a# three #");
    // The empty first argument takes its '#' and the blank after "one" with it, while the later
    // "#" argument is printed as text.
    EXPECT_EQ(lang_text(100, "", "#", ""), "one two # three");
}

// An empty argument goes with one blank beside it: no double blank inside, none at either end.
TEST_F(Lang, AnEmptyArgumentLeavesItsPlaceAndOneBlankOut)
{
    lang_akt = 1;
    // Trace: "one # two # three #" with all three empty gives "one two three"; each '#' between
    // blanks loses one blank, and the last also loses its blank before the end.
    EXPECT_EQ(lang_text(100, "", "", ""), "one two three");
    EXPECT_EQ(lang_text(100, "1", "", "3"), "one 1 two three 3");
    // Beside "#changed" there is a blank only before the '#', so that blank stays; "(#)" has none
    // beside it and becomes "()".
    EXPECT_EQ(lang_text(103, "", ""), "Track changed ().");
    // A '#' at the start loses the blank after it, so no blank leads the text.
    EXPECT_EQ(lang_text(104, ""), "pages, done");
    lang_akt = 0;
    EXPECT_EQ(lang_text(101, ""), "xy");
    EXPECT_EQ(lang_text(103, ""), "Der Track wurde ge\xe4ndert.");
}

TEST_F(Lang, MissingTextsAndFallbackToLanguageZero)
{
    lang_akt = 1;
    // An empty field in the chosen language falls back to the German field, and the argument still
    // fills its '#'.
    EXPECT_EQ(lang_text(101, "q"), "xqy");           // empty English field: German text
    EXPECT_EQ(lang_text(102), "Missing text 102");   // both empty
    EXPECT_EQ(lang_text(999), "Missing text 999");
    EXPECT_EQ(lang_text(-1), "Missing text -1");
    EXPECT_EQ(lang_text(40000), "Missing text 40000");
    lang_akt = 2;
    // Language 2 reads the third field; record 120 has no third field and so gives the German
    // text.
    EXPECT_EQ(lang_text(150), "fr");
    EXPECT_EQ(lang_text(120), "Knopf");
}

TEST_F(Lang, SwitchingLanguageReloadsButCreatesMenuItemsOnce)
{
    lang_akt = 0;
    EXPECT_EQ(lang_text(120), "Knopf");
    // lang_anz counts the languages after the first: the header names three, so 2, and each of
    // these gets a menu item.
    EXPECT_EQ(lang_anz, 2);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0], std::make_pair(1, std::string("English")));
    EXPECT_EQ(menu[1], std::make_pair(2, std::string("Fran\xe7"
                                                     "ais")));
    lang_akt = 1;
    EXPECT_EQ(lang_text(120), "Button");
    EXPECT_EQ(lang_text(11), "English");
    // Switching to language 1 reloads the texts, but the menu still holds only the first two
    // items.
    EXPECT_EQ(menu.size(), 2u);
}

TEST_F(Lang, LanguageBeyondTheFileFallsBackToZero)
{
    lang_akt = 7;
    // A language number the file has no field for is set back to 0 before the lookup, so German is
    // returned.
    EXPECT_EQ(lang_text(120), "Knopf");
    EXPECT_EQ(lang_akt, 0);
}

// The number from the settings file comes after the first load (the main window is texted while
// it is made): it is taken back to the first language before a text is looked up with it, as a
// field number that each text's fields would be walked for.
TEST_F(Lang, ALanguageBeyondTheFileAfterTheFirstLoadFallsBackBeforeTheLookup)
{
    lang_akt = 0;
    EXPECT_EQ(lang_text(120), "Knopf");
    lang_akt = 1000000;
    EXPECT_EQ(lang_text(120), "Knopf");
    EXPECT_EQ(lang_akt, 0);
    lang_akt = -5;
    EXPECT_EQ(lang_text(120), "Knopf");
    EXPECT_EQ(lang_akt, 0);
}

TEST_F(Lang, MissingOrDamagedFilesGiveTheirMessages)
{
    // the program ends with a failure code
    const auto ends_failing = [] {
        try {
            lang_text(120);
        } catch (const test::ProgramEnded& e) {
            return e.code != 0;
        }
        return false;
    };
    {
        std::filesystem::remove(dir.file("roamkit.res"));
        test::Scripted s;
        // The scripted box expects this exact message; the missing file then ends the program.
        s.box("File roamkit.res not found in the folder " + dir.path().string(), vbOK, true);
        EXPECT_TRUE(ends_failing());
    }
    {
        install(kTxt);
        std::string res = lang_encode(kTxt);
        // Dropping the last three bytes leaves a record that cannot be read to its end.
        dir.write("roamkit.res", res.substr(0, res.size() - 3));
        test::Scripted s;
        s.box("res reading error: " + dir.file("roamkit.res").string(), vbOK, true);
        EXPECT_TRUE(ends_failing());
    }
    {
        install(kTxt);
        dir.write("roamkit.res", lang_encode("202\tDeutsch\r\n120\tKnopf\r\n"));
        test::Scripted s;
        // A header number other than 203 is reported, yet the records are still loaded and used.
        s.box("Wrong res file for 203", vbOK, true);
        EXPECT_EQ(lang_text(120), "Knopf");
    }
    {
        install(kTxt);
        dir.write("roamkit.res", lang_encode("203\tDeutsch\r\n120\tKnopf\r\n120\tTaste\r\n"));
        test::Scripted s;
        s.box("Double text at 120 in the file roamkit.res in the folder " + dir.path().string(), vbOK, true);
        // With two records numbered 120, the message names the number and the later record wins.
        EXPECT_EQ(lang_text(120), "Taste");
    }
    {
        install(kTxt);
        // Two bytes that form no readable header give the same reading error as a cut-off file.
        dir.write("roamkit.res", std::string("\xff\xff", 2));
        test::Scripted s;
        s.box("res reading error: " + dir.file("roamkit.res").string(), vbOK, true);
        EXPECT_TRUE(ends_failing());
    }
}

TEST_F(Lang, LongRecordsAndEveryByteDecode)
{
    std::string bytes;
    for (int i = 0; i < 6000; ++i) {
        // Each step adds 7 modulo 224, so the bytes run 32, 39, 46, … and repeat every 32
        // characters; the record is far longer than any line in kTxt.
        char c = char(32 + (i * 7) % 224);
        bytes += c == '\t' ? 'x' : c;
    }
    install("203\tDeutsch\r\n200\t" + bytes + "\r\n");
    EXPECT_EQ(lang_text(200), bytes);
}

// A file whose records are not in order keeps every text: the table reaches the highest number.
TEST_F(Lang, TextsAboveTheLastRecordAreKept)
{
    // Record 5000 comes before 12, so the table is sized to the highest number seen, not to the
    // last record read.
    install("203\tDeutsch\r\n5000\thoch\r\n12\tniedrig\r\n");
    EXPECT_EQ(lang_text(12), "niedrig");
    EXPECT_EQ(lang_text(5000), "hoch");
    EXPECT_EQ(lang_text(5001), "Missing text 5001");
}

TEST_F(Lang, WindowsAreTextedFromTheirTags)
{
    lang_akt = 1;
    QDialog w;
    w.setProperty("Tag", "100");
    auto* b = new QPushButton("old", &w);
    // Two numbers in a tag give the button's text (120) and its tooltip (130).
    b->setProperty("Tag", "120 130");
    auto* e = new QLineEdit("content", &w);
    // For a line edit the single number gives only the tooltip; its content is kept.
    e->setProperty("Tag", "140");
    platform::set_back_color(&w, 0xFFFF00);
    back_col = 0xC0C0C0;
    form_texts_set(&w);
    // The window title gets text 100 with its '#' marks unfilled, because no arguments are passed
    // here.
    EXPECT_EQ(w.windowTitle().toStdString(), "one # two # three #");
    EXPECT_EQ(b->text().toStdString(), "Button");
    EXPECT_EQ(b->toolTip().toStdString(), "Tip");
    EXPECT_EQ(e->text().toStdString(), "content");
    EXPECT_EQ(e->toolTip().toStdString(), "Field");
    // Texting the window also gives it the global back_col in place of its own colour.
    EXPECT_EQ(*platform::back_color(&w), 0xC0C0C0);

    QDialog empty;
    empty.setWindowTitle("keep");
    empty.setProperty("Tag", "120");
    platform::set_back_color(&empty, 0xFFFF00);
    form_texts_set(&empty);
    // This dialog, which has no child widgets, keeps both its title and its colour.
    EXPECT_EQ(empty.windowTitle().toStdString(), "keep");
    EXPECT_EQ(*platform::back_color(&empty), 0xFFFF00);
}

TEST_F(Lang, GenerationModeRebuildsOnlyANewerSource)
{
    // This command line switches the loader into generation mode, which the test checks through
    // lang_build_mode.
    platform::set_command_line("$$$txt_mak$$$");
    // source older than the built file: nothing rebuilt, missing texts are reported
    auto res = dir.file("roamkit.res");
    // The source is dated an hour before the built file, so it counts as older and is not rebuilt.
    std::filesystem::last_write_time(dir.file("roamkit.txt"),
                                     std::filesystem::last_write_time(res) - std::chrono::hours(1));
    {
        test::Scripted s;
        s.box("Missing text 777", vbOK, true);
        EXPECT_EQ(lang_text(777), "Missing text 777");
    }
    EXPECT_TRUE(lang_build_mode);
    // a newer source is rebuilt after the question
    lang_reset();
    dir.write("roamkit.txt", std::string(kTxt) + "777\tneu\tnew\r\n");
    std::filesystem::last_write_time(dir.file("roamkit.txt"),
                                     std::filesystem::last_write_time(res) + std::chrono::hours(1));
    {
        test::Scripted s;
        s.box("File roamkit.res will be renewed", vbOK, true);
        EXPECT_EQ(lang_text(777), "neu");
        // Rebuilding the newer source beeps exactly once and then serves the new text 777.
        EXPECT_EQ(s.beeps, 1);
    }
}

TEST(LangFiles, BuiltResourceDecodesToTheSourceRecords)
{
    auto txt = platform::read_file(std::filesystem::path(ROAMKIT_DATA_DIR) / "roamkit.txt");
    auto res = platform::read_file(std::filesystem::path(ROAMKIT_BUILD_DIR) / "roamkit.res");
    ASSERT_TRUE(txt && res);
    std::string header;
    std::vector<LangRecord> recs;
    lang_decode(*res, header, recs);
    // Rejoining the header and every record with tabs and CRLF must give the shipped source byte
    // for byte.
    std::string rebuilt = header + "\r\n";
    for (auto& r : recs) rebuilt += std::to_string(r.number) + "\t" + r.text + "\r\n";
    EXPECT_EQ(rebuilt, *txt);
    // the numbers ascend, so none is cut off as lying above the last record
    for (size_t i = 1; i < recs.size(); ++i) EXPECT_LT(recs[i - 1].number, recs[i].number);
}

TEST(LangFiles, TheHeaderAloneIsTheWholeDecodingsHeader)
{
    // The shipped file, and a small one; a header cut short is a reading error either way.
    auto shipped = platform::read_file(std::filesystem::path(ROAMKIT_BUILD_DIR) / "roamkit.res");
    ASSERT_TRUE(shipped);
    for (const std::string& res : {*shipped, lang_encode(kTxt)}) {
        std::string header;
        std::vector<LangRecord> recs;
        lang_decode(res, header, recs);
        // Reading only the header must give the same header text as a full decode.
        EXPECT_EQ(lang_decode_header(res), header);
        EXPECT_EQ(header.substr(0, 4), "203\t");
        // A prefix as long as the decoded header is too short to decode the header, and so is a
        // single byte; both throw.
        EXPECT_THROW(lang_decode_header(res.substr(0, header.size())), std::runtime_error);
        EXPECT_THROW(lang_decode_header(res.substr(0, 1)), std::runtime_error);
    }
}
