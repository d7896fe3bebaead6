// The map window's settings in the active profile: the display options of the map panel packed
// into base-3 numbers ("Map_w", "Map_r", "Map_t", "Map_d", "Map_t2", "Map_k"), the list indexes
// "Map_play" and "Map_rec", the limit fields "Map_vals", the sixteen font sizes "Font_size" and
// "st_options". The options live in one plain record, `map_opts`, which the map panel binds its
// controls to; the key table below is the one place that knows weights, ranges and defaults.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace core {

// Check box values: 0 unchecked, 1 checked, 2 greyed. Option pairs: 0 first button, 1 second.
struct MapOptions {
    // waypoint labels ("Map_w")
    int zeigen_wss = 0, Zeigen_ws = 1, zeigen_wkd = 1, zeigen_wc = 0, zeigen_wk = 1, Zeigen_wn = 1, zeigen_wm = 0;
    // route labels ("Map_r")
    int zeigen_rt = 0, zeigen_rsum = 1, zeigen_rz = 1, zeigen_rs = 0, zeigen_rd = 0, zeigen_rn = 1, zeigen_rm = 0;
    // track and sheet ("Map_t"); zeigen_uhr: 0 clock time, 1 duration
    int zeigen_txt = 0, ueber = 0, zeigen_uhrp = 0, zeigen_uhr = 0, quer = 0, quer_auto = 0, zeigen_g = 0, zeigen_p = 0;
    // the map window shows the cursor position (0/1; stored in "Map_t")
    int pos_zeig_on = 0;
    // diagram ("Map_d"); zeigen_diag_t: 0 over distance, 1 over time; zeigen_diag_alt: 0 speed, 1 altitude
    int zeigen_diag_zoom = 0, zeigen_diag = 0, zeigen_diag_w = 0, zeigen_diag_p = 0, zeigen_diag_t = 0,
        zeigen_diag_alt = 0;
    // milestones with speed ("Map_t2")
    int zeigen_mg = 0;
    // map picture ("Map_k")
    int zeigen_k_best4 = 0, zeigen_k_best = 0, zeigen_k_w = 0, zeigen_k_b = 0, zeigen_k_h = 0;
    // list indexes of the playback speed and recording interval lists (-1 nothing chosen)
    int play_speed = -1, rec_interv = -1;
    // limit fields and their check boxes ("Map_vals"): time marks, milestones, speed, altitude
    std::array<std::string, 4> vals_text = {"30", "1", "30", "30"};   // zeit_feld, meil_feld, gesch_feld, alt_feld
    std::array<int, 4> vals_check = {0, 0, 0, 0};   // zeigen_zeit, zeigen_meil, zeigen_gesch, zeigen_alt
};

inline MapOptions map_opts;
inline bool map_open = false;   // the map panel is open

// One digit of a packed key.
enum class MapDigit {
    check,    // a check box value 0 to 2
    option,   // an option pair: applied only when the digit is 0 or 1
    flag,     // on when the digit is not 0, written as 1
};
struct MapField {
    int weight;
    int MapOptions::*member;
    MapDigit kind;
    const char* control;    // the panel control (an option pair: its first button)
    const char* control2;   // an option pair's second button, else nullptr
};
struct MapKey {
    const char* key;
    int def;                        // value of a missing key
    int range;                      // the value is read modulo this
    std::vector<MapField> fields;   // highest weight first
};

// "Map_w", "Map_r", "Map_t", "Map_d", "Map_t2", "Map_k" in this order.
const std::vector<MapKey>& map_keys();
const MapKey& map_key(const std::string& name);
// The value taken modulo the key's range, digits from the highest weight down into `o`.
void map_key_unpack(const MapKey& k, long value, MapOptions& o);
long map_key_pack(const MapKey& k, const MapOptions& o);

// "Map_vals": eight blank-separated tokens text, check, text, check, ... A text that is empty or
// holds blanks or "%" is stored with %-escapes ("%" alone for an empty text) so that it reads
// back as it was; texts of older files (plain numbers) read unchanged.
std::string map_vals_pack(const MapOptions& o);
void map_vals_unpack(const std::string& value, MapOptions& o);

// Entries of the two lists whose indexes are stored.
constexpr int map_play_items = 20;
constexpr int map_rec_items = 11;
constexpr int map_play_default = 2;
constexpr int map_rec_default = 3;

// Font sizes (0 to 11, 4 to 20) and line widths (12 to 15, 1 to 8) of map drawings; even indexes
// screen, odd indexes printer.
inline const std::string font_sizes_default = "8 8 8 8 6 5 6 6 6 6 12 12 2 2 1 3";
inline std::array<int, 16> font_sizes = {8, 8, 8, 8, 6, 5, 6, 6, 6, 6, 12, 12, 2, 2, 1, 3};
int font_size_min(int i);
int font_size_max(int i);
// "Font_size": sixteen numbers; a number that is missing or outside its range takes its default.
void font_sizes_unpack(const std::string& value);
std::string font_sizes_pack();

// The panel's side. to_panel runs after map_settings_read has filled map_opts (the panel sets
// its controls in the key table's order, hides Rahmen_diag, colours zeigen_diag with back_col,
// shows the cursor-position menu item and label when the map window is shown, checks g_mitt and
// st_sel); from_panel runs first in map_settings_write and copies the controls into map_opts.
struct MapSettingsHooks {
    std::function<void()> to_panel;
    std::function<void()> from_panel;
};
inline MapSettingsHooks map_settings_hooks;

// Reads the map settings of the active profile into map_opts, font_sizes (and the panel).
void map_settings_read();
// Writes them (taking the panel's controls first).
void map_settings_write();

void map_settings_reset();

}   // namespace core
