// The map window's fillings of the hooks through which the drawing routine and the lower layers
// reach it; run by map_window_install().
#pragma once

#include <functional>

namespace map {

class PainterSurface;

void map_wire();

// A waypoint inserted into route `route` between the table entries prev and next (-1: none) is
// drawn into the shown map in place: the old leg painted over in white, the two new legs in the
// route's colour, each only when both of its ends lie within twice the drawing's size.
void route_insert_draw(int route, int prev, int wp, int next);

// The panel's map title label and the calibration frame's title box show karte_titel2 and
// karte_titel.
void titles_refresh();

// Paints on the map window's backing store in drawing units and shows the change: through the
// running drawing's painter while a drawing holds the store (its finish marks the range), else
// through a painter of its own. Nothing without a map window.
void store_paint(const std::function<void(PainterSurface& s)>& paint);

}   // namespace map
