// The hooks and entries through which the main window shell reaches windows, devices and
// procedures of other subsystems. The subsystem that owns each one fills it in at start-up; until
// then a command does what it can without it (each member says what that is). One struct, so
// hooks_reset() empties them all at once.
#pragma once

#include "edit/wp_fields.h"

#include <functional>
#include <string>

class QWidget;

namespace app {

struct Hooks {
    // ---- shell -------------------------------------------------------------------------------
    // Closes the serial port when it is open (run after every receiver job).
    std::function<void()> serial_close;
    // The map panel and the map window, loaded on first use without being shown. The job window
    // is placed at the map panel's top right corner for the track jobs; the delayed
    // bring-to-front raises both. Without the panel the map panel button does nothing.
    std::function<QWidget*()> map_panel;
    std::function<QWidget*()> map_window;
    // True while a mouse button is held down on the map window.
    std::function<bool()> map_button_held;
    // True when the send dialog has waypoints or routes chosen (job "W_S"); unset means nothing
    // was chosen.
    std::function<bool()> send_chosen;
    // A change of the position format ends a calibration (the map's calibration marks taken
    // away, the panel's calibration frame hidden).
    std::function<void()> hook_cal_end;
    // Brings a window to the front (default: raise it); tests watch it here.
    std::function<void(QWidget*)> bring_to_front;

    // ---- waypoint dialog ---------------------------------------------------------------------
    // Shows the dialog modally with these fields. Contract: wayp_akt = wayp_anz + 1 means a new
    // waypoint; OK stores the waypoint at wayp_akt (appending a new one), refreshes the list and
    // leaves wayp_akt there; Cancel drops a new waypoint and sets wayp_akt = -1. The fields hold
    // the dialog's texts afterwards. Unset: nothing can be edited; a new waypoint is dropped as
    // by Cancel.
    std::function<void(edit::WpDialogFields&)> wp_dialog_show;

    // ---- search, send and print choices ------------------------------------------------------
    // The search dialog `such`, shown modally; it searches and marks the main list itself.
    // Unset: the search command does nothing.
    std::function<void()> such_show;
    // The chooser `selwp` of what to send or print, with its caption (a text number), shown
    // modally; the jobs "W_S" and "DRU" read its choices. Unset: nothing is chosen.
    std::function<void(int caption)> selwp_show;

    // The route chooser `selrou` for the route-distance sort key: shows the chooser modally with
    // the given caption and returns one character per route ("1" chosen, "0" not), or "" when
    // the chooser was dismissed (Escape, its close button). Unset, every route counts as chosen.
    std::function<std::string(const std::string& caption)> hook_selrou_choose;

    // ---- route editor ------------------------------------------------------------------------
    // The route editor window `Routen`, loaded on first use without being shown. Unset: the
    // route editor button does nothing. Its route box is filled through
    // core::hooks.route_combo_refill and it is closed through core::hooks.route_edit_close.
    std::function<QWidget*()> route_editor;

    // ---- map panel and map table -------------------------------------------------------------
    // Cuts the table of calibrated maps to its first element (the current map), keeping that one.
    std::function<void()> map_table_cut;
    // The panel's scale field shows `scale`, its option "use the typed scale" is set, and its
    // landscape box turns grey when automatic landscape is checked.
    std::function<void(const std::string& scale)> map_panel_scale_show;
    // The panel's track fields for a dropped track: the title emptied, the file label without a
    // file name (text 3730).
    std::function<void()> map_panel_track_title_clear;

    // ---- receiver clock ----------------------------------------------------------------------
    // Compares the receiver's clock with the computer's and sets the computer's clock when they
    // differ (setting clock_checked); returns the text to report, empty for nothing. Called
    // after a receive job when the option to set the PC clock is on and the clock was not
    // checked yet.
    std::function<std::string()> gar_time_sync;
};

inline Hooks hooks;

// Empties every hook and entry above.
inline void hooks_reset() { hooks = Hooks{}; }

}   // namespace app
