// The settings file through the real start-up and the main window's commands: a file that cannot
// be written (read-only, a full disk) is told once and stays as it was, whatever command writes
// first; values the file cannot hold on one line never reach it; a second running instance's
// profiles are not overwritten; the profile menu's commands stay on the screen.
#include "core/lang.h"
#include "formats/formats.h"
#include "formats/selfil.h"
#include "mainwin_support.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/profile.h"
#include "platform/ui.h"

#include <QGuiApplication>
#include <QMenu>
#include <QStyle>
#include <QScreen>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <map>

using namespace mainwin;
using app::Form1;
namespace fs = std::filesystem;

namespace {

class SettingsKeep : public MainWinTest {
protected:
    void TearDown() override
    {
        platform::fail_write_after.reset();
        std::error_code ec;
        fs::permissions(dir.file("roamkit.ini"), fs::perms::owner_write, fs::perm_options::add, ec);
        formats::formats_reset();
        MainWinTest::TearDown();
    }
    // Two profiles, "Standard" active, each with a port and a home zone.
    void two_profiles_ini()
    {
        dir.write("roamkit.ini", "[Main]\r\nLang3= 0\r\nPr_act=Standard\r\nPr_0=Standard\r\nPr_1=Zwei\r\n"
                                 "[Standard]\r\nFlags= 0\r\nTime=+1 L3 L10\r\nPort= 1\r\n"
                                 "[Zwei]\r\nFlags= 0\r\nTime=+2\r\nPort= 2\r\n");
    }
    Form1& start_two()
    {
        two_profiles_ini();
        test::Scripted s;
        expect_about(s);
        return start(s);
    }
    std::string told() const
    {
        return core::lang_text(9420, "roamkit.ini", platform::utf8_to_1252(dir.path().string()));
    }
};

// The file dialog for reading waypoints, shown as the open command shows it, choosing `file`
// (a name in the proposed folder) with OK.
void choose_in_dialog(test::Scripted& s, const std::string& file)
{
    s.modal("selfil", [file](QWidget* w) {
        w->show();
        auto& d = *static_cast<formats::selfil*>(w);
        d.set_filnam_text(file);
        d.OK_Click(0);
        return platform::ModalAccepted;
    });
}

// One command that writes settings: what it asks before its first write, and the command.
struct WritePath {
    const char* name;
    std::function<void(test::Scripted&)> before;   // dialogs the command shows before it writes
    std::function<void(Form1&)> run;
    std::function<void(test::Scripted&)> after = nullptr;   // dialogs after its first write
};

std::vector<WritePath> write_paths(const std::string& existing_file)
{
    return {
        {"new profile", [](test::Scripted& s) { s.input("", "Neu1"); }, [](Form1& f) { f.prof_neu_Click(); }},
        {"delete profile", [](test::Scripted& s) { s.box_text(1230, vbOK); }, [](Form1& f) { f.prof_loesch_Click(); }},
        {"switch profile", nullptr, [](Form1& f) { f.prof_Click(1); }},
        {"options", nullptr, [](Form1& f) { f.backup_Click(); }},
        {"units", nullptr, [](Form1& f) { f.einh_alt_Click(1); }},
        {"home zone", nullptr, [](Form1& f) { f.Zeit_Z_Click(0); },
         [](test::Scripted& s) { s.box(""); }},   // the description of the zone
        {"language", nullptr, [](Form1& f) { f.m_lang_sel_Click(1); }},
        {"recent files", [existing_file](test::Scripted& s) { choose_in_dialog(s, existing_file); },
         [](Form1&) {
             core::selfil_name.clear();
             formats::selfil_show(1300, "W_O");
         }},
        {"window positions at the end", nullptr, [](Form1& f) { EXPECT_THROW(f.Ende_Click(), test::ProgramEnded); }},
    };
}

}   // namespace

