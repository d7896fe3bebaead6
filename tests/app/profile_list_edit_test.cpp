// The profile list as a user may leave it in the settings file (edited by hand, or by another
// running instance): the start-up and the commands that write a profile act on the list the file
// holds, and a lock file left behind by an instance that ended without removing it does not stop
// the writes.
#include "core/lang.h"
#include "mainwin_support.h"
#include "platform/profile.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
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

// A list edited by hand that misses an index (no "Pr_0", an empty one, a gap between): the menu
// shows every listed profile in the list's order with the active one ticked, and the commands of
// the menu act on the names it shows (the file's list is closed up). No profile "Standard" is
// made up: a menu of "Standard" alone would name a profile the file does not hold.
TEST_F(ProfileListEdit, AListMissingAnIndexShowsEveryListedProfile)
{
    const std::string sections =
        "[Erst]\r\nFlags= 0\r\nTime=+1\r\nPort= 1\r\n"
        "[Zwei]\r\nFlags= 0\r\nTime=+2\r\nPort= 2\r\n";
    const struct {
        const char* what;
        std::string list;
    } cases[] = {
        {"no Pr_0", "Pr_1=Erst\r\nPr_2=Zwei\r\n"},
        {"an empty Pr_0", "Pr_0=\r\nPr_1=Erst\r\nPr_2=Zwei\r\n"},
        {"Pr_1 missing", "Pr_0=Erst\r\nPr_2=Zwei\r\n"},
        {"far apart, the higher first", "Pr_7=Zwei\r\nPr_3=Erst\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_all();
        app::instance_lock_dir = dir.path();
        dir.write("roamkit.ini", "[Main]\r\nLang3= 0\r\nPr_act=Zwei\r\n" + c.list + sections);
        Form1* f = nullptr;
        {
            test::Scripted s;
            expect_about(s);
            f = &start(s);
        }
        EXPECT_EQ(file_list(), (std::vector<std::string>{"Erst", "Zwei"}));
        for (const char* gone : {"Pr_2", "Pr_3", "Pr_7"})
            EXPECT_FALSE(platform::profile_has(core::ini_path(), "Main", gone));
        ASSERT_EQ(f->prof.size(), 2u);
        EXPECT_EQ(f->prof[0]->text().toStdString(), "Erst");
        EXPECT_EQ(f->prof[1]->text().toStdString(), "Zwei");
        EXPECT_FALSE(f->prof[0]->isChecked());
        EXPECT_TRUE(f->prof[1]->isChecked());
        EXPECT_TRUE(f->prof_loesch->isEnabled());
        EXPECT_EQ(f->profil_anz->text().toStdString(), "Zwei");
        EXPECT_EQ(core::profil_akt, "Zwei");
        EXPECT_EQ(core::gar_port, 2);
        EXPECT_TRUE(platform::profile_keys(core::ini_path(), "Standard").empty());
        {
            // switched to the other and back, then the active one deleted
            f->prof[0]->trigger();
            EXPECT_EQ(core::gar_port, 1);
            f->prof[1]->trigger();
            EXPECT_EQ(core::gar_port, 2);
            test::Scripted s;
            s.box_text(1230, vbOK);
            f->prof_loesch->trigger();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(file_list(), (std::vector<std::string>{"Erst"}));
        EXPECT_EQ(core::profil_akt, "Erst");
        EXPECT_TRUE(platform::profile_keys(core::ini_path(), "Zwei").empty());
        ASSERT_EQ(f->prof.size(), 1u);
        EXPECT_TRUE(f->prof[0]->isChecked());
        EXPECT_FALSE(f->prof_loesch->isEnabled());
        Form1::unload();
    }
}

// An active profile named while the list holds no name (its keys taken out, an empty "Pr_0", or
// only a key no index names): the menu shows that profile, its settings are read, and a new
// profile joins it in the list, so that both stay reachable: the menu names no "Standard" that
// the file does not hold, and a new profile does not become "Pr_0" alone, leaving the first one
// in no list.
TEST_F(ProfileListEdit, AnActiveProfileWithoutAListedNameBecomesTheList)
{
    const std::string section = "[Tour]\r\nFlags= 0\r\nTime=+2\r\nPort= 2\r\n";
    const struct {
        const char* what;
        std::string list;
    } cases[] = {
        {"no list key", ""},
        {"an empty Pr_0", "Pr_0=\r\n"},
        {"a key without an index", "Pr_x=Tour\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_all();
        app::instance_lock_dir = dir.path();
        dir.write("roamkit.ini", "[Main]\r\nLang3= 0\r\nPr_act=Tour\r\n" + c.list + section);
        Form1* f = nullptr;
        {
            test::Scripted s;   // no box: the profile named is there
            expect_about(s);
            f = &start(s);
        }
        EXPECT_EQ(core::profil_akt, "Tour");
        EXPECT_EQ(core::gar_port, 2);
        EXPECT_EQ(core::profil_max, 0);
        EXPECT_EQ(file_list(), (std::vector<std::string>{"Tour"}));
        ASSERT_EQ(f->prof.size(), 1u);
        EXPECT_EQ(f->prof[0]->text().toStdString(), "Tour");
        EXPECT_TRUE(f->prof[0]->isChecked());
        EXPECT_FALSE(f->prof_loesch->isEnabled());
        {
            test::Scripted s;
            s.input("", "Zwei");
            f->prof_neu_Click();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(file_list(), (std::vector<std::string>{"Tour", "Zwei"}));
        EXPECT_EQ(ini_value("Main", "Pr_act"), "Zwei");
        ASSERT_EQ(f->prof.size(), 2u);
        {
            test::Scripted s;   // back to the first: its settings are there
            f->prof[0]->trigger();
        }
        EXPECT_EQ(core::profil_akt, "Tour");
        EXPECT_EQ(core::gar_port, 2);
        EXPECT_EQ(core::zone_text, "+2");
        EXPECT_TRUE(platform::profile_keys(core::ini_path(), "Standard").empty());
        Form1::unload();
    }
}

// A long name of the active profile (as a hand edit or another instance may leave it) is shown
// shortened in the main window, whole in the label's tooltip: the window, with the reference-point
// box and the buttons beside the list, stays on the screen (a name of 200 characters shown whole
// would make it some 1800 pixels wide).
TEST_F(ProfileListEdit, ALongProfileNameIsShortenedAndTheWindowStaysOnTheScreen)
{
    for (const size_t n : {200u, 1023u}) {
        SCOPED_TRACE(n);
        reset_all();
        app::instance_lock_dir = dir.path();
        std::string name;
        while (name.size() < n) name += "Wanderung " + std::to_string(name.size()) + " ";
        name.resize(n, 'x');
        name.back() = 'Z';
        dir.write("roamkit.ini", "[Main]\r\nLang3= 0\r\nPr_act=" + name + "\r\nPr_0=Standard\r\nPr_1=" + name +
                                     "\r\n[Standard]\r\nFlags= 0\r\nTime=+1\r\nPort= 1\r\n[" + name +
                                     "]\r\nFlags= 0\r\nTime=+1\r\nPort= 1\r\n");
        Form1* f = nullptr;
        {
            test::Scripted s;
            expect_about(s);
            f = &start(s);
        }
        ASSERT_EQ(core::profil_akt, name);
        QCoreApplication::processEvents();
        const QRect screen = f->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(f->frameGeometry()))
            << f->frameGeometry().width() << " x " << f->frameGeometry().height() << " on " << screen.width() << " x "
            << screen.height();
        for (const QWidget* w :
             std::initializer_list<const QWidget*>{f->refp, f->profil_anz, f->Edit_w[0], f->Edit_w[1]})
            EXPECT_TRUE(screen.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())))
                << w->objectName().toStdString();
        const QString shown = f->profil_anz->text();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(QString::fromStdString(name).startsWith(shown.chopped(1)));
        EXPECT_EQ(f->profil_anz->toolTip().toStdString(), name);
        // Its entry in the menu "Profil" is shortened alike, whole in its tooltip and status tip,
        // and the position-format box beside the label keeps room for its chosen format, not
        // squeezed until its format is cut.
        const QString entry = f->prof[1]->text();
        EXPECT_TRUE(entry.endsWith(QChar(0x2026))) << entry.toStdString();
        EXPECT_TRUE(QString::fromStdString(name).startsWith(entry.chopped(1)));
        EXPECT_EQ(f->prof[1]->toolTip().toStdString(), name);
        EXPECT_EQ(f->prof[1]->statusTip().toStdString(), name);
        EXPECT_GE(f->posform->width(), f->posform->sizeHint().width()) << f->posform->currentText().toStdString();
        // A short name shows whole again, without a tooltip.
        f->prof[0]->trigger();
        EXPECT_EQ(f->profil_anz->text().toStdString(), "Standard");
        EXPECT_TRUE(f->profil_anz->toolTip().isEmpty());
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
    ASSERT_TRUE(gone.waitForFinished(-1));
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
        test::Scripted s;
        const std::string value = "wert " + std::to_string(++n);
        // Done, not given up: the lock is taken over because its holder has ended (or the empty
        // file is old), not because it aged while the write waited (the write waits a shorter time
        // than a lock of a running program takes to count as left behind).
        EXPECT_TRUE(core::ini_put("Standard", "probe", value));
        EXPECT_TRUE(s.done());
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

// A profile whose name holds a tab (typed into the file by hand; the start-up keeps it) cannot be
// stored as the active profile, nor can anything be stored in its section. Choosing it is refused
// with a word, and the file and the active profile stay as they were: no switch in memory whose
// changes would silently not be stored. Its menu entry shows the tab as a blank (a menu takes a
// tab for the gap before a shortcut).
TEST_F(ProfileListEdit, AProfileNamedWithATabIsRefusedWithAWord)
{
    dir.write("roamkit.ini",
              "[Main]\r\nLang3= 0\r\nPr_act=Standard\r\nPr_0=Standard\r\nPr_1=Rad\tTour\r\n"
              "[Standard]\r\nFlags= 0\r\nTime=+1\r\nPort= 1\r\n"
              "[Rad\tTour]\r\nFlags= 1\r\nTime=+2\r\nPort= 2\r\n");
    Form1* f = nullptr;
    {
        test::Scripted s;
        expect_about(s);
        f = &start(s);
    }
    ASSERT_EQ(f->prof.size(), 2u);
    EXPECT_EQ(f->prof[1]->text().toStdString(), "Rad Tour");
    const std::string before = ini();
    {
        test::Scripted s;
        s.box(core::lang_text(9478, "Rad\tTour"), vbOK, true);
        f->prof[1]->trigger();
        EXPECT_TRUE(s.done());
        ASSERT_EQ(s.styles.size(), 1u);
        EXPECT_EQ(s.styles[0] & 0x70, platform::vbExclamation);
    }
    EXPECT_EQ(core::profil_akt, "Standard");
    EXPECT_EQ(core::gar_port, 1);
    EXPECT_EQ(core::dist_unit_i, 0);
    EXPECT_TRUE(f->prof[0]->isChecked());
    EXPECT_FALSE(f->prof[1]->isChecked());
    EXPECT_EQ(ini(), before);
    Form1::unload();
}

namespace {

const char* const kTabIni =
    "[Main]\r\nLang3= 0\r\nPr_act=#ACT#\r\nPr_0=Standard\r\nPr_1=Rad\tTour\r\n"
    "[Standard]\r\nFlags= 0\r\nTime=+1\r\nPort= 1\r\n"
    "[Rad\tTour]\r\nFlags= 1\r\nTime=+2\r\nPort= 2\r\n";

std::string tab_ini(const std::string& active)
{
    std::string s = kTabIni;
    s.replace(s.find("#ACT#"), 5, active);
    return s;
}

}   // namespace

// The other ways a profile named with a tab could become the active one: deleting the active
// profile when the tab profile is the one that would take its place, and a file that names it as
// the active profile at start-up. Each is refused with the word of a refused choice; the file
// stays as it was, and the profile that is active can be stored.
TEST_F(ProfileListEdit, AProfileNamedWithATabNeverBecomesActiveByADeleteOrAtStartUp)
{
    {
        SCOPED_TRACE("delete");
        dir.write("roamkit.ini", tab_ini("Standard"));
        Form1* f = nullptr;
        {
            test::Scripted s;
            expect_about(s);
            f = &start(s);
        }
        const std::string before = ini();
        {
            test::Scripted s;
            s.box_text(1230, vbOK);
            s.box(core::lang_text(9478, "Rad\tTour"), vbOK, true);
            f->prof_loesch->trigger();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(core::profil_akt, "Standard");
        EXPECT_EQ(ini(), before);
        Form1::unload();
    }
    reset_all();
    {
        SCOPED_TRACE("start-up");
        dir.write("roamkit.ini", tab_ini("Rad\tTour"));
        Form1* f = nullptr;
        {
            test::Scripted s;
            expect_about(s);
            s.box(core::lang_text(9478, "Rad\tTour"), vbOK, true);
            f = &start(s);
        }
        EXPECT_EQ(core::profil_akt, "Standard");
        EXPECT_EQ(core::gar_port, 1);
        EXPECT_TRUE(f->prof[0]->isChecked());
        EXPECT_FALSE(f->prof[1]->isChecked());
        // An option changed now is stored in the profile that is active.
        f->back_b->trigger();
        EXPECT_EQ(ini_value("Standard", "Flags"), "120");
        Form1::unload();
    }
}

// A file whose only profile is named with a tab: there is no other profile to start with, so the
// program starts with this one and its settings, and says at once that nothing changed in it will
// last and how to keep it; the file stays as it was. A new profile made then takes over the
// settings and keeps what is changed in it.
TEST_F(ProfileListEdit, AnOnlyProfileNamedWithATabStartsWithAWordAndANewOneKeepsItsSettings)
{
    dir.write("roamkit.ini", "[Main]\r\nLang3= 0\r\nPr_act=Rad\tTour\r\nPr_0=Rad\tTour\r\n"
                             "[Rad\tTour]\r\nFlags= 0\r\nTime=+2\r\nPort= 2\r\n");
    const std::string before = ini();
    Form1* f = nullptr;
    {
        test::Scripted s;
        expect_about(s);
        s.box(core::lang_text(9477, "Rad\tTour"), vbOK, true);
        f = &start(s);
        ASSERT_EQ(s.styles.size(), 1u);
        EXPECT_EQ(s.styles[0] & 0x70, platform::vbExclamation);
    }
    EXPECT_EQ(core::profil_akt, "Rad\tTour");
    EXPECT_EQ(core::gar_port, 2);
    EXPECT_EQ(ini(), before);
    {
        test::Scripted s;
        s.input("", "Rad Tour");
        f->prof_neu->trigger();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(core::profil_akt, "Rad Tour");
    EXPECT_EQ(ini_value("Main", "Pr_act"), "Rad Tour");
    EXPECT_EQ(ini_value("Rad Tour", "Port"), "2");
    f->back_b->trigger();
    EXPECT_EQ(ini_value("Rad Tour", "Flags"), "120");
    Form1::unload();
}
