// Every track export started with Save As from the map panel, the program killed for real at each
// system call the save makes on the folder's files: the previous file is whole (old or new), and
// the next save is clean and leaves no temporary file.
#include "selfil_probe.h"

#include "app/op2.h"
#include "core/lang.h"
#include "core/tokenizer.h"
#include "core/track.h"
#include "formats/selfil.h"
#include "map/window/panel_cmds.h"
#include "map/window/zeich_st.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "support/fork_child.h"
#include "support/scripted.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/fs.h>
#include <linux/seccomp.h>
#include <map>
#include <set>
#include <stddef.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <tuple>
#include <ucontext.h>
#include <unistd.h>

namespace fs = std::filesystem;
using formats::selfil;

namespace {

// Answers every box with Yes / OK and records it; the file dialog is worked by `act`, the job
// window runs its job; the system's file dialog gives `files`.
class Answering : public platform::Dialogs {
public:
    // Installs this object as the process-wide dialogs and keeps the previous one, which the
    // destructor puts back, so nested instances must end in reverse order of creation.
    explicit Answering(std::function<void(selfil&)> a = {}) : act(std::move(a)), prev_(&platform::dialogs())
    {
        platform::set_dialogs(this);
    }
    ~Answering() override { platform::set_dialogs(prev_); }
    std::function<void(selfil&)> act;
    std::vector<std::string> files;
    std::vector<std::string> boxes;
    // Every text is recorded for all(). The low three bits of style pick the button set: OK-only
    // and OK/Cancel are answered OK, and any other set is answered Yes.
    int msgbox(const std::string& text, int style, const std::string&) override
    {
        boxes.push_back(text);
        const int b = style & 7;
        if (b == platform::vbOKOnly) return platform::vbOK;
        if (b == platform::vbOKCancel) return platform::vbOK;
        return platform::vbYes;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string& def) override { return def; }
    void beep() override {}
    // Dispatches on object name or class. Op windows run their job, the selfil dialog is worked by
    // act, and any other window is rejected.
    int show_modal(QWidget* w) override
    {
        const std::string name = w->objectName().toStdString();
        if (name == "op" || w->inherits("app::Op")) return app::Op::run_shown(w);
        if (name == "selfil" || w->inherits("formats::selfil")) return selfilprobe::worked(w, act);
        return platform::ModalRejected;
    }
    // Throws instead of exiting, so a program end inside the code under test unwinds back to the
    // test rather than ending the test process.
    [[noreturn]] void end_program(int code) override { throw test::ProgramEnded(code); }
    platform::FileAnswer file_dialog(const platform::FileRequest&) override
    {
        platform::FileAnswer a;
        a.files = files;
        return a;
    }
    // Each recorded box is converted from Windows-1252 to UTF-8 and put in brackets. The test
    // compares the result against "no box" to detect that nothing was shown.
    std::string all() const
    {
        std::string r;
        for (const auto& b : boxes) r += "[" + platform::w1252_to_utf8(b) + "] ";
        return r.empty() ? "no box" : r;
    }

private:
    platform::Dialogs* prev_;
};

// Reads the whole file as bytes; a missing file gives an empty string.
std::string bytes_of(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void put(const fs::path& p, const std::string& b)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << b;
}

// What a folder holds: each entry with its kind and, for a file, its bytes; links by their target.
std::map<std::string, std::string> tree(const fs::path& root)
{
    std::map<std::string, std::string> m;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), root).string();
        // Settings, lock files and boxes.out are skipped so that they never show up as differences
        // between two snapshots.
        if (rel == "roamkit.ini" || rel.find(".lock") != std::string::npos || rel == "boxes.out") continue;
        // symlink_status is used so a link is recorded by its target instead of being followed.
        const auto st = it->symlink_status();
        if (fs::is_symlink(st)) m[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (fs::is_directory(st)) m[rel] = "<dir>";
        else if (fs::is_fifo(st)) m[rel] = "<fifo>";
        else if (fs::is_character_file(st)) m[rel] = "<chr>";
        else m[rel] = bytes_of(it->path());
    }
    return m;
}
// Names only in b get "+", names in both whose content differs get "~", and names only in a get
// "-". For example, a={x:"1"} and b={x:"2",y:""} give "~x +y ".
std::string diff(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b)
{
    std::string r;
    for (const auto& [n, v] : b)
        if (!a.count(n)) r += "+" + n + " ";
        else if (a.at(n) != v) r += "~" + n + " ";
    for (const auto& [n, v] : a)
        if (!b.count(n)) r += "-" + n + " ";
    return r;
}
// Names in `folder` that look like a save's temporary files.
std::set<std::string> temporaries(const fs::path& folder)
{
    std::set<std::string> r;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        // Any name containing ".tmp" anywhere counts, not only as a suffix.
        if (n.find(".tmp") != std::string::npos) r.insert(n);
    }
    return r;
}