// Whichever command writes first: one message naming the file and its folder, the command goes on
// as before (the profile shows as active, the end ends), every further write of the run says
// nothing more, and the file is byte for byte the one of the start.
TEST_F(SettingsKeep, ASettingsFileThatCannotBeWrittenIsToldOnceAndStaysAsItWas)
{
    enum class Block { ReadOnly, FullDisk };
    for (const Block block : {Block::ReadOnly, Block::FullDisk}) {
        const std::vector<WritePath> paths = write_paths(dir.file("list.wp").string());
        for (size_t first = 0; first < paths.size(); ++first) {
            SCOPED_TRACE(std::string(block == Block::ReadOnly ? "read-only, " : "full disk, ") + paths[first].name);
            reset_all();
            formats::formats_reset();
            Form1::unload();
            dir.write("list.wp", "");
            Form1& f = start_two();
            const std::string before = ini();
            if (block == Block::ReadOnly)
                fs::permissions(dir.file("roamkit.ini"), fs::perms::owner_write | fs::perms::group_write |
                                                             fs::perms::others_write,
                                fs::perm_options::remove);
            else platform::fail_write_after = 0;
            {
                test::Scripted s;
                if (paths[first].before) paths[first].before(s);
                s.box_text(9420);
                if (paths[first].after) paths[first].after(s);
                paths[first].run(f);
                EXPECT_TRUE(s.done());
                // the file and its folder named, in the language of the moment
                EXPECT_NE(std::find(s.shown.begin(), s.shown.end(), told()), s.shown.end());
                const size_t at = paths[first].name == std::string("delete profile") ? 1 : 0;   // after its question
                if (s.styles.size() > at) EXPECT_EQ(s.styles[at], platform::vbExclamation);
            }
            if (std::string(paths[first].name) == "new profile") {
                EXPECT_EQ(core::profil_akt, "Neu1");
                EXPECT_TRUE(f.prof.back()->isChecked());
            }
            // every other command that writes, afterwards: nothing more is said
            for (size_t i = 0; i < paths.size(); ++i) {
                if (i == first || std::string(paths[first].name).find("end") != std::string::npos) continue;
                if (std::string(paths[i].name).find("end") != std::string::npos) continue;
                if (std::string(paths[i].name) == "delete profile" && core::profil_max == 0) continue;
                SCOPED_TRACE(std::string("then ") + paths[i].name);
                test::Scripted s;
                if (paths[i].before) paths[i].before(s);
                if (paths[i].after) paths[i].after(s);
                paths[i].run(f);
                EXPECT_TRUE(s.done());
            }
            if (std::string(paths[first].name).find("end") == std::string::npos) {
                test::Scripted s;
                EXPECT_THROW(f.Ende_Click(), test::ProgramEnded);
            }
            platform::fail_write_after.reset();
            EXPECT_EQ(ini(), before);
            fs::permissions(dir.file("roamkit.ini"), fs::perms::owner_write, fs::perm_options::add);
        }
    }
}

// The writer itself takes no section, key or value that holds a line break or another control
// character: such a write leaves the file as it is and tells nothing (nothing failed on disk).
TEST_F(SettingsKeep, TheWriterNeverWritesALineBreakOrControlCharacter)
{
    start_settled();
    const std::string before = ini();
    const std::string bad[] = {"a\n[Standard]\nPort=7", "a\r\nb", "a\rb", "tab\there", std::string("nul\0x", 5),
                               "bell\x07", "del\x7f"};
    test::Scripted s;   // no box at all
    for (const std::string& b : bad) {
        SCOPED_TRACE(b);
        EXPECT_FALSE(core::ini_put("Main", "Last_W0", b + "|Waypoints"));
        EXPECT_FALSE(core::ini_put("Main", b, "1"));
        EXPECT_FALSE(core::ini_put(b, "Time", "+0"));
        EXPECT_FALSE(core::ini_delete_section(b));
        EXPECT_EQ(ini(), before);
    }
    // the high half of Windows-1252 is text, not control
    EXPECT_TRUE(core::ini_put("Main", "Last_W0", "/m\xe4p\x80/x.wp|Waypoints"));
    EXPECT_EQ(core::ini_get("Main", "Last_W0"), "/m\xe4p\x80/x.wp|Waypoints");
}

