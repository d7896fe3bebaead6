// The settings file replaced by a FIFO (or a link to one) while the program runs: a change of a
// setting must neither wait on it for good nor replace it.
#include "mainwin_support.h"

#include "core/settings.h"
#include "support/fork_child.h"

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SettingsOnAPipe : public mainwin::MainWinTest {};

}   // namespace

// Each case: the settings file made a FIFO, a link to a FIFO, or a chain of two links to one,
// then a setting changed (as every option menu does) in a child process under a watchdog. Seen:
// the write waits in the reading of the file for good (the program hangs; the user can only kill
// it). Expected: the write is refused at once (false, as for any file that cannot be written),
// and the FIFO stays a FIFO.
TEST_F(SettingsOnAPipe, ASettingChangedWhileTheSettingsFileIsAFifoDoesNotWaitForGood)
{
    settled_ini();
    start_settled();
    const fs::path ini = dir.file("roamkit.ini");
    const fs::path end = dir.file("pipe");
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how == 0 ? "a FIFO" : how == 1 ? "a link to a FIFO" : "a chain of two links to a FIFO");
        std::error_code ec;
        fs::remove(ini, ec);
        fs::remove(end, ec);
        fs::remove(dir.file("mid"), ec);
        if (how == 0) {
            ASSERT_EQ(::mkfifo(ini.c_str(), 0644), 0);
        } else {
            ASSERT_EQ(::mkfifo(end.c_str(), 0644), 0);
            if (how == 1) fs::create_symlink(end, ini);
            else {
                fs::create_symlink(end, dir.file("mid"));
                fs::create_symlink(dir.file("mid"), ini);
            }
        }
        const pid_t pid = test::fork_child();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::alarm(10);   // only a write that waits for good meets it
            ::_exit(core::ini_put("Main", "Probe", std::string("new")) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
            << "the setting's write waited on the FIFO for good (ended by the watchdog)";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "counted as written";
        struct stat st {};
        ASSERT_EQ(::stat(ini.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
    }
    std::error_code ec;
    fs::remove(ini, ec);
    fs::remove(end, ec);
    fs::remove(dir.file("mid"), ec);
}
