// The waypoint dialog's fields as its caller sees them: filled before the dialog is shown, read
// back after it closed.
#pragma once

#include <string>

namespace edit {

// The fields the main window fills before it shows the waypoint dialog and reads back after it
// closed (the dialog keeps its texts). Position texts are in the list's position format.
struct WpDialogFields {
    std::string nam, kom;           // name and comment
    std::string zone, lat, lon;     // position texts (north text in lat, east text in lon)
    std::string lat_rel, lon_rel;   // second parts of a two-part entry
    std::string dist, bear;         // distance and bearing from the dialog's base point
    bool prox_on = false;           // check box Prox_akt
    std::string prox;               // Prox_feld
    std::string alt;                // alt_feld, in the altitude unit
    std::string dat, dat_type;      // date caption and the kind of the date
    bool ok_enabled = false;        // the OK button
    bool zone_hint = true;          // label zone_halt shown
    bool caret_at_end = false;      // the cursor stands at the end of lat and lon
    bool relativ_keep = true;       // false: relative entry starts off (wp_relativ_keep)
    // The symbol list and display mode are filled from this waypoint (wp_symb_combo_fill); -1 for
    // a new waypoint.
    int symb_from = -1;
};

}   // namespace edit
