// The track diagram: the speed or altitude of the track as a filled profile over distance or
// time, in the band the drawing keeps below the map. It leaves the plot rectangle in diag_rect
// and each point's x in the diagram in track_rec::diag_x (-1 for a point the diagram does not
// show), which the diagram cursor and the evaluation read.
#pragma once

#include <string>

#include "map/render/drawing.h"

#include <cstdint>

namespace map {

// Length of the horizontal axis of the last diagram: distance (user's unit) or seconds.
inline double diag_x_total = 0;

// Draws the diagram (print_flag 1: on the printed sheet too). Nothing when diag_mode is 0.
void diag_draw(DrawRun& r, int16_t print_flag);

// Draws the diagram again on the map window alone, outside a drawing run (after the track or
// its marked range changed). Nothing while a drawing runs, without a drawn view or diagram.
void diag_redraw();

// The step of the axis ticks for an axis of length `total`: distance (axis 1) or seconds (2).
double diag_tick_step(double total, int axis);
// The label of the time axis at `t` seconds, for ticks `step` seconds apart: hours and minutes,
// with the seconds as well where the ticks fall between whole minutes ("0:02:30").
std::string diag_time_text(double t, double step);

}   // namespace map
