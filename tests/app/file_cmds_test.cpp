// The main window's file, receiver and window commands: open through the file dialog and the job
// "W_O" with the questions about unsaved data, the command-line file proposed at start, receiving
// and sending through the job runner, printing, the route editor and map panel buttons, the list
// timer and Ctrl+F6.
#include "cmds_support.h"

#include "app/op2.h"

#include "core/lang.h"
#include "core/map_settings.h"
#include "core/save.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "formats/formats.h"
#include "formats/selfil.h"
#include "formats/trackjobs.h"
#include "formats/wpjobs.h"
#include "geo/degtext.h"
#include "geo/grids.h"
#include "geo/select.h"
#include "core/track.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "support/progdir.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <filesystem>
#include <map>
#include <set>

using namespace cmdstest;

namespace {

class FileCmds : public CmdsTest {
protected:
    // What the stand-in file dialog saw and answers.
    struct Shown {
        int caption;
        std::string job, proposal, fmt;
    };
    std::vector<Shown> dialogs;
    std::string choose;   // the path the dialog returns ("" = Cancel)
    // The jobs that ran, with the file and format they were given.
    std::vector<std::string> jobs;

    void SetUp() override
    {
        CmdsTest::SetUp();
        formats::formats_reset();
    }
    void TearDown() override
    {
        platform::set_command_line("");
        formats::formats_reset();
        CmdsTest::TearDown();
    }

    void stand_ins()
    {
        core::hooks.selfil_show = [this](int caption, const std::string& job) {
            dialogs.push_back({caption, job, core::selfil_name, core::wp_fmt});
            core::selfil_name = choose;
            return core::SelfilChoice{"(.wp) Waypoints own", ""};
        };
        for (const char* code : {"W_O", "W_L", "R_L", "T_L", "W_S", "DRU"})
            app::job_register(code, [this, code](const std::string&) {
                jobs.push_back(std::string(code) + (std::string(code) == "W_O" ? " " + core::selfil_name : ""));
                // a read or receive that gives records: a replacing open or receive empties the
                // list (or the track) at the first
                const std::string c = code;
                if ((c == "W_O" || c == "W_L") && formats::wp_replace_pending) {
                    auto replace = std::move(formats::wp_replace_pending);
                    formats::wp_replace_pending = nullptr;
                    replace();
                }
                if (c == "T_L" && formats::track_replace_pending) {
                    auto replace = std::move(formats::track_replace_pending);
                    formats::track_replace_pending = nullptr;
                    replace();
                }
                if (std::string(code) == "W_O") core::read_took = true;
            });
    }
    // A list of two waypoints, changed since it was read from `file`.
    void changed_list(const std::string& file = "/data/list.wp")
    {
        wp("ALPHA", deg(1, 1));
        wp("BRAVO", deg(2, 2));
        core::wayp_file = file;
        core::wayp_changed = true;
    }
    static void job(test::Scripted& s) { s.modal("op", app::Op::run_shown); }
    // Chooses the entry of the file dialog's format box whose second word is `word`.
    static void format_choose(formats::selfil& d, const std::string& word)
    {
        for (int i = 0; i < d.filform->count(); ++i)
            if (core::token_n(platform::from_q(d.filform->itemText(i)), ' ', 2) == word) d.filform->setCurrentIndex(i);
    }
    std::string filnam() const { return platform::from_q(f->filnam->text()); }

    // The stand-in file dialog of the open tests: it returns `chosen` with the format `format_text`.
    std::string chosen, format_text;
    void dialog_answers()
    {
        core::hooks.selfil_show = [this](int, const std::string&) {
            core::selfil_name = chosen;
            return core::SelfilChoice{format_text, ""};
        };
    }
    // Opens `file` as an OziExplorer file through the main window's open command.
    void ozi_open(const std::string& file)
    {
        dialog_answers();
        chosen = file;
        format_text = "IMPORT OziExplorer *.wpt;*.rte";
        test::Scripted s;
        job(s);
        f->Wayp_Datei_lesen_Click();
        EXPECT_TRUE(s.done());
    }
};

}   // namespace

