// Saves killed for real (SIGKILL from a tracing parent) at each system call they make on a file of
// the program folder: the parent follows the child with ptrace, counts the calls that open, write,
// flush, close, rename, link, remove or change a file there (by the path or the descriptor the
// call names) and kills the child as it enters the n-th. Each save's state after the kill is
// checked byte for byte (md5 of every file in the folder), then the next save is run.
#include "selfil_probe.h"

#include "core/settings.h"
#include "core/tokenizer.h"
#include "formats/selfil.h"
#include "core/track.h"
#include "map/render/calfile.h"
#include "map/render/mapstate.h"
#include "map/window/panel_cmds.h"
#include "map/window/zeich_st.h"
#include "platform/cp1252.h"
#include "support/fork_child.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class Quiet : public platform::Dialogs {
public:
    explicit Quiet(std::function<void(formats::selfil&)> act = {}) : act_(std::move(act)), prev_(&platform::dialogs())
    {
        platform::set_dialogs(this);
    }
    ~Quiet() override { platform::set_dialogs(prev_); }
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
        if (w->objectName() == "selfil" || w->inherits("formats::selfil")) return selfilprobe::worked(w, act_);
        return platform::ModalRejected;
    }
    [[noreturn]] void end_program(int code) override { throw test::ProgramEnded(code); }
    platform::FileAnswer file_dialog(const platform::FileRequest&) override { return {}; }
    std::string all() const
    {
        std::string r;
        for (const auto& b : boxes) r += "[" + platform::w1252_to_utf8(b) + "] ";
        return r.empty() ? "no box" : r;
    }

private:
    std::function<void(formats::selfil&)> act_;
    platform::Dialogs* prev_;
};

std::string bytes_of(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void put(const fs::path& p, const std::string& b) { std::ofstream(p, std::ios::binary | std::ios::trunc) << b; }
std::string md5(const std::string& b)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(b), QCryptographicHash::Md5).toHex().toStdString();
}
std::map<std::string, std::string> md5s(const fs::path& root)
{
    std::map<std::string, std::string> m;
    for (const auto& e : fs::directory_iterator(root)) {
        const std::string n = e.path().filename().string();
        if (n.find(".lock") != std::string::npos) continue;
        m[n] = fs::is_regular_file(fs::symlink_status(e.path())) ? md5(bytes_of(e.path())) : "<not a file>";
    }
    return m;
}

// ---- the tracer -----------------------------------------------------------------------------------

std::string link_of(pid_t pid, const std::string& what)
{
    char to[4096];
    const std::string l = "/proc/" + std::to_string(pid) + "/" + what;
    const ssize_t n = ::readlink(l.c_str(), to, sizeof to - 1);
    return n > 0 ? std::string(to, size_t(n)) : std::string();
}
std::string string_at(pid_t pid, unsigned long addr)
{
    std::string s;
    if (!addr) return s;
    for (int i = 0; i < 512; ++i) {
        errno = 0;
        const long w = ::ptrace(PTRACE_PEEKDATA, pid, addr + i * sizeof(long), nullptr);
        if (errno) break;
        const char* c = reinterpret_cast<const char*>(&w);
        for (size_t k = 0; k < sizeof(long); ++k) {
            if (!c[k]) return s;
            s += c[k];
        }
    }
    return s;
}

