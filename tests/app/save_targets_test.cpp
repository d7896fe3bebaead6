// Saves through the user's commands (File > Save and Save As, the map panel's track save) onto
// targets that are not plain files, onto full and read-only file systems, with the longest names,
// beside files that only look like a save's temporary file, and killed at each system call they
// make on the program folder's files. After each: the previous version is whole in the file or
// its backup, a failure says its reason, the next save is clean.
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
    explicit Answering(std::function<void(selfil&)> a = {}) : act(std::move(a)), prev_(&platform::dialogs())
    {
        platform::set_dialogs(this);
    }
    ~Answering() override { platform::set_dialogs(prev_); }
    std::function<void(selfil&)> act;
    std::vector<std::string> files;
    std::vector<std::string> boxes;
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
    int show_modal(QWidget* w) override
    {
        const std::string name = w->objectName().toStdString();
        if (name == "op" || w->inherits("app::Op")) return app::Op::run_shown(w);
        if (name == "selfil" || w->inherits("formats::selfil")) return selfilprobe::worked(w, act);
        return platform::ModalRejected;
    }
    [[noreturn]] void end_program(int code) override { throw test::ProgramEnded(code); }
    platform::FileAnswer file_dialog(const platform::FileRequest&) override
    {
        platform::FileAnswer a;
        a.files = files;
        return a;
    }
    std::string all() const
    {
        std::string r;
        for (const auto& b : boxes) r += "[" + platform::w1252_to_utf8(b) + "] ";
        return r.empty() ? "no box" : r;
    }

private:
    platform::Dialogs* prev_;
};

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
        if (rel == "roamkit.ini" || rel.find(".lock") != std::string::npos || rel == "boxes.out") continue;
        const auto st = it->symlink_status();
        if (fs::is_symlink(st)) m[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (fs::is_directory(st)) m[rel] = "<dir>";
        else if (fs::is_fifo(st)) m[rel] = "<fifo>";
        else if (fs::is_character_file(st)) m[rel] = "<chr>";
        else m[rel] = bytes_of(it->path());
    }
    return m;
}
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
        if (n.find(".tmp") != std::string::npos) r.insert(n);
    }
    return r;
}

class SaveTargets : public selfilprobe::FormatsStarted {
protected:
    void SetUp() override
    {
        FormatsStarted::SetUp();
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
            const int w = add_wp("WP" + std::to_string(i), "a comment to make the line longer", deg(47.5 + i * 1e-3, 8.25));
            core::main_list.add(w, false);
        }
    }
    static void track_of(int n)
    {
        core::track_resize(n);
        core::track_changed = true;
    }
    // File > Save of the list, whose file is `file` in the format `word`.
    void list_save(const std::string& file, const std::string& word = "Waypoints")
    {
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
        return [this, word, name](selfil& d) {
            choose(d, word);
            d.filnam->setFocus();
            d.filnam->lineEdit()->selectAll();
            QTest::keyClicks(d.filnam, QString::fromStdString(path(name)));
            QTest::keyClick(d.filnam, Qt::Key_Tab);
            if (d.isVisible() && d.OK[0]->isEnabled()) QTest::mouseClick(d.OK[0], Qt::LeftButton);
        };
    }

    // Runs `save` in a child process, with a watchdog that ends it should it wait for good; the
    // boxes it showed come back. `waited` when the watchdog had to end it.
    struct Outcome {
        bool waited = false, crashed = false;
        int exit = -1;
        std::vector<std::string> boxes;
        std::string all() const
        {
            std::string r;
            for (const auto& b : boxes) r += "[" + platform::w1252_to_utf8(b) + "] ";
            return r.empty() ? "no box" : r;
        }
    };
    // `save` gives whether the list (or track) is still unsaved.
    Outcome in_child(const std::function<bool(Answering&)>& save, const std::function<void(selfil&)>& act = {})
    {
        const fs::path out = dir.file("boxes.out");
        fs::remove(out);
        const pid_t pid = test::fork_child();
        if (pid == 0) {
            ::alarm(10);   // only a save that waits for good meets it
            int code = 0;
            {
                Answering a(act);
                bool unsaved = true;
                try {
                    unsaved = save(a);
                } catch (...) {
                    code = 3;
                }
                std::string all;
                for (const auto& b : a.boxes) all += b + '\x1e';
                const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd >= 0) {
                    (void)!::write(fd, all.data(), all.size());
                    ::close(fd);
                }
                if (!code) code = unsaved ? 1 : 0;
            }
            ::_exit(code);
        }
        Outcome o;
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
            o.crashed = true;
            return o;
        }
        if (WIFSIGNALED(status)) {
            o.waited = WTERMSIG(status) == SIGALRM;
            o.crashed = !o.waited;
        } else {
            o.exit = WEXITSTATUS(status);
        }
        const std::string all = fs::exists(out) ? bytes_of(out) : "";
        fs::remove(out);
        for (size_t a = 0; a < all.size();) {
            const size_t e = all.find('\x1e', a);
            o.boxes.push_back(all.substr(a, e - a));
            a = e + 1;
        }
        return o;
    }
};