class TrackExportKill : public selfilprobe::FormatsStarted {
protected:
    void SetUp() override
    {
        FormatsStarted::SetUp();
        // Builds the map panel singleton up front so its Save actions exist; TearDown unloads it
        // again.
        map::zeich_st::instance();   // the map panel with its track menu
    }
    void TearDown() override
    {
        core::backup_on = false;
        map::zeich_st::unload();
        FormatsStarted::TearDown();
    }
    static void list_of(int n)
    {
        for (int i = 0; i < n; ++i) {
            // Each waypoint lies 1e-3 degree further along the first coordinate than the one
            // before, so no two are equal.
            const int w = add_wp("WP" + std::to_string(i), "a comment to make the line longer", deg(47.5 + i * 1e-3, 8.25));
            core::main_list.add(w, false);
        }
    }
    static void track_of(int n)
    {
        // Marking the track changed makes the save actually write rather than treat the track as
        // unchanged.
        core::track_resize(n);
        core::track_changed = true;
    }
    // File > Save of the list, whose file is `file` in the format `word`.
    void list_save(const std::string& file, const std::string& word = "Waypoints")
    {
        // File, format and changed flag must all be set before the action fires, because the save
        // reads them from these globals.
        core::wayp_file = path(file);
        core::wp_fmt = word;
        core::wayp_changed = true;
        app::Form1::instance().Wayp_Datei_Speich[0]->trigger();
    }
    // The map panel's Save of the track, whose file is `file`.
    void track_save(const std::string& file, const std::string& word = "Track")
    {
        core::track_file = path(file);
        core::track_fmt = word;
        core::track_changed = true;
        map::panel_ctl.Track_Datei_speich[0]->trigger();
    }
    static void choose(selfil& d, const std::string& word)
    {
        // Picks the entry whose token 2, split at spaces by core::token_n, equals word. If no
        // entry matches, the test fails and the current entry stays unchanged.
        for (int i = 0; i < d.filform->count(); ++i)
            if (core::token_n(platform::from_q(d.filform->itemText(i)), ' ', 2) == word) {
                d.filform->setCurrentIndex(i);
                return;
            }
        ADD_FAILURE() << "no entry " << word;
    }
    // Save As: the format `word` chosen and `name` typed in the file dialog, then OK.
    std::function<void(selfil&)> typed(const std::string& word, const std::string& name)
    {
        // The field is focused and fully selected so the typed path replaces any default. Tab
        // commits the text, and OK is clicked only if the dialog is still visible with OK enabled.
        return [this, word, name](selfil& d) {
            choose(d, word);
            d.filnam->setFocus();
            d.filnam->lineEdit()->selectAll();
            QTest::keyClicks(d.filnam, QString::fromStdString(path(name)));
            QTest::keyClick(d.filnam, Qt::Key_Tab);
            if (d.isVisible() && d.OK[0]->isEnabled()) QTest::mouseClick(d.OK[0], Qt::LeftButton);
        };
    }

};

