// The route table: routes as "$"-lists of waypoint keys, with a name, a colour and three leg
// lists in step with the points (token k describes the leg that arrives at point k).
#pragma once

#include "core/types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct rou_rec {
    fixed_str<16> name;
    std::string keys;          // waypoint keys, each followed by "$"
    int16_t colour = 0;        // colour number, 0 = not yet set
    std::string speeds;        // leg speeds (km/h)
    std::string corrections;   // course corrections
    std::string instructions;  // instruction texts
};

inline std::vector<rou_rec> rou;   // indexes 0 .. rou_anz (may hold more)
inline int rou_anz = -1;           // highest valid index, -1 = no route
inline int rou_akt = -1;           // the route shown in the route editor
inline int max_wp_rou = 30;        // most points a route may have (receiver's limit)
inline std::string rou_sel;        // routes chosen for the distance-to-route sort key ("1" = chosen)
inline bool rou_win_open = false;  // the route editor is open

// Appends a route read from a file or the receiver; keys not in the waypoint table are dropped
// and reported (text 1640). The record's key list is empty on return.
void rou_add(rou_rec& r);
// The tokens of a "$"-list in reverse order, each followed by "$".
std::string list_reverse(std::string_view list);
// The colour value (blue-green-red number) of a route or track colour number.
int col_code_rgb(int code);
// The default colour of a new route with table index i: green, blue, red, black in turn.
int rou_default_col(int i);
// Inserts the current waypoint into the current route at the route editor's selected point.
void route_wp_add();
// True when route i exists and holds fewer points than the receiver's limit: route_wp_add can
// add one more (the main window shows its insert button only then).
bool route_has_room(int i);
// Tidies the whole table: names, leg lists, duplicates, routes without points.
void route_table_check();
// Refills the map panel's route list (only while the panel is open) and its colour marks.
void route_list_map_fill();
// Recolours the map panel's five colour marks from the panel list's top line on.
void route_col_show();

// True when the "$"-list of keys holds `key` as a whole token (not merely as part of a longer
// key: "WP1   " is not in "WP1   @ABC$").
bool route_has_key(std::string_view keys, std::string_view key);
// The table index of the waypoint a route key stands for (lowest index), -1 when none.
int route_key_find(std::string_view key);

void routes_reset();

}  // namespace core
