// Calls from the tables to the windows that show them. The tables are the lower layer: the
// main window, the route editor, the map panel and the save commands fill these in when they
// exist; an empty hook does nothing (a query hook then gives its stated default).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace core {

class wayp_rec;
struct wp_in_rec;

// What the file dialog left: the text of the chosen format entry and the option letters.
struct SelfilChoice {
    std::string format_text;
    std::string options;
    // The system's file dialog returned several files: selfil_name holds their folder and the
    // names joined by "|". Otherwise selfil_name is one path, whatever characters it holds.
    bool several = false;
};

// A file that a save job writes: its path, the option letters that make the job write it (a
// file written beside the chosen one; empty for the chosen file itself) and what it will hold
// (the kinds of core/save.h: held_waypoints, held_routes, held_track).
struct WriteTarget {
    std::string path;
    std::string letters;
    unsigned kinds = 0;
};

// The main list's lines, each carrying its waypoint index as item number, the marking being the
// list's multi-selection. Without the window there are no lines and nothing is marked.
struct MainList {
    std::function<int()> count;                         // number of lines
    std::function<int(int line)> item;                  // waypoint index carried by a line
    std::function<void(int line, int item)> set_item;   // a line now carries another index
    std::function<bool(int line)> marked;
    std::function<void()> unmark_all;
    std::function<int(int item)> find;   // the line carrying `item`, -1 when none
    // Builds the line of entry `item` (wayp_line) and adds it with that item number.
    std::function<void(int item, bool marked)> add;
    std::function<void(int line)> remove;
    // Line `line` gives way to the line of entry `item` (built as `add` builds it): the list ends
    // as after remove(line) and add(item, marked).
    std::function<void(int line, int item, bool marked)> replace;
    // Removes the lines at these places (places before the removal) in one step.
    std::function<void(const std::vector<int>& lines)> remove_lines;
};
inline MainList main_list;
inline int main_list_count() { return main_list.count ? main_list.count() : 0; }
inline int main_list_item(int line) { return main_list.item ? main_list.item(line) : -1; }
inline bool main_list_marked(int line) { return main_list.marked && main_list.marked(line); }
inline int main_list_find(int item) { return main_list.find ? main_list.find(item) : -1; }

// The map panel's route list and its five colour marks beside it.
struct RoutePanel {
    std::function<bool()> is_open;                                     // the panel is open
    std::function<void()> clear;                                       // empty the route list
    std::function<void(const std::string& name, bool selected)> add;   // add a line
    std::function<int()> top_index;                                    // first visible line
    std::function<void(int k, int bgr)> set_mark;                      // colour mark k (0..4)
};
inline RoutePanel route_panel;

// The calls from the tables to single windows, one member each; hooks_reset() empties them all.
struct Hooks {
    // ---- main window ----------------------------------------------------------------------------
    // Re-sort (rebuild) the main list's lines; default: nothing.
    std::function<void()> wayp_sort;
    // Renew the count label (marked and all waypoints).
    std::function<void()> wp_count_show;
    // Remove every line of the main list.
    std::function<void()> main_list_clear;
    // The reference-point box: the text it shows, and its first item set to a name. Without the
    // window the box counts as blank (as it is after start-up and after a new list).
    std::function<std::string()> refp_box_text;
    std::function<void(const std::string& name)> refp_box_set;
    // After a new list: the reference-point box's first item, the file name label and the list
    // title are emptied / set to their new-list values, the list's time zone becomes the home zone
    // and its menu caption follows.
    std::function<void()> list_new_views;

    // ---- save commands --------------------------------------------------------------------------
    // Save the waypoint list (mode 0 = save, 1 = save as); true when it was written.
    // Default when nobody has filled it in: the save command itself (Wayp_Datei_Speichern).
    std::function<bool(int mode)> wayp_datei_speichern;

    // ---- route editor ---------------------------------------------------------------------------
    // Close the route editor (it tidies the route table itself).
    std::function<void()> route_edit_close;
    // The selected line of the route editor's point list, -1 when none. Default -1.
    std::function<int()> route_sel_point;
    // Rebuild the route editor's point list from the current route (mode 1 after a deletion,
    // 2 after an insertion).
    std::function<void(int mode)> route_set_w_liste;
    // Refill the route editor's route box and select the given route index in it.
    std::function<void(int index)> route_combo_refill;
    // Select the route editor's colour option that matches the current route's colour.
    std::function<void()> route_opt_set;

    // ---- map window and panel -------------------------------------------------------------------
    // A waypoint was inserted into route `route` between the waypoints `prev` and `next` (table
    // indexes, -1 where there is no neighbour): the map draws the change in place when it shows
    // that route.
    std::function<void(int route, int prev, int wp, int next)> route_map_insert;

    // Draw the map again when the map window is shown (the map drawing with mode 0).
    std::function<void()> map_redraw;
    // A route was deleted: the map draws again when it shows routes.
    std::function<void()> route_map_deleted;

    // ---- duplicate dialog -----------------------------------------------------------------------
    // Settles a conflict between entry `old` and the incoming `neu` in the batch insertion
    // (core/wayp_insert.h) and returns choice + 3 * ohne + 3 * ohne * nur (0..8) as
    // edit::einfueg_q_fill does; the editing dialogs fill it in (edit::einfueg_q_install).
    // Unset: the entry is kept (answer 0).
    std::function<int(const wayp_rec& old, wp_in_rec& neu, int idx)> einfueg_q;

    // ---- file dialog and file names -------------------------------------------------------------
    // The file dialog as the save commands show it: caption (text number) and job code set, the
    // proposal in selfil_name, shown modally; returns the text of the chosen format entry and the
    // option letters the dialog left. Without it no file can be chosen (as after Cancel).
    std::function<SelfilChoice(int caption, const std::string& job)> selfil_show;
    // The files the save job `job` ("W_C", "T_C") writes in format `fmt` for the chosen path and
    // option letters, each with what it will hold; the file formats fill it in. Unset: the path
    // alone, holding what the job writes (waypoints and routes, or the track).
    std::function<std::vector<WriteTarget>(const std::string& job, const std::string& fmt, const std::string& path,
                                           const std::string& opts)>
        write_targets;
    // The main window's file name label shows the list's file name; the map panel's label shows
    // the track's (text 1820). Both get display text (Windows-1252).
    std::function<void(const std::string& name)> wayp_filnam;
    std::function<void(const std::string& text)> track_filnam;

    // ---- map panel ------------------------------------------------------------------------------
    // The panel's point scroll bar follows the track table: called after track_anz changed, so
    // that its maximum becomes track_anz (its value only comes down to a smaller maximum).
    std::function<void()> track_anz_changed;
    // The track's undo copy was dropped (a new track, recorded points, an undo): the panel's undo
    // item goes grey, as there is nothing left to undo.
    std::function<void()> track_undo_gone;
    // The distance, speed or altitude unit changed: open displays show the new units.
    std::function<void()> units_changed;

    // ---- language menu --------------------------------------------------------------------------
    // The main window's language menu gets one item per further language at the first load.
    std::function<void(int index, const std::string& caption)> lang_menu_add;
};
inline Hooks hooks;

// Empties every hook above: `hooks`, `main_list` and `route_panel`.
void hooks_reset();

}   // namespace core
