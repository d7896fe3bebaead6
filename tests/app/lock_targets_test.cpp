// The locks between running programs as users meet them: the start-up's lock against a second
// instance where its file's name holds something else or two starts race, and a settings write
// while another running program holds the settings file's lock.
#include "mainwin_support.h"
#include "support/fork_child.h"
#include "platform/cp1252.h"
#include "platform/filelock.h"
#include "platform/vb.h"

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace mainwin;
using app::Form1;
namespace fs = std::filesystem;

namespace {

class LockTargets : public MainWinTest {
protected:
    // A process of its own that holds the lock `lock` (as another running program does) until it
    // is killed, or for `hold_ms` when that is given.
    pid_t holder(const fs::path& lock, int hold_ms = -1)
    {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t pid = test::fork_child();
        if (pid == 0) {
            platform::FileLock held;
            const char ok = held.take(lock, 0) ? '1' : '0';
            (void)!::write(ready[1], &ok, 1);
            if (hold_ms >= 0) {
                ::usleep(useconds_t(hold_ms) * 1000);
                held.release();
                ::_exit(0);
            }
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char ok = 0;
        EXPECT_EQ(::read(ready[0], &ok, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(ok, '1');
        return pid;
    }
    // The profile's "Flags" line as the file holds it.
    std::string flags() const
    {
        const std::string ini = dir.read("roamkit.ini");
        const size_t at = ini.find("\r\nFlags=");
        return at == std::string::npos ? std::string() : ini.substr(at, ini.find('\r', at + 2) - at);
    }
    static void end(pid_t pid)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

// Where the lock's file cannot be made or is not a file, the start does not wait on it and asks
// whether to go on (it cannot know that no other instance runs); going on starts the program.
TEST_F(LockTargets, ALockThatCannotBeTakenIsAskedAboutWithoutWaiting)
{
    const struct {
        const char* what;
        std::function<fs::path(const test::ProgramDir&)> make;   // the folder for the lock
    } cases[] = {
        {"a pipe under the lock's name",
         [](const test::ProgramDir& d) {
             fs::create_directory(d.file("p"));
             EXPECT_EQ(::mkfifo(d.file("p/roamkit.lock").c_str(), 0600), 0);
             return d.file("p");
         }},
        {"a folder under the lock's name",
         [](const test::ProgramDir& d) {
             fs::create_directories(d.file("f/roamkit.lock"));
             return d.file("f");
         }},
        {"the lock's folder is a file",
         [](const test::ProgramDir& d) {
             d.write("plain", "x");
             return d.file("plain");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_all();
        Form1::unload();
        const fs::path where = c.make(dir);
        app::instance_lock_dir = where;
        settled_ini();
        {
            test::Scripted s;
            s.box_text(990, vbCancel);
            EXPECT_THROW(Form1::instance().Form_Load(), test::ProgramEnded);
        }
        reset_all();
        Form1::unload();
        app::instance_lock_dir = where;
        test::Scripted s;
        s.box_text(990, vbOK);
        expect_about(s);
        Form1& f = start(s);
        EXPECT_TRUE(f.isVisible());
        Form1::unload();
        reset_all();
        EXPECT_EQ(fs::symlink_status(where / "roamkit.lock").type(),
                  fs::is_regular_file(where) ? fs::file_type::not_found
                  : fs::is_directory(where / "roamkit.lock") ? fs::file_type::directory
                                                            : fs::file_type::fifo);
    }
}

// Starts racing each other: whatever the order of their steps, exactly one holds the lock, and
// after it ends the next start takes it at once.
TEST_F(LockTargets, OfStartsRacingExactlyOneHoldsTheLock)
{
    const fs::path lock = dir.path() / "race.lock";
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        constexpr int kStarts = 6;
        int go[2], told[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(told), 0);
        std::vector<pid_t> pids;
        for (int i = 0; i < kStarts; ++i) {
            const pid_t pid = test::fork_child();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(go[1]);
                char x;
                (void)!::read(go[0], &x, 1);   // all start together when the pipe closes
                platform::FileLock l;
                const char ok = l.take(lock, 0) ? '1' : '0';
                (void)!::write(told[1], &ok, 1);
                for (;;) ::pause();
            }
            pids.push_back(pid);
        }
        ::close(go[0]);
        ::close(go[1]);
        ::close(told[1]);
        int held = 0;
        for (int i = 0; i < kStarts; ++i) {
            char ok = 0;
            ASSERT_EQ(::read(told[0], &ok, 1), 1);
            held += ok == '1';
        }
        ::close(told[0]);
        EXPECT_EQ(held, 1);
        for (const pid_t pid : pids) end(pid);
        platform::FileLock next;
        EXPECT_TRUE(next.take(lock, 0));
    }
}

// A settings write while another running program writes the settings: it waits for the other's
// write to end and then goes through; a lock held past the wait is told under text 9420, the file
// stays as it was, and the next write after the holder has ended goes through.
TEST_F(LockTargets, ASettingsWriteWaitsForAnotherProgramsLockAndTellsOneHeldPastTheWait)
{
    Form1& f = start_settled();
    const fs::path lock = dir.path() / "roamkit.ini.lock";
    const std::string told =
        core::lang_text(9420, "roamkit.ini", platform::utf8_to_1252(dir.path().string()));
    const std::string at_start = dir.read("roamkit.ini");
    {   // held for a moment: the write waits and goes through, nothing said
        const std::string before = at_start;
        const pid_t pid = holder(lock, 300);
        test::Scripted s;
        f.backup_Click();
        EXPECT_TRUE(s.done());
        EXPECT_NE(dir.read("roamkit.ini"), before);
        ::waitpid(pid, nullptr, 0);
    }
    {   // held past the wait
        const std::string before = dir.read("roamkit.ini");
        const pid_t pid = holder(lock);
        test::Scripted s;
        s.box("");
        f.backup_Click();
        EXPECT_TRUE(s.done());
        ASSERT_FALSE(s.shown.empty());
        EXPECT_EQ(s.shown[0].substr(0, told.size()), told);
        EXPECT_EQ(dir.read("roamkit.ini"), before);
        end(pid);
        test::Scripted quiet;   // told once in the run; the next writes go through
        f.backup_Click();
        const std::string failed_on = flags();
        f.backup_Click();
        EXPECT_NE(flags(), failed_on);
        f.backup_Click();
        EXPECT_TRUE(quiet.done());
        EXPECT_EQ(flags(), failed_on);
    }
}

}   // namespace
