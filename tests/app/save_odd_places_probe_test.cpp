// The settings file replaced by a FIFO (or a link to one) while the program runs: a change of a
// setting must neither wait on it for good nor replace it.
#include "mainwin_support.h"
#include "selfil_probe.h"

#include "platform/cp1252.h"

#include "core/settings.h"
#include "support/fork_child.h"

#include <csignal>
#include <fstream>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SettingsOnAPipe : public mainwin::MainWinTest {};
class BackupThroughALink : public selfilprobe::FormatsStarted {};

std::string bytes_of(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void put(const fs::path& p, const std::string& b) { std::ofstream(p, std::ios::binary | std::ios::trunc) << b; }

class Yes : public platform::Dialogs {
public:
    Yes() : prev_(&platform::dialogs()) { platform::set_dialogs(this); }
    ~Yes() override { platform::set_dialogs(prev_); }
    std::vector<std::string> boxes;
    int msgbox(const std::string& text, int style, const std::string&) override
    {
        boxes.push_back(text);
        const int b = style & 7;
        return b == platform::vbOKOnly || b == platform::vbOKCancel ? platform::vbOK : platform::vbYes;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string& def) override { return def; }
    void beep() override {}
    int show_modal(QWidget* w) override
    {
        if (w->objectName() == "op" || w->inherits("app::Op")) return app::Op::run_shown(w);
        return platform::ModalRejected;
    }
    [[noreturn]] void end_program(int code) override { throw test::ProgramEnded(code); }
    platform::FileAnswer file_dialog(const platform::FileRequest&) override { return {}; }

private:
    platform::Dialogs* prev_;
};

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

// The own list's backup name is a symbolic link to a file of the user's in another folder (left
// there by the user or another program). Seen: File > Save writes the previous version of the
// list through the link into that other file, silently; the file's own content is gone. Expected:
// as the backup step keeps the old file (the file under the backup name is removed and the old
// list takes that name), the link is replaced and the file it led to stays as it was; or the save
// stops with a box before any change.
TEST_F(BackupThroughALink, ABackupNameLinkedToAFileElsewhereDoesNotOverwriteThatFile)
{
    for (int i = 0; i < 5; ++i) core::main_list.add(add_wp("WP" + std::to_string(i), "", deg(47.5, 8.25 + i * 1e-3)), false);
    core::backup_on = true;
    fs::create_directories(dir.file("k"));
    fs::create_directories(dir.file("elsewhere"));
    const fs::path file = dir.file("k/t.wp"), precious = dir.file("elsewhere/precious.txt");
    put(file, "the previous version");
    put(precious, "a file of the user's elsewhere");
    fs::create_symlink(precious, dir.file("k/t.wpb"));
    Yes y;
    core::wayp_file = file.string();
    core::wp_fmt = "Waypoints";
    core::wayp_changed = true;
    app::Form1::instance().Wayp_Datei_Speich[0]->trigger();
    EXPECT_EQ(bytes_of(precious), "a file of the user's elsewhere")
        << "the file the backup name led to was overwritten; boxes: " << y.boxes.size();
    if (!core::wayp_changed) {
        EXPECT_EQ(bytes_of(dir.file("k/t.wpb")), "the previous version");
    }
}
