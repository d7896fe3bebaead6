// Common ground of the tests that open damaged files through the main window's open command (the
// track through the track open's job): the boxes answered as a user answers them, what the tables
// hold, the list and track the save commands write, and a plain save after a read in part.
#pragma once

#include "cmds_support.h"

#include "app/op.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/settings.h"
#include "core/track.h"
#include "formats/foreign.h"
#include "formats/formats.h"
#include "formats/selfil.h"
#include "support/track_points.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace readdamage {

using namespace cmdstest;

inline int32_t semi(double deg) { return int32_t(std::lround(deg / 180.0 * 2147483648.0)); }


// Answers every box and window of an open or a save: the questions before an open (save the changed
// list: No; add to it: No, replace it), the question of a plain save after a read in part (No; then
// the Save As dialog, cancelled). Every other box tells of something a read did not take; they are
// kept in `told`.
struct Answers : platform::Dialogs {
    platform::Dialogs* prev;
    std::vector<std::string> told;
    int save_asked = 0;
    bool exit_yes = false;   // Yes to the question at exit whether to save the list
    Answers() : prev(&platform::dialogs()) { platform::set_dialogs(this); }
    ~Answers() override { platform::set_dialogs(prev); }
    int msgbox(const std::string& text, int, const std::string&) override
    {
        if (exit_yes && test::matches_text(1030, text)) return platform::vbYes;
        if (test::matches_text(1030, text) || test::matches_text(1290, text)) return platform::vbNo;
        // the file names no datum, or not the list's, or its format is asked: no loss
        for (int n : {2440, 2460, 2470, 2990, 3000})
            if (test::matches_text(n, text)) return platform::vbOK;
        // a question before a save replaces a file: No
        for (int n : {8601, 9360, 9361})
            if (test::matches_text(n, text)) {
                ++save_asked;
                return platform::vbNo;
            }
        told.push_back(text);
        return platform::vbOK;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string& def) override { return def; }
    void beep() override {}
    int show_modal(QWidget* w) override
    {
        const std::string name = w->objectName().toStdString();
        if (name == "op") return app::Op::run_shown(w);
        if (name == "selfil") {
            w->show();
            static_cast<formats::selfil*>(w)->OK_Click(1);   // Cancel
            return platform::ModalAccepted;
        }
        ADD_FAILURE() << "unexpected window " << name;
        return platform::ModalAccepted;
    }
    [[noreturn]] void end_program(int code) override { throw test::ProgramEnded(code); }
};

// What the tables hold, in an order that does not depend on the list's sort.
struct Content {
    std::vector<std::string> wps, routes, track;
    bool operator==(const Content&) const = default;
};

inline Content content()
{
    Content c;
    for (int i = 0; i <= core::wayp_anz; ++i)
        c.wps.push_back(core::wayp[i].name() + "|" + vb::trim(core::wayp[i].comment()) + "|" +
                        std::to_string(core::wayp[i].pos().lat) + "|" + std::to_string(core::wayp[i].pos().lon));
    for (int r = 0; r <= core::rou_anz && r < int(core::rou.size()); ++r)
        c.routes.push_back(vb::trim(core::rou[size_t(r)].name.str()) + ":" + core::rou[size_t(r)].keys);
    for (int i = 0; i <= core::track_anz; ++i)
        c.track.push_back(std::to_string(core::track_pts[size_t(i)].pos.lat) + "|" +
                          std::to_string(core::track_pts[size_t(i)].pos.lon) + "|" +
                          std::to_string(core::track_pts[size_t(i)].time));
    std::sort(c.wps.begin(), c.wps.end());
    std::sort(c.routes.begin(), c.routes.end());
    return c;
}

inline std::string joined(const std::vector<std::string>& v)
{
    std::string r;
    for (const std::string& s : v) r += "  " + s + "\n";
    return r;
}

inline double lat_of(int i) { return core::wayp[i].pos().lat * 180.0 / 2147483648.0; }
inline double lon_of(int i) { return core::wayp[i].pos().lon * 180.0 / 2147483648.0; }
inline int wp_named(const std::string& name)
{
    for (int i = 0; i <= core::wayp_anz; ++i)
        if (vb::trim(core::wayp[i].name()) == name) return i;
    return -1;
}
inline bool taken_from(std::vector<std::string> got, std::vector<std::string> whole)
{
    std::sort(got.begin(), got.end());
    std::sort(whole.begin(), whole.end());
    return std::includes(whole.begin(), whole.end(), got.begin(), got.end());
}

class ReadDamage : public CmdsTest {
protected:
    std::string chosen, format_text;

    void SetUp() override
    {
        CmdsTest::SetUp();
        formats::formats_register();
    }
    // The file dialog of the open command: it returns `chosen` in the format of `format_text`.
    void dialog_stand_in()
    {
        core::hooks.selfil_show = [this](int, const std::string&) {
            core::selfil_name = chosen;
            return core::SelfilChoice{format_text, ""};
        };
    }
    void TearDown() override
    {
        core::track_reset();
        CmdsTest::TearDown();
    }
    std::string path(const std::string& file) const { return dir.file(file).string(); }

