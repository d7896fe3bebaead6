// The object layers of the map drawing, in the order they run: the track (by sections, or red
// and blue against a speed or altitude limit, breaks at pauses, optional white border and point
// circles), the routes (legs in the route's colour with start mark, point circles and end box;
// leg, total and name labels queued for later) and the waypoints (discs, then the queued route
// labels, then two label passes: the labels that fit near their point first, the rest after).
// Each marks what it drew in the hit grid for the labels and the mouse.
#pragma once

#include "map/render/drawing.h"

#include <string>

namespace map {

// The track is drawn in whole device pixels; a point that lands on the pixel of the point drawn
// before it, in the same colour, adds nothing and is passed over. Tests switch this off to
// compare with the drawing of every segment.
inline bool track_decimate = true;

// The label texts of waypoint i: symbol and name; comment and coordinates, TAB between lines.
void wp_texts(int i, bool printing, std::string& t1, std::string& t2);

void track_layer(DrawRun& r);
void route_layer(DrawRun& r);
void waypoint_layer(DrawRun& r);
// The three layers in order (the drawing's objects slot).
void objects_layer(DrawRun& r);
// Puts objects_layer into draw_layers[layer_objects].
void objects_layer_install();

}   // namespace map
