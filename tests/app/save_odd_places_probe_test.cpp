// The settings file replaced by a FIFO (or a link to one) while the program runs: a change of a
// setting must neither wait on it for good nor replace it.
#include "mainwin_support.h"
#include "selfil_probe.h"

#include "platform/cp1252.h"
#include "core/lang.h"
#include "map/render/calfile.h"
#include "map/render/mapstate.h"
#include "platform/ui.h"

#include "core/settings.h"
#include "support/fork_child.h"

#include <csignal>
#include <fstream>
#include <filesystem>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SettingsOnAPipe : public mainwin::MainWinTest {};
class BackupThroughALink : public selfilprobe::FormatsStarted {};
class CalibrationSaveFails : public selfilprobe::FormatsStarted {};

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
    Yes y;   // the failed write's box (9420) is answered as a user would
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
            const bool written = core::ini_put("Main", "Probe", std::string("new"));
            // refused: told once, with the reason a save gives for such a name
            const bool told = y.boxes.size() == 1 && test::matches_text(9420, y.boxes[0].substr(0, y.boxes[0].find('\r'))) &&
                              y.boxes[0].find(core::lang_text(9705)) != std::string::npos;
            ::_exit(written ? 0 : told ? 1 : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
            << "the setting's write waited on the FIFO for good (ended by the watchdog)";
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "counted as written";
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "not told with 9420 and its reason (9705)";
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

// The calibration file's save (the calibration's OK) failing: onto a folder, a read-only file
// system, a full file system. The calibration's OK shows what the writer throws followed by
// " in OK_Click". Seen: a bare "path/file access error", naming neither the file nor the reason.
// Expected, as for every other save: the file named, with its reason (a folder stands under the
// name, the folder is read-only, no space is left).
TEST_F(CalibrationSaveFails, AFailedCalibrationSaveNamesTheFileAndItsReason)
{
    map::karte[0].pic_w = 10;
    map::karte[0].pic_h = 10;
    const fs::path v = dir.file("v");
    fs::create_directories(v);
    const bool mounted = ::mount("tmpfs", v.c_str(), "tmpfs", 0, "size=8k") == 0;
    struct Unmount {
        fs::path at;
        bool on;
        ~Unmount()
        {
            if (on) ::umount2(at.c_str(), MNT_DETACH);
        }
    } unmount{v, mounted};
    const struct {
        const char* what;
        fs::path file;
        int reason;
        int how;   // 0 folder, 1 read-only file system, 2 full file system
    } cases[] = {
        {"a folder under the name", dir.file("karte.cal"), 9368, 0},
        {"a read-only file system", v / "karte.cal", 9702, 1},
        {"a full file system", v / "karte.cal", 9703, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.how > 0 && !mounted) continue;
        if (c.how == 0) fs::create_directories(c.file);
        if (c.how == 1) {
            put(c.file, "the older calibration");
            ASSERT_EQ(::mount("tmpfs", v.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=8k"), 0);
        }
        if (c.how == 2) {
            ASSERT_EQ(::mount("tmpfs", v.c_str(), "tmpfs", MS_REMOUNT, "size=8k"), 0);
            put(c.file, "the older calibration");
            put(v / "filler", std::string(8192, 'f'));
        }
        std::string told;
        try {
            map::cal_write(c.file.string());
        } catch (const std::exception& e) {
            told = std::string(e.what()) + " in OK_Click";
        }
        ASSERT_FALSE(told.empty()) << "the save did not fail";
        EXPECT_NE(told.find(platform::utf8_to_1252(c.file.filename().string())), std::string::npos)
            << "the file is not named: " << platform::w1252_to_utf8(told);
        // (a text with a place for the name is taken with the place kept: "#" for "#")
        const std::string reason =
            c.reason == 9368 ? core::lang_text(c.reason, std::string("#")) : core::lang_text(c.reason);
        const std::string key = reason.substr(reason.find('#') == 0 ? 2 : 0, 20);
        EXPECT_NE(told.find(key), std::string::npos)
            << "no reason: " << platform::w1252_to_utf8(told);
    }
}
