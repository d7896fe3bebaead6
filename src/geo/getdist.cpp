/*
 * Works out a position at the entered distance and bearing from the dialog's base point, and
 * writes it back into the dialog in the current position format.
 */
#include "geo/getdist.h"

#include "geo/units.h"
#include "platform/tokenizer.h"
#include "geo/postext.h"
#include "geo/sphere.h"
#include "geo/textpos.h"
#include "geo/vbmath.h"
#include "platform/ui.h"
#include "platform/vb.h"

namespace geo {

void get_dist(GetDistFields& f)
{
    try {
        float d = sng(vb::val(dec_point(f.dist)));
        // Map millimetres at the scale: 2 mm at 1 : 50000 is 100 m, which is divided by einh_fak
        // into the user's unit (arm_degrees multiplies by it to get metres).
        if (f.scale_mm) d = sng(static_cast<double>(d) * massstab / 1000 / einh_fak);
        const float b = sng(vb::val(dec_point(f.bear)));
        pos_rec p = f.base;
        dist_to_wgs(d, b, f.base, p);
        std::string zone = f.zone, east, north;
        pos_to_grid_text(p, zone, east, north, 0);
        f.zone = zone;
        f.lon = platform::str_token(east, '\t');
        f.lon_rel = east;
        f.lat = platform::str_token(north, '\t');
        f.lat_rel = north;
    } catch (const std::exception& e) {
        platform::report_error(e, "get_dist");
    }
}

}   // namespace geo