struct Tracer {
    std::string folder;   // canonical
    pid_t pid = 0;
    bool in(const std::string& p) const
    {
        return p.compare(0, folder.size(), folder) == 0 && (p.size() == folder.size() || p[folder.size()] == '/');
    }
    bool fd_in(long fd) const { return fd >= 0 && in(link_of(pid, "fd/" + std::to_string(fd))); }
    bool path_in(long dirfd, unsigned long addr) const
    {
        const std::string p = string_at(pid, addr);
        if (p.empty()) return dirfd != AT_FDCWD && fd_in(dirfd);
        if (p[0] == '/') return in(p);
        const std::string base = dirfd == AT_FDCWD ? link_of(pid, "cwd") : link_of(pid, "fd/" + std::to_string(dirfd));
        return in(base + "/" + p);
    }
    // Whether the call the child enters touches a file of the folder.
    bool counts(const user_regs_struct& r) const
    {
        const long a[5] = {long(r.rdi), long(r.rsi), long(r.rdx), long(r.r10), long(r.r8)};
        switch (long(r.orig_rax)) {
        case SYS_open: case SYS_creat: case SYS_unlink: case SYS_mkdir: case SYS_rmdir: case SYS_chmod:
        case SYS_chown: case SYS_lchown: case SYS_truncate: case SYS_mknod: case SYS_utime: case SYS_utimes:
        case SYS_setxattr: case SYS_lsetxattr: case SYS_removexattr: case SYS_lremovexattr:
            return path_in(AT_FDCWD, a[0]);
        case SYS_rename: case SYS_link:
            return path_in(AT_FDCWD, a[0]) || path_in(AT_FDCWD, a[1]);
        case SYS_symlink:
            return path_in(AT_FDCWD, a[1]);
        case SYS_openat: case SYS_mkdirat: case SYS_mknodat: case SYS_fchownat: case SYS_unlinkat:
        case SYS_fchmodat: case SYS_utimensat: case SYS_openat2:
            return path_in(a[0], a[1]);
        case SYS_renameat: case SYS_renameat2: case SYS_linkat:
            return path_in(a[0], a[1]) || path_in(a[2], a[3]);
        case SYS_symlinkat:
            return path_in(a[1], a[2]);
        case SYS_write: case SYS_pwrite64: case SYS_writev: case SYS_pwritev: case SYS_pwritev2: case SYS_fsync:
        case SYS_fdatasync: case SYS_ftruncate: case SYS_fchmod: case SYS_fchown: case SYS_fallocate:
        case SYS_close: case SYS_flock: case SYS_fsetxattr: case SYS_fremovexattr: case SYS_sync_file_range:
        case SYS_sendfile: case SYS_ioctl: case SYS_syncfs:
            return fd_in(a[0]);
        case SYS_copy_file_range:
            return fd_in(a[2]);
        default:
            return false;
        }
    }
};

// The child runs `save` under the tracer, killed at the n-th counted call (never when n is 0).
// Returns the number of counted calls the child entered; `ended` is true when it ran to its end.
long traced(const fs::path& folder, long n, const std::function<void()>& save, bool& ended,
            const std::function<void(formats::selfil&)>& act = {})
{
    ended = false;
    const pid_t pid = test::fork_child();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::alarm(60);
        {
            Quiet q(act);
            if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(5);
            ::raise(SIGSTOP);
            save();
        }
        ::_exit(0);
    }
    Tracer t{fs::canonical(folder).string(), pid};
    int st = 0;
    if (::waitpid(pid, &st, 0) != pid || !WIFSTOPPED(st)) return -1;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK);
    ::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
    long count = 0;
    bool killed = false;
    for (;;) {
        const pid_t w = ::waitpid(-1, &st, __WALL);
        if (w < 0) break;
        if (WIFEXITED(st) || WIFSIGNALED(st)) {
            if (w == pid) {
                ended = WIFEXITED(st) && WEXITSTATUS(st) == 0;
                break;
            }
            continue;
        }
        if (!WIFSTOPPED(st)) continue;
        int deliver = 0;
        const int sig = WSTOPSIG(st);
        if (sig == (SIGTRAP | 0x80)) {
            user_regs_struct r{};
            ::ptrace(PTRACE_GETREGS, w, nullptr, &r);
            const bool entry = long(r.rax) == -ENOSYS;
            if (entry && !killed) {
                t.pid = w;
                if (t.counts(r) && ++count == n) {
                    ::kill(pid, SIGKILL);
                    killed = true;
                }
            }
        } else if (sig == SIGTRAP || sig == SIGSTOP) {
            // a clone event, a new thread's first stop
        } else {
            deliver = sig;
        }
        ::ptrace(PTRACE_SYSCALL, w, nullptr, reinterpret_cast<void*>(long(deliver)));
    }
    while (::waitpid(-1, &st, __WALL | WNOHANG) > 0) {
    }
    return count;
}

