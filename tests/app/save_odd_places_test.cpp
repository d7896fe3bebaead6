// Saves of every kind onto the odd targets a user's disk holds (sockets, link loops, chains of
// links), and the own saves under odd names and in odd places (spaces, umlauts, leading dots, the
// longest names, another file system, a file of another user, a file with a second hard link).
// Every file in the folder is compared byte for byte before and after.
#include "selfil_probe.h"

#include "core/lang.h"
#include "core/settings.h"
#include "core/track.h"
#include "formats/selfil.h"
#include "map/render/calfile.h"
#include "map/render/mapstate.h"
#include "map/window/panel_cmds.h"
#include "map/window/zeich_st.h"
#include "platform/cp1252.h"
#include "support/fork_child.h"
#include "support/scripted.h"

#include <QCryptographicHash>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/socket.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Answers every box with Yes / OK and records it; the job window runs its job.
class Boxes : public platform::Dialogs {
public:
    Boxes() : prev_(&platform::dialogs()) { platform::set_dialogs(this); }
    ~Boxes() override { platform::set_dialogs(prev_); }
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
        if (w->objectName() == "selfil" || w->inherits("formats::selfil")) return selfilprobe::worked(w, {});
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

// Each entry of a folder (not below): its kind, and for a regular file the md5 of its bytes, its
// mode, owner and link count. The settings file and the instance lock are left out.
std::map<std::string, std::string> listing(const fs::path& root)
{
    std::map<std::string, std::string> m;
    for (const auto& e : fs::directory_iterator(root)) {
        const std::string n = e.path().filename().string();
        if (n == "roamkit.ini" || n.find(".lock") != std::string::npos || n == "boxes.out") continue;
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        if (S_ISLNK(st.st_mode)) m[n] = "-> " + fs::read_symlink(e.path()).string();
        else if (S_ISDIR(st.st_mode)) m[n] = "<dir>";
        else if (S_ISFIFO(st.st_mode)) m[n] = "<fifo>";
        else if (S_ISSOCK(st.st_mode)) m[n] = "<socket>";
        else if (S_ISCHR(st.st_mode)) m[n] = "<chr " + std::to_string(st.st_rdev) + ">";
        else
            m[n] = md5(bytes_of(e.path())) + " mode " + std::to_string(st.st_mode & 07777) + " uid " +
                   std::to_string(st.st_uid) + " links " + std::to_string(st.st_nlink);
    }
    return m;
}
std::string diff(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b)
{
    std::string r;
    for (const auto& [n, v] : b)
        if (!a.count(n)) r += "+" + n + " ";
        else if (a.at(n) != v) r += "~" + n + " (" + a.at(n) + " => " + v + ") ";
    for (const auto& [n, v] : a)
        if (!b.count(n)) r += "-" + n + " ";
    return r;
}
std::set<std::string> temporaries(const fs::path& folder)
{
    std::set<std::string> r;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        if (n.find(".tmp") != std::string::npos) r.insert(n);
    }
    return r;
}