// Two running instances on one settings file (the second one's settings object reaches the file
// by another spelling of its path, so each keeps its own copy): a new profile takes the next
// index free in the file as it is now, and the menu shows the other's profile too; a delete
// works on the list as the file holds it.
TEST_F(SettingsKeep, ASecondInstancesNewProfileIsNotOverwritten)
{
    Form1& f = start_settled();
    const fs::path other = dir.path() / "." / "roamkit.ini";
    ASSERT_NE(other, core::ini_path());
    // the other instance reads the file, then adds its profile "Andere" as its own menu does
    ASSERT_EQ(platform::profile_get(other, "Main", "Pr_1"), "");
    ASSERT_TRUE(platform::profile_write(other, "Main", "Pr_1", "Andere"));
    ASSERT_TRUE(platform::profile_write(other, "Main", "Pr_act", "Andere"));
    ASSERT_TRUE(platform::profile_write(other, "Andere", "Time", "+3"));
    {
        test::Scripted s;
        s.input("", "Neu1");
        f.prof_neu_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(platform::profile_get(other, "Main", "Pr_0"), "Standard");
    EXPECT_EQ(platform::profile_get(other, "Main", "Pr_1"), "Andere");
    EXPECT_EQ(platform::profile_get(other, "Main", "Pr_2"), "Neu1");
    EXPECT_EQ(core::profil_max, 2);
    ASSERT_EQ(f.prof.size(), 3u);
    EXPECT_EQ(f.prof[1]->text().toStdString(), "Andere");
    EXPECT_EQ(f.prof[2]->text().toStdString(), "Neu1");
    EXPECT_FALSE(f.prof[1]->isChecked());
    EXPECT_TRUE(f.prof[2]->isChecked());
    // a name the other instance took meanwhile is taken
    ASSERT_TRUE(platform::profile_write(other, "Main", "Pr_3", "Dritte"));
    {
        test::Scripted s;
        s.input("", "dritte");
        s.box_text(1270);
        f.prof_neu_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(f.prof.size(), 4u);
    // the other instance deletes "Andere" (its last profile moves into the freed index); deleting
    // the active "Neu1" here then takes the list of the file
    ASSERT_TRUE(platform::profile_write(other, "Main", "Pr_1", "Dritte"));
    ASSERT_TRUE(platform::profile_write(other, "Main", "Pr_3", std::nullopt));
    ASSERT_TRUE(platform::profile_delete_section(other, "Andere"));
    {
        test::Scripted s;
        s.box_text(1230, vbOK);
        f.prof_loesch_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(platform::profile_get(other, "Main", "Pr_0"), "Standard");
    EXPECT_EQ(platform::profile_get(other, "Main", "Pr_1"), "Dritte");
    EXPECT_FALSE(platform::profile_has(other, "Main", "Pr_2"));
    EXPECT_EQ(core::profil_akt, "Dritte");
    EXPECT_EQ(core::profil_max, 1);
    ASSERT_EQ(f.prof.size(), 2u);
    EXPECT_EQ(f.prof[1]->text().toStdString(), "Dritte");
}

// With more profiles than the screen's height holds, the menu's commands below the separator stay
// on the screen (they were pushed off it, reachable only by keyboard): the profiles that do not
// fit follow in one scrolling list, every one of them once, also after profiles come and go.
TEST_F(SettingsKeep, WithThousandsOfProfilesTheMenusCommandsStayOnTheScreen)
{
    std::string main = "[Main]\r\nLang3= 0\r\nPr_act=P9999\r\n";
    for (int i = 0; i < 10000; ++i) main += "Pr_" + std::to_string(i) + "=P" + std::to_string(i) + "\r\n";
    dir.write("roamkit.ini", main + "[P9999]\r\nFlags= 0\r\nTime=+1\r\nPort= 1\r\n");
    test::Scripted s;
    expect_about(s);
    Form1& f = start(s);
    const auto check = [&](size_t profiles) {
        f.pr->popup(f.mapToGlobal(QPoint(0, 0)));
        const QRect screen = f.pr->screen()->availableGeometry();
        for (QAction* a : {f.prof_neu, f.prof_loesch}) {
            const QRect g = f.pr->actionGeometry(a).translated(f.pr->pos());
            EXPECT_TRUE(a->isVisible());
            EXPECT_TRUE(screen.contains(g)) << a->text().toStdString() << " at " << g.x() << "," << g.y() << " "
                                            << g.width() << "x" << g.height();
        }
        std::map<QAction*, int> seen;
        for (QMenu* m : {f.pr, f.prof_more})
            for (QAction* a : m->actions()) ++seen[a];
        ASSERT_EQ(f.prof.size(), profiles);
        for (size_t i = 0; i < profiles; ++i) EXPECT_EQ(seen[f.prof[i]], 1) << i;
        EXPECT_EQ(f.prof_more->style()->styleHint(QStyle::SH_Menu_Scrollable, nullptr, f.prof_more), 1);
        f.pr->hide();
    };
    ASSERT_EQ(f.prof.size(), 10000u);
    check(10000);
    {
        test::Scripted d;
        d.box_text(1230, vbOK);
        f.prof_loesch_Click();
    }
    {
        test::Scripted n;
        n.input("", "Neu1");
        f.prof_neu_Click();
        n.input("", "Neu2");
        f.prof_neu_Click();
    }
    ASSERT_EQ(f.prof.size(), 10001u);
    check(10001);
}
