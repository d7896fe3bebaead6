// What the receiver link needs of the settings, the main window and the job runner, gathered in
// one place. Until those modules provide them, the values live here with their designed defaults;
// each is then replaced by the owner's global (a using-declaration keeps the names in `link`),
// and each hook is set by the owner at start-up.
#pragma once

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
inline int max_wp_rou = 30;
inline int max_track = 1024;

// ---- profiles --------------------------------------------------------------------------------
inline std::string profil_akt = "Standard";   // section of the active profile
inline int profil_max = 0;                    // highest profile index (0 = one profile)
// The settings file.
std::filesystem::path ini_file();

// ---- hooks -------------------------------------------------------------------------------------
// Writes "Flags", "Units" and "Garmin" of the active profile.
inline std::function<void()> settings_write_hook;
// Refills the main window's sort keys; re-sorts the waypoint list.
inline std::function<void()> sort_combo_fill_hook;
inline std::function<void()> wayp_sort_hook;
// Runs a job code through the job window (shown modally). Without a job runner the "COM" job runs
// directly (cancel flag cleared first, port closed afterwards).
inline std::function<void(const std::string& code)> job_run_hook;
// Shows a progress text in the job window's text field `anz`.
inline std::function<void(const std::string& text)> op_anz_hook;
// Sets the check mark of port item i (1 to 8) of the main window's port menu.
inline std::function<void(int index, bool checked)> menu_com_check_hook;

void settings_write();
void sort_combo_fill();
void wayp_sort();
void op_anz_set(const std::string& text);

// Back to the start values (tests).
void seams_reset();

}  // namespace rlink
