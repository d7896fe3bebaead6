// Saves of every kind broken at each system call they make, and saves to targets that no save may
// replace. The file layer's seam (platform::file_fault) counts the calls of a save: a save is run
// once to count them, then once per call number, killed there (that call and every later one
// change nothing on disk, as when the program is ended there) or failing there with an error
// number. After each the previous version
// is whole on disk, in the file or in its backup, byte for byte; and the next save (the next
// start of the program, as far as the files are concerned) is clean: it writes the new version
// and leaves no temporary file.
#include "answering.h"
#include "selfil_probe.h"

#include "core/lang.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/settings.h"
#include "core/track.h"
#include "core/waypoints.h"
#include "map/render/calfile.h"
#include "map/render/mapstate.h"
#include "map/window/zeich_st.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "support/track_points.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using savetest::Answering;
namespace fs = std::filesystem;

namespace {

class SaveFaults : public selfilprobe::FormatsStarted {
protected:
    void SetUp() override
    {
        FormatsStarted::SetUp();
        sub = dir.file("s");
        fs::create_directories(sub);
        for (int i = 0; i < 3; ++i) {
            const int w = add_wp("WP" + std::to_string(i), "note " + std::to_string(i), deg(47.5 + i * 0.01, 8.25));
            core::main_list.add(w, false);
        }
        core::rou_rec r;
        r.name = "R1";
        r.keys = "WP0   $WP1   $WP2   $";
        core::rou_add(r);
        for (int i = 0; i < 3; ++i)
            test::track_add(566000000 + i * 1000, 98000000 + i * 1000, 1000 + i, false, 0, "", 400);
    }
    void TearDown() override
    {
        platform::file_fault.reset();
        map::zeich_st::unload();   // made for the track's file name
        FormatsStarted::TearDown();
    }
    static std::string read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void write(const fs::path& p, const std::string& bytes)
    {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    // The temporary files a save leaves in `folder` (".name.N.tmp" and the long form).
    static std::vector<std::string> temps(const fs::path& folder)
    {
        std::vector<std::string> r;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string n = e.path().filename().string();
            if (n.size() > 5 && n[0] == '.' && n.substr(n.size() - 4) == ".tmp") r.push_back(n);
        }
        return r;
    }
    fs::path sub;
};

// One kind of save: the files it replaces, and how the user starts it.
struct Kind {
    const char* what;
    fs::path file;
    fs::path partner;   // a second file the save writes, or empty
    fs::path backup;    // the backup copy the save keeps, or empty
    std::function<void()> prepare;
    std::function<bool()> save;
    bool tells = true;   // a failed save says why in a box
};

}   // namespace