class SavePtraceKill : public selfilprobe::FormatsStarted {
protected:
    void SetUp() override
    {
        FormatsStarted::SetUp();
        map::zeich_st::instance();
        for (int i = 0; i < 30; ++i) {
            const int w = add_wp("WP" + std::to_string(i), "a comment of the waypoint", deg(47.5 + i * 1e-3, 8.25));
            core::main_list.add(w, false);
        }
        core::track_resize(200);
        map::karte[0].pic_w = 10;
        map::karte[0].pic_h = 10;
    }
    void TearDown() override
    {
        core::backup_on = false;
        map::zeich_st::unload();
        FormatsStarted::TearDown();
    }
};

struct Kind {
    const char* what;
    const char* file;
    const char* backup;       // "" none kept
    bool file_there;          // the file holds a previous version
    bool old_backup_there;    // an older backup stands beside it
    int how;                  // 0 list File > Save, 1 track Save, 2 calibration file
    const char* word;
    bool backup_on;
};

}   // namespace

// Saves the developers' kill class leaves out: an own list whose first backup is made, an own list
// whose file is gone but whose backup stands (the backup must stay as it is), the own track
// without backups, foreign exports (an OziExplorer track, a Garlink and a CORPSCON list) and the
// calibration file. Killed at each counted call: the file is old or new, never a mix; the previous
// version is in the file or its backup; an older backup with nothing to replace it stays; the
// user's file beside it, and one named like a temporary file, keep their md5; and the next save is
// clean (it says nothing, writes the new bytes, leaves no temporary file and keeps the user's).
TEST_F(SavePtraceKill, ASaveKilledForRealAtEachCallKeepsThePreviousVersionWhole)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the tracer reads the x86-64 registers";
#endif
    const fs::path k = dir.file("k");
    fs::create_directories(k);
    put(fs::current_path() / "c_header.geo", "CORPSCON HEAD\r\n");
    const Kind kinds[] = {
        {"own list, its first backup", "tour.wp", "tour.wpb", true, false, 0, "Waypoints", true},
        {"own list whose file is gone, its backup standing", "tour.wp", "tour.wpb", false, true, 0, "Waypoints", true},
        {"own track without backups", "walk.t", "", true, false, 1, "Track", false},
        {"OziExplorer track", "walk.plt", "", true, false, 1, "OziExplorer", true},
        {"Garlink list", "tour.gar", "", true, false, 0, "Garlink", true},
        {"CORPSCON list", "tour.geo", "", true, false, 0, "CORPSCON", true},
        {"calibration file", "map.cal", "", true, false, 2, "", false},
    };
    const std::string old = "the previous version\r\n", older = "the backup before it\r\n";
    const std::string lookalike_name = std::string(".") + "tour.wp.5.tmp";
    for (const Kind& c : kinds) {
        SCOPED_TRACE(c.what);
        const fs::path file = k / c.file;
        const fs::path backup = *c.backup ? k / c.backup : fs::path();
        const auto save = [&] {
            core::backup_on = c.backup_on;
            if (c.how == 0) {
                core::wayp_file = file.string();
                core::wp_fmt = c.word;
                core::wayp_changed = true;
                app::Form1::instance().Wayp_Datei_Speich[0]->trigger();
            } else if (c.how == 1) {
                core::track_file = file.string();
                core::track_fmt = c.word;
                core::track_changed = true;
                map::panel_ctl.Track_Datei_speich[0]->trigger();
            } else {
                try {
                    map::cal_write(file.string());
                } catch (const std::exception&) {
                }
            }
        };
        const auto restore = [&] {
            fs::remove_all(k);
            fs::create_directories(k);
            if (c.file_there) put(file, old);
            if (c.old_backup_there) put(backup, older);
            put(k / "neighbour.txt", "the user's own file");
            put(k / lookalike_name, "the user's own notes");
        };
        // the new bytes, from a clean save
        restore();
        std::string fresh;
        {
            Quiet q;
            save();
            fresh = bytes_of(file);
            ASSERT_FALSE(fresh.empty()) << q.all();
            ASSERT_NE(fresh, old);
        }
        bool ended = false;
        long n = 1;
        int saw_old = 0, saw_new = 0;   // kills that left the old file, and the new one
        for (; n < 400; ++n) {
            SCOPED_TRACE("killed at call " + std::to_string(n));
            restore();
            const auto before = md5s(k);
            const long seen = traced(k, n, save, ended);
            ASSERT_GE(seen, 0) << "the tracer could not follow the child";
            if (ended) break;
            std::string fault;
            const bool there = fs::exists(file);
            const std::string now = there ? bytes_of(file) : "";
            saw_old += now == old;
            saw_new += now == fresh;
            if (there && now != old && now != fresh) fault += "the file is a mix (" + std::to_string(now.size()) + " bytes); ";
            if (c.file_there && !backup.empty() && now != old && bytes_of(backup) != old)
                fault += "the previous version is neither in the file nor in its backup; ";
            if (c.file_there && backup.empty() && now != old && now != fresh) fault += "the previous version is lost; ";
            if (c.file_there && !there) fault += "the file is gone; ";
            if (c.old_backup_there && bytes_of(backup) != older) fault += "the older backup was changed; ";
            const auto after = md5s(k);
            for (const char* mine : {"neighbour.txt"})
                if (after.count(mine) == 0 || after.at(mine) != before.at(mine)) fault += std::string(mine) + " changed; ";
            if (after.count(lookalike_name) == 0 || after.at(lookalike_name) != before.at(lookalike_name))
                fault += "the user's " + lookalike_name + " changed; ";
            if (fault.empty()) {
                Quiet q;
                save();
                if (!q.boxes.empty()) fault += "the next save said: " + q.all();
                if (bytes_of(file) != fresh) fault += "the next save did not write the file; ";
                for (const auto& e : fs::directory_iterator(k)) {
                    const std::string name = e.path().filename().string();
                    if (name.find(".tmp") != std::string::npos && name != lookalike_name)
                        fault += "the next save left " + name + "; ";
                }
                if (bytes_of(k / lookalike_name) != "the user's own notes") fault += "the next save removed the user's file; ";
            }
            if (!fault.empty()) {
                ADD_FAILURE() << "killed at call " << n << " of the folder's calls: " << fault;
                break;
            }
        }
        EXPECT_TRUE(ended || ::testing::Test::HasFailure()) << "the save never ran to its end within " << n << " calls";
        EXPECT_GT(n, 3) << "the tracer counted too few calls to test anything";
        // the kills fell before and after the file was replaced
        if (c.file_there) {
            EXPECT_GT(saw_old, 0);
        }
        EXPECT_GT(saw_new, 0) << "no kill fell after the file was replaced (" << n << " calls)";
        std::fprintf(stderr, "[kills] %s: %ld calls, %d old, %d new\n", c.what, n - 1, saw_old, saw_new);
    }
    std::error_code ec;
    fs::remove(fs::current_path() / "c_header.geo", ec);
}