// Kills the process at the n-th system call it makes on a file of one folder, from when armed:
// a seccomp filter traps the calls that open, write, sync, close, rename, remove, link or change
// files; the trap counts those on the folder's files and carries each out again (marked so that
// the filter lets it pass) until the n-th, where the process is killed before it is made.
namespace killer {

// The mark travels in the sixth argument so the filter can tell re-issued calls from the program's
// own. It is split into two 32-bit halves because the filter loads 32-bit words.
constexpr uint32_t kMarkLo = 0x4b494c4c, kMarkHi = 0x52414f4d;   // in the call's unused sixth argument
constexpr long kMark = long((uint64_t(kMarkHi) << 32) | kMarkLo);
// A fixed buffer lets the signal handler compare paths without allocating.
char folder[4096];
size_t folder_len = 0;
// Counts down on each counted call; the call on which it reaches zero is the one killed or failed.
long left = 0;
bool fail_instead = false;   // the n-th call fails (EIO) instead of the kill
bool say = false;            // ROAMKIT_TRAP_SAY set: the n-th call is written to stderr

// "call <nr> <path or fd's path>" on stderr, with the calls the trap lets pass.
void say_call(long nr, const long* a)
{
    // Built in a fixed buffer with raw system calls, with no allocation or stdio, because it runs
    // inside the signal handler. The write carries the mark so the filter does not trap it.
    char line[4200];
    size_t at = 0;
    auto add = [&](const char* t) {
        while (*t && at < sizeof line - 2) line[at++] = *t++;
    };
    char num[24];
    int n = 0;
    // Digits come out in reverse and are copied back. For example, 257 is stored as "752" and
    // written as "257".
    for (long v = nr; n == 0 || v > 0; v /= 10) num[n++] = char('0' + v % 10);
    add("[trap] syscall ");
    while (n > 0) {
        const char c[2] = {num[--n], 0};
        add(c);
    }
    add(" ");
    // Plain path calls carry the path in a[0] and the *at forms in a[1]. Any other call is named
    // by resolving its descriptor a[0] through /proc/self/fd.
    const bool by_path = nr == SYS_open || nr == SYS_creat || nr == SYS_unlink || nr == SYS_rename || nr == SYS_link;
    const bool at_path = nr == SYS_openat || nr == SYS_unlinkat || nr == SYS_renameat || nr == SYS_renameat2 || nr == SYS_linkat;
    if (by_path) add(reinterpret_cast<const char*>(a[0]));
    else if (at_path) add(reinterpret_cast<const char*>(a[1]));
    else {
        char link[64] = "/proc/self/fd/";
        size_t k = std::strlen(link);
        int m = 0;
        for (long v = a[0]; m == 0 || v > 0; v /= 10) num[m++] = char('0' + v % 10);
        while (m > 0) link[k++] = num[--m];
        link[k] = 0;
        char to[4096];
        const long len = ::syscall(SYS_readlinkat, AT_FDCWD, link, to, sizeof to - 1, 0, kMark);
        // A failed readlink (len -1) leaves an empty name.
        to[len > 0 ? len : 0] = 0;
        add(to);
    }
    line[at++] = '\n';
    ::syscall(SYS_write, 2, line, at, 0, 0, kMark);
}

bool in_folder(const char* p)
{
    // Requires a '/' or the end of the string right after the prefix, so "/x/ab" does not match
    // folder "/x/a".
    return p && std::strncmp(p, folder, folder_len) == 0 && (p[folder_len] == '/' || p[folder_len] == 0);
}
// Resolves the descriptor through its /proc link. readlinkat is not among the filtered calls, so
// it runs without the mark. Negative or unresolvable descriptors do not count.
bool fd_in_folder(long fd)
{
    if (fd < 0) return false;
    char link[64] = "/proc/self/fd/";
    char digits[24];
    int n = 0;
    for (long v = fd; n == 0 || v > 0; v /= 10) digits[n++] = char('0' + v % 10);
    size_t at = std::strlen(link);
    while (n > 0) link[at++] = digits[--n];
    link[at] = 0;
    char to[4096];
    const long len = ::syscall(SYS_readlinkat, AT_FDCWD, link, to, sizeof to - 1);
    if (len <= 0) return false;
    to[len] = 0;
    return in_folder(to);
}
// Renames and links count if either path is in the folder. For the *at forms, absolute paths are
// checked directly. A relative path counts only through a directory descriptor in the folder, and
// never when it is relative to the working directory.
bool counts(long nr, const long* a)
{
    switch (nr) {
    case SYS_open:
    case SYS_creat:
    case SYS_unlink:
    case SYS_rename:
    case SYS_link:
        return in_folder(reinterpret_cast<const char*>(a[0])) ||
               (nr == SYS_rename || nr == SYS_link ? in_folder(reinterpret_cast<const char*>(a[1])) : false);
    case SYS_openat:
    case SYS_unlinkat:
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_linkat: {
        const char* p = reinterpret_cast<const char*>(a[1]);
        if (p && p[0] == '/') return in_folder(p) || ((nr == SYS_renameat || nr == SYS_renameat2 || nr == SYS_linkat) &&
                                                       in_folder(reinterpret_cast<const char*>(a[3])));
        return a[0] == AT_FDCWD ? false : fd_in_folder(a[0]);
    }
    default:   // the calls on an open file
        return fd_in_folder(a[0]);
    }
}
// SIGSYS handler. errno is saved and restored because the raw calls below overwrite it, and the
// interrupted code must see it unchanged.
void trapped(int, siginfo_t* si, void* ctx)
{
    const int saved = errno;
    auto* uc = static_cast<ucontext_t*>(ctx);
    greg_t* g = uc->uc_mcontext.gregs;
    const long nr = si->si_syscall;
    // The arguments are read from the x86-64 syscall registers; the sixth slot is later replaced
    // by the mark.
    const long a[6] = {long(g[REG_RDI]), long(g[REG_RSI]), long(g[REG_RDX]), long(g[REG_R10]), long(g[REG_R8]), 0};
    // Only counted calls use up the counter. At zero the process either kills itself before the
    // call is made, or the call returns -EIO through RAX without being made.
    if (counts(nr, a) && --left == 0) {
        if (say) say_call(nr, a);
        if (fail_instead) {
            g[REG_RAX] = -EIO;
            errno = saved;
            return;
        }
        ::syscall(SYS_kill, ::syscall(SYS_getpid), SIGKILL);
    }
    // Re-issues the trapped call with the mark so the filter lets it through. The result goes into
    // RAX as a negative errno, as the kernel would return it.
    const long r = ::syscall(nr, a[0], a[1], a[2], a[3], a[4], kMark);
    g[REG_RAX] = r == -1 ? -errno : r;
    errno = saved;
}
// Arms the trap in this (child) process: the n-th call on the folder's files kills it (or fails).
bool arm(const fs::path& dir, long n, bool fail)
{
    fail_instead = fail;
    say = std::getenv("ROAMKIT_TRAP_SAY") != nullptr;
    // The folder is stored canonically because /proc fd links resolve to canonical paths, and both
    // kinds of path must match the same prefix.
    const std::string d = fs::canonical(dir).string();
    std::memcpy(folder, d.c_str(), d.size() + 1);
    folder_len = d.size();
    left = n;
    struct sigaction sa {};
    sa.sa_sigaction = trapped;
    // SA_SIGINFO provides si_syscall and the register context that trapped() reads and writes.
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    if (::sigaction(SIGSYS, &sa, nullptr) != 0) return false;
    const uint32_t calls[] = {SYS_open,     SYS_openat,    SYS_creat,  SYS_write,     SYS_writev,    SYS_pwrite64,
                              SYS_close,    SYS_fsync,     SYS_fdatasync, SYS_rename, SYS_renameat,  SYS_renameat2,
                              SYS_unlink,   SYS_unlinkat,  SYS_link,   SYS_linkat,    SYS_ftruncate, SYS_fchmod,
                              SYS_fchown,   SYS_fallocate, SYS_copy_file_range, SYS_sendfile, SYS_flock};
    std::vector<sock_filter> f;
    // Calls made under a different architecture are allowed untouched; the rest check the syscall
    // number.
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    const size_t n_calls = sizeof calls / sizeof calls[0];
    for (size_t i = 0; i < n_calls; ++i)
        // to the mark check (after the remaining jumps and the allow)
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, calls[i], uint8_t(n_calls - i), 0));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[5])));
    // A wrong low half jumps 2 ahead to the trap. A matching low half loads the high half, and a
    // matching high half skips the trap and allows the call.
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kMarkLo, 0, 2));
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[5]) + 4));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kMarkHi, 1, 0));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog prog{static_cast<unsigned short>(f.size()), f.data()};
    // no_new_privs lets an unprivileged process install the filter. The filter cannot be removed,
    // so it is armed only in a forked child.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

}   // namespace killer

