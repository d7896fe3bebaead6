// The save commands: when the file dialog comes, backups of the own files, atomic writes that
// leave the old file when they fail, append messages, several files, the track.
#include "insert_fixture.h"

#include "app/form1.h"
#include "app/op.h"
#include "app/shell.h"
#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <filesystem>
#include <csignal>
#include <grp.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace core;
using test::InsertTest;
namespace fs = std::filesystem;

namespace {

class Save : public InsertTest {
protected:
    std::vector<std::string> jobs;   // codes with their letters, as the jobs got them
    std::string content = "new content";
    std::vector<std::pair<int, std::string>> dialogs;   // caption, job code
    std::string dialog_choice;                          // the path the dialog returns ("" = Cancel)
    SelfilChoice dialog_result;
    std::string proposed;                  // selfil_name when the dialog was shown
    std::string proposed_fmt;              // the format word when the dialog was shown
    std::string job_fmt;                   // the format word the last write job was given
    std::optional<long long> fail_after;   // the writer's file fails after so many bytes
    std::string filnam;

    void SetUp() override
    {
        InsertTest::SetUp();
        app::shell_reset();
        // Stand-ins of the file writers: they write selfil_name atomically (appending with "A")
        // and leave "OK" when the file is complete.
        for (const char* code : {"W_C", "T_C"}) {
            std::string c = code;
            app::job_register(c, [this, c](const std::string& opts) {
                jobs.push_back(c + opts);
                job_fmt = c == "W_C" ? wp_fmt : track_fmt;   // the format the writer is given
                std::string bytes = content;
                if (opts.find('A') != std::string::npos)
                    bytes = platform::read_file(selfil_name).value_or("") + content;
                platform::fail_write_after = fail_after;
                platform::AtomicFile f{fs::path(selfil_name)};
                bool ok = f.write(bytes) && f.commit();
                platform::fail_write_after.reset();
                if (ok) {
                    if (c == "W_C") wayp_changed = false;
                    app::Op::instance().set_akt("OK");
                }
            });
        }
        hooks.selfil_show = [this](int caption, const std::string& job) {
            dialogs.emplace_back(caption, job);
            proposed = selfil_name;
            proposed_fmt = job == "T_C" ? track_fmt : wp_fmt;
            selfil_name = dialog_choice;
            return dialog_result;
        };
        hooks.wayp_filnam = [this](const std::string& n) { filnam = n; };
        hooks.track_filnam = [this](const std::string& n) { filnam = n; };
    }
    void TearDown() override
    {
        platform::fail_write_after.reset();
        app::shell_reset();
        app::Form1::unload();
        InsertTest::TearDown();
    }
    static std::string path(const std::string& name) { return (fs::current_path() / name).string(); }
    static void put(const std::string& name, const std::string& bytes)
    {
        platform::write_file_atomic(path(name), bytes);
    }
    static std::string get(const std::string& name) { return platform::read_file(path(name)).value_or("<none>"); }
    // Temporary files of unfinished writes left anywhere in the folder.
    static int temp_files()
    {
        int n = 0;
        for (auto& e : fs::recursive_directory_iterator(fs::current_path()))
            if (e.path().filename().string().find(".tmp") != std::string::npos) ++n;
        return n;
    }
};

}   // namespace

TEST_F(Save, SavingOverAnExistingFileKeepsABackupBesideIt)
{
    struct Case {
        const char* name;
        bool backup;
        const char* backup_name;
    } cases[] = {
        {"tour.wp", true, "tour.wpb"}, {"TOUR.WP", true, "TOUR.WPb"}, {"tour.wp", false, nullptr},
        {"list.txt", true, nullptr},   {"route.t", true, "route.tb"},
    };
    int n = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.backup ? " with backup" : ""));
        std::string dir = "case" + std::to_string(n++) + "/";
        fs::create_directory(path(dir));
        std::string file = dir + c.name;
        put(file, "old content");
        if (c.backup_name) put(dir + c.backup_name, "older content");
        backup_on = c.backup;
        wayp_file = path(file);
        jobs.clear();
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        EXPECT_TRUE(Wayp_Datei_Speichern(0));
        EXPECT_EQ(jobs, std::vector<std::string>{"W_CWR"});
        EXPECT_TRUE(dialogs.empty());
        EXPECT_EQ(get(file), "new content");
        if (c.backup_name) EXPECT_EQ(get(dir + c.backup_name), "old content");
        else EXPECT_FALSE(fs::exists(path(file + "b")));
        EXPECT_EQ(wayp_file, path(file));
        EXPECT_EQ(temp_files(), 0);
    }
}