// The own list with its backup killed for real at each call, then the program ended and started
// again (as the user does after the kill) and the list saved once more: the start says nothing
// about the files and leaves them as the kill left them (md5), the user's file named like a
// temporary file stays through the start and the save, and the save is clean.
TEST_F(SavePtraceKill, AfterAKillTheNextStartAndSaveAreClean)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the tracer reads the x86-64 registers";
#endif
    const fs::path file = dir.file("tour.wp"), backup = dir.file("tour.wpb");
    const std::string lookalike = dir.file(".tour.wp.5.tmp").string();
    const std::string old = "the previous version\r\n", older = "the backup before it\r\n";
    const auto save = [&] {
        core::backup_on = true;
        core::wayp_file = file.string();
        core::wp_fmt = "Waypoints";
        core::wayp_changed = true;
        app::Form1::instance().Wayp_Datei_Speich[0]->trigger();
    };
    const auto fill = [] {
        for (int i = 0; i < 30; ++i) {
            const int w = add_wp("WP" + std::to_string(i), "a comment of the waypoint", deg(47.5 + i * 1e-3, 8.25));
            core::main_list.add(w, false);
        }
    };
    std::string fresh;
    {
        Quiet q;
        save();
        fresh = bytes_of(file);
        ASSERT_FALSE(core::wayp_changed) << q.all();
    }
    const std::string ini = dir.read("roamkit.ini");
    bool ended = false;
    for (long n = 1; n < 200 && !ended; ++n) {
        SCOPED_TRACE("killed at call " + std::to_string(n));
        put(file, old);
        put(backup, older);
        put(lookalike, "the user's own notes");
        put(dir.file("roamkit.ini"), ini);
        traced(dir.path(), n, save, ended);
        if (ended) break;
        const auto killed = md5s(dir.path());
        // the program ends and starts again
        map::zeich_st::unload();
        app::Form1::unload();
        mainwin::reset_all();
        formats::formats_reset();
        Quiet q;
        start_settled();
        formats::formats_register();
        map::zeich_st::instance();
        auto now = md5s(dir.path());
        now.erase("roamkit.ini");   // the start writes its settings
        auto was = killed;
        was.erase("roamkit.ini");
        EXPECT_EQ(now, was) << "the start changed the files the kill left";
        fill();
        save();
        EXPECT_FALSE(core::wayp_changed) << q.all();
        EXPECT_EQ(bytes_of(file), fresh);
        EXPECT_TRUE(bytes_of(backup) == old || bytes_of(backup) == fresh) << bytes_of(backup).size() << " bytes";
        EXPECT_EQ(bytes_of(lookalike), "the user's own notes");
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            if (name.find(".tmp") != std::string::npos) {
                EXPECT_EQ(e.path().string(), lookalike) << "the save after the start left " << name;
            }
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_TRUE(ended || ::testing::Test::HasFailure()) << "the save never ran to its end";
}

