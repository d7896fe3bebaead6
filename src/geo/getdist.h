// Entry by distance and bearing: the waypoint dialog's distance and bearing fields give a
// position from the dialog's base point, written back into its coordinate fields in the
// current position format and datum.
#pragma once

#include "geo/pos.h"

#include <string>

namespace geo {

// The waypoint dialog's fields that take part: inputs `dist` (user distance unit, or map
// millimetres with `scale_mm`), `bear` (degrees) and the base point; outputs the coordinate
// fields (`zone` is also read: formats that leave the zone text keep what it held).
struct GetDistFields {
    std::string dist, bear;
    bool scale_mm = false;   // the check box `Massstab_akt`
    pos_rec base;            // `wp_base`
    std::string zone, lon, lon_rel, lat, lat_rel;
};

// Reports a run-time failure as "... in get_dist" and leaves the fields written so far.
void get_dist(GetDistFields& f);

}   // namespace geo