// A backup is as closed to others as the file it keeps: a file of mode 640 in another group gives
// a backup of mode 640 in that group, also where an older backup of mode 644 stood.
TEST_F(Save, ABackupTakesTheModeAndGroupOfTheFileItKeeps)
{
    gid_t group = 0;   // a group other than root's, where the system has one
    for (const char* name : {"users", "daemon", "staff", "adm", "nogroup"})
        if (const struct group* g = ::getgrnam(name); g && g->gr_gid != 0) {
            group = g->gr_gid;
            break;
        }
    backup_on = true;
    for (const char* file : {"tour.wp", "run.t"})
        for (bool older : {false, true}) {
            SCOPED_TRACE(std::string(file) + (older ? " over an older backup" : ""));
            const std::string backup = std::string(file) + "b";
            fs::remove(path(backup));
            put(file, "old content");
            ASSERT_EQ(::chmod(path(file).c_str(), 0640), 0);
            if (group) {
                ASSERT_EQ(::chown(path(file).c_str(), uid_t(-1), group), 0);
            }
            if (older) {
                put(backup, "older content");
                ASSERT_EQ(::chmod(path(backup).c_str(), 0644), 0);
            }
            struct stat kept {};
            ASSERT_EQ(::stat(path(file).c_str(), &kept), 0);
            {
                test::Scripted s;
                s.modal("op", app::Op::run_shown);
                if (std::string(file) == "tour.wp") {
                    wayp_file = path(file);
                    EXPECT_TRUE(Wayp_Datei_Speichern(0));
                } else {
                    track_file = path(file);
                    EXPECT_TRUE(track_datei_speichern(0));
                }
            }
            EXPECT_EQ(get(backup), "old content");
            struct stat b {};
            ASSERT_EQ(::stat(path(backup).c_str(), &b), 0);
            EXPECT_EQ(b.st_mode & 07777, 0640u);
            EXPECT_EQ(b.st_gid, kept.st_gid);
            EXPECT_EQ(b.st_uid, kept.st_uid);
            if (group) {
                EXPECT_EQ(b.st_gid, group);
            }
        }
}

TEST_F(Save, AWriteThatFailsPartWayLeavesTheOldFileAndTheOldBackup)
{
    put("tour.wp", "old content");
    put("tour.wpb", "older content");
    put("list.txt", "old list");
    backup_on = true;
    fail_after = 4;
    for (const char* name : {"tour.wp", "list.txt"}) {
        SCOPED_TRACE(name);
        wayp_file = path(name);
        wayp_changed = true;
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        EXPECT_FALSE(Wayp_Datei_Speichern(0));
        EXPECT_TRUE(wayp_changed);
    }
    EXPECT_EQ(get("tour.wp"), "old content");
    EXPECT_EQ(get("tour.wpb"), "older content");
    EXPECT_EQ(get("list.txt"), "old list");
    EXPECT_EQ(temp_files(), 0);
}

TEST_F(Save, ABackupThatCannotBeMadeStopsTheSave)
{
    put("tour.wp", "old content");
    fs::create_directory(path("tour.wpb"));   // something in the way that is no file
    backup_on = true;
    wayp_file = path("tour.wp");
    test::Scripted s;
    // which copy, and why
    s.box(lang_text(1520, path("tour.wpb")) + "\r\n" + lang_text(9705), platform::vbOK, true);
    EXPECT_FALSE(Wayp_Datei_Speichern(0));
    EXPECT_EQ(s.styles[0] & 0x70, platform::vbCritical);
    EXPECT_NE(s.shown[0].find(path("tour.wpb")), std::string::npos) << s.shown[0];   // which copy
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(get("tour.wp"), "old content");
}