// A setting changed (Options > backup files) while the settings file is a link to a file in
// another folder, or a file of another user, killed for real at each call on either folder: the
// link stays the same link, the file it leads to holds the old or the new settings whole, its
// owner and mode stay, and the next change is clean.
TEST_F(SavePtraceKill, TheSettingsFileThroughALinkOrOfAnotherUserStaysWholeWhenKilled)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the tracer reads the x86-64 registers";
#endif
    const fs::path ini = dir.file("roamkit.ini");
    const fs::path real = dir.file("k/real.ini");
    fs::create_directories(dir.file("k"));
    const std::string base = dir.read("roamkit.ini");
    for (const bool linked : {true, false}) {
        SCOPED_TRACE(linked ? "a link to a file in another folder" : "a file of another user");
        const fs::path holder = linked ? real : ini;
        const auto restore = [&] {
            std::error_code ec;
            fs::remove(ini, ec);
            fs::remove(real, ec);
            put(holder, base);
            if (linked) fs::create_symlink(real, ini);
            else {
                ASSERT_EQ(::chown(ini.c_str(), 65534, 65534), 0);
                ASSERT_EQ(::chmod(ini.c_str(), 0640), 0);
            }
        };
        const auto toggle = [] {
            core::backup_on = false;
            app::Form1::instance().backup->trigger();   // on
        };
        restore();
        {
            Quiet q;
            toggle();
            EXPECT_TRUE(q.boxes.empty()) << q.all();
        }
        const std::string on = bytes_of(holder);
        ASSERT_NE(on, base);
        bool ended = false;
        int saw_old = 0;
        for (long n = 1; n < 200 && !ended; ++n) {
            SCOPED_TRACE("killed at call " + std::to_string(n));
            restore();
            traced(dir.path(), n, toggle, ended);
            struct stat st {};
            ASSERT_EQ(::lstat(ini.c_str(), &st), 0);
            if (linked) {
                ASSERT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
                EXPECT_EQ(fs::read_symlink(ini), real);
            } else {
                EXPECT_EQ(st.st_uid, 65534u);
                EXPECT_EQ(st.st_mode & 07777, 0640u);
            }
            const std::string now = bytes_of(holder);
            saw_old += now == base;
            // whole: the old file, the new one, or one of the whole files the change writes on its way
            // (each line one of the old or the new file's, the last line ended)
            const auto lines = [](const std::string& t) {
                std::set<std::string> r;
                for (size_t a = 0; a < t.size();) {
                    size_t e = t.find("\r\n", a);
                    if (e == std::string::npos) e = t.size();
                    r.insert(t.substr(a, e - a));
                    a = e + 2;
                }
                return r;
            };
            std::set<std::string> known = lines(base);
            for (const auto& l : lines(on)) known.insert(l);
            bool whole = now.size() >= 2 && now.compare(now.size() - 2, 2, "\r\n") == 0 &&
                         now.find("[Main]") != std::string::npos && now.find("[Standard]") != std::string::npos;
            for (const auto& l : lines(now)) whole = whole && known.count(l) > 0;
            EXPECT_TRUE(whole) << "the settings file is not whole:\n" << now;
            // the next change is clean
            restore();
            {
                Quiet q;
                toggle();
                EXPECT_TRUE(q.boxes.empty()) << q.all();
                EXPECT_EQ(bytes_of(holder), on);
            }
            for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
                EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
            }
            if (::testing::Test::HasFailure()) break;
        }
        EXPECT_TRUE(ended || ::testing::Test::HasFailure()) << "the change never ran to its end";
        EXPECT_GT(saw_old, 0);
    }
    std::error_code ec;
    fs::remove(ini, ec);
    put(ini, base);
}