    // The list of the waypoint tests: three waypoints and two routes over them.
    void the_list() { a_list({"WPA", "WPB", "WPC"}, {"first", "second", "third"}, {"RONE", "RTWO"}); }
    // The same list with the names receivers give (all digits) and texts that end in a digit or a dot.
    void the_digit_list() { a_list({"001", "002", "003"}, {"Hut 2", "Km 12.", "3"}, {"R1", "R2"}); }
    void a_list(const std::array<const char*, 3>& names, const std::array<const char*, 3>& texts,
                const std::array<const char*, 2>& routes)
    {
        const int32_t times[] = {447431400, 447435000, 447438600};
        const double lat[] = {47.5, 47.6, 47.7}, lon[] = {8.25, 8.35, 8.45};
        for (int i = 0; i < 3; ++i) wp(names[i], deg(lat[i], lon[i]), times[i], texts[i]);
        const auto key = [](const char* name) { return (std::string(name) + "      ").substr(0, 6) + "$"; };
        for (int r = 0; r < 2; ++r) {
            core::rou_rec rec;
            rec.name = routes[r];
            rec.keys = key(names[r]) + key(names[r + 1]);
            core::rou_add(rec);
        }
    }
    // Empty tables and list, then the list of the waypoint tests and the track.
    void the_list_and_track()
    {
        core::wayp_anz = -1;
        core::rou_anz = -1;
        if (core::hooks.main_list_clear) core::hooks.main_list_clear();
        the_list();
        the_track();
    }
    void the_track()
    {
        core::track_reset();
        for (int i = 0; i < 4; ++i)
            test::track_add(semi(47.5 + i / 100.0), semi(8.25 + i / 100.0), 447431400 + 60 * i, i == 0, 1, "", 100);
    }
    // The job `code` on `file` in the format `word`, every box answered.
    void run(const std::string& code, const std::string& word, const std::string& file, Answers& a)
    {
        core::selfil_name = path(file);
        (code[0] == 'T' ? core::track_fmt : core::wp_fmt) = word;
        app::job_run(code);
        (void)a;
    }
    // Opens `file` through the main window's open command, replacing the list; `fresh`: with no
    // file read before (else the list's file and format stay for an open that takes nothing).
    void open(const std::string& word, const std::string& file, bool fresh = true)
    {
        core::wayp_changed = true;
        chosen = path(file);
        format_text = "IMPORT " + word + " *.x";
        if (fresh) core::save_reset();
        dialog_stand_in();
        f->Wayp_Datei_lesen_Click();
    }
    void open_track(const std::string& word, const std::string& file, Answers& a)
    {
        core::track_reset();
        core::save_reset();
        run("T_O", word, file, a);
    }

    // What the open of `file` as it stands takes, with nothing told and the file read whole.
    Content whole_read(const std::string& word, const std::string& file, bool track)
    {
        Answers a;
        if (track) open_track(word, file, a);
        else open(word, file);
        EXPECT_TRUE(a.told.empty()) << word << " " << file << " whole: " << joined(a.told) << dir.read(file);
        EXPECT_FALSE(core::file_is_partial(path(file)));
        return content();
    }

    // A plain save after a read in part of `file`: it asks before it replaces the file; No and a
    // cancelled Save As leave the file as `text`.
    void plain_save_keeps(const std::string& file, bool track, const std::string& text, Answers& a)
    {
        if (track) core::track_file = path(file);
        else core::wayp_file = path(file);
        core::hooks.selfil_show = formats::selfil_show;
        if (track) core::track_datei_speichern(0);
        else core::Wayp_Datei_Speichern(0);
        EXPECT_EQ(a.save_asked, 1);
        EXPECT_EQ(dir.read(file), text);
    }

    // The file as the save job `code` writes it from the test list and track (the job given the
    // name `written`, else `file`), or `text` when there is no job.
    std::string file_made(const std::string& code, const std::string& word, const std::string& file,
                          const std::string& text, const std::string& written = {})
    {
        if (code.empty()) {
            dir.write(file, text);
        } else {
            core::wayp_anz = -1;
            core::rou_anz = -1;
            if (core::hooks.main_list_clear) core::hooks.main_list_clear();
            the_list();
            the_track();
            Answers a;
            run(code, word, written.empty() ? file : written, a);
        }
        return dir.read(file);
    }

    // Opens `file` holding `damaged` (waypoints from an empty list: a read that takes nothing
    // leaves the list as it was) and gives what the tables hold after it.
    Content open_damaged(const std::string& word, const std::string& file, bool track, const std::string& damaged,
                         Answers& a)
    {
        dir.write(file, damaged);
        if (track) {
            open_track(word, file, a);
        } else {
            core::wayp_anz = -1;
            core::rou_anz = -1;
            if (core::hooks.main_list_clear) core::hooks.main_list_clear();
            open(word, file);
        }
        return content();
    }

    // A read of `damaged` in part: told, marked, every record taken at its true place (unless
    // `placed` is false) with at most `lost` of them missing, and a plain save keeps the file.
    void told_and_kept(const Content& whole, const Content& got, const std::string& file, bool track,
                       const std::string& damaged, Answers& a, size_t lost = 1, bool placed = true)
    {
        EXPECT_FALSE(a.told.empty()) << damaged;
        EXPECT_TRUE(core::file_is_partial(path(file))) << damaged;
        const std::vector<std::string>& all = track ? whole.track : whole.wps;
        const std::vector<std::string>& taken = track ? got.track : got.wps;
        if (placed) {
            EXPECT_TRUE(taken_from(taken, all)) << "whole\n" << joined(all) << "got\n" << joined(taken) << damaged;
        }
        EXPECT_GE(taken.size() + lost, all.size()) << "whole\n" << joined(all) << "got\n" << joined(taken) << damaged;
        plain_save_keeps(file, track, damaged, a);
    }
};

}   // namespace readdamage