// A socket bound under `p` (the socket itself is closed; the name stays, as a program that ended
// leaves it).
bool make_socket(const fs::path& p)
{
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string n = p.string();
    if (n.size() >= sizeof a.sun_path) {
        ::close(s);
        return false;
    }
    std::memcpy(a.sun_path, n.c_str(), n.size() + 1);
    const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

class SaveOddPlaces : public selfilprobe::FormatsStarted {
protected:
    void SetUp() override
    {
        FormatsStarted::SetUp();
        map::zeich_st::instance();   // the map panel with its track menu
        for (int i = 0; i < 12; ++i) {
            const int w = add_wp("WP" + std::to_string(i), "a comment of the waypoint", deg(47.5 + i * 1e-3, 8.25));
            core::main_list.add(w, false);
        }
        core::track_resize(25);
        core::track_changed = true;
    }
    void TearDown() override
    {
        core::backup_on = false;
        map::zeich_st::unload();
        FormatsStarted::TearDown();
    }
    void list_save(const std::string& file, const std::string& word)
    {
        core::wayp_file = file;
        core::wp_fmt = word;
        core::wayp_changed = true;
        app::Form1::instance().Wayp_Datei_Speich[0]->trigger();
    }
    void track_save(const std::string& file, const std::string& word)
    {
        core::track_file = file;
        core::track_fmt = word;
        core::track_changed = true;
        map::panel_ctl.Track_Datei_speich[0]->trigger();
    }

    // Runs `save` in a child process under a watchdog; the boxes it showed come back.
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
    // `save` returns 0 when it counts as saved, 1 when not.
    Outcome in_child(const std::function<int()>& save)
    {
        const fs::path out = dir.file("boxes.out");
        fs::remove(out);
        const pid_t pid = test::fork_child();
        if (pid == 0) {
            ::alarm(10);   // only a save that waits for good meets it
            int code = 0;
            {
                Boxes a;
                try {
                    code = save();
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

// A box that names the file and gives more than "could not be written" (2505) or "the backup
// could not be made" (1520).
bool told_reason(const std::vector<std::string>& boxes, const std::string& name)
{
    const std::string n = platform::utf8_to_1252(name);
    for (const auto& b : boxes)
        if (b.find(n) != std::string::npos && !test::matches_text(2505, b) && !test::matches_text(1520, b)) return true;
    return false;
}

}   // namespace

// Each save the user has, onto a socket, a link to a socket, links that loop (onto themselves, in
// a ring of two), a chain of two links ending at a FIFO or at a device node: the save neither
// waits nor replaces anything, every file in the folder keeps its md5, the list stays unsaved and
// a box names the file with its reason. The calibration and the settings file, written without a
// box of their own, must neither wait nor replace the odd file (the calibration's writer throws
// for its caller's handler, the settings writer reports false).
TEST_F(SaveOddPlaces, AnOddTargetOfEverySaveIsRefusedWithoutWaitingOrChangingAFile)
{
    core::backup_on = true;
    map::karte[0].pic_w = 10;
    map::karte[0].pic_h = 10;
    const struct {
        const char* what;
        const char* name;
        int kind;   // 0 list File > Save, 1 track Save, 2 calibration file, 3 settings file
        const char* word;
    } saves[] = {
        {"own list", "o.wp", 0, "Waypoints"},
        {"own track", "o.t", 1, "Track"},
        {"text list", "o.txt", 0, "Roamkit"},
        {"Garlink export", "o.gar", 0, "Garlink"},
        {"CORPSCON export", "o.geo", 0, "CORPSCON"},
        {"OziExplorer track export", "o.plt", 1, "OziExplorer"},
        {"Fugawi track export", "o.fug", 1, "Fugawi"},
        {"track text list", "o.ttx", 1, "Roamkit"},
        {"calibration file", "o.cal", 2, ""},
        {"settings file", "roamkit.ini", 3, ""},
    };
    const char* targets[] = {"socket", "link to a socket", "link onto itself", "ring of two links",
                             "chain of links to a FIFO", "chain of links to a device node"};
    put(fs::current_path() / "c_header.geo", "CORPSCON HEAD\r\n");
    fs::create_directories(dir.file("real"));
    const std::string ini_was = dir.read("roamkit.ini");
    for (const auto& s : saves) {
        for (int t = 0; t < 6; ++t) {
            SCOPED_TRACE(std::string(s.what) + " onto a " + targets[t]);
            // (the settings file on a FIFO: save_odd_places_probe_test.cpp)
            if (s.kind == 3 && t == 4) continue;
            const fs::path p = dir.file(s.name);
            std::error_code ec;
            fs::remove_all(p, ec);
            fs::remove_all(dir.file("real"), ec);
            fs::create_directories(dir.file("real"));
            for (const char* b : {"o.wpb", "o.tb", "o.rte"}) fs::remove(dir.file(b), ec);
            if (t == 0) {
                ASSERT_TRUE(make_socket(p)) << std::strerror(errno);
            }
            if (t == 1) {
                ASSERT_TRUE(make_socket(dir.file("real/sock"))) << std::strerror(errno);
                fs::create_symlink(dir.file("real/sock"), p);
            }
            if (t == 2) fs::create_symlink(p.filename(), p);
            if (t == 3) {
                fs::create_symlink(p, dir.file("real/other"));
                fs::create_symlink(dir.file("real/other"), p);
            }
            if (t == 4 || t == 5) {
                if (t == 4) {
                    ASSERT_EQ(::mkfifo(dir.file("real/end").c_str(), 0644), 0);
                } else {
                    ASSERT_EQ(::mknod(dir.file("real/end").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
                }
                fs::create_symlink(dir.file("real/end"), dir.file("real/mid"));
                fs::create_symlink(dir.file("real/mid"), p);
            }
            const auto before = listing(dir.path());
            const auto before_real = listing(dir.file("real"));
            const Outcome o = in_child([&]() -> int {
                if (s.kind == 0) {
                    list_save(p.string(), s.word);
                    return core::wayp_changed ? 1 : 0;
                }
                if (s.kind == 1) {
                    track_save(p.string(), s.word);
                    return core::track_changed ? 1 : 0;
                }
                if (s.kind == 2) {
                    try {
                        map::cal_write(p.string());
                        return 0;
                    } catch (const std::exception&) {
                        return 1;
                    }
                }
                return core::ini_put("Main", "Probe", std::string("new")) ? 0 : 1;
            });
            EXPECT_FALSE(o.waited) << "the save waited on the target for good (ended by the watchdog)";
            EXPECT_FALSE(o.crashed);
            if (!o.waited && !o.crashed) {
                EXPECT_EQ(o.exit, 1) << "counted as saved: " << o.all();
                EXPECT_EQ(diff(before, listing(dir.path())), "") << "changed on disk; boxes " << o.all();
                EXPECT_EQ(diff(before_real, listing(dir.file("real"))), "") << "changed on disk; boxes " << o.all();
                if (s.kind <= 1) {
                    EXPECT_TRUE(told_reason(o.boxes, p.string())) << o.all();
                }
                EXPECT_EQ(temporaries(dir.path()), std::set<std::string>{});
            }
            fs::remove(p, ec);
            put(dir.file("roamkit.ini"), ini_was);
        }
    }
    std::error_code ec;
    fs::remove_all(dir.file("real"), ec);
    fs::remove(fs::current_path() / "c_header.geo", ec);
}

// The own list and track saved with backups on under names a user gives: spaces, umlauts, a
// leading dot, the extension alone, names one byte short of the longest (the backup name just
// fits; the temporary name does not), a name cut inside a two-byte character; in a folder on
// another file system than the program's. Each: the new file is the one a save of the same list
// under a plain name writes, the backup holds the previous version byte for byte, the second save
// moves the first into the backup, no temporary file stays, and nothing else in the folder
// changes (md5 of every file).
TEST_F(SaveOddPlaces, OddNamesAndAnotherFileSystemSaveCorrectlyWithTheirBackup)
{
    core::backup_on = true;
    // the bytes of the list and the track, saved under plain names
    const fs::path plain = dir.file("plain");
    fs::create_directories(plain);
    {
        Boxes a;
        list_save((plain / "p.wp").string(), "Waypoints");
        track_save((plain / "p.t").string(), "Track");
        ASSERT_FALSE(core::wayp_changed || core::track_changed) << a.all();
    }
    const std::string list_bytes = bytes_of(plain / "p.wp"), track_bytes = bytes_of(plain / "p.t");
    // the list's name is in its bytes nowhere, so other names give the same bytes
    fs::path shm = "/dev/shm";
    struct stat here {}, there {};
    ::stat(dir.path().c_str(), &here);
    const bool other_fs = ::stat(shm.c_str(), &there) == 0 && here.st_dev != there.st_dev;
    const fs::path elsewhere = other_fs ? shm / ("roamkit-odd-" + std::to_string(::getpid())) : fs::path();
    if (other_fs) fs::create_directories(elsewhere);
    std::string umlauts;   // 125 x "ä" + ".wp": 253 bytes, a long temporary name cut inside an "ä"
    for (int i = 0; i < 125; ++i) umlauts += "\xC3\xA4";
    const struct {
        const char* what;
        fs::path folder;
        std::string name;
        bool track;
    } cases[] = {
        {"a name with spaces", dir.path(), "meine tour 2026.wp", false},
        {"umlauts", dir.path(), "Tour über Österreich Größe.wp", false},
        {"umlauts, track", dir.path(), "Spur Straße ÄÖÜ.t", true},
        {"a leading dot", dir.path(), ".versteckt.wp", false},
        {"the extension alone", dir.path(), ".wp", false},
        {"the extension alone, track", dir.path(), ".t", true},
        {"254 bytes, own list", dir.path(), std::string(251, 'n') + ".wp", false},
        {"254 bytes, own track", dir.path(), std::string(252, 'n') + ".t", true},
        {"253 bytes of umlauts", dir.path(), umlauts + ".wp", false},
        {"another file system", elsewhere, "fern.wp", false},
        {"another file system, track", elsewhere, "fern.t", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.folder.empty()) continue;   // no second file system here
        const fs::path file = c.folder / c.name;
        const fs::path backup = file.string() + "b";
        std::error_code ec;
        fs::remove(file, ec);
        fs::remove(backup, ec);
        put(file, "the previous version");
        put(backup, "the backup before it");
        put(c.folder / "neighbour.dat", "a file of the user's beside it");
        const auto before = listing(c.folder);
        {
            Boxes a;
            if (c.track) track_save(file.string(), "Track");
            else list_save(file.string(), "Waypoints");
            EXPECT_FALSE(c.track ? core::track_changed : core::wayp_changed) << a.all();
            EXPECT_TRUE(a.boxes.empty()) << a.all();
        }
        EXPECT_EQ(bytes_of(file), c.track ? track_bytes : list_bytes);
        EXPECT_EQ(bytes_of(backup), "the previous version");
        EXPECT_EQ(temporaries(c.folder), std::set<std::string>{});
        auto after = listing(c.folder);
        after.erase(file.filename().string());
        after.erase(backup.filename().string());
        auto was = before;
        was.erase(file.filename().string());
        was.erase(backup.filename().string());
        EXPECT_EQ(diff(was, after), "");
        // the second save keeps the first in the backup
        {
            Boxes a;
            if (c.track) track_save(file.string(), "Track");
            else list_save(file.string(), "Waypoints");
            EXPECT_TRUE(a.boxes.empty()) << a.all();
        }
        EXPECT_EQ(bytes_of(backup), c.track ? track_bytes : list_bytes);
        EXPECT_EQ(temporaries(c.folder), std::set<std::string>{});
        fs::remove(file, ec);
        fs::remove(backup, ec);
        fs::remove(c.folder / "neighbour.dat", ec);
    }
    if (other_fs) fs::remove_all(elsewhere);
}

// A file of another user, saved by the administrator: the new file and its backup keep that
// user's owner and mode, nothing else changes. A file with a second hard link: the save writes
// the new version under the name saved to and leaves the other name whole (the old version or the
// new one, never a mix), and the backup holds the previous version.
TEST_F(SaveOddPlaces, AnotherUsersFileKeepsItsOwnerAndAHardLinkedFileStaysWhole)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs the administrator to give a file to another user";
    core::backup_on = true;
    const fs::path file = dir.file("fremd.wp");
    put(file, "the previous version");
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    {
        Boxes a;
        list_save(file.string(), "Waypoints");
        EXPECT_FALSE(core::wayp_changed) << a.all();
    }
    struct stat st {}, bst {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_NE(bytes_of(file), "the previous version");
    ASSERT_EQ(::stat((file.string() + "b").c_str(), &bst), 0);
    EXPECT_EQ(bytes_of(file.string() + "b"), "the previous version");
    EXPECT_EQ(bst.st_uid, 65534u) << "the backup of another user's file belongs to the administrator";
    EXPECT_EQ(bst.st_mode & 07777, 0640u);
    EXPECT_EQ(temporaries(dir.path()), std::set<std::string>{});

    // a second hard link to the list's file
    const fs::path linked = dir.file("linked.wp"), other = dir.file("other-name.wp");
    put(linked, "the previous version");
    fs::create_hard_link(linked, other);
    {
        Boxes a;
        list_save(linked.string(), "Waypoints");
        EXPECT_FALSE(core::wayp_changed) << a.all();
    }
    const std::string now = bytes_of(linked);
    EXPECT_NE(now, "the previous version");
    EXPECT_EQ(bytes_of(linked.string() + "b"), "the previous version");
    const std::string o = bytes_of(other);
    EXPECT_TRUE(o == "the previous version" || o == now) << o.size() << " bytes";
    RecordProperty("hard link after a save", o == now ? "kept (both names new)" : "broken (other name old)");
    EXPECT_EQ(temporaries(dir.path()), std::set<std::string>{});
}

// Own lists whose names hold the characters the program gives a meaning of its own: "|" (between
// the names of a multiple choice and in the recent-files keys), "\" (a folder's end in the
// dialog's paths), quotes, ";", "$", a blank before the extension, a name that is the keyword of
// the command line. File > Save of such a list writes that very file (its backup the previous
// version) and no other file, or refuses with a box that names it and changes nothing.
TEST_F(SaveOddPlaces, NamesWithTheProgramsOwnSeparatorsSaveToThatFileOnly)
{
    core::backup_on = true;
    const char* names[] = {"a|b.wp", "back\\slash.wp", "\"quoted\".wp", "semi;colon.wp", "dollar$1.wp",
                           "blank .wp", "$$$txt_mak$$$.wp", "tab\tin.wp", "star*q?.wp"};
    const fs::path k = dir.file("k");
    for (const char* n : names) {
        SCOPED_TRACE(n);
        std::error_code ec;
        fs::remove_all(k, ec);
        fs::create_directories(k);
        const fs::path file = k / n;
        put(file, "the previous version");
        const auto before = listing(k);
        Boxes a;
        list_save(file.string(), "Waypoints");
        auto after = listing(k);
        if (!core::wayp_changed) {
            EXPECT_NE(bytes_of(file), "the previous version") << a.all();
            EXPECT_EQ(bytes_of(file.string() + "b"), "the previous version") << a.all();
            after.erase(n);
            after.erase(std::string(n) + "b");
            auto was = before;
            was.erase(n);
            EXPECT_EQ(diff(was, after), "") << "other files written; " << a.all();
            EXPECT_EQ(core::wayp_file, file.string());
        } else {
            EXPECT_EQ(diff(before, after), "") << "changed on disk; " << a.all();
            EXPECT_FALSE(a.boxes.empty()) << "not saved and nothing said";
        }
    }
    std::error_code ec;
    fs::remove_all(k, ec);
}


// A small file system of its own, filled so that exactly `free` bytes stay free before each save,
// swept from nothing free to room for every file the save makes, page by page: at each amount the
// save either writes the new version whole (the backup holding the previous one) or fails, says
// that no space is left, and leaves every file as it was (md5); the next save, with room again, is
// clean. Skipped where no file system can be mounted.
TEST_F(SaveOddPlaces, EveryAmountOfFreeSpaceSavesWholeOrSaysNoSpaceAndKeepsEveryFile)
{
    core::backup_on = true;
    for (int i = 0; i < 1200; ++i) {
        const int w = add_wp("F" + std::to_string(i), "a comment to make the record longer", deg(47.0 + i * 1e-3, 8.0));
        core::main_list.add(w, false);
    }
    core::track_resize(3000);
    const fs::path v = dir.file("v");
    fs::create_directories(v);
    if (::mount("tmpfs", v.c_str(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "no file system of its own can be mounted here: " << std::strerror(errno);
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{v};
    const struct {
        const char* what;
        const char* name;
        const char* backup;
        bool track;
        const char* word;
    } saves[] = {
        {"own list", "t.wp", "t.wpb", false, "Waypoints"},
        {"own track", "t.t", "t.tb", true, "Track"},
        {"OziExplorer export", "t.wpt", "", false, "OziExplorer"},
    };
    const auto free_bytes = [&] {
        struct statvfs s {};
        ::statvfs(v.c_str(), &s);
        return long(s.f_bavail) * long(s.f_bsize);
    };
    for (const auto& s : saves) {
        SCOPED_TRACE(s.what);
        const fs::path file = v / s.name;
        const auto save = [&] {
            if (s.track) track_save(file.string(), s.word);
            else list_save(file.string(), s.word);
            // (an export leaves the list's changed mark as it was)
            return *s.backup ? !(s.track ? core::track_changed : core::wayp_changed) : fs::exists(file);
        };
        // the new bytes, and an older version of a third of their size
        for (const auto& e : fs::directory_iterator(v)) fs::remove_all(e.path());
        {
            Boxes a;
            ASSERT_TRUE(save()) << a.all();
        }
        const std::string fresh = bytes_of(file);
        const std::string old = std::string(fresh.size() / 3, 'o');
        bool saved_once = false, refused_once = false;
        for (long room = 0; room <= long(fresh.size() + old.size()) + 16384; room += 4096) {
            SCOPED_TRACE(std::to_string(room) + " bytes free");
            for (const auto& e : fs::directory_iterator(v)) fs::remove_all(e.path());
            put(file, old);
            if (*s.backup) put(v / s.backup, "the backup before it");
            const long fill = free_bytes() - room;
            if (fill > 0) {
                std::ofstream f(v / "filler", std::ios::binary);
                const std::string block(4096, 'f');
                for (long left = fill; left > 0; left -= 4096) f.write(block.data(), std::min(left, 4096L));
            }
            const auto before = listing(v);
            Boxes a;
            const bool saved = save() && bytes_of(file) != old;
            if (saved) {
                saved_once = true;
                EXPECT_EQ(bytes_of(file), fresh) << a.all();
                if (*s.backup) {
                    EXPECT_EQ(bytes_of(v / s.backup), old);
                }
            } else {
                refused_once = true;
                EXPECT_EQ(diff(before, listing(v)), "") << "changed on disk; " << a.all();
                bool told = false;
                for (const auto& b : a.boxes) told = told || b.find(core::lang_text(9703)) != std::string::npos;
                EXPECT_TRUE(told) << a.all();
            }
            EXPECT_EQ(temporaries(v), std::set<std::string>{});
            fs::remove(v / "filler");
            {
                Boxes b;
                EXPECT_TRUE(save()) << "the next save, with room: " << b.all();
                EXPECT_EQ(bytes_of(file), fresh);
                EXPECT_EQ(temporaries(v), std::set<std::string>{});
            }
        }
        EXPECT_TRUE(saved_once) << "no amount of room let the save through";
        EXPECT_TRUE(refused_once) << "the sweep never reached a full file system";
    }
}

// The own list's backup name already taken by something else than an older backup: a read-only
// file, a file of another user, a folder, a link to nothing (a link to a file in another folder:
// save_odd_places_probe_test.cpp).
// The save either completes (the list's file new, the previous version under the backup name) or
// stops before any change with a box that says why; a folder or a file elsewhere is never filled
// with the list.
TEST_F(SaveOddPlaces, ABackupNameTakenByAnOddFileSavesOrStopsBeforeAnyChange)
{
    core::backup_on = true;
    const fs::path k = dir.file("k"), elsewhere = dir.file("elsewhere");
    const struct {
        const char* what;
        int how;   // 0 read-only file, 1 another user's file, 3 folder, 4 dangling link
    } cases[] = {{"a read-only file", 0}, {"another user's file", 1}, {"a folder", 3}, {"a link to nothing", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(k, ec);
        fs::remove_all(elsewhere, ec);
        fs::create_directories(k);
        fs::create_directories(elsewhere);
        const fs::path file = k / "t.wp", backup = k / "t.wpb";
        put(file, "the previous version");
        put(elsewhere / "precious.txt", "a file of the user's elsewhere");
        if (c.how == 0) {
            put(backup, "an older backup, read-only");
            ::chmod(backup.c_str(), 0444);
        }
        if (c.how == 1) {
            put(backup, "an older backup of another user");
            ASSERT_EQ(::chown(backup.c_str(), 65534, 65534), 0);
        }
        if (c.how == 2) fs::create_symlink(elsewhere / "precious.txt", backup);
        if (c.how == 3) {
            fs::create_directories(backup);
            put(backup / "inside.txt", "a file in the folder");
        }
        if (c.how == 4) fs::create_symlink(elsewhere / "gone.txt", backup);
        const auto before = listing(k);
        const auto before_elsewhere = listing(elsewhere);
        Boxes a;
        list_save(file.string(), "Waypoints");
        const std::string outcome = core::wayp_changed ? "stopped" : "saved";
        RecordProperty(std::string("backup name taken by ") + c.what, outcome + ": " + diff(before, listing(k)) +
                                                                         "| elsewhere: " + diff(before_elsewhere, listing(elsewhere)) + "| " + a.all());
        if (!core::wayp_changed) {
            EXPECT_NE(bytes_of(file), "the previous version");
            EXPECT_TRUE(bytes_of(backup) == "the previous version" ||
                        (c.how == 2 && bytes_of(elsewhere / "precious.txt") == "the previous version"))
                << "the previous version is gone; " << a.all();
        } else {
            EXPECT_EQ(diff(before, listing(k)), "") << a.all();
            EXPECT_FALSE(a.boxes.empty()) << "stopped without a word";
        }
        if (c.how == 3) {
            EXPECT_EQ(bytes_of(backup / "inside.txt"), "a file in the folder");
        }
        EXPECT_EQ(bytes_of(elsewhere / "precious.txt"), "a file of the user's elsewhere")
            << "the user's file elsewhere was overwritten by the backup through the link; " << a.all();
        EXPECT_EQ(temporaries(k), std::set<std::string>{});
    }
    std::error_code ec;
    fs::remove_all(k, ec);
    fs::remove_all(elsewhere, ec);
}

// The list's and the track's file are links in the program's folder to files on another file
// system (the one under /dev/shm): the save writes through the link across the file systems; the
// file it leads to gets the new version, the previous version is kept as the backup (beside the
// link or beside the file), the link stays and no temporary file is left on either side.
TEST_F(SaveOddPlaces, ALinkToAFileOnAnotherFileSystemIsWrittenThrough)
{
    core::backup_on = true;
    struct stat here {}, there {};
    ::stat(dir.path().c_str(), &here);
    if (::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev) GTEST_SKIP() << "no second file system";
    const fs::path far = fs::path("/dev/shm") / ("roamkit-far-" + std::to_string(::getpid()));
    fs::create_directories(far);
    for (const bool track : {false, true}) {
        SCOPED_TRACE(track ? "own track" : "own list");
        const std::string n = track ? "t.t" : "t.wp";
        put(far / n, "the previous version");
        fs::create_symlink(far / n, dir.file(n));
        Boxes a;
        if (track) track_save(dir.file(n).string(), "Track");
        else list_save(dir.file(n).string(), "Waypoints");
        EXPECT_FALSE(track ? core::track_changed : core::wayp_changed) << a.all();
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.file(n))));
        EXPECT_NE(bytes_of(far / n), "the previous version") << a.all();
        const std::string kept = fs::exists(dir.file(n + "b")) ? bytes_of(dir.file(n + "b")) : bytes_of(far / (n + "b"));
        EXPECT_EQ(kept, "the previous version") << a.all();
        EXPECT_EQ(temporaries(dir.path()), std::set<std::string>{});
        EXPECT_EQ(temporaries(far), std::set<std::string>{});
        std::error_code ec;
        fs::remove(dir.file(n), ec);
        fs::remove(dir.file(n + "b"), ec);
    }
    fs::remove_all(far);
}

// Every save kind under the longest name a folder takes (255 bytes, in plain letters and in
// two-byte umlauts cut anywhere), backups off: the file holds the same bytes as the save under a
// short name, the OziExplorer pair's route file beside it too, and no temporary file stays.
TEST_F(SaveOddPlaces, TheLongestNamesSaveEveryKindWhole)
{
    core::backup_on = false;
    put(fs::current_path() / "c_header.geo", "CORPSCON HEAD\r\n");
    const struct {
        const char* what;
        const char* ext;
        bool track;
        const char* word;
        const char* partner;   // the second file's extension, or ""
    } saves[] = {
        {"own list", ".wp", false, "Waypoints", ""},   {"own track", ".t", true, "Track", ""},
        {"text list", ".txt", false, "Roamkit", ""},   {"OziExplorer pair", ".wpt", false, "OziExplorer", ".rte"},
        {"Garlink", ".gar", false, "Garlink", ""},     {"CORPSCON", ".geo", false, "CORPSCON", ""},
        {"OziExplorer track", ".plt", true, "OziExplorer", ""}, {"PCX5 track", ".trk", true, "PCX5", ""},
    };
    const fs::path k = dir.file("k");
    for (const auto& s : saves) {
        for (const bool umlauts : {false, true}) {
            SCOPED_TRACE(std::string(s.what) + (umlauts ? ", umlauts" : ", plain letters"));
            std::error_code ec;
            fs::remove_all(k, ec);
            fs::create_directories(k);
            const std::string ext = s.ext;
            std::string stem;
            if (umlauts) {
                // an odd stem length puts an odd byte count before the extension: one "x" first
                if ((255 - ext.size()) % 2) stem = "x";
                while (stem.size() + 2 + ext.size() <= 255) stem += "\xC3\xBC";
            } else {
                stem = std::string(255 - ext.size(), 'n');
            }
            const std::string name = stem + ext;
            ASSERT_EQ(name.size(), 255u);
            const auto save = [&](const fs::path& f) {
                if (s.track) track_save(f.string(), s.word);
                else list_save(f.string(), s.word);
            };
            Boxes a;
            save(k / ("short" + ext));
            const std::string want = bytes_of(k / ("short" + ext));
            const std::string want_partner = *s.partner ? bytes_of(k / (std::string("short") + s.partner)) : "";
            ASSERT_FALSE(want.empty()) << a.all();
            put(k / name, "the previous version");
            save(k / name);
            EXPECT_EQ(bytes_of(k / name), want) << a.all();
            if (*s.partner) {
                EXPECT_EQ(bytes_of(k / (stem + s.partner)), want_partner) << a.all();
            }
            EXPECT_EQ(temporaries(k), std::set<std::string>{});
        }
    }
    std::error_code ec;
    fs::remove_all(k, ec);
    fs::remove(fs::current_path() / "c_header.geo", ec);
}

// A user who is not the administrator (a child process that has become user 65534) saves the own
// list: onto a file of the administrator's in a folder the user may write (the user could rename
// over it, but may not write the file), and onto a file the user may write in a folder of the
// administrator's that the user may not write (no temporary file, no backup can be made there), and
// onto the user's own file in a shared folder with the sticky bit (as /tmp) whose older backup is
// the administrator's (the user may neither replace nor remove it there). Each save stops before
// any change, and the box names the file with its reason.
TEST_F(SaveOddPlaces, AUserWithoutTheRightsIsToldWhyAndNothingChanges)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs the administrator to become another user";
    core::backup_on = true;
    const fs::path open_folder = dir.file("open"), closed_folder = dir.file("closed"), sticky = dir.file("sticky");
    fs::create_directories(open_folder);
    fs::create_directories(closed_folder);
    fs::create_directories(sticky);
    ::chmod(open_folder.c_str(), 0777);
    ::chmod(closed_folder.c_str(), 0755);
    ::chmod(sticky.c_str(), 01777);
    struct stat d {};
    ::stat(dir.path().c_str(), &d);
    ::chmod(dir.path().c_str(), 0777);   // the child writes its boxes there
    for (fs::path p = dir.path().parent_path(); p != p.root_path(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0 && (st.st_mode & 0001) == 0) GTEST_SKIP() << p << " is closed to other users";
    }
    const struct {
        const char* what;
        fs::path file;
        mode_t mode;
        uid_t owner, backup_owner;
    } cases[] = {
        {"the administrator's file in an open folder", open_folder / "t.wp", 0644, 0, 0},
        {"the user's own file in the administrator's folder", closed_folder / "t.wp", 0666, 65534, 65534},
        {"the user's own file in a sticky folder, the backup the administrator's", sticky / "t.wp", 0644, 65534, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.file, "the previous version");
        put(c.file.string() + "b", "the backup before it");
        ASSERT_EQ(::chown(c.file.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(c.file.c_str(), c.mode), 0);
        ASSERT_EQ(::chown((c.file.string() + "b").c_str(), c.backup_owner, c.backup_owner), 0);
        const auto before = listing(c.file.parent_path());
        const Outcome o = in_child([&]() -> int {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 9;
            list_save(c.file.string(), "Waypoints");
            return core::wayp_changed ? 1 : 0;
        });
        ASSERT_NE(o.exit, 9) << "could not become another user";
        EXPECT_FALSE(o.waited);
        EXPECT_FALSE(o.crashed);
        EXPECT_EQ(o.exit, 1) << "counted as saved: " << o.all();
        EXPECT_EQ(diff(before, listing(c.file.parent_path())), "") << o.all();
        EXPECT_TRUE(told_reason(o.boxes, c.file.string())) << o.all();
    }
    ::chmod(dir.path().c_str(), d.st_mode & 07777);
}

// Own files whose extension the user wrote in capitals or mixed case (".WP", ".Wp", ".T"): the save
// keeps the previous version as the backup all the same (under the name with "b" or "B" added),
// twice in a row, and leaves no temporary file.
TEST_F(SaveOddPlaces, AnExtensionInCapitalsKeepsItsBackup)
{
    core::backup_on = true;
    const struct {
        const char* name;
        bool track;
    } cases[] = {{"TOUR.WP", false}, {"Tour.Wp", false}, {"SPUR.T", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.file(c.name);
        put(file, "the previous version");
        const auto kept = [&] {
            for (const char* b : {"b", "B"})
                if (fs::exists(file.string() + b)) return bytes_of(file.string() + b);
            return std::string("no backup");
        };
        std::string first;
        for (int round = 0; round < 2; ++round) {
            Boxes a;
            if (c.track) track_save(file.string(), "Track");
            else list_save(file.string(), "Waypoints");
            EXPECT_TRUE(a.boxes.empty()) << a.all();
            EXPECT_EQ(kept(), round == 0 ? std::string("the previous version") : first);
            first = bytes_of(file);
        }
        EXPECT_EQ(temporaries(dir.path()), std::set<std::string>{});
    }
}