// Save As of the list, appended to another existing own file (the dialog's append button), killed
// for real at each call: the file holds its previous content exactly, or that content followed by
// the whole appended block, never a part of the block; the next append is clean.
TEST_F(SavePtraceKill, AnAppendingSaveAsKilledAtEachCallLeavesTheFileWhole)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the tracer reads the x86-64 registers";
#endif
    core::backup_on = true;
    const fs::path k = dir.file("k");
    fs::create_directories(k);
    const fs::path target = k / "more.wp", current = k / "cur.wp";
    // the previous content: the list saved there once
    {
        Quiet q;
        core::wayp_file = target.string();
        core::wp_fmt = "Waypoints";
        core::wayp_changed = true;
        app::Form1::instance().Wayp_Datei_Speich[0]->trigger();
        ASSERT_FALSE(core::wayp_changed) << q.all();
    }
    const std::string old = bytes_of(target);
    const auto act = [&](formats::selfil& d) {
        for (int i = 0; i < d.filform->count(); ++i)
            if (core::token_n(platform::from_q(d.filform->itemText(i)), ' ', 2) == "Waypoints") d.filform->setCurrentIndex(i);
        d.filnam->setFocus();
        d.filnam->lineEdit()->selectAll();
        QTest::keyClicks(d.filnam, QString::fromStdString(target.string()));
        QTest::keyClick(d.filnam, Qt::Key_Tab);
        if (d.isVisible() && d.OK[2]->isVisible() && d.OK[2]->isEnabled()) QTest::mouseClick(d.OK[2], Qt::LeftButton);
    };
    const auto save = [&] {
        core::wayp_file = current.string();
        core::wp_fmt = "Waypoints";
        core::wayp_changed = true;
        app::Form1::instance().Wayp_Datei_Speich[1]->trigger();
    };
    const auto restore = [&] {
        for (const auto& e : fs::directory_iterator(k)) fs::remove_all(e.path());
        put(target, old);
        put(current, "the list's own file");
        put(k / "neighbour.txt", "the user's own file");
    };
    restore();
    std::string fresh;
    {
        Quiet q(act);
        save();
        fresh = bytes_of(target);
        ASSERT_GT(fresh.size(), old.size()) << "nothing appended: " << q.all();
        ASSERT_EQ(fresh.substr(0, old.size()), old) << "not an append";
    }
    bool ended = false;
    int saw_old = 0, saw_new = 0;
    for (long n = 1; n < 300 && !ended; ++n) {
        SCOPED_TRACE("killed at call " + std::to_string(n));
        restore();
        ASSERT_GE(traced(k, n, save, ended, act), 0);
        if (ended) break;
        const std::string now = bytes_of(target);
        saw_old += now == old;
        saw_new += now == fresh;
        EXPECT_TRUE(now == old || now == fresh)
            << "the file holds " << now.size() << " bytes: the previous " << old.size() << " and a part of the block ("
            << fresh.size() << " when whole)";
        EXPECT_EQ(bytes_of(k / "neighbour.txt"), "the user's own file");
        restore();
        {
            Quiet q(act);
            save();
            EXPECT_EQ(bytes_of(target), fresh) << q.all();
        }
        for (const auto& e : fs::directory_iterator(k)) {
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_TRUE(ended || ::testing::Test::HasFailure()) << "the save never ran to its end";
    EXPECT_GT(saw_old, 0);
}