// A box that names `name` and is not the plain "could not be written" (2505) nor a backup that
// could not be made (1520): a failure told with its reason.
bool told_reason(const std::vector<std::string>& boxes, const std::string& name)
{
    for (const auto& b : boxes)
        if (b.find(name) != std::string::npos && !test::matches_text(2505, b) && !test::matches_text(1520, b)) return true;
    return false;
}

// ---- targets that are not regular files -------------------------------------------------------

// Each save the user has, onto a name that is a FIFO, a device node (a null device made in the
// program folder, and a link to it: a link to the system's /dev/null itself would be replaced by
// a save that fails here, and with it the machine's), a folder: the save does not wait on the
// target, refuses it with its reason, and changes nothing on disk. A link to a regular file is
// written through (the link stays, the file it leads to gets the new list and the backup the old
// one); a dangling link is written through or refused with its reason, the link staying a link.
TEST_F(SaveTargets, ATargetThatIsNotARegularFileIsRefusedWithItsReasonWithoutWaitingOnIt)
{
    list_of(20);
    track_of(30);
    core::backup_on = true;
    const struct {
        const char* what;
        const char* name;   // the name saved to (relative to the program folder)
        int kind;           // 0 list File > Save, 1 track Save, 2 list Save As, 3 track Save As
        const char* word;   // the format
    } saves[] = {
        {"own list, File > Save", "t.wp", 0, "Waypoints"},
        {"own track, map panel Save", "t.t", 1, "Track"},
        {"text list, File > Save As", "t.txt", 2, "Roamkit"},
        {"OziExplorer export, File > Save As", "t.wpt", 2, "OziExplorer"},
        {"PCX5 export, File > Save As", "t.wpt", 2, "PCX5"},
        {"track text list, Save As", "t.txt", 3, "Roamkit"},
    };
    const struct {
        const char* what;
        int target;   // 0 FIFO, 1 device node, 2 link to a device node, 3 folder, 4 link to a file, 5 dangling link
    } targets[] = {
        {"FIFO", 0}, {"device node", 1}, {"link to a device node", 2}, {"folder", 3},
        {"link to a regular file", 4}, {"dangling link", 5},
    };
    fs::create_directories(dir.file("real"));
    // a null device of the test's own, made again for each case (a failing save replaces it)
    const auto null_device = [this] {
        std::error_code ec;
        fs::remove(dir.file("real/null"), ec);
        ASSERT_EQ(::mknod(path("real/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
    };
    for (const auto& s : saves) {
        for (const auto& t : targets) {
            SCOPED_TRACE(std::string(s.what) + " onto a " + t.what);
            const std::string name = s.name;
            const fs::path p = dir.file(name);
            std::error_code ec;
            fs::remove_all(p, ec);
            fs::remove(dir.file("real/file"), ec);
            fs::remove(dir.file("real/gone"), ec);
            null_device();
            for (const char* b : {"t.wpb", "t.tb", "t.rte"}) fs::remove(dir.file(b), ec);
            if (t.target == 0) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }
            if (t.target == 1) { ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); }
            if (t.target == 2) fs::create_symlink(dir.file("real/null"), p);
            if (t.target == 3) fs::create_directories(p);
            if (t.target == 4) {
                put(dir.file("real/file"), "the older file");
                fs::create_symlink(dir.file("real/file"), p);
            }
            if (t.target == 5) fs::create_symlink(dir.file("real/gone"), p);
            const auto before = tree(dir.path());
            const std::function<void(selfil&)> act =
                s.kind >= 2 ? typed(s.word, name) : std::function<void(selfil&)>{};
            const Outcome o = in_child(
                [&](Answering&) {
                    if (s.kind == 0) list_save(name, s.word);
                    if (s.kind == 1) track_save(name, s.word);
                    if (s.kind == 2) {
                        core::wayp_changed = true;
                        app::Form1::instance().Wayp_Datei_Speich[1]->trigger();
                    }
                    if (s.kind == 3) {
                        core::track_changed = true;
                        map::panel_ctl.Track_Datei_speich[1]->trigger();
                    }
                    return s.kind == 0 || s.kind == 2 ? core::wayp_changed : core::track_changed;
                },
                act);
            EXPECT_FALSE(o.waited) << "the save waited on the target for good (ended by the watchdog)";
            EXPECT_FALSE(o.crashed);
            if (o.waited || o.crashed) continue;
            const auto after = tree(dir.path());
            if (t.target <= 3) {
                if (s.kind <= 1) {
                    EXPECT_EQ(o.exit, 1) << "counted as saved: " << o.all();
                }
                EXPECT_EQ(diff(before, after), "") << "changed on disk; boxes " << o.all();
                EXPECT_TRUE(told_reason(o.boxes, name) ||
                            (t.target == 3 && !o.boxes.empty() && test::matches_text(9368, o.boxes.back())))
                    << o.all();
                if (t.target == 2) {
                    struct stat st {};
                    EXPECT_EQ(::lstat(path("real/null").c_str(), &st), 0);
                    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device the link leads to was replaced";
                }
            } else if (t.target == 4) {
                if (s.kind <= 1) {
                    EXPECT_EQ(o.exit, 0) << o.all();
                }
                EXPECT_TRUE(fs::is_symlink(fs::symlink_status(p))) << "the link was replaced by a file";
                EXPECT_NE(bytes_of(dir.file("real/file")), "the older file");
                EXPECT_FALSE(bytes_of(dir.file("real/file")).empty());
                if (s.kind <= 1) {
                    // the backup beside the name saved to, or beside the file it leads to
                    const std::string b = s.kind == 0 ? "b" : "b";
                    const std::string kept = fs::exists(dir.file(name + b)) ? bytes_of(dir.file(name + b))
                                                                            : bytes_of(dir.file("real/file" + b));
                    EXPECT_EQ(kept, "the older file") << diff(before, after);
                }
            } else {
                EXPECT_TRUE(fs::is_symlink(fs::symlink_status(p))) << "the link was replaced by a file";
                // written through the link, or refused with the reason
                const bool through = fs::exists(dir.file("real/gone")) && !bytes_of(dir.file("real/gone")).empty();
                EXPECT_TRUE(through || told_reason(o.boxes, name)) << o.all();
            }
            const std::set<std::string> temps = temporaries(dir.path());
            EXPECT_TRUE(temps.empty()) << *temps.begin();
        }
    }
    std::error_code ec;
    fs::remove_all(dir.file("real"), ec);
}

// A file the save writes beside the chosen one (the route file of an OziExplorer pair, the backup
// of an own file) that is a FIFO, a device node or a link to one: the save stops before its first
// change, without waiting on it, and the box names that file.
TEST_F(SaveTargets, AFileBesideTheChosenOneThatIsNotARegularFileStopsTheSaveBeforeAnyChange)
{
    list_of(20);
    track_of(30);
    core::backup_on = true;
    fs::create_directories(dir.file("real"));
    // a null device of the test's own, made again for each case (a failing save replaces it)
    const auto null_device = [this] {
        std::error_code ec;
        fs::remove(dir.file("real/null"), ec);
        ASSERT_EQ(::mknod(path("real/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
    };
    const struct {
        const char* what;
        const char* chosen;   // the list's (or track's) file, holding an older version
        const char* beside;   // the odd file beside it
        int kind;             // 0 list File > Save, 1 track Save
        const char* word;
    } saves[] = {
        {"OziExplorer pair, its route file", "p.wpt", "p.rte", 0, "OziExplorer"},
        {"own list, its backup", "t.wp", "t.wpb", 0, "Waypoints"},
        {"own track, its backup", "t.t", "t.tb", 1, "Track"},
    };
    const char* kinds[] = {"FIFO", "device node", "link to a device node"};
    for (const auto& s : saves) {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(std::string(s.what) + " is a " + kinds[k]);
            std::error_code ec;
            fs::remove(dir.file(s.beside), ec);
            null_device();
            dir.write(s.chosen, "the older file");
            const fs::path b = dir.file(s.beside);
            if (k == 0) {
                ASSERT_EQ(::mkfifo(b.c_str(), 0644), 0);
            }
            if (k == 1) {
                ASSERT_EQ(::mknod(b.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
            }
            if (k == 2) fs::create_symlink(dir.file("real/null"), b);
            const auto before = tree(dir.path());
            const Outcome o = in_child([&](Answering&) {
                if (s.kind == 0) list_save(s.chosen, s.word);
                else track_save(s.chosen, s.word);
                return s.kind == 0 ? core::wayp_changed : core::track_changed;
            });
            EXPECT_FALSE(o.waited) << "the save waited on " << s.beside << " for good (ended by the watchdog)";
            EXPECT_FALSE(o.crashed);
            if (o.waited || o.crashed) continue;
            EXPECT_EQ(o.exit, 1) << "counted as saved: " << o.all();
            EXPECT_EQ(diff(before, tree(dir.path())), "") << "changed on disk; boxes " << o.all();
            bool named = false;
            for (const auto& box : o.boxes) named = named || box.find(s.beside) != std::string::npos;
            EXPECT_TRUE(named) << o.all();
            struct stat st {};
            EXPECT_EQ(::lstat(path("real/null").c_str(), &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device the link leads to was replaced";
        }
    }
    std::error_code ec;
    fs::remove_all(dir.file("real"), ec);
}

// ---- names whose backup cannot exist ----------------------------------------------------------

// A 255-byte own file name: its backup name would be 256 bytes, which no folder takes. The save
// stops before anything is touched: the old content is whole, and the box says why.
TEST_F(SaveTargets, AFileWhoseBackupNameCannotExistKeepsItsOldContent)
{
    list_of(5);
    track_of(5);
    app::Form1::instance().backup->trigger();   // Options: backup files
    ASSERT_TRUE(core::backup_on);
    const struct {
        const char* what;
        std::string name;
        bool track;
    } cases[] = {
        {"own list, 255 bytes", std::string(252, 'n') + ".wp", false},
        {"own track, 255 bytes", std::string(253, 'n') + ".t", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.name.size(), 255u);
        dir.write(c.name, "an older list, whole");
        const auto before = tree(dir.path());
        Answering a;
        if (c.track) track_save(c.name);
        else list_save(c.name);
        EXPECT_EQ(dir.read(c.name), "an older list, whole") << a.all();
        EXPECT_TRUE(c.track ? core::track_changed : core::wayp_changed) << "counted as saved";
        EXPECT_FALSE(a.boxes.empty()) << "no reason told";
        EXPECT_EQ(diff(before, tree(dir.path())), "") << "changed on disk";
        fs::remove(dir.file(c.name));
    }
}

// ---- file systems that refuse --------------------------------------------------------------------

// A small file system of its own mounted in the program folder (the tests run as the administrator,
// who passes every permission bit: a read-only mount is what refuses him); skipped where the
// system lets no test mount one.
class Mounted {
public:
    Mounted(const fs::path& at, const char* opts) : at_(at)
    {
        fs::create_directories(at);
        ok_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, opts) == 0;
        err_ = errno;
    }
    ~Mounted()
    {
        if (ok_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool ok() const { return ok_; }
    std::string why() const { return std::strerror(err_); }
    bool remount(unsigned long flags, const char* opts)
    {
        return ::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | flags, opts) == 0;
    }

private:
    fs::path at_;
    bool ok_ = false;
    int err_ = 0;
};

// Sets or clears a folder's immutable mark (as chattr +i / -i); false where the system refuses.
bool immutable(const fs::path& folder, bool on)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// A folder on a read-only file system, a full file system: each save (own list and track with
// their backups, a text list, an export) fails, the old file and its old backup stay whole, the
// box says the reason (the folder is read-only, no space is left), not the backup copy or a plain
// "could not be written"; once the file system takes the save again, the next save is clean.
TEST_F(SaveTargets, AReadOnlyFolderAndAFullDiskAreToldWithTheirReasonAndKeepTheOldFiles)
{
    list_of(3000);   // far more than the small file system holds
    track_of(20000);
    core::backup_on = true;
    const struct {
        const char* what;
        const char* name;
        const char* backup;   // "" none
        int kind;             // 0 list File > Save, 1 track Save
        const char* word;
    } saves[] = {
        {"own list", "v/t.wp", "v/t.wpb", 0, "Waypoints"},
        {"own track", "v/t.t", "v/t.tb", 1, "Track"},
        {"text list", "v/t.txt", "", 0, "Roamkit"},
        {"OziExplorer export", "v/t.wpt", "", 0, "OziExplorer"},
    };
    // 0 a read-only file system, 1 a full one, 2 a folder marked immutable (chattr +i)
    for (const int how : {0, 1, 2}) {
        for (const auto& s : saves) {
            SCOPED_TRACE(std::string(s.what) + (how == 1   ? " on a full file system"
                                                : how == 0 ? " in a read-only folder"
                                                           : " in an immutable folder"));
            Mounted m(dir.file("v"), "size=64k");
            if (!m.ok()) GTEST_SKIP() << "no file system of its own can be mounted here: " << m.why();
            put(dir.file(s.name), "the older file");
            if (*s.backup) put(dir.file(s.backup), "the backup before it");
            if (how == 0) {
                ASSERT_TRUE(m.remount(MS_RDONLY, "size=64k"));
            }
            if (how == 2 && !immutable(dir.file("v"), true)) GTEST_SKIP() << "no immutable mark on this file system";
            const auto before = tree(dir.path());
            {
                Answering a;
                if (s.kind == 0) list_save(s.name, s.word);
                else track_save(s.name, s.word);
                if (*s.backup) {
                    EXPECT_TRUE(s.kind == 0 ? core::wayp_changed : core::track_changed) << "counted as saved";
                }
                EXPECT_EQ(diff(before, tree(dir.path())), "") << "changed on disk; boxes " << a.all();
                // the box names the file or its folder (a path that holds the folder's path)
                EXPECT_TRUE(told_reason(a.boxes, dir.file("v").string())) << a.all();
            }
            // room again: the next save is clean
            if (how == 2) {
                ASSERT_TRUE(immutable(dir.file("v"), false));
            }
            ASSERT_TRUE(m.remount(0, "size=16m"));
            {
                Answering a;
                if (s.kind == 0) list_save(s.name, s.word);
                else track_save(s.name, s.word);
                if (*s.backup) {
                    EXPECT_FALSE(s.kind == 0 ? core::wayp_changed : core::track_changed) << a.all();
                }
                EXPECT_NE(bytes_of(dir.file(s.name)), "the older file") << a.all();
                if (*s.backup) { EXPECT_EQ(bytes_of(dir.file(s.backup)), "the older file"); }
                const std::set<std::string> temps = temporaries(dir.file("v"));
                EXPECT_TRUE(temps.empty()) << *temps.begin();
            }
        }
    }
}

// ---- the user's own files beside the target ---------------------------------------------------------

// Files of the user that are named as a save's temporary file would be (".tour.wp.5.tmp") and
// that the program did not make: they survive a save, a restart of the program and the next save.
TEST_F(SaveTargets, TheUsersFilesNamedLikeATemporaryFileSurviveSavesAndARestart)
{
    list_of(10);
    track_of(10);
    for (const char* n : {".tour.wp.5.tmp", ".tour.wp.123456789.tmp", ".walk.t.5.tmp", ".tour.wpb.7.tmp"})
        dir.write(n, std::string("the user's own notes in ") + n);
    const auto mine = [&] {
        std::map<std::string, std::string> m;
        for (const auto& [n, b] : tree(dir.path()))
            if (n.find(".tmp") != std::string::npos) m[n] = b;
        return m;
    };
    const auto before = mine();
    ASSERT_EQ(before.size(), 4u);
    {
        Answering a;
        list_save("tour.wp");
        track_save("walk.t");
        EXPECT_FALSE(core::wayp_changed) << a.all();
        EXPECT_EQ(mine(), before) << "after the first save";
    }
    // the program ends and starts again, then saves again
    map::zeich_st::unload();
    app::Form1::unload();
    mainwin::reset_all();
    formats::formats_reset();
    start_settled();
    formats::formats_register();
    map::zeich_st::instance();
    EXPECT_EQ(mine(), before) << "after the restart";
    list_of(10);
    track_of(10);
    {
        Answering a;
        list_save("tour.wp");
        track_save("walk.t");
        EXPECT_FALSE(core::wayp_changed) << a.all();
    }
    EXPECT_EQ(mine(), before) << "after the save after the restart";
}

// ---- a name that is not valid UTF-8 -----------------------------------------------------------------

// An own list whose name holds a byte that is not UTF-8 (Latin-1 "ä"), picked in the system's
// file dialog: it is read, or a box says why not.
TEST_F(SaveTargets, AFileNameThatIsNotValidUtf8OpensOrIsToldWhyNot)
{
    list_of(3);
    {
        Answering a;
        list_save("plain.wp");
        ASSERT_FALSE(core::wayp_changed) << a.all();
    }
    const std::string odd = path("tour\xE4.wp");
    fs::copy_file(dir.file("plain.wp"), fs::path(odd));
    const struct {
        const char* what;
        std::string returned;   // what the system's dialog returns
    } cases[] = {
        {"the name's bytes", odd},
        {"the name as the system's dialog decodes it", QFile::decodeName(QByteArray::fromStdString(odd)).toStdString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list_of(2);   // the list before the open: 5 waypoints, then 3 (replaced) or 8 (added)
        const int had = core::wayp_anz;
        core::wayp_changed = false;
        Answering a([](selfil& d) {
            choose(d, "Waypoints");
            QTest::mouseClick(d.durch, Qt::LeftButton);
            if (d.isVisible() && d.OK[0]->isEnabled()) QTest::mouseClick(d.OK[0], Qt::LeftButton);
        });
        a.files = {c.returned};
        app::Form1::instance().Wayp_Datei_lesen->trigger();
        const bool read = core::wayp_anz != had;
        EXPECT_TRUE(read || !a.boxes.empty()) << "neither read nor told why: " << a.all();
        if (read && c.returned == odd) {
            // the plain save after it writes the same file, under its own name
            const auto before = tree(dir.path());
            core::wayp[1].set_comment("changed after the open");
            core::wayp_changed = true;
            Answering b;
            app::Form1::instance().Wayp_Datei_Speich[0]->trigger();
            EXPECT_EQ(diff(before, tree(dir.path())), "~tour\xE4.wp ") << b.all();
        }
    }
}

// ---- killed at each step ------------------------------------------------------------------------------

// Kills the process at the n-th system call it makes on a file of one folder, from when armed:
// a seccomp filter traps the calls that open, write, sync, close, rename, remove, link or change
// files; the trap counts those on the folder's files and carries each out again (marked so that
// the filter lets it pass) until the n-th, where the process is killed before it is made.
namespace killer {

constexpr uint32_t kMarkLo = 0x4b494c4c, kMarkHi = 0x52414f4d;   // in the call's unused sixth argument
constexpr long kMark = long((uint64_t(kMarkHi) << 32) | kMarkLo);
char folder[4096];
size_t folder_len = 0;
long left = 0;
bool fail_instead = false;   // the n-th call fails (EIO) instead of the kill
bool say = false;            // ROAMKIT_TRAP_SAY set: the n-th call is written to stderr

// "call <nr> <path or fd's path>" on stderr, with the calls the trap lets pass.
void say_call(long nr, const long* a)
{
    char line[4200];
    size_t at = 0;
    auto add = [&](const char* t) {
        while (*t && at < sizeof line - 2) line[at++] = *t++;
    };
    char num[24];
    int n = 0;
    for (long v = nr; n == 0 || v > 0; v /= 10) num[n++] = char('0' + v % 10);
    add("[trap] syscall ");
    while (n > 0) {
        const char c[2] = {num[--n], 0};
        add(c);
    }
    add(" ");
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
        to[len > 0 ? len : 0] = 0;
        add(to);
    }
    line[at++] = '\n';
    ::syscall(SYS_write, 2, line, at, 0, 0, kMark);
}

bool in_folder(const char* p)
{
    return p && std::strncmp(p, folder, folder_len) == 0 && (p[folder_len] == '/' || p[folder_len] == 0);
}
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
void trapped(int, siginfo_t* si, void* ctx)
{
    const int saved = errno;
    auto* uc = static_cast<ucontext_t*>(ctx);
    greg_t* g = uc->uc_mcontext.gregs;
    const long nr = si->si_syscall;
    const long a[6] = {long(g[REG_RDI]), long(g[REG_RSI]), long(g[REG_RDX]), long(g[REG_R10]), long(g[REG_R8]), 0};
    if (counts(nr, a) && --left == 0) {
        if (say) say_call(nr, a);
        if (fail_instead) {
            g[REG_RAX] = -EIO;
            errno = saved;
            return;
        }
        ::syscall(SYS_kill, ::syscall(SYS_getpid), SIGKILL);
    }
    const long r = ::syscall(nr, a[0], a[1], a[2], a[3], a[4], kMark);
    g[REG_RAX] = r == -1 ? -errno : r;
    errno = saved;
}
// Arms the trap in this (child) process: the n-th call on the folder's files kills it (or fails).
bool arm(const fs::path& dir, long n, bool fail)
{
    fail_instead = fail;
    say = std::getenv("ROAMKIT_TRAP_SAY") != nullptr;
    const std::string d = fs::canonical(dir).string();
    std::memcpy(folder, d.c_str(), d.size() + 1);
    folder_len = d.size();
    left = n;
    struct sigaction sa {};
    sa.sa_sigaction = trapped;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    if (::sigaction(SIGSYS, &sa, nullptr) != 0) return false;
    const uint32_t calls[] = {SYS_open,     SYS_openat,    SYS_creat,  SYS_write,     SYS_writev,    SYS_pwrite64,
                              SYS_close,    SYS_fsync,     SYS_fdatasync, SYS_rename, SYS_renameat,  SYS_renameat2,
                              SYS_unlink,   SYS_unlinkat,  SYS_link,   SYS_linkat,    SYS_ftruncate, SYS_fchmod,
                              SYS_fchown,   SYS_fallocate, SYS_copy_file_range, SYS_sendfile, SYS_flock};
    std::vector<sock_filter> f;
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
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kMarkLo, 0, 2));
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[5]) + 4));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kMarkHi, 1, 0));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog prog{static_cast<unsigned short>(f.size()), f.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

}   // namespace killer

// Each save killed at each system call it makes on the program folder's files (the first, the
// second, ... until a save runs to its end), and each such call failing instead (EIO): the own
// list with and without its backup, the own track with its backup, the text list, the OziExplorer
// pair; the settings file the save updates with its recent files. After each kill every file holds
// its old or its new content whole, the previous version of the list is whole in the file or its
// backup, a save that failed said so, and the next save is clean: it succeeds, says nothing, and
// leaves no temporary file. One test per save and way (killed, failing): each is long, with a
// child process per call.
struct KilledSave {
    const char* name;   // the test's name
    const char* what;
    std::vector<std::string> files;   // the files the save writes (the first is the list's file)
    const char* backup;               // "" none
    int kind;                         // 0 list File > Save, 1 track Save, 2 System > backup files
    const char* word;
    bool backup_on;
};
const KilledSave killed_saves[] = {
    {"OwnListWithItsBackup", "own list with its backup", {"tour.wp"}, "tour.wpb", 0, "Waypoints", true},
    {"OwnListWithoutABackup", "own list without a backup", {"tour.wp"}, "", 0, "Waypoints", false},
    {"OwnTrackWithItsBackup", "own track with its backup", {"walk.t"}, "walk.tb", 1, "Track", true},
    {"TextList", "text list", {"list.txt"}, "", 0, "Roamkit", true},
    {"OziExplorerPair", "OziExplorer pair", {"pair.wpt", "pair.rte"}, "", 0, "OziExplorer", true},
    {"SettingsFile", "the settings file, backup files switched on", {"roamkit.ini"}, "", 2, "", false},
};

void PrintTo(const KilledSave& s, std::ostream* os) { *os << s.what; }

// The save, and whether each call kills the process or fails.
class SaveKilledAtEachCall : public SaveTargets, public ::testing::WithParamInterface<std::tuple<KilledSave, bool>> {};

TEST_P(SaveKilledAtEachCall, KeepsThePreviousVersionWhole)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the kill trap reads the x86-64 registers";
#endif
    list_of(60);
    track_of(300);
    const KilledSave& s = std::get<0>(GetParam());
    SCOPED_TRACE(s.what);
    core::backup_on = s.backup_on;
    auto save = [&] {
        if (s.kind == 0) list_save(s.files[0], s.word);
        if (s.kind == 1) track_save(s.files[0], s.word);
        if (s.kind == 2) {
            core::backup_on = false;
            app::Form1::instance().backup->trigger();
        }
    };
    // The previous version: a list or track of another length saved first; the new one: the
    // save's own bytes, once saved cleanly.
    std::map<std::string, std::string> old_bytes, new_bytes;
    {
        Answering a;
        save();
        for (const auto& f : s.files) {
            ASSERT_TRUE(fs::exists(dir.file(f))) << f << " not written: " << a.all();
            new_bytes[f] = dir.read(f);
        }
        core::wayp[1].set_comment("the previous comment");
        core::track_resize(core::track_anz + 1);
        if (s.kind == 2) {
            core::backup_on = true;
            app::Form1::instance().backup->trigger();   // off again
        } else {
            save();
        }
        for (const auto& f : s.files) old_bytes[f] = dir.read(f);
        core::wayp[1].set_comment("a comment to make the line longer");
        core::track_resize(core::track_anz - 1);
        save();
        for (const auto& f : s.files) ASSERT_EQ(dir.read(f), new_bytes[f]) << "the same list saves the same bytes";
    }
    const std::string older = "the backup before the previous version";
    const std::string ini_clean = dir.read("roamkit.ini");
    const bool fail = std::get<1>(GetParam());
    SCOPED_TRACE(fail ? "a failing call" : "a kill");
    const char* at = fail ? "failed at call " : "killed at call ";
    bool completed = false;
    for (long n = 1; n < 3000 && !completed; ++n) {
        SCOPED_TRACE(at + std::to_string(n));
        for (const auto& f : s.files) dir.write(f, old_bytes[f]);
        if (*s.backup) dir.write(s.backup, older);
        for (const auto& t : temporaries(dir.path())) fs::remove(dir.file(t));
        const auto before = tree(dir.path());
        const pid_t pid = test::fork_child();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::alarm(30);
            Answering a;
            if (!killer::arm(dir.path(), n, fail)) ::_exit(5);
            save();
            if (fail) {
                std::string all;
                for (const auto& b : a.boxes) all += b + '\x1e';
                const int fd = ::open(path("boxes.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd >= 0) {
                    (void)!::write(fd, all.data(), all.size());
                    ::close(fd);
                }
            }
            ::_exit(killer::left > 0 ? 0 : 7);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 5) << "the kill trap cannot be set here";
        ASSERT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) << "the save waited for good";
        completed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!fail && !completed) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << WTERMSIG(status);
        }
        if (fail) {
            ASSERT_TRUE(WIFEXITED(status)) << "the save ended by signal " << WTERMSIG(status);
        }
        const std::string boxes = fail && fs::exists(dir.file("boxes.out")) ? dir.read("boxes.out") : "";
        fs::remove(dir.file("boxes.out"));
        // every file whole, old or new; the previous version in the file or its backup
        std::string fault;
        for (const auto& f : s.files) {
            const std::string now = dir.read(f);
            if (now != old_bytes[f] && now != new_bytes[f])
                fault += f + " is neither the old nor the new version (" + std::to_string(now.size()) + " bytes); ";
        }
        if (*s.backup && dir.read(s.files[0]) != old_bytes[s.files[0]] && dir.read(s.backup) != old_bytes[s.files[0]])
            fault += std::string("the file is new and its backup does not hold the previous version (it holds ") +
                     (dir.read(s.backup) == older ? "the version before" : "something else") + "); ";
        if (s.kind != 2 && dir.read("roamkit.ini") != ini_clean) fault += "the settings file is not whole; ";
        // a save that failed says so
        bool written = true;
        for (const auto& f : s.files) written = written && dir.read(f) == new_bytes[f];
        if (fail && !written && boxes.empty()) fault += "the save failed and said nothing; ";
        // the next save is clean
        if (fault.empty()) {
            Answering a;
            save();
            if (!a.boxes.empty()) fault += "the next save said: " + a.all();
            for (const auto& f : s.files)
                if (dir.read(f) != new_bytes[f]) fault += "the next save did not write " + f + "; ";
            for (const auto& t : temporaries(dir.path())) fault += "the next save left " + t + "; ";
        }
        if (!fault.empty()) {
            ADD_FAILURE() << at << n << ": " << fault << " on disk after it: " << diff(before, tree(dir.path()));
            break;
        }
    }
    EXPECT_TRUE(completed || ::testing::Test::HasFailure()) << "the save never ran to its end";
}

INSTANTIATE_TEST_SUITE_P(EachSave, SaveKilledAtEachCall,
                         ::testing::Combine(::testing::ValuesIn(killed_saves), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<KilledSave, bool>>& i) {
                             return std::string(std::get<0>(i.param).name) +
                                    (std::get<1>(i.param) ? "_EachCallFailing" : "_KilledAtEachCall");
                         });

}   // namespace
