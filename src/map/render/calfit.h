// The two-point calibration of a scanned map: a uniform scale, a rotation and a vertical stretch
// fitted to two points whose pixel and geographic positions are known, and the positions of the
// picture's corners; and the check of the points being entered on the map panel's calibration
// page, with its rotation and map scale lines.
#pragma once

#include "map/render/mapstate.h"

#include <array>
#include <string>

namespace map {

// Fits map m (map 0 without corners for a negative m): y stretch, rotation and, for m >= 0, the
// corner positions. scale = pixels per distance unit, 0 when the points coincide (then only the
// stretch changes). Errors are reported (" in cal_set").
void cal_set(const cal_pkt_rec& p1, const cal_pkt_rec& p2, float& scale, int m);
// cal_set for the calibration read from the file `path`: a fit that fails (a number beyond
// what the fit can hold) is told once per file and run, naming the file; false then, with scale 0.
bool cal_fit(const cal_pkt_rec& p1, const cal_pkt_rec& p2, float& scale, int m, const std::string& path);

// The calibration page of the map panel as cal_check reads and writes it (Windows-1252 texts).
struct CalPage {
    // read: the pixel labels "x/width" and "y/height", the position fields, the resolution combo
    std::array<std::string, 2> x, y, zone, lat, lon;
    std::string scanres;
    // written: the three check lines, the yellow warning background of Tip(1), OK enabled
    std::array<std::string, 4> tip;   // index 1 to 3 used
    int tip1_back = 0;                // BGR background of Tip(1)
    bool ok_enabled = false;
};

// Fits the page's points (without changing map 0's rotation) and shows rotation and scale.
void cal_check(CalPage& page);
// The result lines for a fitted rotation (degrees) and scale (pixels per distance unit).
void cal_check_show(float rot, float scale, CalPage& page);

}   // namespace map
