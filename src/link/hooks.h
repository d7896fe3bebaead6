// The receiver link's calls to the windows above it (the main window, the send and track
// choosers), one member each; hooks_reset() empties them all. An empty hook does nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rlink {

// What the send chooser `selwp` leaves for the job "W_S".
struct SendChoice {
    bool ausw_w = false;          // waypoints
    bool ausw_wm = false;         // only the marked waypoints
    bool ausw_r = false;          // routes
    bool ausw_rm = false;         // only the routes chosen in the list
    std::vector<bool> routes_m;   // the chooser's route list: line i (route i) chosen
    int gar_v = 1;                // receiver number of the first route sent
};

struct Hooks {
    // Writes "Flags", "Units" and "Garmin" of the active profile.
    std::function<void()> settings_write;
    // Refills the main window's sort keys.
    std::function<void()> sort_combo_fill;
    // Sets the check mark of port item i (1 to 8) of the main window's port menu.
    std::function<void(int index, bool checked)> menu_com_check;
    // Filled in by the send chooser; unset means nothing is chosen.
    std::function<SendChoice()> selwp_choice;
    // Re-sorts the main list when it is sorted by the route key (after a route download); set by
    // the main window.
    std::function<void()> route_sort;
    // The track chooser `SelTrack`: one line per section start of the received track, the last
    // one selected when shown; returns which lines the user kept. Unset: every section is kept.
    std::function<std::vector<bool>(const std::vector<std::string>& lines)> seltrack_choose;
    // The check mark of the main window's menu item `pc`.
    std::function<void(bool checked)> pc_menu_check;
    // Unloads the main window (the program's normal shut-down), after Yes to ending the program.
    std::function<void()> main_unload;
};
inline Hooks hooks;

// The chooser's choice, nothing chosen without it.
inline SendChoice send_choice() { return hooks.selwp_choice ? hooks.selwp_choice() : SendChoice{}; }

// Empties every hook above.
void hooks_reset();

}   // namespace rlink
