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

#include <cerrno>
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
        platform::file_fault.reset();
        std::error_code ec;
        fs::permissions(dir.file("roamkit.ini"), fs::perms::owner_write, fs::perm_options::add, ec);
        formats::formats_reset();
        MainWinTest::TearDown();
    }
    // Two profiles, "Standard" active, each with a port and a home zone.
    void two_profiles_ini()
    {
        dir.write("roamkit.ini",
                  "[Main]\r\nLang3= 0\r\nPr_act=Standard\r\nPr_0=Standard\r\nPr_1=Zwei\r\n"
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
                fs::permissions(dir.file("roamkit.ini"),
                                fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                                fs::perm_options::remove);
            else platform::fail_write_after = 0;
            {
                test::Scripted s;
                if (paths[first].before) paths[first].before(s);
                s.box("");   // the message (its text checked below)
                if (paths[first].after) paths[first].after(s);
                paths[first].run(f);
                EXPECT_TRUE(s.done());
                // the file and its folder named, in the language of the moment, and why where
                // the system said it
                const std::string expected =
                    block == Block::ReadOnly ? told() + core::crlf + core::lang_text(9706) : told();
                EXPECT_NE(std::find(s.shown.begin(), s.shown.end(), expected), s.shown.end());
                const size_t at = paths[first].name == std::string("delete profile") ? 1 : 0;   // after its question
                if (s.styles.size() > at) {
                    EXPECT_EQ(s.styles[at], platform::vbExclamation);
                }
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
                // the new profile (made before, first or among these) never reached the file:
                // deleting it, the active profile, says that it is not there
                if (std::string(paths[i].name) == "delete profile") s.box(core::lang_text(9460, "Neu1"), vbOK, true);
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

// Why the settings cannot be kept is told as a failed save tells it: the line of the reason the
// system gave under text 9420 (none where the system gave none).
TEST_F(SettingsKeep, ASettingsFileThatCannotBeWrittenIsToldWithItsReason)
{
    const struct {
        const char* what;
        bool read_only;   // the file's write permission taken away
        int error;        // else the error the system gives when the new file is made
        int reason;       // the reason's text, 0: none
    } cases[] = {
        {"the file is read-only", true, 0, 9706},
        {"the folder is read-only", false, EACCES, 9702},
        {"a read-only file system", false, EROFS, 9702},
        {"the disk is full", false, ENOSPC, 9703},
        {"the disk is full (quota)", false, EDQUOT, 9703},
        {"an input/output error", false, EIO, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_all();
        Form1::unload();
        Form1& f = start_two();
        const std::string before = ini();
        if (c.read_only)
            fs::permissions(dir.file("roamkit.ini"),
                            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        else platform::file_fault = platform::FileFault{1, c.error, true, 0};
        {
            test::Scripted s;
            s.box(told() + (c.reason ? core::crlf + core::lang_text(c.reason) : std::string()), vbOK, true);
            f.backup_Click();   // an option changed
            EXPECT_TRUE(s.done());
        }
        platform::file_fault.reset();
        fs::permissions(dir.file("roamkit.ini"), fs::perms::owner_write, fs::perm_options::add);
        EXPECT_EQ(ini(), before);
    }
}

// The writer itself takes no section, key or value that holds a line break or another control
// character: such a write leaves the file as it is and tells nothing (nothing failed on disk).
TEST_F(SettingsKeep, TheWriterNeverWritesALineBreakOrControlCharacter)
{
    start_settled();
    const std::string before = ini();
    const std::string bad[] = {"a\n[Standard]\nPort=7",  "a\r\nb",   "a\rb",   "tab\there",
                               std::string("nul\0x", 5), "bell\x07", "del\x7f"};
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
            EXPECT_TRUE(screen.contains(g))
                << a->text().toStdString() << " at " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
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

// Another running instance deletes a profile while this one's menu still lists it. Picking it
// here says that it is gone and the menu follows the file; no name of the list is overwritten,
// no profile is made up, the active one stays. A profile that moved to another index (the last
// one takes a deleted one's place) is switched to by its name, and deleting the active profile
// that the other instance deleted already says so too.
TEST_F(SettingsKeep, AProfilePickedFromAStaleMenuIsToldAndNothingIsOverwritten)
{
    dir.write("roamkit.ini",
              "[Main]\r\nLang3= 0\r\nPr_act=Erst\r\nPr_0=Erst\r\nPr_1=Zwei\r\nPr_2=Drei\r\n"
              "[Erst]\r\nFlags= 0\r\nTime=+1\r\nPort= 1\r\n"
              "[Zwei]\r\nFlags= 1\r\nTime=+2\r\nPort= 2\r\n"
              "[Drei]\r\nFlags= 2\r\nTime=+3\r\nPort= 3\r\n");
    Form1* f = nullptr;
    {
        test::Scripted s;
        expect_about(s);
        f = &start(s);
    }
    ASSERT_EQ(f->prof.size(), 3u);
    const fs::path other = dir.path() / "." / "roamkit.ini";
    ASSERT_NE(other, core::ini_path());
    const auto list = [&] {
        std::vector<std::string> v;
        for (int i = 0; platform::profile_has(other, "Main", "Pr_" + std::to_string(i)); ++i)
            v.push_back(platform::profile_get(other, "Main", "Pr_" + std::to_string(i)));
        return v;
    };
    const auto menu = [&] {
        std::vector<std::string> v;
        for (QAction* a : f->prof) v.push_back(a->text().toStdString() + (a->isChecked() ? "*" : ""));
        return v;
    };

    // the other instance deletes "Drei" (the last one)
    ASSERT_TRUE(platform::profile_write(other, "Main", "Pr_2", std::nullopt));
    ASSERT_TRUE(platform::profile_delete_section(other, "Drei"));
    {
        test::Scripted s;
        s.box(core::lang_text(9460, "Drei"), vbOK, true);
        f->prof_Click(2);
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(list(), (std::vector<std::string>{"Erst", "Zwei"}));
    EXPECT_EQ(platform::profile_get(other, "Main", "Pr_act"), "Erst");
    EXPECT_FALSE(platform::profile_has(other, "Standard", "Time"));
    EXPECT_FALSE(platform::profile_has(other, "Drei", "Port"));
    EXPECT_EQ(platform::profile_get(other, "Erst", "Port"), "1");
    EXPECT_EQ(core::profil_akt, "Erst");
    EXPECT_EQ(core::gar_port, 1);
    EXPECT_EQ(menu(), (std::vector<std::string>{"Erst*", "Zwei"}));

    // the other instance adds "Vier" and deletes "Erst": "Vier" takes index 0; this menu still
    // shows "Zwei" at index 1, which is where it stands, and "Erst" at index 0, which is gone
    ASSERT_TRUE(platform::profile_write(other, "Main", "Pr_2", "Vier"));
    ASSERT_TRUE(platform::profile_write(other, "Vier", "Port", " 4"));
    ASSERT_TRUE(platform::profile_write(other, "Main", "Pr_0", "Vier"));
    ASSERT_TRUE(platform::profile_write(other, "Main", "Pr_2", std::nullopt));
    ASSERT_TRUE(platform::profile_delete_section(other, "Erst"));
    {
        test::Scripted s;
        s.box(core::lang_text(9460, "Erst"), vbOK, true);
        f->prof_Click(0);
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(list(), (std::vector<std::string>{"Vier", "Zwei"}));
    EXPECT_EQ(menu(), (std::vector<std::string>{"Vier", "Zwei"}));
    {
        test::Scripted s;
        f->prof_Click(0);
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(core::profil_akt, "Vier");
    EXPECT_EQ(core::gar_port, 4);
    EXPECT_EQ(platform::profile_get(other, "Main", "Pr_act"), "Vier");
    EXPECT_EQ(menu(), (std::vector<std::string>{"Vier*", "Zwei"}));

    // the other instance deletes "Vier", the profile active here; deleting it here says so
    ASSERT_TRUE(platform::profile_write(other, "Main", "Pr_0", "Zwei"));
    ASSERT_TRUE(platform::profile_write(other, "Main", "Pr_1", std::nullopt));
    ASSERT_TRUE(platform::profile_delete_section(other, "Vier"));
    {
        test::Scripted s;
        s.box_text(1230, vbOK);
        s.box(core::lang_text(9460, "Vier"), vbOK, true);
        f->prof_loesch_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(list(), (std::vector<std::string>{"Zwei"}));
    EXPECT_EQ(menu(), (std::vector<std::string>{"Zwei"}));
    EXPECT_EQ(platform::profile_get(other, "Zwei", "Port"), "2");
}

// Profile names in quotes, as the new-profile command takes them: the list, the active profile
// and the profile's section name one profile, so its settings (options, port) are there at the
// next start and after a switch, and deleting it deletes its section.
TEST_F(SettingsKeep, QuotedProfileNamesKeepTheirSettingsAtTheNextStart)
{
    Form1* f = &start_settled();
    const std::vector<std::pair<std::string, bool>> profiles = {
        {"'Reise'", true}, {"\"Tour\"", false}, {"\"a\" 'b'", true}, {"''", false}, {"\"\"x\"\"", true}};
    // each new profile copies the one before it, then turns the backup option over
    for (const auto& [name, backup] : profiles) {
        test::Scripted s;
        s.input("", name);
        f->prof_neu_Click();
        f->backup_Click();
        EXPECT_TRUE(s.done()) << name;
        EXPECT_EQ(core::profil_akt, name);
        EXPECT_EQ(core::backup_on, backup);
    }
    // the next start
    reset_all();
    app::instance_lock_dir = dir.path();
    {
        test::Scripted s;
        expect_about(s);   // a profile read as another name would have no port, and the start would ask
        f = &start(s);
    }
    const std::string last = profiles.back().first;
    EXPECT_EQ(core::profil_akt, last);
    EXPECT_EQ(core::backup_on, profiles.back().second);
    EXPECT_EQ(core::gar_port, 1);
    ASSERT_EQ(f->prof.size(), profiles.size() + 1);
    for (size_t i = 0; i < profiles.size(); ++i) {
        const auto& [name, backup] = profiles[i];
        EXPECT_EQ(f->prof[i + 1]->text().toStdString(), name);
        test::Scripted s;
        f->prof_Click(int(i) + 1);
        EXPECT_TRUE(s.done());
        EXPECT_EQ(core::profil_akt, name);
        EXPECT_EQ(core::backup_on, backup) << name;
        EXPECT_EQ(core::gar_port, 1) << name;
    }
    // deleting the active one (the last) takes its section
    {
        test::Scripted s;
        s.box_text(1230, vbOK);
        f->prof_loesch_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_TRUE(platform::profile_keys(core::ini_path(), last).empty());
    EXPECT_EQ(core::profile_list().size(), profiles.size());
}
