// What the receiver link needs of the settings and the main window, gathered in one place. Where
// the owning module exists, its global is taken in by a using-declaration (so the names stay in
// `rlink`); the others live here with their designed defaults until the settings module and the
// main window's receiver menus provide them, and are then replaced the same way. The hooks are
// set by their owners at start-up.
#pragma once

#include "core/routes.h"

#include <filesystem>
#include <functional>
#include <string>

namespace rlink {

// ---- receiver settings of the active profile ------------------------------------------------
inline int gar_port = 0;          // serial port number of the receiver, 0 = none
inline bool gar_prox = false;     // proximity waypoints in use
inline bool gar_alt = false;      // the receiver transfers altitudes
inline int gar_symb = 0;          // symbol set: 0 none, 1 sixteen symbols, 2 more
inline bool alt_zeig = false;     // show waypoint altitudes
inline int max_wp = 512;          // receiver memory sizes
inline int max_prox = 9;
inline int max_rou = 20;
using core::max_wp_rou;           // waypoints per route (the route table checks it too)
inline int max_track = 1024;

// ---- profiles --------------------------------------------------------------------------------
inline std::string profil_akt = "Standard";   // section of the active profile
inline int profil_max = 0;                    // highest profile index (0 = one profile)
// The settings file.
std::filesystem::path ini_file();

// ---- hooks -------------------------------------------------------------------------------------
// Writes "Flags", "Units" and "Garmin" of the active profile.
inline std::function<void()> settings_write_hook;
// Refills the main window's sort keys.
inline std::function<void()> sort_combo_fill_hook;
// Sets the check mark of port item i (1 to 8) of the main window's port menu.
inline std::function<void(int index, bool checked)> menu_com_check_hook;

void settings_write();
void sort_combo_fill();
// Re-sorts the main list (the main window's hook in core).
void wayp_sort();
// Shows a progress text in the job window's text field `anz`.
void op_anz_set(const std::string& text);

// Back to the start values (tests).
void seams_reset();

}  // namespace rlink