// A save killed while it writes (the program ended by the system) leaves its temporary file beside
// the file; the next save of that file removes it. Temporary files of other files, of a save still
// running, and names that are no temporary file of the program stay.
TEST_F(Save, TheTemporaryFileOfASaveKilledWhileItWroteGoesAtTheNextSaveOfItsFile)
{
    put("tour.wp", "old content");
    put("other.wp", "other content");
    backup_on = true;
    // Saves killed while they write: a process that writes the file as a save does and is
    // killed before it ends.
    const auto killed_save = [](const std::string& file) {
        const pid_t child = fork();
        if (child == 0) {
            platform::AtomicFile f{fs::path(path(file))};
            (void)f.write(std::string(3 << 20, 'x'));
            std::raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    };
    const auto temps_of = [](const std::string& file) {
        std::set<std::string> out;
        for (auto& e : fs::directory_iterator(fs::current_path())) {
            const std::string n = e.path().filename().string();
            if (n.rfind("." + file + ".", 0) == 0 && n.size() > 4 && n.substr(n.size() - 4) == ".tmp") out.insert(n);
        }
        return out;
    };
    // a save of tour.wp still running holds its temporary file
    platform::AtomicFile running{fs::path(path("tour.wp"))};
    ASSERT_TRUE(running.write("running"));
    const std::set<std::string> running_temp = temps_of("tour.wp");
    ASSERT_EQ(running_temp.size(), 1u);
    killed_save("tour.wp");
    killed_save("tour.wp");   // (this one removes the first one's)
    killed_save("tour.wpb");
    killed_save("other.wp");
    ASSERT_EQ(temps_of("tour.wp").size(), 2u);
    ASSERT_EQ(temps_of("tour.wpb").size(), 1u);
    const std::set<std::string> others = temps_of("other.wp");
    ASSERT_EQ(others.size(), 1u);
    // not the program's temporary files: other forms, and the user's own file under a temporary
    // file's very form, which bears no mark of a save
    put(".tour.wp.5.tmp", "the user's own");
    put(".tour.wp.12ab.tmp", "someone's");
    put(".tour.wp.tmp", "someone's");
    fs::create_directory(path(".tour.wp.77.tmp"));

    wayp_file = path("tour.wp");
    {
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        EXPECT_TRUE(Wayp_Datei_Speichern(0));
    }
    EXPECT_EQ(get("tour.wp"), "new content");
    EXPECT_EQ(get("tour.wpb"), "old content");
    std::set<std::string> left = temps_of("tour.wp");
    left.erase(".tour.wp.5.tmp");
    left.erase(".tour.wp.12ab.tmp");
    left.erase(".tour.wp.77.tmp");
    left.erase(".tour.wp.tmp");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(running_temp.count(*left.begin()));   // the running save's own
    EXPECT_EQ(get(".tour.wp.5.tmp"), "the user's own");
    EXPECT_EQ(get(".tour.wp.12ab.tmp"), "someone's");
    EXPECT_EQ(get(".tour.wp.tmp"), "someone's");
    EXPECT_TRUE(fs::is_directory(path(".tour.wp.77.tmp")));
    EXPECT_TRUE(temps_of("tour.wpb").empty());
    EXPECT_EQ(temps_of("other.wp"), others);
    EXPECT_EQ(get("other.wp"), "other content");
    running.abort();
}

// Save As onto a name that is a folder: said as such, nothing written, no backup made.
TEST_F(Save, ANameThatIsAFolderIsSaidToBeOne)
{
    for (const char* name : {"list.wp", "list.txt"}) {
        SCOPED_TRACE(name);
        fs::create_directory(path(name));
        backup_on = true;
        wayp_file = path("tour.wp");
        dialog_choice = path(name);
        dialog_result = {"Roamkit Waypoints *.wp", "WR"};
        jobs.clear();
        test::Scripted s;
        s.box_text(9368);
        EXPECT_FALSE(Wayp_Datei_Speichern(1));
        EXPECT_TRUE(s.done());
        EXPECT_NE(s.shown[0].find(path(name)), std::string::npos) << s.shown[0];
        EXPECT_EQ(s.styles[0] & 0x70, platform::vbCritical);
        EXPECT_TRUE(jobs.empty());
        EXPECT_TRUE(fs::is_directory(path(name)));
        EXPECT_TRUE(fs::is_empty(path(name)));
        EXPECT_FALSE(fs::exists(path(std::string(name) + "b")));
        EXPECT_EQ(temp_files(), 0);
    }
}

TEST_F(Save, AppendReportsOnlyAfterSuccessAndMakesNoBackup)
{
    put("tour.wp", "old ");
    backup_on = true;
    wayp_file = path("mine.wp");
    dialog_choice = path("tour.wp");
    dialog_result = {"Own Waypoints (*.wp)", "WRA"};
    {
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        s.box(lang_text(1990, path("tour.wp")), platform::vbOK, true);
        EXPECT_TRUE(Wayp_Datei_Speichern(1));
        EXPECT_EQ(s.styles[0] & 0x70, platform::vbExclamation);
    }
    EXPECT_EQ(dialogs, (std::vector<std::pair<int, std::string>>{{1950, "W_C"}}));
    EXPECT_EQ(proposed, path("mine.wp"));
    EXPECT_EQ(job_fmt, "Waypoints");
    EXPECT_EQ(wp_fmt, "");   // the list keeps its file, and the file's format
    EXPECT_EQ(jobs, std::vector<std::string>{"W_CWRA"});
    EXPECT_EQ(get("tour.wp"), "old new content");
    EXPECT_FALSE(fs::exists(path("tour.wpb")));
    EXPECT_EQ(wayp_file, path("mine.wp"));   // an append does not change the list's file

    fail_after = 2;
    test::Scripted s;   // a failed append: no message of success
    s.modal("op", app::Op::run_shown);
    EXPECT_FALSE(Wayp_Datei_Speichern(1));
    EXPECT_EQ(get("tour.wp"), "old new content");
}

TEST_F(Save, ANewListAsksForTheFileStartingInTheLastFolder)
{
    fs::create_directory(path("last"));
    platform::profile_write(platform::program_file("roamkit.ini"), "Main", "Last_W0",
                            path("last/old.wp") + "|Own Waypoints (*.wp)");
    {
        test::Scripted s;   // Cancel in the dialog
        EXPECT_FALSE(Wayp_Datei_Speichern(0));
        EXPECT_EQ(proposed, path("last") + "/");
        EXPECT_EQ(proposed_fmt, "Own Waypoints (*.wp)");
        EXPECT_EQ(wp_fmt, "");   // nothing saved: the list's format as it was
        EXPECT_TRUE(jobs.empty());
    }
    dialog_choice = path("fresh.txt");
    dialog_result = {"Roamkit Text (*.txt)", "WR"};
    test::Scripted s;
    s.modal("op", app::Op::run_shown);
    EXPECT_TRUE(Wayp_Datei_Speichern(0));
    EXPECT_EQ(wp_fmt, "Text");
    EXPECT_EQ(wayp_file, path("fresh.txt"));
    EXPECT_EQ(filnam, "fresh.txt");
    EXPECT_EQ(get("fresh.txt"), "new content");
}

TEST_F(Save, WhenTheListKeepsItsFileName)
{
    struct Case {
        const char* opts;
        bool renamed;
    } cases[] = {
        {"WR", true},
        {"WMR", false},
        {"R", false},
        {"WU", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.opts);
        wayp_file = path("mine.wp");
        dialog_choice = path("other.wp");
        dialog_result = {"Own Waypoints", c.opts};
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        if (std::string(c.opts).find('U') != std::string::npos) s.box_text(1990);
        EXPECT_TRUE(Wayp_Datei_Speichern(1));
        EXPECT_EQ(wayp_file, path(c.renamed ? "other.wp" : "mine.wp"));
    }
}

TEST_F(Save, SeveralFilesAreEachConfirmedAndASuccessfulSeriesReportsSuccess)
{
    wayp_file = path("mine.wp");
    dialog_choice = fs::current_path().string() + "/a.wp|mine.wp|b.wp";
    dialog_result = {"Own Waypoints", "WRA", true};
    {
        test::Scripted s;
        s.box(lang_text(1970, "a.wp"), platform::vbOK, true).modal("op", app::Op::run_shown);
        s.box(lang_text(1960, "mine.wp"), platform::vbOK, true);
        s.box(lang_text(1970, "b.wp"), platform::vbOK, true).modal("op", app::Op::run_shown);
        s.box_text(1980);
        EXPECT_TRUE(Wayp_Datei_Speichern(1));
    }
    EXPECT_EQ(get("a.wp"), "new content");
    EXPECT_EQ(get("b.wp"), "new content");
    EXPECT_EQ(jobs.size(), 2u);

    // Cancel ends the series: not saved as asked.
    jobs.clear();
    test::Scripted s;
    s.box(lang_text(1970, "a.wp"), platform::vbOK, true).modal("op", app::Op::run_shown);
    s.box(lang_text(1960, "mine.wp"), platform::vbOK, true);
    s.box(lang_text(1970, "b.wp"), platform::vbCancel, true);
    s.box_text(1980);
    EXPECT_FALSE(Wayp_Datei_Speichern(1));
    EXPECT_EQ(jobs.size(), 1u);
}

// On Linux a "|" may stand in a file or folder name: a save writes the one file the list came
// from, or the one file the dialog returned; only several files from the dialog are a series.
TEST_F(Save, ABarInAPathNamesOneFile)
{
    fs::create_directory(path("maps|old"));
    for (const char* name : {"my|list.wp", "maps|old/tour.wp"}) {
        SCOPED_TRACE(name);
        put(name, "old content");
        wayp_file = path(name);
        wayp_changed = true;
        jobs.clear();
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        EXPECT_TRUE(Wayp_Datei_Speichern(0));
        EXPECT_EQ(jobs, std::vector<std::string>{"W_CWR"});
        EXPECT_EQ(get(name), "new content");
        EXPECT_FALSE(wayp_changed);
        EXPECT_EQ(wayp_file, path(name));
    }
    EXPECT_FALSE(fs::exists(path("my")));
    EXPECT_FALSE(fs::exists(path("list.wp")));
    EXPECT_FALSE(fs::exists(path("tour.wp")));

    // Save As: the dialog returned one file whose name holds a "|".
    jobs.clear();
    dialog_choice = path("new|name.wp");
    dialog_result = {"Own Waypoints", "WR"};
    test::Scripted s;
    s.modal("op", app::Op::run_shown);
    EXPECT_TRUE(Wayp_Datei_Speichern(1));
    EXPECT_EQ(get("new|name.wp"), "new content");
    EXPECT_EQ(wayp_file, path("new|name.wp"));
    EXPECT_FALSE(fs::exists(path("name.wp")));
}

TEST_F(Save, TheTrack)
{
    put("run.t", "old track");
    backup_on = true;
    track_file = path("run.t");
    {
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        EXPECT_TRUE(track_datei_speichern(0));
    }
    EXPECT_EQ(jobs, std::vector<std::string>{"T_C"});
    EXPECT_EQ(get("run.t"), "new content");
    EXPECT_EQ(get("run.tb"), "old track");
    EXPECT_EQ(filnam, lang_text(1820, "run.t"));

    // Only the marked section into another file: the track keeps its file.
    dialog_choice = path("part.t");
    dialog_result = {"Own Track", "B"};
    filnam.clear();
    {
        test::Scripted s;
        s.modal("op", app::Op::run_shown);
        EXPECT_TRUE(track_datei_speichern(1));
    }
    EXPECT_EQ(dialogs, (std::vector<std::pair<int, std::string>>{{1810, "T_C"}}));
    EXPECT_EQ(job_fmt, "Track");
    EXPECT_EQ(track_fmt, "");   // the track keeps its file, and the file's format
    EXPECT_EQ(track_file, path("run.t"));
    EXPECT_TRUE(filnam.empty());

    // A failed write leaves the track file and its backup.
    fail_after = 3;
    test::Scripted s;
    s.modal("op", app::Op::run_shown);
    EXPECT_FALSE(track_datei_speichern(0));
    EXPECT_EQ(get("run.t"), "new content");
    EXPECT_EQ(get("run.tb"), "old track");
}

TEST_F(Save, ANewListAfterSavingTheChangedOne)
{
    put("tour.wp", "old content");
    add_wp("A");
    wayp_file = path("tour.wp");
    wayp_changed = true;
    test::Scripted s;
    s.box_text(2080, platform::vbYes).modal("op", app::Op::run_shown);
    data_new();
    EXPECT_EQ(wayp_anz, -1);
    EXPECT_EQ(get("tour.wp"), "new content");

    // A save that fails keeps the list.
    add_wp("B");
    wayp_file = path("tour.wp");
    wayp_changed = true;
    fail_after = 1;
    s.box_text(2080, platform::vbYes).modal("op", app::Op::run_shown).box_text(1050);
    data_new();
    EXPECT_EQ(wayp_anz, 0);
}