TEST_F(SaveFaults, ASaveKilledOrFailingAtEverySystemCallKeepsThePreviousVersionWhole)
{
    const auto waypoints = [this](const char* what, const std::string& name, const char* word, bool backup,
                                  const std::string& partner = "") {
        const fs::path file = sub / name;
        return Kind{what, file, partner.empty() ? fs::path() : sub / partner,
                    backup ? fs::path(file.string() + "b") : fs::path(),
                    [file, word, backup] {
                        core::backup_on = backup;
                        core::wayp_file = file.string();
                        core::wp_fmt = word;
                        core::wayp_changed = true;
                    },
                    // (a file written without the routes a format cannot hold is a save as well)
                    [] { return core::Wayp_Datei_Speichern(0) || !core::save_left_out.empty(); }};
    };
    const fs::path ini = dir.file("roamkit.ini");
    const fs::path cal = sub / "map.cal";
    const auto track_kind = [this](const char* what, const std::string& name, const char* word, bool backup) {
        const fs::path track = sub / name;
        return Kind{what,
                    track,
                    {},
                    // (backups are kept of own files only)
                    backup && std::string(word) == "Track" ? fs::path(track.string() + "b") : fs::path(),
                    [track, word, backup] {
                        core::backup_on = backup;
                        core::track_file = track.string();
                        core::track_fmt = word;
                        core::track_changed = true;
                    },
                    [] { return core::track_datei_speichern(0); }};
    };
    const std::vector<Kind> kinds = {
        waypoints("own waypoint file with its backup", "tour.wp", "Waypoints", true),
        waypoints("own waypoint file without a backup", "tour.wp", "Waypoints", false),
        track_kind("own track file with its backup", "walk.t", "Track", true),
        track_kind("own track file without a backup", "walk.t", "Track", false),
        // the track's text list and every foreign track export, backups switched on (they keep
        // none: only the own files do)
        track_kind("track text list", "walk.txt", "Roamkit", true),
        track_kind("OziExplorer track", "walk.plt", "OziExplorer", true),
        track_kind("Waypoint+ track", "walk.wpp", "Waypoint+", true),
        track_kind("PCX5 track", "walk.trk", "PCX5", true),
        track_kind("Garlink track", "walk.twp", "Garlink", true),
        track_kind("Gardown track", "walk.gd", "Gardown", true),
        track_kind("Atlas track", "walk.bna", "Atlas", true),
        track_kind("Fugawi track", "walk.fug", "Fugawi", true),
        track_kind("StreetAtlas track", "walk.sa", "StreetAtlas", true),
        waypoints("text list", "tour.txt", "Roamkit", false),
        waypoints("OziExplorer pair", "tour.wpt", "OziExplorer", false, "tour.rte"),
        waypoints("Waypoint+", "tour.wpp", "Waypoint+", false),
        waypoints("PCX5", "tour.pcx", "PCX5", false),
        waypoints("Garlink", "tour.gar", "Garlink", false),
        waypoints("Gardown", "tour.gd", "Gardown", false),
        waypoints("Atlas", "tour.bna", "Atlas", false),
        waypoints("Fugawi", "tour.fug", "Fugawi", false),
        waypoints("StreetAtlas", "tour.sa", "StreetAtlas", false),
        waypoints("CORPSCON", "tour.geo", "CORPSCON", false),
        Kind{"settings file",
             ini,
             {},
             {},
             [] {},
             [] { return core::ini_put("Main", "Probe", std::string("new")); },
             false},
        Kind{"calibration file",
             cal,
             {},
             {},
             [] {
                 map::karte[0].pic_w = 10;
                 map::karte[0].pic_h = 10;
             },
             [cal] {
                 try {
                     map::cal_write(cal.string());
                     return true;
                 } catch (const std::exception&) {
                     return false;
                 }
             },
             false},
    };
    // the CORPSCON writer's head, the user's template in the current folder
    write(fs::current_path() / "c_header.geo", "CORPSCON HEAD\r\n");
    const std::string ini_was = read(ini);
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        // the previous version of each file, distinct from what any writer makes
        std::map<fs::path, std::string> was;
        was[k.file] = k.file == ini ? ini_was + "[Old]\r\nkey=previous\r\n" : "the previous version\r\n";
        if (!k.partner.empty()) was[k.partner] = "the previous partner\r\n";
        if (!k.backup.empty()) was[k.backup] = "an older backup\r\n";
        const auto restore = [&] {
            fs::remove_all(sub);
            fs::create_directories(sub);
            for (const auto& n : temps(dir.path())) fs::remove(dir.file(n));
            write(ini, ini_was);
            for (const auto& [p, bytes] : was) write(p, bytes);
            k.prepare();
        };
        // the clean save: the new version of each file, and the number of calls it makes
        restore();
        long calls = 0;
        {
            platform::file_fault = platform::FileFault{LONG_MAX};
            Answering a({}, platform::vbYes);
            ASSERT_TRUE(k.save()) << "the save does not work at all: " << (a.boxes.empty() ? "" : a.boxes.back());
            calls = platform::file_fault->count;
            platform::file_fault.reset();
        }
        ASSERT_GT(calls, 2);
        const std::string fresh = read(k.file);
        const std::string fresh_partner = k.partner.empty() ? "" : read(k.partner);
        ASSERT_NE(fresh, was[k.file]);

        // the next save after a broken one: the new version, the backup of what was there, no
        // temporary file left
        const auto next_save_clean = [&](long at) {
            SCOPED_TRACE("the save after call " + std::to_string(at));
            const std::string there = read(k.file);
            k.prepare();
            Answering a({}, platform::vbYes);
            EXPECT_TRUE(k.save()) << (a.boxes.empty() ? "" : a.boxes.back());
            EXPECT_EQ(read(k.file), fresh);
            if (!k.partner.empty()) EXPECT_EQ(read(k.partner), fresh_partner);
            if (!k.backup.empty()) EXPECT_EQ(read(k.backup), there);
            EXPECT_EQ(temps(sub), std::vector<std::string>{});
            EXPECT_EQ(temps(dir.path()), std::vector<std::string>{});
        };
        // the previous version whole in the file or in its backup; each file old or new, never a mix
        const auto whole = [&](long at) {
            const std::string now = read(k.file);
            EXPECT_TRUE(now == was[k.file] || now == fresh) << "call " << at << ": " << now.size() << " bytes";
            if (!k.backup.empty()) EXPECT_TRUE(now == was[k.file] || read(k.backup) == was[k.file]) << "call " << at;
            if (!k.partner.empty()) {
                const std::string p = read(k.partner);
                EXPECT_TRUE(p == was[k.partner] || p == fresh_partner) << "call " << at;
            }
        };

        for (long at = 1; at <= calls; ++at) {
            // killed at the call: from there on nothing reaches the disk
            restore();
            {
                platform::file_fault = platform::FileFault{at, EIO, true};
                Answering a({}, platform::vbYes);
                k.save();
                EXPECT_GE(platform::file_fault->count, at) << "call " << at << " of " << calls << " was not reached";
                platform::file_fault.reset();
            }
            whole(at);
            next_save_clean(at);

            // failing at the call, the disk full
            restore();
            bool saved = false;
            std::vector<std::string> boxes;
            {
                platform::file_fault = platform::FileFault{at, ENOSPC, false};
                Answering a({}, platform::vbYes);
                saved = k.save();
                platform::file_fault.reset();
                boxes = a.boxes;
            }
            whole(at);
            if (!saved) {
                EXPECT_EQ(read(k.file), k.partner.empty() ? was[k.file] : read(k.file)) << "call " << at;
                if (k.tells) {
                    bool told = false;
                    for (const auto& b : boxes) told = told || b.find(core::lang_text(9703)) != std::string::npos;
                    EXPECT_TRUE(told) << "call " << at << ": " << (boxes.empty() ? "no box" : boxes.back());
                }
            } else {
                EXPECT_EQ(read(k.file), fresh) << "call " << at;
            }
            EXPECT_EQ(temps(sub), std::vector<std::string>{}) << "call " << at;
            next_save_clean(at);
        }
        platform::file_fault.reset();
        write(ini, ini_was);
    }
}