// name gives the test instance its name, word is the format chosen in the dialog, and file is the
// name typed.
struct Export {
    const char* name;
    const char* word;
    const char* file;
};
const Export exports[] = {
    {"TextList", "Roamkit", "walk.txt"},       {"OziExplorer", "OziExplorer", "walk.plt"},
    {"Garlink", "Garlink", "walk.twp"},        {"Gardown", "Gardown", "walk.gd"},
    {"Atlas", "Atlas", "walk.bna"},            {"Fugawi", "Fugawi", "walk.txt"},
    {"StreetAtlas", "StreetAtlas", "walk.txt"}, {"PCX5", "PCX5", "walk.trk"},
    {"WaypointPlus", "Waypoint+", "walk.txt"}, {"OwnTrack", "Track", "walk.t"},
};
// Makes gtest print a parameter by its format word.
void PrintTo(const Export& e, std::ostream* os) { *os << e.word; }

class TrackExportKilled : public TrackExportKill, public ::testing::WithParamInterface<Export> {};

TEST_P(TrackExportKilled, KeepsTheFileWholeAndTheNextSaveClean)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the kill trap reads the x86-64 registers";
#endif
    const Export& e = GetParam();
    core::backup_on = false;
    track_of(40);
    const auto save_as = [&] {
        Answering a(typed(e.word, e.file));
        core::track_changed = true;
        map::panel_ctl.Track_Datei_speich[1]->trigger();
        return a.all();
    };
    // The 40-point save gives the "new" bytes and the 41-point save gives the "old" bytes. Going
    // back to 40 points means every killed save would write the new bytes again.
    const std::string first = save_as();
    ASSERT_TRUE(fs::exists(dir.file(e.file))) << first;
    const std::string new_bytes = dir.read(e.file);
    core::track_resize(core::track_anz + 1);
    save_as();
    const std::string old_bytes = dir.read(e.file);
    ASSERT_NE(old_bytes, new_bytes);
    core::track_resize(core::track_anz - 1);
    bool completed = false;
    // Each round kills the child one call later. The loop ends at the first child that finishes
    // with calls still left, at the first fault, or after 3000 rounds.
    for (long n = 1; n < 3000 && !completed; ++n) {
        SCOPED_TRACE("killed at call " + std::to_string(n));
        // Putting back the old file and removing temporaries makes every round start from the same
        // disk state.
        dir.write(e.file, old_bytes);
        for (const auto& t : temporaries(dir.path())) fs::remove(dir.file(t));
        const auto before = tree(dir.path());
        const pid_t pid = test::fork_child();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::alarm(30);
            Answering a(typed(e.word, e.file));
            core::track_changed = true;
            // Arming comes after the dialogs and flags are set, so only the save's own calls are
            // counted. Exit 5 reports that the trap could not be installed.
            if (!killer::arm(dir.path(), n, false)) ::_exit(5);
            map::panel_ctl.Track_Datei_speich[1]->trigger();
            ::_exit(killer::left > 0 ? 0 : 7);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 5) << "the kill trap cannot be set here";
        ASSERT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) << "the save waited for good";
        completed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!completed) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << WTERMSIG(status);
        }
        std::string fault;
        const std::string now = dir.read(e.file);
        // After any kill the file must be byte for byte either the old or the new version.
        if (now != old_bytes && now != new_bytes)
            fault += std::string(e.file) + " is neither the old nor the new version (" + std::to_string(now.size()) +
                     " bytes); ";
        if (fault.empty()) {
            // The next save runs in the parent without the trap. It must show no box, write
            // exactly the new bytes, and leave no temporary file.
            const std::string said = save_as();
            if (said != "no box") fault += "the next save said: " + said;
            if (dir.read(e.file) != new_bytes) fault += "the next save did not write the file; ";
            for (const auto& t : temporaries(dir.path())) fault += "the next save left " + t + "; ";
        }
        if (!fault.empty()) {
            // The diff shows what the killed save and the following save changed in the folder,
            // compared with the snapshot taken before the child ran.
            ADD_FAILURE() << "killed at call " << n << ": " << fault << " on disk after it: "
                          << diff(before, tree(dir.path()));
            break;
        }
    }
    // Passes only if some round ran the save to its end, unless a failure was already recorded.
    EXPECT_TRUE(completed || ::testing::Test::HasFailure()) << "the save never ran to its end";
}

// Each instance is named after Export::name.
INSTANTIATE_TEST_SUITE_P(SaveAs, TrackExportKilled, ::testing::ValuesIn(exports),
                         [](const ::testing::TestParamInfo<Export>& i) { return std::string(i.param.name); });

}   // namespace
