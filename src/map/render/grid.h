// The grid layer of a drawing, in this order: the division of the view into print sheets, the
// zone in which the whole drawing converts positions (it stops the drawing when the view cannot
// be expressed in the position format), the proximity discs of the waypoints, the coordinate
// grid with its labels and the scale bar with its north arrow.
#pragma once

#include "map/render/drawing.h"

#include <string>

namespace map {

// Each step draws its lines on `s` (the window's surface in the drawing) and, while printing,
// on r.paper.
void sheet_division(DrawRun& r, Surface& s);
// Fixes the view centre's zone for the rest of the drawing and returns its zone text; `differ`
// tells that the view's corners convert differently in that zone and in the chosen one.
std::string zone_fix(bool& differ);
void prox_circles(DrawRun& r);
void coord_grid(DrawRun& r, Surface& s, const std::string& zone, bool differ);
void scale_bar(DrawRun& r, Surface& s);

// The whole layer on the drawing's own surfaces.
void grid_layer(DrawRun& r);

// A grid label: the line's text, except in the grids whose numbers count kilometres inside a
// 100 km square (MGRS, British, Irish), where "105." becomes "+1 05." and "-12." "-1 88.".
std::string grid_label(const std::string& text, int posform);

}   // namespace map
