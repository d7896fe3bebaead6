// The main window's commands that start long operations: opening and saving waypoint files,
// receiving waypoints, routes and the track, sending, printing; the buttons of the route editor
// and the map panel, the list timer and the window's key for the other windows.
#include "app/entries.h"
#include "app/form1.h"
#include "app/op.h"
#include "app/op2.h"
#include "app/shell.h"
#include "app/zorder.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "core/waypoints.h"
#include "formats/trackjobs.h"
#include "formats/wpjobs.h"
#include "geo/degtext.h"
#include "core/track.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <QLabel>
#include <QPushButton>

namespace app {

namespace {

// What the question about an unsaved list left the command to do.
enum class Unsaved {
    stop,      // Cancel, or the save failed: the command ends
    go,        // nothing unsaved, or it was saved
    discard,   // "No": the changes may go once the list is replaced
};

Unsaved unsaved_list_question()
{
    if (core::wayp_anz < 0 || !core::wayp_changed) return Unsaved::go;
    const int a = platform::msgbox(core::lang_text(1030, core::file_name(core::wayp_file)),
                                   platform::vbYesNoCancel | platform::vbExclamation);
    if (a == platform::vbYes) {
        const bool saved = core::hooks.wayp_datei_speichern ? core::hooks.wayp_datei_speichern(0)
                                                            : core::Wayp_Datei_Speichern(0);
        if (saved) return Unsaved::go;
        platform::msgbox(core::not_saved_text(1050), platform::vbCritical);
        return Unsaved::stop;
    }
    return a == platform::vbNo ? Unsaved::discard : Unsaved::stop;
}

// Empties the list for the one that replaces it. The user has answered the question about the
// unsaved list (or there was nothing unsaved): emptying it asks nothing more and saves nothing.
// A save in a foreign format leaves the list marked changed, so the mark is cleared here, only
// now, so that a command that ends before this point leaves the list marked as it was.
// False when the list is still there.
bool list_replace(Unsaved u)
{
    if (u != Unsaved::stop) core::wayp_changed = false;
    core::data_new();
    return core::wayp_anz < 0;
}

void route_edit_close()
{
    if (core::rou_win_open && core::hooks.route_edit_close) core::hooks.route_edit_close();
}

void to_front(QWidget* w)
{
    if (!w) return;
    if (hooks.bring_to_front) hooks.bring_to_front(w);
    else w->raise();
}

// The file named on the command line as the open command proposes it; empty for none.
std::string command_line_file(std::string cl, const std::string& last_file)
{
    if (!cl.empty() && cl[0] == '"') {
        const size_t end = cl.find('"', 1);
        cl = cl.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    if (cl.empty() || cl == "$$$txt_mak$$$") return {};
    if (cl[0] == '/') return cl;
    // A relative path is taken from the folder the program was started in; a bare name from the
    // folder of the last file (or, without one, from the start folder too).
    std::string folder = core::start_dir;
    if (cl.find('/') == std::string::npos && !last_file.empty()) folder = core::file_dir(last_file);
    return folder.empty() ? cl : core::file_join(folder, cl);
}

}   // namespace

// After each receive job: the receiver's clock against the computer's, reported in the second
// line of the progress window.
void clock_message()
{
    if (!core::pc_time_set || clock_checked || !hooks.gar_time_sync) return;
    const std::string t = hooks.gar_time_sync();
    if (t.empty()) return;
    Op2& p = Op2::instance();
    p.set_lines(2);
    p.set_anz2(t);
}

// ---- files -------------------------------------------------------------------------------------

void Form1::Wayp_Datei_lesen_Click()
{
    try {
        const Unsaved u = unsaved_list_question();
        if (u == Unsaved::stop) return;
        route_edit_close();
        bool add = false;
        if (core::wayp_anz >= 0) {
            // Cancel (and Escape) backs out: nothing is read, nothing replaced.
            const int a = platform::msgbox(core::lang_text(1290),
                                           platform::vbYesNoCancel | platform::vbQuestion | platform::vbDefaultButton2);
            if (a == platform::vbCancel) return;
            add = a == platform::vbYes;
        }

        // only a file the read takes records from enters the dialog's recent files
        core::RecentKeep recent("W");
        const std::string old_fmt = core::wp_fmt;
        core::selfil_name = core::wayp_file;
        if (core::selfil_name.empty()) {
            const core::RecentEntry last = core::recent_entry(core::ini_get("Main", "Last_W0"));
            core::selfil_name = last.path;
            core::wp_fmt = last.format;
            const std::string named = command_line_file(platform::command_line(), core::selfil_name);
            if (!named.empty()) {
                core::selfil_name = named;
                core::wp_fmt.clear();
            }
        }
        core::SelfilChoice choice;
        if (core::hooks.selfil_show) choice = core::hooks.selfil_show(add ? 1310 : 1300, "W_O");
        else core::selfil_name.clear();
        if (core::selfil_name.empty()) {
            core::wp_fmt = old_fmt;
            return;
        }

        const std::string old_file = core::wayp_file;
        const QString old_label = filnam->text();
        if (add) {
            // a folder without a file name: the next save asks for one
            std::string dir = core::file_dir(core::selfil_name);
            core::wayp_file = dir.empty() || dir.back() != '/' ? dir + "/" : dir;
        } else {
            // the list is replaced when the file gives its first record: a read that stops
            // before leaves the old list, its file name and its changed mark. The list's file
            // name changes only with the list: until then every question and save concern the
            // list's own file, never the one chosen for reading.
            const std::string chosen = core::selfil_name;
            formats::wp_replace_pending = [this, u, chosen] {
                list_replace(u);
                core::wayp_file = chosen;
                filnam->setText(platform::to_q(core::file_name(chosen)));
            };
        }
        core::wp_fmt = core::token_n(choice.format_text, ' ', 2);
        filnam->setText(platform::to_q(core::file_name(add ? core::wayp_file : core::selfil_name)));
        // A read that took nothing (a file that could not be read, was refused or gave no
        // record) leaves the list with the file name and format it had: a save then writes
        // the list's own file in its own format, never the refused file in the chosen one.
        core::OpenedFileKeep keep(core::wayp_file, core::wp_fmt, old_file, old_fmt, [this, old_label] {
            formats::wp_replace_pending = nullptr;
            filnam->setText(old_label);
        });
        job_run("W_O");
        recent.used = core::read_took;
        formats::wp_replace_pending = nullptr;
    } catch (const std::exception& e) {
        platform::report_error(e, "Wayp_Datei_lesen_Click");
    }
}

void Form1::Wayp_Datei_Speich_Click(int index)
{
    if (core::hooks.wayp_datei_speichern) core::hooks.wayp_datei_speichern(index);
    else core::Wayp_Datei_Speichern(index);
}

void Form1::druck_Click()
{
    if (hooks.selwp_show) hooks.selwp_show(970);
    job_run("DRU");
}

// ---- receiver ------------------------------------------------------------------------------------

void Form1::Wayp_Garmin_lesen_Click()
{
    const Unsaved u = unsaved_list_question();
    if (u == Unsaved::stop) return;
    route_edit_close();
    const int a = core::wayp_anz >= 0
                      ? platform::msgbox(core::lang_text(1290), platform::vbYesNoCancel | platform::vbQuestion)
                      : platform::vbYes;
    if (a == platform::vbCancel) return;   // Cancel (and Escape) backs out
    if (a == platform::vbNo) {
        // the list is replaced when the first waypoint is received: a download that brings none
        // (the unit silent, nothing on it) leaves the old list, its file name and its changed mark
        formats::wp_replace_pending = [this, u] {
            list_replace(u);
            filnam->clear();
            core::wayp_file.clear();
        };
    }
    job_run("W_L");
    formats::wp_replace_pending = nullptr;
    clock_message();
}

void Form1::R_Garmin_Lesen_Click()
{
    route_edit_close();
    job_run("R_L");
    clock_message();
}

void Form1::T_Garmin_Lesen_Click()
{
    const int a = core::track_anz >= 0
                      ? platform::msgbox(core::lang_text(1290),
                                         platform::vbYesNoCancel | platform::vbQuestion | platform::vbDefaultButton2)
                      : platform::vbYes;
    if (a == platform::vbCancel) return;   // Cancel (and Escape) backs out: the track stays
    if (a == platform::vbNo) {
        if (!core::track_save_before_replace()) return;
        // the track is replaced when its first point is received: a download that brings none
        // leaves the old track, its file name and its changed mark
        formats::track_replace_pending = [] {
            core::track_resize(-1);
            core::track_replaced();
            // the received track is in no file yet: a save asks for one, never the old track's
            core::track_file.clear();
            if (hooks.map_panel_track_title_clear) hooks.map_panel_track_title_clear();
        };
    }
    zeich_akt_Click();
    job_run("T_L");
    formats::track_replace_pending = nullptr;
    clock_message();
    // The map panel came to the front before the job; the result of the download goes before it.
    if (Op2::loaded() && Op2::instance().isVisible()) to_front(&Op2::instance());
}

void Form1::Wayp_Garmin_Speichern_Click()
{
    if (hooks.selwp_show) hooks.selwp_show(1340);
    route_edit_close();
    job_run("W_S");
}

// ---- route editor and map panel ------------------------------------------------------------------

void Form1::Routen_akt_Click()
{
    QWidget* w = hooks.route_editor ? hooks.route_editor() : nullptr;
    if (!w) return;
    core::rou_win_open = true;
    if (!w->isVisible()) {
        // the route box holds every route and, last, the entry for a new route
        const int entries = core::rou_anz + 2;
        const int i = core::rou_akt >= 0 && core::rou_akt < entries - 1 ? core::rou_akt : 0;
        if (core::hooks.route_combo_refill) core::hooks.route_combo_refill(i);
        core::route_list_map_fill();
    }
    w->show();
    to_front(w);
    // shown only when the current route can take the point: a full route would refuse it
    R_W_einfueg->setVisible(core::route_has_room(core::rou_akt));
    zorder_wait(0, 0.5);
}

void Form1::zeich_akt_Click()
{
    QWidget* panel = hooks.map_panel ? hooks.map_panel() : nullptr;
    if (!panel) return;
    if (hooks.map_table_cut) hooks.map_table_cut();
    if (!core::map_open) core::map_settings_read();
    core::map_open = true;
    panel->show();
    to_front(panel);
    if (hooks.map_panel_scale_show) hooks.map_panel_scale_show(geo::scale_text(int32_t(core::massstab)));
    core::route_list_map_fill();
    zorder_wait(0, 0.5);
}

void Form1::wayp_big_timer_Timer()
{
    if (!core::map_open || !core::route_panel.top_index) return;
    const int top = core::route_panel.top_index();
    if (top == route_top_last) return;
    route_top_last = top;
    core::route_col_show();
}

void Form1::Form_KeyUp(int key, int shift)
{
    if (key != 117 || shift != 2) return;   // Ctrl+F6
    if (core::map_open) to_front(hooks.map_panel ? hooks.map_panel() : nullptr);
    else if (core::rou_win_open) to_front(hooks.route_editor ? hooks.route_editor() : nullptr);
}

}   // namespace app
