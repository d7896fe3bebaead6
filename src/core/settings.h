// The settings file "roamkit.ini": section [Main] for the program as a whole and one section per
// profile. This module owns the file's read function, the program-wide options of the active
// profile (option flags, units, receiver memory sizes, home time zone, serial port) and their
// packed forms in the file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/globals.h"     // back_col, einh_fak, grid_km
#include "core/routes.h"      // max_wp_rou
#include "core/timezones.h"   // zone_text, the home zone of the profile

namespace core {

inline std::string profil_akt;   // active profile = section name of the per-profile keys
inline int profil_max = 0;       // highest index of the profile list ([Main] "Pr_0" ...)

// Units: 0 km (km/h), 1 mi (mph), 2 nm (kt); altitude 0 m, 1 ft. The distance factor einh_fak
// and grid_km are in core/globals.h.
inline int dist_unit_i = 0;
inline int speed_unit_i = 0;
inline int alt_unit_i = 0;
inline float speed_fak = 1000.0f;   // metres per hour of one speed unit
inline float alt_fak = 1.0f;        // metres per altitude unit
inline std::string dist_unit = "km";
inline std::string speed_unit = "km/h";
inline std::string alt_unit = "m";

inline bool print_col = false;     // print in colour
inline bool gar_prox = false;      // proximity waypoints in use
inline bool backup_on = false;     // keep backup files
inline bool gar_alt = false;       // the receiver transfers altitudes
inline bool alt_zeig = false;      // show altitudes
inline bool pc_time_set = false;   // offer to set the PC clock from the receiver
inline int gar_symb = 0;           // waypoint symbol set: 0 none, 1 small, 2 large

// Receiver memory sizes.
inline int max_wp = 512;
inline int max_prox = 9;
inline int max_rou = 20;
// max_wp_rou (waypoints per route) is in core/routes.h.
inline int max_track = 1024;

inline int gar_port = 0;   // serial port number of the profile, 0 = none

// Map panel front and filter options (read here from "st_options", written with the map settings).
inline int speed_filter = 0;   // 0 none, 1 mean over 1 minute, 2 mean over 5 minutes
inline int st_sel = 0;         // 0 panel to the front on a click, 1 on moves over the drawing, 2 over all windows
inline bool st_sel2 = false;   // panel always in front during track editing and calibration

// The steps of settings_read/settings_write that touch windows. Each window fills in its hook
// when it exists; an empty hook is skipped.
struct SettingsHooks {
    // The profile names a port (not 0): close the serial control's port when it is open, then
    // set its port number.
    std::function<void(int port)> port_apply;
    // Check item i (1 to 8) of the main window's port menu exactly when i == port.
    std::function<void(int port)> port_menu_check;
    // Main window option menus from the globals: unit items (einh, einh_s, einh_alt), altitude
    // unit menu enabled when gar_alt or alt_zeig, dotyes (grid_km), back_b (blue background),
    // backup (backup_on), pc (pc_time_set).
    std::function<void()> option_menus_show;
    // Caption of the home time-zone menu (text 1390 with the home zone).
    std::function<void(const std::string& caption)> home_zone_caption;
    // settings_write: the altitude unit menu enabled when alt_zeig or gar_alt.
    std::function<void(bool enabled)> alt_menu_enable;
    // The file's profile list no longer holds the active profile: the profile menu follows the file.
    std::function<void()> profiles_changed;
};
inline SettingsHooks settings_hooks;

// The settings file in use (platform::settings_file(): "roamkit.ini" in the program folder unless
// another was set), for every key of the program.
std::filesystem::path ini_path();

// Value text of a key, trimmed, at most 1023 characters; empty when key or section is missing.
// A value ini_put wrote reads back as it was written, without the blanks at its ends.
std::string ini_get(const std::string& section, const std::string& key);
// Writes a key; std::nullopt deletes it. Every change of the settings file goes through here or
// ini_delete_section. A section, key or value the file would not give back as written (a line
// break or other control character, a key holding "=", a value of more than 1023 characters;
// platform::profile_section_ok, profile_key_ok, profile_value_ok) is never written (the file
// keeps what it had). A file that cannot be written (read-only, a full
// disk, its folder closed) stays as it was, and the user is told once a run (text 9420, naming
// the file and its folder, and the reason line of a failed save, save_fail_reason, where the
// system gave one) that settings cannot be kept; false then.
bool ini_put(const std::string& section, const std::string& key, const std::optional<std::string>& value);
// Deletes a whole section, with the same guard and message.
bool ini_delete_section(const std::string& section);

// The profile names of [Main] "Pr_0", "Pr_1", ... as the file holds them now, in the order of
// their indexes (an index missing from a list edited by hand, or one without a name, is passed
// over).
std::vector<std::string> profile_list();
// The same, with the list's keys made "Pr_0" to "Pr_<n-1>" again where an index was missing: the
// names move up in their order, so that the menu's entry k is the key "Pr_" & k. A list without
// any name gets the active profile ("Pr_act") as its "Pr_0".
std::vector<std::string> profile_list_mend();
// Two profile names are one profile when the file finds one section for them: compared without
// the blanks and tabs at their ends and without regard to case (platform::profile_name_fold).
bool profile_name_equal(const std::string& a, const std::string& b);

// A whole number read from a key: `def` when the key is missing, empty, not a whole decimal
// number, or outside lo..hi.
long ini_get_num(const std::string& section, const std::string& key, long def, long lo, long hi);

// A number field of a key's value, read by the number-reading rule (a field without a number is
// 0): nullopt when the number is beyond what a double holds (1e400, -1e400), so that a hand-edited
// value falls back to the caller's default instead of stopping with an error.
std::optional<double> ini_number(std::string_view field);

// Number text as the settings file holds it: a blank in front of a number that is not negative.
std::string ini_num(long v);

// The packed keys of the profile section. Unpacking sets the globals, packing reads them.
void flags_unpack(long flags);
long flags_pack();
void units_unpack(long units);   // a negative value: no key (speed follows distance, metres)
long units_pack();
void st_options_unpack(long v);
long st_options_pack();
// "Garmin": five memory sizes; fields that are missing or no size keep their default.
void mem_sizes_unpack(const std::string& text);
std::string mem_sizes_pack();
// Unit factors and names from the unit indexes.
void units_apply();

// Loads the active profile's settings into the globals (and the windows through the hooks).
// Without a profile, creates "Standard".
void settings_read();
// Stores "Flags", "Units" and "Garmin" of the active profile.
void settings_write();

// Back to the state at start (tests, start-up).
void settings_reset();

}   // namespace core
