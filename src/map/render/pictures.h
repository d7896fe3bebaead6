// The map picture layer of a drawing: the calibrated map pictures under everything else (the
// current map, or up to four covering maps of its folder tiled and cropped to their edges),
// the optional pale pass that moves them half-way to white, and their hand-over to the
// drawing surface. Also the installation of the picture and grid layers into the drawing.
#pragma once

#include "map/render/drawing.h"

#include <QImage>

namespace map {

// The map pictures of the last drawing as they lie under the objects (pale or not), in the
// backing store's pixels; null when no map layer was drawn.
inline QImage karte_b;
// Covering maps of the folder that were found but not painted (only outlined) in the last drawing.
inline int further_maps = 0;

// The picture layer: fits and places each map, paints the pictures and, with "hell", the pale
// pass; a map whose calibration or picture cannot be used is skipped and named once in the
// status label at the end of the drawing.
void pictures_layer(DrawRun& r);

// Every channel c of every pixel becomes 128 + c / 2 (white stays white, black becomes
// mid-grey); works on whole scan lines of a 32-bit picture (other formats are converted first).
void pale_pass(QImage& img);

// Puts the picture layer and the grid layer (sheet division, zone, proximity circles, grid,
// scale bar) into draw_layers.
void map_layers_install();

}   // namespace map
