// The New Zealand map grid: a conformal projection by complex power series (32-bit floats
// throughout), between geographic coordinates on the datum in effect and the easting and
// northing offsets from the grid's false origin (2510000 m east, 6023150 m north).
#pragma once

namespace geo {

struct cx {
    float re = 0, im = 0;
};
cx cx_add(cx u, cx v);
cx cx_mul(cx u, cx v);
cx cx_div(cx u, cx v);   // division by (0, 0) is a run-time error
cx cx_scale(cx u, float s);

void geo_to_nzmg(float lon, float lat, float& east, float& north);
void nzmg_to_geo(float east, float north, float& lon, float& lat);

}  // namespace geo