TEST_F(FileCmds, OpenRunsTheReadJobWithTheFileChosenInTheDialogAndNoThenCancelKeepsTheListChanged)
{
    formats::formats_register();
    dir.write("golden.wp", test::read_fixture("formats/golden203.wp"));
    const std::string golden = dir.file("golden.wp").string();
    auto dialog = [](test::Scripted& s, int caption, const std::string& path) {
        s.modal("selfil", [caption, path](QWidget* w) {
            w->show();   // its activation fills the format list
            auto& d = *static_cast<formats::selfil*>(w);
            EXPECT_EQ(platform::from_q(d.windowTitle()), core::lang_text(caption));
            EXPECT_EQ(d.akt_text(), "W_O");
            if (path.empty()) {
                d.OK_Click(1);
            } else {
                d.set_filnam_text(path);
                d.OK_Click(0);
            }
            return platform::ModalAccepted;
        });
    };
    {
        test::Scripted s;
        dialog(s, 1300, golden);
        job(s);
        f->Wayp_Datei_lesen->trigger();
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(core::wayp_anz, 2);
    EXPECT_EQ(core::wayp_file, golden);
    EXPECT_EQ(filnam(), "golden.wp");
    EXPECT_EQ(core::wp_fmt, "Waypoints");
    EXPECT_FALSE(core::wayp_changed);

    // the list is edited; "No" to saving, replace, and then Cancel in the file dialog: the list
    // is still there and still counts as changed (the exit will ask about it)
    core::wayp_changed = true;
    {
        test::Scripted s;
        s.box(core::lang_text(1030, "golden.wp"), vbNo).box_text(1290, vbNo);
        dialog(s, 1300, "");
        f->Wayp_Datei_lesen_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(core::wayp_anz, 2);
    EXPECT_TRUE(core::wayp_changed);
    EXPECT_EQ(core::wayp_file, golden);
    {
        test::Scripted s;
        s.box_text(1030, vbNo).box_text(1290, vbNo);
        dialog(s, 1300, golden);
        job(s);
        f->Wayp_Datei_lesen_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(core::wayp_anz, 2);   // replaced by the file's three waypoints
    EXPECT_FALSE(core::wayp_changed);
}

// An own file read only in part (damaged: reading stopped) is not replaced by a plain Save
// without a question. No (the default) acts as Save As: the file dialog comes, and Cancel there
// leaves the file as it was; Yes replaces it, after which Save asks nothing more.
TEST_F(FileCmds, SaveAfterAPartialReadAsksBeforeReplacingTheFile)
{
    formats::formats_register();
    const std::string golden = test::read_fixture("formats/golden203.wp");
    const std::string cut = golden.substr(0, golden.size() - 3);
    dir.write("cut.wp", cut);
    const std::string file = dir.file("cut.wp").string();
    auto dialog = [](test::Scripted& s, int caption, const std::string& code, const std::string& path) {
        s.modal("selfil", [caption, code, path](QWidget* w) {
            w->show();
            auto& d = *static_cast<formats::selfil*>(w);
            EXPECT_EQ(platform::from_q(d.windowTitle()), core::lang_text(caption));
            EXPECT_EQ(d.akt_text(), code);
            if (path.empty()) {
                d.OK_Click(1);
            } else {
                d.set_filnam_text(path);
                d.OK_Click(0);
            }
            return platform::ModalAccepted;
        });
    };
    {
        test::Scripted s;
        dialog(s, 1300, "W_O", file);
        job(s);
        s.box_text(2525);
        f->Wayp_Datei_lesen->trigger();
        EXPECT_TRUE(s.done());
    }
    ASSERT_GE(core::wayp_anz, 0);
    EXPECT_EQ(core::wayp_file, file);
    {
        test::Scripted s;
        s.box(core::lang_text(8601, "cut.wp"), vbNo, true);
        dialog(s, 1950, "W_C", "");
        f->Wayp_Datei_Speich[0]->trigger();
        EXPECT_TRUE(s.done());
        EXPECT_EQ(s.styles.at(0) & 0x300, platform::vbDefaultButton2);
    }
    EXPECT_EQ(dir.read("cut.wp"), cut);
    {
        test::Scripted s;
        s.box_text(8601, vbYes);
        job(s);
        f->Wayp_Datei_Speich[0]->trigger();
        EXPECT_TRUE(s.done());
    }
    const std::string saved = dir.read("cut.wp");
    EXPECT_NE(saved, cut);
    EXPECT_EQ(saved.substr(0, 17), golden.substr(0, 17));   // the own file's head
    {
        test::Scripted s;   // the file holds the list now: no question
        job(s);
        f->Wayp_Datei_Speich[0]->trigger();
        EXPECT_TRUE(s.done());
    }
}

// A file added to a saved list makes a list no file holds: Exit asks. Saving only the marked
// waypoints to the own file then writes the file (keeping the backup of the file it replaces) but
// does not count as the list saved: the program stays open, and the next Exit asks again.
TEST_F(FileCmds, AnAddedFileAndAPartialSaveLeaveTheListUnsaved)
{
    formats::formats_register();
    core::backup_on = true;
    const int home = wp("HOME1", deg(1, 1));
    wp("HOME2", deg(2, 2));
    core::wayp_file = dir.file("list.wp").string();
    core::wayp_changed = false;
    dir.write("more.wp", test::read_fixture("formats/golden203.wp"));
    dir.write("part.wp", "the file saved before");
    {
        test::Scripted s;
        s.box_text(1290, vbYes);
        s.modal("selfil", [this](QWidget* w) {
            w->show();
            auto& d = *static_cast<formats::selfil*>(w);
            EXPECT_EQ(d.akt_text(), "W_O");
            d.set_filnam_text(dir.file("more.wp").string());
            d.OK_Click(0);
            return platform::ModalAccepted;
        });
        job(s);
        f->Wayp_Datei_lesen->trigger();
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(core::wayp_anz, 4);
    EXPECT_TRUE(core::wayp_changed);

    mark(home);   // with the waypoints the added file brought, which come marked
    const std::vector<int> marked = marked_items();
    ASSERT_EQ(marked.size(), 4u);
    std::string left_out;
    {
        test::Scripted s;
        s.box_text(1030, vbYes);
        s.modal("selfil", [this](QWidget* w) {
            w->show();
            auto& d = *static_cast<formats::selfil*>(w);
            EXPECT_EQ(d.akt_text(), "W_C");
            d.ausw_wm->setChecked(true);   // the marked waypoints only, no routes
            d.ausw_r->setChecked(false);
            d.set_filnam_text(dir.file("part.wp").string());
            d.OK_Click(0);
            return platform::ModalAccepted;
        });
        job(s);
        // not saved, and why: the program stays open
        left_out = core::lang_text(9430, "part.wp") + core::crlf + core::lang_text(9431, 1, 5);
        if (core::rou_anz >= 0) left_out += core::crlf + core::lang_text(9435, core::rou_anz + 1);
        s.box(core::lang_text(1050) + core::crlf + left_out, vbOK, true);
        f->Ende_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_TRUE(core::wayp_changed);
    EXPECT_EQ(dir.read("part.wpb"), "the file saved before");
    const std::string part = dir.read("part.wp");
    EXPECT_EQ(part.substr(0, 17), "Roamkit waypoints");
    EXPECT_NE(part.find("WHOME1 "), std::string::npos);
    EXPECT_EQ(part.find("WHOME2 "), std::string::npos);
    EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2580, 4, 0) + core::crlf + left_out);

    test::Scripted s;
    s.box_text(1030, vbNo);
    EXPECT_THROW(f->Ende_Click(), test::ProgramEnded);
}

// A replacing open whose read stops before the first record (a foreign or damaged file) leaves
// the list as it was: its waypoints, its file name and its changed mark.
TEST_F(FileCmds, AFailedReplacingOpenKeepsTheList)
{
    formats::formats_register();
    changed_list();
    f->filnam->setText("list.wp");
    dir.write("bad.wp", "this is no waypoint file at all\r\n");
    const std::string bad = dir.file("bad.wp").string();
    core::hooks.selfil_show = [&](int, const std::string&) {
        core::selfil_name = bad;
        return core::SelfilChoice{"(.wp) Waypoints own", ""};
    };
    {
        test::Scripted s;
        s.box_text(1030, vbNo).box_text(1290, vbNo);
        job(s);
        s.box(core::lang_text(2520, formats::job_path_text(bad)));
        f->Wayp_Datei_lesen_Click();
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(core::wayp_anz, 1);
    EXPECT_EQ(core::wayp[0].name(), "ALPHA ");
    EXPECT_TRUE(core::wayp_changed);
    EXPECT_EQ(core::wayp_file, "/data/list.wp");
    EXPECT_EQ(filnam(), "list.wp");
    EXPECT_FALSE(formats::wp_replace_pending);

    // a text file read to its end whose only record cannot be used gives nothing either
    dir.write("bad.wpt",
              "OziExplorer Waypoint File Version 1.0\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n"
              "1,FAR   , 4700000000000000000000.5, 8.0,, 0 , 1, 3, 0, 0,x, 0, 0, 0, 0\r\n");
    const std::string bad_wpt = dir.file("bad.wpt").string();
    core::hooks.selfil_show = [&](int, const std::string&) {
        core::selfil_name = bad_wpt;
        return core::SelfilChoice{"IMPORT OziExplorer *.wpt;*.rte", ""};
    };
    {
        test::Scripted s;
        s.box_text(1030, vbNo).box_text(1290, vbNo);
        job(s);
        s.box(core::lang_text(2536, 1, formats::job_path_text(bad_wpt), "5"));
        s.box(core::lang_text(9366, formats::job_path_text(bad_wpt)), vbOK, true);   // and nothing was taken
        f->Wayp_Datei_lesen_Click();
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(core::wayp_anz, 1);
    EXPECT_TRUE(core::wayp_changed);
    EXPECT_EQ(core::wayp_file, "/data/list.wp");
}

TEST_F(FileCmds, TheUnsavedListQuestionAndTheReplaceOrAddChoiceOfOpen)
{
    stand_ins();
    choose = "/data/new.wp";
    struct Case {
        const char* what;
        int save_answer;      // answer to text 1030
        bool save_ok;         // the save's outcome after Yes
        int add_answer;       // answer to text 1290 (0: not asked)
        bool dialog;          // the file dialog comes
        bool replaced;        // the list was emptied before the job
        bool changed_after;   // wayp_changed afterwards
    };
    const Case cases[] = {
        {"cancel", vbCancel, false, 0, false, false, true},
        {"failed save", vbYes, false, 0, false, false, true},
        {"discard, replace", vbNo, false, vbNo, true, true, false},
        {"saved, add", vbYes, true, vbYes, true, false, false},
        {"discard, Cancel (Escape) at the add question: nothing read", vbNo, false, vbCancel, false, false, true},
        {"discard, add: the list stays and stays changed", vbNo, false, vbYes, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::wayp_changed = false;
        core::data_new();
        changed_list();
        dialogs.clear();
        jobs.clear();
        int saves = 0;
        core::hooks.wayp_datei_speichern = [&](int mode) {
            ++saves;
            EXPECT_EQ(mode, 0);
            if (c.save_ok) core::wayp_changed = false;
            return c.save_ok;
        };
        {
            test::Scripted s;
            s.box(core::lang_text(1030, "list.wp"), c.save_answer);
            if (c.save_answer == vbYes && !c.save_ok) s.box_text(1050);
            if (c.add_answer) s.box_text(1290, c.add_answer);
            if (c.dialog) job(s);
            f->Wayp_Datei_lesen_Click();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(saves, c.save_answer == vbYes ? 1 : 0);
        ASSERT_EQ(dialogs.size(), c.dialog ? 1u : 0u);
        EXPECT_EQ(jobs.size(), c.dialog ? 1u : 0u);
        EXPECT_EQ(core::wayp_changed, c.changed_after);
        if (!c.dialog) {
            EXPECT_EQ(core::wayp_file, "/data/list.wp");
            continue;
        }
        EXPECT_EQ(jobs[0], "W_O /data/new.wp");
        EXPECT_EQ(core::wp_fmt, "Waypoints");
        if (c.replaced) {
            EXPECT_EQ(dialogs[0].caption, 1300);
            EXPECT_EQ(dialogs[0].proposal, "/data/list.wp");
            EXPECT_EQ(core::wayp_anz, -1);
            EXPECT_EQ(core::wayp_file, "/data/new.wp");
            EXPECT_EQ(filnam(), "new.wp");
        } else {
            // added: the list keeps its waypoints and has no file of its own any more
            EXPECT_EQ(dialogs[0].caption, 1310);
            EXPECT_EQ(core::wayp_anz, 1);
            EXPECT_EQ(core::wayp_file, "/data/");
            EXPECT_EQ(filnam(), "");
        }
    }

    // after an add the save asks for a file name
    core::hooks.wayp_datei_speichern = nullptr;
    dialogs.clear();
    choose = "";
    f->Wayp_Datei_Speich[0]->trigger();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].job, "W_C");
}

TEST_F(FileCmds, AtStartTheFileOfTheCommandLineOrTheLastFileIsProposed)
{
    stand_ins();
    core::start_dir = "/start";
    struct Case {
        const char* command_line;
        const char* last;   // [Main] "Last_W0"
        const char* proposal;
        const char* fmt;
    };
    const Case cases[] = {
        {"", "/data/last.wp|Waypoints", "/data/last.wp", "Waypoints"},
        {"$$$txt_mak$$$", "/data/last.wp|Waypoints", "/data/last.wp", "Waypoints"},
        {"\"/tmp/a b.wp\" more", "/data/last.wp|Waypoints", "/tmp/a b.wp", ""},
        {"/tmp/c.wp", "/data/last.wp|Waypoints", "/tmp/c.wp", ""},
        {"other.wp", "/data/last.wp|Waypoints", "/data/other.wp", ""},   // the folder of the last file
        {"other.wp", "", "/start/other.wp", ""},
        {"sub/other.wp", "/data/last.wp|Waypoints", "/start/sub/other.wp", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command_line);
        platform::set_command_line(c.command_line);
        core::ini_put("Main", "Last_W0", c.last[0] ? std::optional<std::string>(c.last) : std::nullopt);
        core::wp_fmt = "stale";
        dialogs.clear();
        f->Wayp_Datei_lesen_Click();   // Cancel in the dialog
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].caption, 1300);
        EXPECT_EQ(dialogs[0].proposal, c.proposal);
        EXPECT_EQ(dialogs[0].fmt, c.fmt);
    }
    EXPECT_TRUE(jobs.empty());

    // a list with a file of its own proposes that file
    platform::set_command_line("other.wp");
    core::wayp_file = "/data/mine.wp";
    dialogs.clear();
    f->Wayp_Datei_lesen_Click();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].proposal, "/data/mine.wp");
}

TEST_F(FileCmds, ReceivingWaypointsExtendsOrReplacesTheList)
{
    stand_ins();
    struct Case {
        const char* what;
        int save_answer, add_answer;
        bool job, replaced, changed_after;
    };
    const Case cases[] = {
        {"cancel", vbCancel, 0, false, false, true},
        {"discard, extend: still changed", vbNo, vbYes, true, false, true},
        {"discard, replace", vbNo, vbNo, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::wayp_changed = false;
        core::data_new();
        changed_list();
        f->filnam->setText("list.wp");
        jobs.clear();
        {
            test::Scripted s;
            s.box_text(1030, c.save_answer);
            if (c.add_answer) s.box_text(1290, c.add_answer);
            if (c.job) job(s);
            f->Wayp_Garmin_lesen->trigger();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(jobs, c.job ? std::vector<std::string>{"W_L"} : std::vector<std::string>{});
        EXPECT_EQ(core::wayp_changed, c.changed_after);
        EXPECT_EQ(core::wayp_anz, c.replaced ? -1 : 1);
        EXPECT_EQ(core::wayp_file, c.replaced ? "" : "/data/list.wp");
        EXPECT_EQ(filnam(), c.replaced ? "" : "list.wp");
    }

    // an empty list asks nothing
    core::data_new();
    jobs.clear();
    {
        test::Scripted s;
        job(s);
        f->Wayp_Garmin_lesen_Click();
    }
    EXPECT_EQ(jobs, std::vector<std::string>{"W_L"});
}

TEST_F(FileCmds, AfterAReceiveTheClockMessageStandsInTheProgressWindowOnce)
{
    stand_ins();
    int syncs = 0;
    app::hooks.gar_time_sync = [&] {
        ++syncs;
        app::clock_checked = true;
        return std::string("clock set");
    };
    {
        test::Scripted s;
        job(s);
        f->R_Garmin_Lesen_Click();   // the option is off
    }
    EXPECT_EQ(syncs, 0);
    core::pc_time_set = true;
    {
        test::Scripted s;
        job(s);
        f->R_Garmin_Lesen_Click();
    }
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(app::Op2::instance().anz2_text(), "clock set");
    {
        test::Scripted s;
        job(s);
        f->R_Garmin_Lesen_Click();   // the clock was checked: once per run
    }
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(jobs, (std::vector<std::string>{"R_L", "R_L", "R_L"}));
}

TEST_F(FileCmds, ReceivingTheTrackAsAReplacementSavesOrDropsTheOldTrackFirst)
{
    stand_ins();
    QWidget panel;
    panel.setObjectName("zeich_st");
    app::hooks.map_panel = [&] { return &panel; };
    int title_cleared = 0;
    app::hooks.map_panel_track_title_clear = [&] { ++title_cleared; };

    // a changed track whose save fails (no file chosen) stays in place, nothing is received
    core::track_resize(3);
    core::track_changed = true;
    {
        test::Scripted s;
        s.box_text(1290, vbNo).box_text(1060, vbYes).box_text(1070);
        f->T_Garmin_Lesen->trigger();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(core::track_anz, 3);
    EXPECT_TRUE(jobs.empty());
    EXPECT_FALSE(core::map_open);

    // Cancel at the save question: nothing
    {
        test::Scripted s;
        s.box_text(1290, vbNo).box_text(1060, vbCancel);
        f->T_Garmin_Lesen_Click();
    }
    EXPECT_EQ(core::track_anz, 3);

    // No: the track is dropped, the map panel opens, the track is received
    {
        test::Scripted s;
        s.box_text(1290, vbNo).box_text(1060, vbNo);
        job(s);
        f->T_Garmin_Lesen_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(core::track_anz, -1);
    EXPECT_EQ(title_cleared, 1);
    EXPECT_TRUE(core::map_open);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(jobs, std::vector<std::string>{"T_L"});

    // Yes keeps the present track for the job to add to
    core::track_resize(5);
    {
        test::Scripted s;
        s.box_text(1290, vbYes);
        job(s);
        f->T_Garmin_Lesen_Click();
    }
    EXPECT_EQ(core::track_anz, 5);
    EXPECT_EQ(title_cleared, 1);
}

TEST_F(FileCmds, SendAndPrintAskWhatThenRunTheirJobs)
{
    stand_ins();
    std::vector<int> captions;
    app::hooks.selwp_show = [&](int caption) { captions.push_back(caption); };
    int closes = 0;
    core::hooks.route_edit_close = [&] {
        ++closes;
        core::rou_win_open = false;
    };
    core::rou_win_open = true;
    app::hooks.send_chosen = [] { return true; };
    {
        test::Scripted s;
        job(s);
        job(s);
        f->Wayp_Garmin_Speichern->trigger();
        f->druck->trigger();
    }
    EXPECT_EQ(captions, (std::vector<int>{1340, 970}));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(jobs, (std::vector<std::string>{"W_S", "DRU"}));
}

TEST_F(FileCmds, TheRouteEditorAndMapPanelButtonsCtrlF6AndTheListTimer)
{
    QWidget editor, panel;
    editor.setObjectName("Routen");
    panel.setObjectName("zeich_st");
    // The program's own bring-to-front, watched.
    std::vector<std::string> fronts;
    app::link_wire();
    auto own = app::hooks.bring_to_front;
    ASSERT_TRUE(own);
    app::hooks.bring_to_front = [&, own](QWidget* w) {
        fronts.push_back(w->objectName().toStdString());
        own(w);
    };
    auto ctrl_f6 = [this] {
        QKeyEvent e(QEvent::KeyRelease, Qt::Key_F6, Qt::ControlModifier);
        QCoreApplication::sendEvent(f, &e);
    };

    // without the windows the buttons do nothing
    f->Routen_akt->click();
    f->zeich_akt->click();
    EXPECT_FALSE(core::rou_win_open);
    EXPECT_FALSE(core::map_open);

    app::hooks.route_editor = [&] { return &editor; };
    app::hooks.map_panel = [&] { return &panel; };
    core::rou.resize(2);
    core::rou_anz = 1;
    core::rou_akt = 1;
    std::vector<int> selected;
    core::hooks.route_combo_refill = [&](int i) { selected.push_back(i); };
    f->Routen_akt->click();
    EXPECT_TRUE(core::rou_win_open);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_FALSE(f->R_W_einfueg->isHidden());
    EXPECT_EQ(selected, std::vector<int>{1});
    f->Routen_akt->click();   // already shown: the box is not filled again
    EXPECT_EQ(selected, std::vector<int>{1});
    editor.hide();
    core::rou_akt = 2;   // the new-route entry: the first route instead
    f->Routen_akt->click();
    EXPECT_EQ(selected, (std::vector<int>{1, 0}));

    fronts.clear();
    ctrl_f6();
    EXPECT_EQ(fronts, std::vector<std::string>{"Routen"});

    // the map panel: settings read once, the scale field, the map table cut
    int cuts = 0;
    std::vector<std::string> scales;
    app::hooks.map_table_cut = [&] { ++cuts; };
    app::hooks.map_panel_scale_show = [&](const std::string& t) { scales.push_back(t); };
    core::ini_put(core::profil_akt, "Map_play", " 7");
    core::massstab = 25000;
    f->zeich_akt->click();
    EXPECT_TRUE(core::map_open);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(core::map_opts.play_speed, 7);
    EXPECT_EQ(cuts, 1);
    EXPECT_EQ(scales, std::vector<std::string>{geo::scale_text(25000)});
    core::map_opts.play_speed = 3;   // changed on the panel: an open panel is not read again
    f->zeich_akt->click();
    EXPECT_EQ(core::map_opts.play_speed, 3);

    // with both open Ctrl+F6 brings only the map panel; other keys nothing
    fronts.clear();
    ctrl_f6();
    QKeyEvent plain(QEvent::KeyRelease, Qt::Key_F6, Qt::NoModifier);
    QCoreApplication::sendEvent(f, &plain);
    EXPECT_EQ(fronts, std::vector<std::string>{"zeich_st"});

    // the list timer follows the scrolling of the panel's route list
    EXPECT_TRUE(f->wayp_big_timer->isActive());
    EXPECT_EQ(f->wayp_big_timer->interval(), 2500);
    int top = 0, marks = 0;
    core::route_panel.is_open = [] { return core::map_open; };
    core::route_panel.top_index = [&] { return top; };
    core::route_panel.set_mark = [&](int, int) { ++marks; };
    f->wayp_big_timer_Timer();
    EXPECT_EQ(marks, 0);
    top = 1;
    f->wayp_big_timer_Timer();
    EXPECT_EQ(marks, 5);
    f->wayp_big_timer_Timer();
    EXPECT_EQ(marks, 5);
    core::map_open = false;
    top = 0;
    f->wayp_big_timer_Timer();
    EXPECT_EQ(marks, 5);
}

// A save in another format counts as the list saved only when the whole list went into it: the
// marked waypoints alone, or a list with routes saved in a format that holds none, are written,
// but Exit then says the data were not saved, and what the file lacks and why, and stays open,
// and a new list asks again. The progress window's count line says the same. The whole list
// (OziExplorer with its routes) lets the program close.
TEST_F(FileCmds, AForeignSaveOfAPartOfTheListLeavesItUnsaved)
{
    formats::formats_register();
    const struct {
        const char* what;
        const char* format;
        const char* file;
        bool marked_only, saved;
        std::string left_out;   // the lines after text 9430
    } cases[] = {
        {"OziExplorer, marked waypoints only", "OziExplorer", "part.wpt", true, false,
         core::lang_text(9431, 1, 4)},   // ALPHA marked, BRAVO and CHARLY of the route
        {"PCX5 holds no routes", "PCX5", "pcx.wpt", false, false, core::lang_text(9433, 1, "PCX5")},
        {"Garlink holds no routes", "Garlink", "part.swp", false, false, core::lang_text(9433, 1, "Garlink")},
        {"Fugawi holds no routes", "Fugawi", "part.txt", false, false, core::lang_text(9433, 1, "Fugawi")},
        {"OziExplorer, everything", "OziExplorer", "all.wpt", false, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::wayp_anz = -1;
        core::rou_anz = -1;
        core::rou.clear();
        core::wayp_box.clear();
        const int alpha = wp("ALPHA", deg(1, 1));
        wp("BRAVO", deg(2, 2));
        wp("CHARLY", deg(3, 3));
        wp("DELTA", deg(4, 4));   // in no route
        core::rou_rec r;
        r.name = "R1";
        r.keys = "BRAVO $CHARLY$";
        core::rou_add(r);
        ASSERT_EQ(core::rou_anz, 0);
        core::wayp_file.clear();   // a new list: the save asks for a file
        core::wayp_changed = true;
        mark(alpha);

        test::Scripted s;
        s.box_text(1030, vbYes);
        s.modal("selfil", [&](QWidget* w) {
            w->show();
            auto& d = *static_cast<formats::selfil*>(w);
            EXPECT_EQ(d.akt_text(), "W_C");
            format_choose(d, c.format);
            d.ausw_wm->setChecked(c.marked_only);
            d.set_filnam_text(dir.file(c.file).string());
            d.OK_Click(0);
            return platform::ModalAccepted;
        });
        job(s);
        // the version its head names
        if (std::string(c.format) == "PCX5") s.input("PCX5", "2.08");
        if (std::string(c.format) == "Fugawi") s.input("Fugawi", "3");
        if (c.saved) {
            EXPECT_THROW(f->Ende_Click(), test::ProgramEnded);
            EXPECT_TRUE(s.done());
            continue;
        }
        const std::string left_out = core::lang_text(9430, c.file) + core::crlf + c.left_out;
        s.box(core::lang_text(1050) + core::crlf + left_out, vbOK, true);   // not saved: the program stays open
        f->Ende_Click();
        EXPECT_TRUE(s.done());
        const int written = c.marked_only ? 3 : 4;
        EXPECT_EQ(app::Op2::instance().anz_text(),
                  core::lang_text(c.marked_only ? 2582 : 2580, written, c.marked_only ? 1 : 0) + core::crlf + left_out);
        EXPECT_TRUE(core::wayp_changed);
        const std::string text = dir.read(c.file);
        EXPECT_NE(text.find("ALPHA"), std::string::npos);
        EXPECT_EQ(text.find("DELTA") != std::string::npos, !c.marked_only);
        // a new list asks again
        test::Scripted s2;
        s2.box_text(2080, vbCancel);
        f->wayp_neu_Click();
        EXPECT_TRUE(s2.done());
        EXPECT_EQ(core::wayp_anz, 3);
    }
}

// Saving the marked section of the track writes it, but the track is not saved: Exit says so and
// stays open. The whole track lets the program close.
TEST_F(FileCmds, SavingTheMarkedSectionOfTheTrackLeavesTheTrackUnsaved)
{
    formats::formats_register();
    const struct {
        const char* what;
        const char* format;
        const char* file;
        bool section;
    } cases[] = {
        {"own file, marked section", "Track", "part.t", true},
        {"OziExplorer, marked section", "OziExplorer", "part.plt", true},
        {"own file, whole track", "Track", "all.t", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::track_resize(9);
        for (int i = 0; i <= 9; ++i) core::track_pts[size_t(i)].pos = deg(47 + 0.01 * i, 8);
        core::track_file.clear();
        core::track_changed = true;
        core::track_sel_from = 2;
        core::track_sel_to = 5;

        test::Scripted s;
        s.box_text(1060, vbYes);
        s.modal("selfil", [&](QWidget* w) {
            w->show();
            auto& d = *static_cast<formats::selfil*>(w);
            EXPECT_EQ(d.akt_text(), "T_C");
            format_choose(d, c.format);
            EXPECT_TRUE(d.ausw_b->isEnabled());
            d.ausw_b->setChecked(c.section);
            d.set_filnam_text(dir.file(c.file).string());
            d.OK_Click(0);
            return platform::ModalAccepted;
        });
        job(s);
        if (!c.section) {
            EXPECT_THROW(f->Ende_Click(), test::ProgramEnded);
            EXPECT_TRUE(s.done());
            continue;
        }
        s.box_text(1070);   // not saved: the program stays open
        f->Ende_Click();
        EXPECT_TRUE(s.done());
        EXPECT_TRUE(core::track_changed);
        EXPECT_EQ(app::Op2::instance().anz_text(), core::lang_text(2490, 4));
        EXPECT_TRUE(std::filesystem::exists(dir.file(c.file)));
    }
}

// A save that fails (its folder removed) tells why, and nothing behind the box counts waypoints as
// written; the reason stands whole in the progress window, wrapped within its line.
TEST_F(FileCmds, AFailedSaveShowsNoCountAndItsReasonWhole)
{
    formats::formats_register();
    for (int i = 0; i < 6; ++i) wp("WP" + std::to_string(i), deg(1 + i, 1));
    const std::filesystem::path folder = dir.file("a rather long folder name/with another one inside");
    std::filesystem::create_directories(folder);
    core::wayp_file = (folder / "a.wp").string();
    core::wp_fmt = "Waypoints";
    core::wayp_changed = true;
    std::filesystem::remove_all(dir.file("a rather long folder name"));

    // the job window's status line as it stands while each box is shown
    struct Boxes : test::Scripted {
        std::vector<std::string> status;
        int msgbox(const std::string& text, int style, const std::string& title) override
        {
            status.push_back(app::Op::instance().anz_text());
            return Scripted::msgbox(text, style, title);
        }
    } s;
    job(s);
    const std::string reason = core::lang_text(2505, platform::utf8_to_1252(core::wayp_file));
    s.box(reason, vbOK, true);
    f->Wayp_Datei_Speich_Click(0);
    EXPECT_TRUE(s.done());
    ASSERT_EQ(s.status.size(), 1u);
    EXPECT_FALSE(test::matches_text(2570, s.status[0])) << s.status[0];
    EXPECT_TRUE(core::wayp_changed);

    app::Op2& p = app::Op2::instance();
    EXPECT_EQ(p.anz_text(), reason);
    // the label is tall enough for its wrapped text, no word is wider than it, and it lies
    // inside the window
    EXPECT_GE(p.anz->height(), p.anz->heightForWidth(p.anz->width()));
    EXPECT_LE(p.anz->minimumSizeHint().width(), p.anz->width());
    EXPECT_LE(p.anz->geometry().bottom(), p.height());
    EXPECT_GT(p.anz->height(), 24);   // more than one line
}

// A name typed in the open dialog that names no file: the message names the file and its folder
// (not a procedure of the program), and the list stays as it was.
TEST_F(FileCmds, OpeningAFileThatIsNotThereNamesTheFileAndKeepsTheList)
{
    formats::formats_register();
    for (const auto& [format, name] :
         {std::pair<const char*, const char*>{"Waypoints", "not there.wp"}, {"OziExplorer", "not there.wpt"}}) {
        SCOPED_TRACE(format);
        core::wayp_anz = -1;
        core::wayp_box.clear();
        changed_list();
        f->filnam->setText("list.wp");
        const std::string missing = dir.file(name).string();
        test::Scripted s;
        s.box_text(1030, vbNo).box_text(1290, vbNo);
        s.modal("selfil", [&](QWidget* w) {
            w->show();
            auto& d = *static_cast<formats::selfil*>(w);
            format_choose(d, format);
            d.set_filnam_text(missing);
            d.OK_Click(0);
            return platform::ModalAccepted;
        });
        job(s);
        s.box(core::lang_text(1010, name, dir.path().string()), vbOK, true);
        f->Wayp_Datei_lesen_Click();
        EXPECT_TRUE(s.done());
        EXPECT_EQ(core::wayp_anz, 1);
        EXPECT_TRUE(core::wayp_changed);
        EXPECT_EQ(core::wayp_file, "/data/list.wp");
        EXPECT_EQ(filnam(), "list.wp");
    }
}

// A save in a format of its own (StreetAtlas writes degrees) switches the list's format for the
// writing only: afterwards the list shows the format and the zone the user chose, MGRS in zone 31,
// not the zone box's first choice.
TEST_F(FileCmds, AForeignSaveLeavesTheFormatAndTheChosenZone)
{
    formats::formats_register();
    wp("ALPHA", deg(47.5, 8.5));
    f->posform->set_ListIndex(geo::fmt_mgrs);
    ASSERT_EQ(f->zone->List(31), "Zone 31");
    f->zone->set_ListIndex(31);
    ASSERT_EQ(geo::zone_sel, 31);
    const std::string line = core::wayp_box.line(0);
    core::wayp_file.clear();
    core::wayp_changed = true;

    test::Scripted s;
    s.modal("selfil", [&](QWidget* w) {
        w->show();
        auto& d = *static_cast<formats::selfil*>(w);
        for (int i = 0; i < d.filform->count(); ++i)
            if (core::token_n(platform::from_q(d.filform->itemText(i)), ' ', 2) == "StreetAtlas")
                d.filform->setCurrentIndex(i);
        d.set_filnam_text(dir.file("a.txt").string());
        d.OK_Click(0);
        return platform::ModalAccepted;
    });
    job(s);
    f->Wayp_Datei_Speich_Click(1);
    EXPECT_TRUE(s.done());
    EXPECT_NE(dir.read("a.txt").find("ALPHA"), std::string::npos);
    EXPECT_EQ(f->posform->ListIndex(), geo::fmt_mgrs);
    EXPECT_EQ(f->zone->ListIndex(), 31);
    EXPECT_EQ(geo::zone_sel, 31);
    EXPECT_EQ(core::wayp_box.line(0), line);
}

// A save that fails leaves the save dialog's recent files as they were: the file it could not
// write is neither offered at the next start nor put before the last file that was saved. A
// save that writes its file enters it.
TEST_F(FileCmds, AFailedSaveEntersNoRecentFile)
{
    formats::formats_register();
    wp("ALPHA", deg(1, 1));
    dir.write("kept.wp", "x");
    const std::string kept = dir.file("kept.wp").string() + "|Waypoints";
    core::ini_put("Main", "Last_W0", kept);
    const std::filesystem::path folder = dir.file("gone");
    const auto save_as = [&](const std::string& path, bool remove_folder) {
        test::Scripted s;
        s.modal("selfil", [&](QWidget* w) {
            w->show();
            auto& d = *static_cast<formats::selfil*>(w);
            d.set_filnam_text(path);
            d.OK_Click(0);
            if (remove_folder) std::filesystem::remove_all(folder);
            return platform::ModalAccepted;
        });
        job(s);
        if (remove_folder) s.box(core::lang_text(2505, platform::utf8_to_1252(path)), vbOK, true);
        f->Wayp_Datei_Speich_Click(1);
        EXPECT_TRUE(s.done());
    };
    std::filesystem::create_directories(folder);
    core::wayp_changed = true;
    save_as((folder / "new.wp").string(), true);
    EXPECT_TRUE(core::wayp_changed);
    EXPECT_EQ(core::ini_get("Main", "Last_W0"), kept);
    EXPECT_EQ(core::ini_get("Main", "Last_W1"), "");

    save_as(dir.file("saved.wp").string(), false);
    EXPECT_FALSE(core::wayp_changed);
    EXPECT_EQ(core::ini_get("Main", "Last_W0"), dir.file("saved.wp").string() + "|Waypoints");
    EXPECT_EQ(core::ini_get("Main", "Last_W1"), kept);
}

// Only a file that was read enters the file dialog's recent files: an open of a file the chosen
// format refuses, or that is no file of its format, leaves them as they were.
TEST_F(FileCmds, AFailedOpenEntersNoRecentFile)
{
    formats::formats_register();
    dir.write("kept.wp", "x");
    const std::string kept = dir.file("kept.wp").string() + "|Waypoints";
    core::ini_put("Main", "Last_W0", kept);
    dir.write("other.gd", "this is no list of any kind\r\n");
    dir.write("bad.wp", "x");
    const auto open = [&](const std::string& file, const std::string& word,
                          std::function<void(test::Scripted&)> boxes) {
        test::Scripted s;
        s.modal("selfil", [&](QWidget* w) {
            w->show();
            auto& d = *static_cast<formats::selfil*>(w);
            format_choose(d, word);
            d.set_filnam_text(dir.file(file).string());
            d.OK_Click(0);
            return platform::ModalAccepted;
        });
        job(s);
        boxes(s);
        f->Wayp_Datei_lesen_Click();
        EXPECT_TRUE(s.done());
    };
    open("other.gd", "Gardown", [](test::Scripted& s) { s.box_text(2430); });
    EXPECT_EQ(core::wayp_anz, -1);
    EXPECT_EQ(core::ini_get("Main", "Last_W0"), kept);
    EXPECT_EQ(core::ini_get("Main", "Last_W1"), "");

    open("bad.wp", "Waypoints", [](test::Scripted& s) { s.box_text(2520); });   // no own file
    EXPECT_EQ(core::ini_get("Main", "Last_W0"), kept);
    EXPECT_EQ(core::ini_get("Main", "Last_W1"), "");
}

// A list read from an OziExplorer file, then an open of a file that the chosen format refuses or
// that gives nothing (No to saving, No to adding): the list keeps its file's name and format, the
// label names its file, and a plain Save (or Yes at Exit) writes the list's own file as
// OziExplorer again; the refused file is untouched. Every format family whose read can refuse a
// file. The list's file is as gpsbabel writes it (gpsbabel -w -i gpx -f in.gpx -o ozi -F ozi.wpt,
// in.gpx holding AAA at 47.5 8.25 and BBB at 47.6 8.35).
TEST_F(FileCmds, AFailedOpenKeepsTheListsFileAndFormatForTheNextSave)
{
    formats::formats_register();
    const std::string ozi = dir.file("ozi.wpt").string();
    dir.write("ozi.wpt",
              "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n"
              "1,AAA,47.500000,8.250000,39934.4166667,0,1,3,0,65535,first,0,0,0,1378,6,0,17\r\n"
              "2,BBB,47.600000,8.350000,,0,1,3,0,65535,second,0,0,0,-777,6,0,17\r\n");
    ozi_open(ozi);
    ASSERT_EQ(core::wayp_anz, 1);
    ASSERT_EQ(core::wp_fmt, "OziExplorer");

    const struct {
        const char *word, *file;
        int box, answer;
    } cases[] = {
        {"Waypoints", "other.wp", 2520, vbOK},    {"Roamkit", "other.txt", 2430, vbOK},
        {"OziExplorer", "other.plt", 2430, vbOK}, {"Waypoint+", "other.txt", 2430, vbOK},
        {"PCX5", "other.pcx", 2430, vbOK},        {"Gardown", "other.gd", 2430, vbOK},
        {"Garlink", "other.swp", 2470, vbCancel}, {"Atlas", "other.bna", 2536, vbOK},
    };
    // the line skipped (2536) is all the file holds: that nothing was taken is said too
    const std::string other_text = "this is no list of any kind\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        dir.write(c.file, other_text);
        core::wayp_changed = true;   // edited since it was read
        chosen = dir.file(c.file).string();
        format_text = std::string("IMPORT ") + c.word + " *.x";
        {
            test::Scripted s;
            s.box_text(1030, vbNo).box_text(1290, vbNo);
            job(s);
            s.box_text(c.box, c.answer);
            if (c.box == 2536) s.box_text(9366);
            f->Wayp_Datei_lesen_Click();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(core::wayp_anz, 1);
        EXPECT_EQ(core::wayp_file, ozi);
        EXPECT_EQ(core::wp_fmt, "OziExplorer");
        EXPECT_EQ(filnam(), "ozi.wpt");
        {
            test::Scripted s;   // no dialog, no question: the list's own file
            job(s);
            f->Wayp_Datei_Speich[0]->trigger();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(dir.read(c.file), other_text);
        EXPECT_EQ(dir.read("ozi.wpt").rfind("OziExplorer Waypoint File", 0), 0u) << dir.read("ozi.wpt");
        EXPECT_NE(dir.read("ozi.wpt").find("BBB"), std::string::npos);
    }

    // Yes at Exit after a Gardown file was refused saves the list's own file
    dir.write("other.gd", other_text);
    core::wayp_changed = true;
    chosen = dir.file("other.gd").string();
    format_text = "IMPORT Gardown *.gd";
    {
        test::Scripted s;
        s.box_text(1030, vbNo).box_text(1290, vbNo);
        job(s);
        s.box_text(2430);
        f->Wayp_Datei_lesen_Click();
        EXPECT_TRUE(s.done());
    }
    dir.write("ozi.wpt", "stale\r\n");   // what the save must replace
    {
        test::Scripted s;
        s.box_text(1030, vbYes);
        job(s);
        EXPECT_THROW(f->Ende_Click(), test::ProgramEnded);
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(dir.read("other.gd"), other_text);
    EXPECT_EQ(dir.read("ozi.wpt").rfind("OziExplorer Waypoint File", 0), 0u) << dir.read("ozi.wpt");
}

// A save that does not make the file it wrote the list's file (the marked waypoints only, in
// another format) leaves the list's format as it was: the next plain save writes the list's own
// file in its own format. After an OziExplorer save the label and the questions name the
// waypoint file, not the route file written beside it.
TEST_F(FileCmds, ThePartSaveKeepsTheFormatAndTheOziExplorerSaveNamesTheWaypointFile)
{
    formats::formats_register();
    const int alpha = wp("ALPHA", deg(1, 1));
    wp("BRAVO", deg(2, 2));
    core::rou_rec r;
    r.name = "R1";
    r.keys = "ALPHA $BRAVO $";
    core::rou_add(r);
    core::wayp_file.clear();
    core::wayp_changed = true;
    auto save_as = [&](const char* format, const char* file, bool marked_only) {
        test::Scripted s;
        s.modal("selfil", [&](QWidget* w) {
            w->show();
            auto& d = *static_cast<formats::selfil*>(w);
            format_choose(d, format);
            d.ausw_wm->setChecked(marked_only);
            d.set_filnam_text(dir.file(file).string());
            d.OK_Click(0);
            return platform::ModalAccepted;
        });
        job(s);
        f->Wayp_Datei_Speich[1]->trigger();
        EXPECT_TRUE(s.done());
    };
    save_as("OziExplorer", "ozi2.wpt", false);
    EXPECT_TRUE(std::filesystem::exists(dir.file("ozi2.rte")));
    EXPECT_EQ(core::wayp_file, dir.file("ozi2.wpt").string());
    EXPECT_EQ(filnam(), "ozi2.wpt");
    EXPECT_EQ(core::wp_fmt, "OziExplorer");
    {
        core::wayp_changed = true;
        test::Scripted s;   // the question before an open names the waypoint file
        s.box(core::lang_text(1030, "ozi2.wpt"), vbCancel, true);
        f->Wayp_Datei_lesen_Click();
        EXPECT_TRUE(s.done());
    }

    mark(alpha);
    save_as("Roamkit", "part.txt", true);   // a part of the list: no "OK"
    EXPECT_EQ(core::wayp_file, dir.file("ozi2.wpt").string());
    EXPECT_EQ(core::wp_fmt, "OziExplorer");
    {
        test::Scripted s;
        job(s);
        f->Wayp_Datei_Speich[0]->trigger();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(dir.read("ozi2.wpt").rfind("OziExplorer Waypoint File", 0), 0u) << dir.read("ozi2.wpt");
}

// A plain save after an open replaces no file that the list was not read from, and no file that
// holds more than the save writes into it, without asking first; No leaves that file byte for
// byte as it was, and every record of every other file stays on disk. Each case opens its file
// through the open command (the list held before: the OziExplorer file `ozi.wpt`), then saves:
//  - an OziExplorer waypoint file beside its route file, and the route file alone: the file of
//    the pair that was not read is asked about by name, No leaves it out of the save (gpsbabel's
//    files of fixtures/formats/ozi_source.gpx, see fixtures/formats/README.md);
//  - a route file in a format that writes no routes (PCX5), and a waypoint file that also holds a
//    track (PCX5, Gardown): the file that would lose its routes or track points is asked about,
//    No acts as Save As (here cancelled). These are laid out by hand from the formats' line
//    tables (this gpsbabel writes neither format);
//  - a failed open: a BNA file whose one record is a route head without its point lines, and an
//    own text list whose one route has no point line, take nothing; an OziExplorer file of head
//    lines only takes nothing; each says so, the list's own file is saved, the opened file stays
//    as it was.
TEST_F(FileCmds, APlainSaveAfterAnOpenKeepsEveryFileOrAsksFirst)
{
    formats::formats_register();
    const std::string& base = ozi_two_waypoints;
    const std::string ozi_head = "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n";
    struct File {
        const char* name;
        std::string bytes;
        std::vector<const char*> records;   // texts of its records that must stay on disk
    };
    struct Question {
        int text;
        const char* file;   // the file it names
        int kinds;          // 9361: the text naming what the file would lose
    };
    const struct Case {
        const char* what;
        std::vector<File> files;
        const char *open, *format;
        std::vector<int> open_boxes;   // the boxes of the open (answered OK)
        std::vector<Question> asked;   // the questions of the save, answered No
        bool save_as;                  // No to the list's file: the file dialog comes (cancelled)
        bool written;                  // the save writes the list's file
    } cases[] = {
        {"OziExplorer waypoint file beside its route file",
         {{"tour.wpt", test::read_fixture("formats/ozi_gpsbabel.wpt"), {"ALPHA", "BETA", "GAMMA"}},
          {"tour.rte", test::read_fixture("formats/ozi_gpsbabel.rte"), {"Ridge", "ALPHA", "GAMMA"}}},
         "tour.wpt",
         "OziExplorer",
         {},
         {{9360, "tour.rte", 0}},
         false,
         true},
        {"OziExplorer route file beside its waypoint file",
         {{"tour.wpt", test::read_fixture("formats/ozi_gpsbabel.wpt"), {"ALPHA", "BETA", "GAMMA"}},
          {"tour.rte", test::read_fixture("formats/ozi_gpsbabel.rte"), {"Ridge", "ALPHA", "GAMMA"}}},
         "tour.rte",
         "OziExplorer",
         {},
         {{9360, "tour.wpt", 0}},
         false,
         true},
        {"PCX5 route file",
         {{"route.rte",
           pcx5_head + "R  ROUTE1\r\n"
                       "W  A1     N4712.345   E00812.345   05-NOV-98 20:49:22 -9999 one\r\n"
                       "W  A2     N4713.000   E00813.000   05-NOV-98 20:49:22 -9999 two\r\n",
           {"ROUTE1", "A1", "A2"}}},
         "route.rte",
         "PCX5",
         {},
         {{9361, "route.rte", 9362}},
         true,
         false},
        {"PCX5 waypoint file with a track",
         {{"both.wpt",
           pcx5_head + "W  A1     N4712.345   E00812.345   05-NOV-98 20:49:22 -9999 one\r\n\r\n"
                       "H  LATITUDE    LONGITUDE    DATE      TIME     ALT\r\n"
                       "T  N4712.345   E00812.345   05-NOV-98 20:49:22 -9999\r\n"
                       "T  N4713.000   E00813.000   05-NOV-98 20:50:22 -9999\r\n",
           {"A1", "T  N4713.000"}}},
         "both.wpt",
         "PCX5",
         {},
         {{9361, "both.wpt", 9364}},
         true,
         false},
        {"Gardown waypoint file with a track",
         {{"both.gd",
           "D  100   WGS 84\r\n"
           "W  WPT1   N47 12.3450 E008 12.3450     Nov 05 20:49:22 1998 note\r\n"
           "T  N47 30.7400 E008 15.2590     Mar 05 14:30:00 2004 \r\n",
           {"WPT1", "T  N47 30.7400"}}},
         "both.gd",
         "Gardown",
         {},
         {{9361, "both.gd", 9364}},
         true,
         false},
        {"BNA route head without its point lines",
         {{"ozi.wpt", base, {"AAA", "BBB"}}, {"head.bna", "\"Route 1 \",\"Ridge           \",-2 \r\n", {"Ridge"}}},
         "head.bna",
         "Atlas",
         {2536, 9366},
         {},
         false,
         true},
        {"own text list whose one route has no point line",
         {{"ozi.wpt", base, {"AAA", "BBB"}},
          {"head.txt", "Waypoints hddd.ddddd\xB0 WGS 84\r\nRoute 01;Ridge\r\n<end> ;\r\n", {"Ridge"}}},
         "head.txt",
         "Roamkit",
         {9366},
         {},
         false,
         true},
        {"OziExplorer waypoint file of head lines only",
         {{"ozi.wpt", base, {"AAA", "BBB"}}, {"head.wpt", ozi_head, {"OziExplorer Waypoint File"}}},
         "head.wpt",
         "OziExplorer",
         {9366},
         {},
         false,
         true},
        {"OziExplorer route file of head lines only",
         {{"ozi.wpt", base, {"AAA", "BBB"}},
          {"head.rte",
           "OziExplorer Route File Version 1.0\r\nWGS 84\r\nReserved 1\r\nReserved 2\r\n",
           {"OziExplorer Route File"}}},
         "head.rte",
         "OziExplorer",
         {9366},
         {},
         false,
         true},
    };
    std::string chosen, format_text;
    int dialogs_shown = 0;
    core::hooks.selfil_show = [&](int, const std::string&) {
        ++dialogs_shown;
        core::selfil_name = chosen;
        return core::SelfilChoice{format_text, ""};
    };
    auto open = [&](const std::string& path, const std::string& word, const std::vector<int>& boxes) {
        chosen = path;
        format_text = "IMPORT " + word + " *.x";
        core::wayp_changed = false;
        test::Scripted s;
        if (core::wayp_anz >= 0) s.box_text(1290, vbNo);   // replace the list
        job(s);
        for (int b : boxes) s.box_text(b, vbOK);
        f->Wayp_Datei_lesen_Click();
        EXPECT_TRUE(s.done());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "case" + std::to_string(&c - cases) + "/";
        std::filesystem::create_directories(dir.file(folder));
        auto at = [&](const char* name) { return dir.file(folder + name).string(); };
        for (const File& file : c.files) dir.write(folder + file.name, file.bytes);
        // the list before: read from ozi.wpt where the case has it
        const bool had_list = std::any_of(c.files.begin(), c.files.end(),
                                          [](const File& file) { return std::string(file.name) == "ozi.wpt"; });
        if (had_list) open(at("ozi.wpt"), "OziExplorer", {});
        open(at(c.open), c.format, c.open_boxes);
        const std::string list_file = had_list ? at("ozi.wpt") : at(c.open);
        EXPECT_EQ(core::wayp_file, list_file);
        {
            chosen.clear();   // a file dialog is cancelled
            core::wayp_changed = true;
            dialogs_shown = 0;
            test::Scripted s;
            for (const Question& q : c.asked)
                s.box(q.kinds ? core::lang_text(q.text, q.file, core::lang_text(q.kinds), c.format)
                              : core::lang_text(q.text, q.file),
                      vbNo, true);
            if (c.written) job(s);
            f->Wayp_Datei_Speich[0]->trigger();
            EXPECT_TRUE(s.done());
            EXPECT_EQ(dialogs_shown, c.save_as ? 1 : 0);
        }
        for (const File& file : c.files) {
            SCOPED_TRACE(file.name);
            const std::string now = dir.read(folder + file.name);
            const bool asked = std::any_of(c.asked.begin(), c.asked.end(),
                                           [&](const Question& q) { return std::string(q.file) == file.name; });
            const bool written = c.written && at(file.name) == core::wayp_file;
            if (asked || !written) {
                EXPECT_EQ(now, file.bytes);
            }
            for (const char* record : file.records) EXPECT_NE(now.find(record), std::string::npos) << now;
        }
    }
}

// An open that takes nothing from its file changes nothing and says so (text 9366), whatever
// boxes came before. The list is read from `ozi.wpt` (two waypoints), a route over both is added
// and the list counts as edited (or as saved, for the case that adds the file); then a file is
// opened that gives nothing the list can hold:
//  - a route whose points name no waypoint of the file (the own text list with its keys on the
//    route line or on point lines, Gardown's "WR" lines), replacing the list or added to it: the
//    route cannot be taken (text 1640; added, it is removed again, 1750), the list it would
//    replace stays;
//  - files after whose datum or format notice nothing comes (an OziExplorer file on a datum the
//    program does not know, a Garlink file of text only, a Fugawi file of an empty line, an own
//    text list whose title names no position format): the notice, then 9366.
// Afterwards the list holds its waypoints and route, its reference point, its file name, label,
// format and changed mark as before.
TEST_F(FileCmds, AnOpenThatTakesNothingLeavesTheListAsItWasAndSaysSo)
{
    formats::formats_register();
    const std::string ozi = dir.file("ozi.wpt").string();
    dir.write("ozi.wpt", ozi_two_waypoints);
    ozi_open(ozi);
    ASSERT_EQ(core::wayp_anz, 1);
    {
        core::rou_rec r;
        r.name = "RIDGE";
        r.keys = "AAA   $BBB   $";
        core::rou_add(r);
    }
    ASSERT_EQ(core::rou_anz, 0);
    auto list_now = [] {
        std::vector<std::string> l;
        for (int i = 0; i <= core::wayp_anz; ++i) l.push_back(core::wayp[i].name() + "|" + core::wayp[i].comment());
        for (int r = 0; r <= core::rou_anz; ++r)
            l.push_back(vb::trim(core::rou[size_t(r)].name.str()) + ":" + core::rou[size_t(r)].keys);
        return l;
    };
    const std::vector<std::string> list_before = list_now();
    const core::refp_rec refp_before = core::refp;
    const std::string label_before = filnam();

    const std::string text_head = "Waypoints hddd.ddddd\xB0 WGS 84\r\n";
    const struct Case {
        const char *what, *word, *file;
        std::string bytes;
        bool add;                  // the file is added to the list (else it replaces it)
        std::vector<int> before;   // the boxes before the one that says nothing was taken
    } cases[] = {
        {"own text list, the route's key on its line",
         "Roamkit",
         "keys.txt",
         text_head + "Route 01;Ridge;ZZZ\r\n",
         false,
         {1640}},
        {"own text list, the route's point line",
         "Roamkit",
         "points.txt",
         text_head + "Route 01;Ridge\r\nZZZ;\r\n<end> ;\r\n",
         false,
         {1640}},
        {"Gardown route point line",
         "Gardown",
         "route.gd",
         "D  100   WGS 84\r\nR  01 RIDGE\r\nWR ZZZ\r\nE  01\r\n",
         false,
         {1640}},
        {"own text list added to the list",
         "Roamkit",
         "added.txt",
         text_head + "Route 01;Ridge;ZZZ\r\n",
         true,
         {1640, 1750}},
        {"OziExplorer file on an unknown datum",
         "OziExplorer",
         "datum.wpt",
         "OziExplorer Waypoint File Version 1.1\r\nNo Such Datum\r\nReserved 2\r\nReserved 3\r\n",
         false,
         {2990}},
        {"Garlink file of text only", "Garlink", "text.swp", "this is no list of any kind\r\n", false, {2470, 2990}},
        {"Fugawi file of an empty line", "Fugawi", "empty.txt", "\r\n", false, {2990}},
        {"own text list whose title names no position format",
         "Roamkit",
         "title.txt",
         "Waypoints of mine\r\n",
         false,
         {2440, 2990}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write(c.file, c.bytes);
        core::wayp_changed = !c.add;
        chosen = dir.file(c.file).string();
        format_text = std::string("IMPORT ") + c.word + " *.x";
        {
            test::Scripted s;
            if (!c.add) s.box_text(1030, vbNo);
            s.box_text(1290, c.add ? vbYes : vbNo);
            job(s);
            for (int b : c.before) s.box_text(b);
            s.box(core::lang_text(9366, chosen), vbOK, true);
            f->Wayp_Datei_lesen_Click();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(list_now(), list_before);
        EXPECT_EQ(core::refp.name, refp_before.name);
        EXPECT_EQ(core::refp.pos, refp_before.pos);
        EXPECT_EQ(core::wayp_file, ozi);
        EXPECT_EQ(filnam(), label_before);
        EXPECT_EQ(core::wp_fmt, "OziExplorer");
        EXPECT_EQ(core::wayp_changed, !c.add);
        EXPECT_EQ(dir.read(c.file), c.bytes);
    }
}

// A plain save writes the OziExplorer pair under the names it has on disk: the file the list was
// read from, and its partner spelled as that file is ("TOUR.WPT" with "TOUR.RTE"), or spelled as
// the partner on disk is where only another spelling is there (of the extension or of the whole
// name: "TOUR.rte" beside "Tour.wpt"); of two spellings there the first by name, the other left
// as it is. The partner is asked about by its name (text 9360: the list was not read from it); No
// leaves it byte for byte, Yes writes it. No file of another spelling is made, and the list's
// file is the waypoint file as it is spelled.
// The files are gpsbabel's (fixtures/formats/ozi_gpsbabel.wpt and .rte, see
// fixtures/formats/README.md) under each name; each save writes the same bytes as the save of
// the lower-case pair opened the same way (the first case of its kind).
// An own waypoint file with an upper-case extension keeps its backup as "TOUR.WPB".
TEST_F(FileCmds, APlainSaveWritesTheOziExplorerPairUnderTheNamesItHasOnDisk)
{
    formats::formats_register();
    const std::string wpt = test::read_fixture("formats/ozi_gpsbabel.wpt");
    const std::string rte = test::read_fixture("formats/ozi_gpsbabel.rte");
    std::string chosen, format_text;
    core::hooks.selfil_show = [&](int, const std::string&) {
        core::selfil_name = chosen;
        return core::SelfilChoice{format_text, ""};
    };
    auto names_in = [&](const std::string& folder) {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.file(folder)))
            names.insert(e.path().filename().string());
        return names;
    };
    const struct Case {
        const char* what;
        const char *wpt_name, *rte_name;
        bool route_opened;            // the route file is opened (else the waypoint file)
        int answer;                   // to the question about the partner
        const char* also = nullptr;   // another spelling of the partner on disk, left as it is
    } cases[] = {
        {"lower-case pair, waypoint file opened", "tour.wpt", "tour.rte", false, vbNo},
        {"upper-case pair, waypoint file opened", "TOUR.WPT", "TOUR.RTE", false, vbNo},
        {"route file of the other spelling, waypoint file opened", "tour.wpt", "tour.RTE", false, vbNo},
        {"route file of another spelling of the name, waypoint file opened", "Tour.wpt", "TOUR.rte", false, vbNo},
        {"route file in two spellings, waypoint file opened", "tour.wpt", "tour.RTE", false, vbNo, "tour.Rte"},
        {"lower-case pair, route file opened", "tour.wpt", "tour.rte", true, vbYes},
        {"upper-case pair, route file opened", "TOUR.WPT", "TOUR.RTE", true, vbYes},
        {"waypoint file of the other spelling, route file opened", "TOUR.wpt", "TOUR.RTE", true, vbYes},
        {"waypoint file of another spelling of the name, route file opened", "TOUR.wpt", "tour.RTE", true, vbYes},
        {"waypoint file in two spellings, route file opened", "tour.WPT", "tour.rte", true, vbYes, "tour.Wpt"},
    };
    std::map<bool, std::pair<std::string, std::string>> written;   // by route_opened: the control's files
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "pair" + std::to_string(&c - cases);
        std::filesystem::create_directories(dir.file(folder));
        const std::string wpt_name = folder + "/" + c.wpt_name, rte_name = folder + "/" + c.rte_name;
        dir.write(wpt_name, wpt);
        dir.write(rte_name, rte);
        const std::string also_name = c.also ? folder + "/" + c.also : "";
        if (c.also) dir.write(also_name, c.route_opened ? wpt : rte);
        chosen = dir.file(c.route_opened ? rte_name : wpt_name).string();
        format_text = "IMPORT OziExplorer *.wpt;*.rte";
        core::wayp_changed = false;
        {
            test::Scripted s;
            if (core::wayp_anz >= 0) s.box_text(1290, vbNo);
            job(s);
            f->Wayp_Datei_lesen_Click();
            EXPECT_TRUE(s.done());
        }
        ASSERT_GE(core::wayp_anz, 0);
        core::wayp_changed = true;
        {
            test::Scripted s;
            s.box(core::lang_text(9360, c.route_opened ? c.wpt_name : c.rte_name), c.answer, true);
            job(s);
            f->Wayp_Datei_Speich[0]->trigger();
            EXPECT_TRUE(s.done());
        }
        std::set<std::string> names{c.wpt_name, c.rte_name};
        if (c.also) {
            names.insert(c.also);
            EXPECT_EQ(dir.read(also_name), c.route_opened ? wpt : rte);
        }
        EXPECT_EQ(names_in(folder), names);
        EXPECT_EQ(core::wayp_file, dir.file(wpt_name).string());
        EXPECT_EQ(filnam(), c.wpt_name);
        const std::string now_wpt = dir.read(wpt_name), now_rte = dir.read(rte_name);
        if (c.route_opened) {
            EXPECT_EQ(now_wpt.rfind("OziExplorer Waypoint File Version 1.0\r\n", 0), 0u) << now_wpt;
            EXPECT_NE(now_rte, rte);
            EXPECT_NE(now_rte.find("Ridge"), std::string::npos) << now_rte;
        } else {
            EXPECT_NE(now_wpt, wpt);
            EXPECT_NE(now_wpt.find("GAMMA"), std::string::npos) << now_wpt;
            EXPECT_EQ(now_rte, rte);   // No: left as it was
        }
        auto control = written.emplace(c.route_opened, std::pair{now_wpt, now_rte});
        if (!control.second) {
            EXPECT_EQ(now_wpt, control.first->second.first);
            if (c.route_opened) {
                EXPECT_EQ(now_rte, control.first->second.second);
            }
        }
    }

    // the own waypoint file's backup copy
    core::backup_on = true;
    std::filesystem::create_directories(dir.file("own"));
    const std::string golden = test::read_fixture("formats/golden203.wp");
    dir.write("own/TOUR.WP", golden);
    chosen = dir.file("own/TOUR.WP").string();
    format_text = "(.wp) Waypoints own";
    core::wayp_changed = false;
    {
        test::Scripted s;
        if (core::wayp_anz >= 0) s.box_text(1290, vbNo);
        job(s);
        f->Wayp_Datei_lesen_Click();
        EXPECT_TRUE(s.done());
    }
    core::wayp_changed = true;
    {
        test::Scripted s;
        job(s);
        f->Wayp_Datei_Speich[0]->trigger();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(names_in("own"), (std::set<std::string>{"TOUR.WP", "TOUR.WPB"}));
    EXPECT_EQ(dir.read("own/TOUR.WPB"), golden);
}

// A list kept in the OziExplorer format (a save in it leaves the list marked changed), a waypoint
// added, then File > Open of another OziExplorer file: Yes to the question about the unsaved list
// writes the list's own file, No to adding replaces the list, and nothing more is asked: the file
// chosen for reading stays byte for byte, no route file is made beside it, and the list, its
// file name, format and changed mark are those of the file read. Exit then asks nothing.
// The file read is gpsbabel's (fixtures/formats/ozi_gpsbabel.wpt, see fixtures/formats/README.md).
TEST_F(FileCmds, OpeningAnotherFileAfterSavingTheListInAForeignFormatWritesOnlyTheListsFile)
{
    formats::formats_register();
    const std::string theirs = test::read_fixture("formats/ozi_gpsbabel.wpt");
    dir.write("a.wpt", ozi_two_waypoints);
    dir.write("b.wpt", theirs);
    ozi_open(dir.file("a.wpt").string());
    ASSERT_EQ(core::wayp_anz, 1);
    wp("ADDED", deg(3, 3));
    core::wayp_changed = true;

    chosen = dir.file("b.wpt").string();
    {
        test::Scripted s;
        s.box(core::lang_text(1030, "a.wpt"), vbYes, true);
        job(s);   // the save
        s.box_text(1290, vbNo);
        job(s);   // the read
        f->Wayp_Datei_lesen->trigger();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(dir.read("b.wpt"), theirs);
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.rte")));
    EXPECT_NE(dir.read("a.wpt").find("ADDED"), std::string::npos) << dir.read("a.wpt");
    std::vector<std::string> names;
    for (int i = 0; i <= core::wayp_anz; ++i) names.push_back(vb::trim(core::wayp[i].name()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "BETA", "GAMMA"}));
    EXPECT_EQ(core::wayp_file, chosen);
    EXPECT_EQ(filnam(), "b.wpt");
    EXPECT_EQ(core::wp_fmt, "OziExplorer");
    EXPECT_FALSE(core::wayp_changed);
    {
        test::Scripted s;   // nothing to ask
        EXPECT_THROW(f->Ende_Click(), test::ProgramEnded);
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(dir.read("b.wpt"), theirs);
}

// Every command that replaces the list or ends the program, after each way the list came to its
// file: a save in a foreign format (the list stays marked changed), Save As, a save that fails
// (its folder is gone) and an open that took nothing. The question about the unsaved list names
// the list's own file, and Yes writes that file only; once answered, nothing more is asked. The
// file chosen for reading stays byte for byte, and the list, its file name, format and changed
// mark are those of what it holds.
TEST_F(FileCmds, CommandsThatReplaceTheListAskOnceAndWriteOnlyTheListsOwnFile)
{
    formats::formats_register();
    const std::string theirs = test::read_fixture("formats/ozi_gpsbabel.wpt");
    const std::string junk = "this is no list of any kind\r\n";
    app::job_register("W_L", [](const std::string&) {   // the receiver gives one waypoint
        // a replacing receive empties the list at the first waypoint
        if (formats::wp_replace_pending) {
            auto replace = std::move(formats::wp_replace_pending);
            formats::wp_replace_pending = nullptr;
            replace();
        }
        wp("RECV", deg(5, 5));
        core::wayp_changed = true;
    });
    std::string chosen_path, chosen_format, chosen_letters;
    core::hooks.selfil_show = [&](int, const std::string&) {
        core::selfil_name = chosen_path;
        return core::SelfilChoice{chosen_format, chosen_letters};
    };
    auto names_now = [] {
        std::vector<std::string> l;
        for (int i = 0; i <= core::wayp_anz; ++i) l.push_back(vb::trim(core::wayp[i].name()));
        std::sort(l.begin(), l.end());
        return l;
    };
    // File > Open of `path`; `add` answers the question whether to add (when the list is filled)
    auto open = [&](const std::string& path, const std::string& format, bool add,
                    const std::function<void(test::Scripted&)>& after = {}) {
        chosen_path = path;
        chosen_format = format;
        chosen_letters.clear();
        test::Scripted s;
        if (core::wayp_anz >= 0) s.box_text(1290, add ? vbYes : vbNo);
        job(s);
        if (after) after(s);
        f->Wayp_Datei_lesen->trigger();
        EXPECT_TRUE(s.done());
    };
    enum Before { foreign_save, save_as, failed_save, took_nothing };
    enum Command { open_replace, open_add, receive_replace, exit };
    const char* before_names[] = {"after a save in a foreign format", "after Save As", "after a failed save",
                                  "after an open that took nothing"};
    const char* command_names[] = {"Open, replacing", "Open, adding", "receive waypoints, replacing", "Exit"};
    const std::string ozi = "IMPORT OziExplorer *.wpt;*.rte";
    for (int before : {foreign_save, save_as, failed_save, took_nothing}) {
        for (int command : {open_replace, open_add, receive_replace, exit}) {
            SCOPED_TRACE(std::string(before_names[before]) + ", " + command_names[command]);
            const std::string folder = "c" + std::to_string(before) + std::to_string(command);
            std::filesystem::create_directories(dir.file(folder + "/own"));
            dir.write(folder + "/own/a.wpt", ozi_two_waypoints);
            dir.write(folder + "/b.wpt", theirs);
            dir.write(folder + "/junk.gd", junk);
            const std::string a = dir.file(folder + "/own/a.wpt").string();
            const std::string b = dir.file(folder + "/b.wpt").string();

            core::wayp_changed = false;
            open(a, ozi, false);
            ASSERT_EQ(core::wayp_file, a);
            std::string own_name = folder + "/own/a.wpt";
            if (before == save_as) own_name = folder + "/own/c.wpt";
            const std::string own = dir.file(own_name).string();
            if (before == save_as) {
                chosen_path = own;
                chosen_format = "EXPORT OziExplorer *.wpt;*.rte";
                chosen_letters = "WR";
                test::Scripted s;
                job(s);
                f->Wayp_Datei_Speich[1]->trigger();
                EXPECT_TRUE(s.done());
                ASSERT_EQ(core::wayp_file, own);
            } else if (before == took_nothing) {
                open(dir.file(folder + "/junk.gd").string(), "IMPORT Gardown *.gd", false,
                     [](test::Scripted& s) { s.box_text(2430); });
                ASSERT_EQ(core::wayp_file, a);
            }
            wp("ADDED", deg(3, 3));
            core::wayp_changed = true;
            std::vector<std::string> list_before = names_now();
            const std::string fmt_before = core::wp_fmt;
            if (before == failed_save) std::filesystem::remove_all(dir.file(folder + "/own"));

            chosen_path = b;
            chosen_format = ozi;
            chosen_letters.clear();
            bool ended = false;
            {
                test::Scripted s;
                s.box(core::lang_text(1030, core::file_name(own)), vbYes, true);
                if (before == failed_save) {
                    job(s);
                    s.box_text(2505);
                    s.box_text(1050);
                } else {
                    job(s);   // the save
                    if (command != exit) {
                        s.box_text(1290, command == open_add ? vbYes : vbNo);
                        job(s);
                    }
                }
                switch (command) {
                case open_replace:
                case open_add: f->Wayp_Datei_lesen->trigger(); break;
                case receive_replace: f->Wayp_Garmin_lesen->trigger(); break;
                case exit: try { f->Ende_Click();
                    } catch (const test::ProgramEnded&) {
                        ended = true;
                    }
                    break;
                }
                EXPECT_TRUE(s.done());
            }
            EXPECT_EQ(dir.read(folder + "/b.wpt"), theirs);
            EXPECT_FALSE(std::filesystem::exists(dir.file(folder + "/b.rte")));
            EXPECT_EQ(dir.read(folder + "/junk.gd"), junk);
            if (before == failed_save) {
                EXPECT_FALSE(ended);
                EXPECT_EQ(names_now(), list_before);
                EXPECT_EQ(core::wayp_file, own);
                EXPECT_EQ(filnam(), core::file_name(own));
                EXPECT_EQ(core::wp_fmt, fmt_before);
                EXPECT_TRUE(core::wayp_changed);
                continue;
            }
            EXPECT_NE(dir.read(own_name).find("ADDED"), std::string::npos) << dir.read(own_name);
            std::vector<std::string> expected;
            switch (command) {
            case open_replace:
                expected = {"ALPHA", "BETA", "GAMMA"};
                EXPECT_EQ(core::wayp_file, b);
                EXPECT_EQ(filnam(), "b.wpt");
                EXPECT_EQ(core::wp_fmt, "OziExplorer");
                EXPECT_FALSE(core::wayp_changed);
                break;
            case open_add:
                expected = list_before;
                expected.insert(expected.end(), {"ALPHA", "BETA", "GAMMA"});
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(core::wayp_file, dir.file(folder).string() + "/");
                EXPECT_TRUE(core::wayp_changed);
                break;
            case receive_replace:
                expected = {"RECV"};
                EXPECT_EQ(core::wayp_file, "");
                EXPECT_EQ(filnam(), "");
                EXPECT_TRUE(core::wayp_changed);
                break;
            case exit:
                expected = list_before;
                EXPECT_TRUE(ended);
                break;
            }
            EXPECT_EQ(names_now(), expected);
        }
    }
}

// The track received in place of one read from a file is in no file yet: Exit's question names
// no file, and Yes asks where to save it (here cancelled); the old track's file stays as it was.
TEST_F(FileCmds, ATrackReceivedInPlaceOfOneFromAFileIsNotSavedIntoThatFile)
{
    const std::string golden = test::read_fixture("formats/golden203.t");
    dir.write("old.t", golden);
    QWidget panel;
    panel.setObjectName("zeich_st");
    app::hooks.map_panel = [&] { return &panel; };
    app::job_register("T_L", [](const std::string&) {   // the receiver gives two points
        // a replacing receive empties the track at the first point
        if (formats::track_replace_pending) {
            auto replace = std::move(formats::track_replace_pending);
            formats::track_replace_pending = nullptr;
            replace();
        }
        core::track_resize(core::track_anz + 2);
        core::track_changed = true;
    });
    int dialogs_shown = 0;
    core::hooks.selfil_show = [&](int, const std::string& job) {
        EXPECT_EQ(job, "T_C");
        ++dialogs_shown;
        core::selfil_name.clear();   // Cancel
        return core::SelfilChoice{};
    };
    core::track_resize(3);
    core::track_file = dir.file("old.t").string();
    core::track_fmt = "Track";
    core::track_changed = false;
    {
        test::Scripted s;
        s.box_text(1290, vbNo);
        job(s);
        f->T_Garmin_Lesen->trigger();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(core::track_anz, 1);
    EXPECT_EQ(core::track_file, "");
    {
        test::Scripted s;
        s.box(core::lang_text(1060, ""), vbYes, true).box_text(1070);
        f->Ende_Click();   // the program stays open
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(dialogs_shown, 1);
    EXPECT_EQ(dir.read("old.t"), golden);
}
