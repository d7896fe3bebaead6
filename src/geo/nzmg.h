// The New Zealand map grid: a conformal projection by complex power series (32-bit floats
// throughout), between geographic coordinates on the datum in effect and the easting and
// northing offsets from the grid's false origin (2510000 m east, 6023150 m north).
#pragma once

#include "geo/vbmath.h"

namespace geo {

struct cx {
    float re = 0, im = 0;
};
// Each part is computed in 64 bits and stored as a 32-bit float.
inline cx cx_add(cx u, cx v) { return {sng(static_cast<double>(u.re) + v.re), sng(static_cast<double>(u.im) + v.im)}; }
inline cx cx_mul(cx u, cx v)
{
    return {sng(static_cast<double>(u.re) * v.re - static_cast<double>(u.im) * v.im),
            sng(static_cast<double>(u.im) * v.re + static_cast<double>(u.re) * v.im)};
}
cx cx_div(cx u, cx v);   // division by (0, 0) is a run-time error
inline cx cx_scale(cx u, float s) { return {sng(static_cast<double>(s) * u.re), sng(static_cast<double>(s) * u.im)}; }

void geo_to_nzmg(float lon, float lat, float& east, float& north);
void nzmg_to_geo(float east, float north, float& lon, float& lat);

}   // namespace geo