// Targets no save may replace: each is refused with its reason before anything is touched (no
// question, no backup, no temporary file), and nothing waits on a pipe or a device. A link to a
// regular file is written through (the file it leads to gets the new version, its backup the old
// one, and the link stays).
TEST_F(SaveFaults, ATargetThatIsNoRegularFileIsRefusedWithItsReason)
{
    core::backup_on = true;
    core::wp_fmt = "Waypoints";
    write(sub / "real.wp", "the previous version\r\n");
    const auto fifo = [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); };
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        int text;
    } cases[] = {
        {"a pipe", fifo, 9700},
        {"a link to a pipe",
         [&](const fs::path& p) {
             fifo(sub / "pipe");
             fs::create_symlink("pipe", p);
         },
         9700},
        {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, 9700},
        {"a device node",
         [](const fs::path& p) {
             if (::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 3)) != 0) fs::create_symlink("/dev/zero", p);
         },
         9700},
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }, 9368},
        {"a link to a folder",
         [&](const fs::path& p) {
             fs::create_directories(sub / "folder");
             fs::create_symlink("folder", p);
         },
         9368},
        {"a link to nothing", [](const fs::path& p) { fs::create_symlink("gone.wp", p); }, 9701},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = sub / "tour.wp";
        c.make(target);
        const auto before = savetest::tree(sub);
        struct stat null_before {};
        ::stat("/dev/null", &null_before);
        core::wayp_file = target.string();
        core::wayp_changed = true;
        Answering a({}, platform::vbYes);
        EXPECT_FALSE(core::Wayp_Datei_Speichern(0));
        EXPECT_EQ(savetest::tree(sub), before);
        ASSERT_EQ(a.boxes.size(), 1u) << (a.boxes.empty() ? "" : a.boxes.back());
        EXPECT_TRUE(test::matches_text(c.text, a.boxes[0])) << a.boxes[0];
        EXPECT_NE(a.boxes[0].find(platform::utf8_to_1252(target.string())), std::string::npos);
        struct stat null_after {};
        ::stat("/dev/null", &null_after);
        EXPECT_TRUE(S_ISCHR(null_after.st_mode));
        EXPECT_EQ(null_after.st_ino, null_before.st_ino);
        fs::remove_all(sub);
        fs::create_directories(sub);
        write(sub / "real.wp", "the previous version\r\n");
    }

    // a link to a regular file: written through, the link stays, the backup beside the link
    fs::create_symlink("real.wp", sub / "tour.wp");
    core::wayp_file = (sub / "tour.wp").string();
    core::wayp_changed = true;
    {
        Answering a({}, platform::vbYes);
        EXPECT_TRUE(core::Wayp_Datei_Speichern(0)) << (a.boxes.empty() ? "" : a.boxes.back());
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(sub / "tour.wp")));
    EXPECT_EQ(fs::read_symlink(sub / "tour.wp"), fs::path("real.wp"));
    EXPECT_NE(read(sub / "real.wp"), "the previous version\r\n");
    EXPECT_EQ(read(sub / "tour.wpb"), "the previous version\r\n");
}

