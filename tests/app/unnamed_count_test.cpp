// The open dialog's count of files whose names are not valid UTF-8: every name that is not valid
// UTF-8 (by the rules of RFC 3629: no overlong forms, no encoded surrogates, nothing beyond
// U+10FFFF) is counted, and no name that is valid UTF-8 is, however odd its characters.
#include "selfil_probe.h"

#include "core/lang.h"
#include "formats/selfil.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

using formats::selfil;
namespace fs = std::filesystem;

namespace {

class UnnamedCount : public selfilprobe::FormatsStarted {
protected:
    // The description the open dialog shows for folder `folder` with the name field emptied.
    std::string described(const std::string& folder, bool* can_open = nullptr)
    {
        core::ini_put("Main", "Last_W0", path(folder + "/x.wp") + "|Waypoints");
        core::wayp_file.clear();
        std::string told;
        test::Scripted s;
        s.modal("selfil", [&](QWidget* w) {
            return selfilprobe::worked(w, [&](selfil& d) {
                d.filnam->setFocus();
                d.filnam->lineEdit()->selectAll();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                told = d.beschr_text();
                if (can_open) *can_open = d.OK[0]->isEnabled();
            });
        });
        app::Form1::instance().Wayp_Datei_lesen_Click();
        EXPECT_TRUE(s.done());
        return told;
    }
    void make(const std::string& folder, const std::vector<std::string>& names)
    {
        fs::create_directory(dir.file(folder));
        for (const std::string& n : names) std::ofstream(dir.path() / folder / n) << "";
    }
};

bool mentions_count(const std::string& d) { return d.find(core::lang_text(9710, "").substr(0, 20)) != std::string::npos; }

TEST_F(UnnamedCount, NamesThatAreNotUtf8AreCountedAndOnlyThey)
{
    const struct {
        const char* what;
        std::vector<std::string> names;
        int counted;   // 0: nothing said
    } cases[] = {
        {"none", {"tour.wp", "route.wp"}, 0},
        {"one among valid names", {"caf\xE9.wp", "tour.wp"}, 1},
        {"only such names", {"caf\xE9.wp", "\xFC" "ber.wp", "\xFF\xFE.wp"}, 3},
        {"valid names with odd characters",
         {"\xEF\xBB\xBF" "bom.wp",             // a byte order mark at the start
          "non\xEF\xBF\xBE.wp",                // U+FFFE, a noncharacter
          "non\xEF\xB7\x90.wp",                // U+FDD0
          "last\xF4\x8F\xBF\xBF.wp",           // U+10FFFF
          "emoji\xF0\x9F\x98\x80.wp",          // U+1F600
          "e\xCC\x81.wp",                      // e and a combining accent
          "ctl\x01\x1F.wp",                    // control characters
          "line\nbreak.wp",                    // a line break
          "rep\xEF\xBF\xBD.wp",                // U+FFFD itself
          "del\x7F.wp"},
         0},
        {"forms valid UTF-8 forbids",
         {"over\xC0\xAF.wp",                   // overlong "/"
          "over\xE0\x80\xAF.wp",               // overlong, three bytes
          "sur\xED\xA0\x80.wp",                // an encoded surrogate (CESU-8)
          "big\xF4\x90\x80\x80.wp",            // beyond U+10FFFF
          "five\xF8\x88\x80\x80\x80.wp",       // a five-byte form
          "cut\xE2\x82.wp",                    // a form cut short
          "lone\x80.wp"},                      // a continuation byte alone
         7},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "f" + std::to_string(i++);
        make(folder, c.names);
        const std::string d = described(folder);
        if (c.counted) {
            EXPECT_NE(d.find(core::lang_text(9710, std::to_string(c.counted))), std::string::npos) << d;
        } else {
            EXPECT_FALSE(mentions_count(d)) << d;
        }
    }
}

// Folders under such names are no files to open: they are not counted, the files beside them are.
TEST_F(UnnamedCount, FoldersUnderSuchNamesAreNotCountedAsFiles)
{
    make("sub", {"caf\xE9.wp", "tour.wp"});
    fs::create_directory(dir.path() / "sub" / "Ordner\xE9");
    fs::create_directory(dir.path() / "sub" / "\xFC" "ber");
    EXPECT_NE(described("sub").find(core::lang_text(9710, "1")), std::string::npos);
    make("onlysub", {"tour.wp"});
    fs::create_directory(dir.path() / "onlysub" / "Ordner\xE9");
    EXPECT_FALSE(mentions_count(described("onlysub")));
}

// A folder whose entries cannot be listed has no names to count: nothing is said of them.
TEST_F(UnnamedCount, AFolderThatCannotBeReadSaysNothingOfNames)
{
    make("zu", {"caf\xE9.wp"});
    fs::permissions(dir.file("zu"), fs::perms::owner_read, fs::perm_options::remove);
    if (::access(dir.file("zu").c_str(), R_OK) == 0) {
        fs::permissions(dir.file("zu"), fs::perms::owner_read, fs::perm_options::add);
        GTEST_SKIP() << "the folder stays readable (run as the administrator)";
    }
    const std::string d = described("zu");
    fs::permissions(dir.file("zu"), fs::perms::owner_read, fs::perm_options::add);
    EXPECT_FALSE(mentions_count(d)) << d;
}

}   // namespace
