// The windows and procedures of the editing dialogs, the route editor, the map panel, the map
// table, printing and the receiver clock as the main window's commands reach them. The subsystem
// that owns each one fills its entry in when it exists; until then a command does what it can
// without it (each entry says what that is).
#pragma once

#include "edit/wp_fields.h"
#include "link/clock.h"

#include <functional>
#include <string>

class QWidget;

namespace app {

// ---- waypoint dialog -------------------------------------------------------------------------
// The fields the main window fills before it shows the waypoint dialog (edit/wp_fields.h).
using edit::WpDialogFields;
// Shows the dialog modally with these fields. Contract: wayp_akt = wayp_anz + 1 means a new
// waypoint; OK stores the waypoint at wayp_akt (appending a new one), refreshes the list and
// leaves wayp_akt there; Cancel drops a new waypoint and sets wayp_akt = -1. The fields hold the
// dialog's texts afterwards. Unset: nothing can be edited; a new waypoint is dropped as by Cancel.
inline std::function<void(WpDialogFields&)> wp_dialog_show;

// ---- search, send and print choices -------------------------------------------------------------
// The search dialog `such`, shown modally; it searches and marks the main list itself. Unset:
// the search command does nothing.
inline std::function<void()> such_show;
// The chooser `selwp` of what to send or print, with its caption (a text number), shown
// modally; the jobs "W_S" and "DRU" read its choices. Unset: nothing is chosen.
inline std::function<void(int caption)> selwp_show;

// ---- route editor ----------------------------------------------------------------------------------
// The route editor window `Routen`, loaded on first use without being shown. Unset: the route
// editor button does nothing. Its route box is filled through core::hooks.route_combo_refill and
// it is closed through core::hooks.route_edit_close.
inline std::function<QWidget*()> route_editor;

// ---- map panel and map table ---------------------------------------------------------------------
// The map panel itself is app::map_panel (shell.h); without it the map panel button does nothing.
// Cuts the table of calibrated maps to its first element (the current map), keeping that one.
inline std::function<void()> map_table_cut;
// The panel's scale field shows `scale`, its option "use the typed scale" is set, and its
// landscape box turns grey when automatic landscape is checked.
inline std::function<void(const std::string& scale)> map_panel_scale_show;
// Empties the panel's track title field.
inline std::function<void()> map_panel_track_title_clear;

// ---- receiver clock ------------------------------------------------------------------------------
// Compares the receiver's clock with the computer's and sets the computer's clock when they
// differ (setting clock_checked); returns the text to report, empty for nothing. Called after a
// receive job when the option to set the PC clock is on and the clock was not checked yet.
inline std::function<std::string()> gar_time_sync;
// True once the computer's clock was found right or set in this run (kept by the receiver link).
using rlink::clock_checked;

// The main window's wiring of the commands (default button, list keys, list timer); run once by
// the window when it is built.
class Form1;
void cmds_wire(Form1& f);

// Fills the entries above that the editing dialogs serve (waypoint dialog, search, send chooser,
// route chooser, route editor) and the editing dialogs' hooks into the main window (start-up,
// after edit::edit_install).
void edit_wire();

// Back to the state at program start: every entry above empty, the commands' kept answers
// (group size, route question, list timer) forgotten.
void cmds_reset();

}   // namespace app