// A save that cannot keep the previous version, or cannot write its folder, stops with its
// reason, the old file and its backup untouched: a backup name longer than the folder allows (a
// 255-byte ".wp" name), a folder the program may not write (the seam gives EROFS or EACCES at the
// first file the save makes: tests run as root, which passes any permission bits). A full disk
// at each call is in the generated class above.
TEST_F(SaveFaults, ASaveThatCannotKeepThePreviousVersionStopsWithItsReason)
{
    core::backup_on = true;
    core::wp_fmt = "Waypoints";
    const std::string longest = std::string(252, 'n') + ".wp";   // 255 bytes: its backup would be 256
    const struct {
        const char* what;
        std::string name;
        std::optional<platform::FileFault> fault;
        int text, reason;
    } cases[] = {
        {"the backup's name too long", longest, std::nullopt, 1520, 9704},
        {"a read-only folder", "tour.wp", platform::FileFault{1, EROFS}, 2505, 9702},
        {"a folder the user may not write", "tour.wp", platform::FileFault{1, EACCES}, 2505, 9702},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(sub);
        fs::create_directories(sub);
        write(sub / c.name, "the previous version\r\n");
        if (c.name.size() < 250) write(sub / (c.name + "b"), "an older backup\r\n");
        const auto before = savetest::tree(sub);
        core::wayp_file = (sub / c.name).string();
        core::wayp_changed = true;
        Answering a({}, platform::vbYes);
        if (c.fault) platform::file_fault = c.fault;
        EXPECT_FALSE(core::Wayp_Datei_Speichern(0));
        platform::file_fault.reset();
        EXPECT_EQ(savetest::tree(sub), before);
        ASSERT_FALSE(a.boxes.empty());
        EXPECT_TRUE(test::matches_text(c.text, a.boxes[0].substr(0, a.boxes[0].find('\r')))) << a.boxes[0];
        EXPECT_NE(a.boxes[0].find(core::lang_text(c.reason)), std::string::npos) << a.boxes[0];
    }
    // without backups the longest name is saved
    core::backup_on = false;
    core::wayp_file = (sub / longest).string();
    write(sub / longest, "the previous version\r\n");
    core::wayp_changed = true;
    Answering a({}, platform::vbYes);
    EXPECT_TRUE(core::Wayp_Datei_Speichern(0)) << (a.boxes.empty() ? "" : a.boxes.back());
    EXPECT_NE(read(sub / longest), "the previous version\r\n");
}
