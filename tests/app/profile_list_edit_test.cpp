// The profile list as a user may leave it in the settings file (edited by hand, or by another
// running instance): the start-up and the commands that write a profile act on the list the file
// holds, and a lock file left behind by an instance that ended without removing it does not stop
// the writes.
#include "core/lang.h"
#include "mainwin_support.h"
#include "platform/profile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSysInfo>
#include <QProcess>

#include <filesystem>

using namespace mainwin;
using app::Form1;
namespace fs = std::filesystem;

namespace {

class ProfileListEdit : public MainWinTest {
protected:
    std::vector<std::string> file_list() const
    {
        std::vector<std::string> v;
        for (int i = 0; platform::profile_has(core::ini_path(), "Main", "Pr_" + std::to_string(i)); ++i)
            v.push_back(platform::profile_get(core::ini_path(), "Main", "Pr_" + std::to_string(i)));
        return v;
    }
};

// The key naming the active profile taken out by hand (or naming a profile the list no longer
// holds): the listed profiles and their settings stay, and one of them is the active profile.
TEST_F(ProfileListEdit, AListWithoutAUsableActiveProfileKeepsItsProfiles)
{
    const std::string sections =
        "[Erst]\r\nFlags= 0\r\nTime=+1\r\nPort= 1\r\n"
        "[Zwei]\r\nFlags= 0\r\nTime=+2\r\nPort= 2\r\n";
    const struct {
        const char* what;
        std::string main;
        std::string gone;   // the active profile named that is told as not in the list
    } cases[] = {
        {"no active key", "[Main]\r\nLang3= 0\r\nPr_0=Erst\r\nPr_1=Zwei\r\n", ""},
        {"an empty active key", "[Main]\r\nLang3= 0\r\nPr_act=\r\nPr_0=Erst\r\nPr_1=Zwei\r\n", ""},
        {"the active one gone from the list",
         "[Main]\r\nLang3= 0\r\nPr_act=Weg\r\nPr_0=Erst\r\nPr_1=Zwei\r\n[Weg]\r\nPort= 3\r\n", "Weg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_all();
        app::instance_lock_dir = dir.path();
        dir.write("roamkit.ini", c.main + sections);
        Form1* f = nullptr;
        {
            test::Scripted s;
            expect_about(s);   // a listed profile has its port: nothing else is asked
            if (!c.gone.empty()) s.box(core::lang_text(9460, c.gone), vbOK, true);
            f = &start(s);
        }
        EXPECT_EQ(file_list(), (std::vector<std::string>{"Erst", "Zwei"}));
        EXPECT_EQ(platform::profile_get(core::ini_path(), "Erst", "Port"), "1");
        EXPECT_EQ(core::profil_akt, "Erst");
        EXPECT_EQ(core::gar_port, 1);
        EXPECT_EQ(platform::profile_get(core::ini_path(), "Main", "Pr_act"), "Erst");
        ASSERT_EQ(f->prof.size(), 2u);
        EXPECT_TRUE(f->prof[0]->isChecked());
        EXPECT_FALSE(platform::profile_has(core::ini_path(), "Standard", "Time"));
        Form1::unload();
    }
}

// A lock file left by an instance that ended without removing it (its process is gone, or the
// file was left empty long ago): the next write takes it over at once and is not lost.
TEST_F(ProfileListEdit, ALockFileLeftByAnEndedInstanceDoesNotStopAWrite)
{
    start_settled();
    QProcess gone;
    gone.start("true", {});
    ASSERT_TRUE(gone.waitForFinished());
    const qint64 dead_pid = gone.processId() ? gone.processId() : 999999;
    const std::string lock = core::ini_path().string() + ".lock";
    const struct {
        const char* what;
        std::string bytes;
        bool old;
    } cases[] = {
        {"its process has ended",
         std::to_string(dead_pid == 0 ? 999999 : dead_pid) + "\n" + QCoreApplication::applicationName().toStdString() +
             "\n" + QSysInfo::machineHostName().toStdString() + "\n",
         false},
        {"a pid that was never given", "2147483000\nroamkit\n" + QSysInfo::machineHostName().toStdString() + "\n",
         false},
        {"an empty lock an hour old", "", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("roamkit.ini.lock", c.bytes);
        if (c.old) fs::last_write_time(lock, fs::file_time_type::clock::now() - std::chrono::hours(1));
        QElapsedTimer t;
        t.start();
        test::Scripted s;
        const std::string value = "wert " + std::to_string(++n);
        EXPECT_TRUE(core::ini_put("Standard", "probe", value));
        EXPECT_TRUE(s.done());
        EXPECT_LT(t.elapsed(), 5000);
        EXPECT_EQ(platform::profile_get(dir.path() / "." / "roamkit.ini", "Standard", "probe"), value);
        EXPECT_FALSE(fs::exists(lock));
    }
}

// The active profile deleted by another running instance: an option changed here afterwards does
// not bring its section back as one no list names (its settings would be lost at the next start);
// the profile is told as gone, and the menu follows the file.
TEST_F(ProfileListEdit, AnOptionChangedInAProfileAnotherInstanceDeletedIsToldAndNotLost)
{
    dir.write("roamkit.ini",
              "[Main]\r\nLang3= 0\r\nPr_act=Zwei\r\nPr_0=Erst\r\nPr_1=Zwei\r\n"
              "[Erst]\r\nFlags= 0\r\nTime=+1\r\nPort= 1\r\n"
              "[Zwei]\r\nFlags= 0\r\nTime=+2\r\nPort= 2\r\n");
    Form1* f = nullptr;
    {
        test::Scripted s;
        expect_about(s);
        f = &start(s);
    }
    ASSERT_EQ(core::profil_akt, "Zwei");
    const fs::path other = dir.path() / "." / "roamkit.ini";
    ASSERT_TRUE(platform::profile_write(other, "Main", "Pr_act", "Erst"));
    ASSERT_TRUE(platform::profile_write(other, "Main", "Pr_1", std::nullopt));
    ASSERT_TRUE(platform::profile_delete_section(other, "Zwei"));
    {
        test::Scripted s;
        s.box(core::lang_text(9460, "Zwei"), vbOK, true);
        f->backup_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_TRUE(platform::profile_keys(other, "Zwei").empty());
    EXPECT_EQ(file_list(), (std::vector<std::string>{"Erst"}));
    ASSERT_EQ(f->prof.size(), 1u);
    EXPECT_EQ(f->prof[0]->text().toStdString(), "Erst");
}

}   // namespace
