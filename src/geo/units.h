// The units the distance and grid texts are read and written in, and the map scale that the
// map-millimetre formats use. The settings set them (core/settings.h); the tables and windows
// take them over through core/globals.h.
#pragma once

namespace geo {

inline const double semi_rad = 3.141592654 / 2147483648.0;   // semicircles -> radians
inline long massstab = 50000;                                // map scale 1 : massstab
// Distance unit in metres (1000 km, 1609.344 mi, 1852 nm) and the grid-values-in-kilometres
// option; every distance and grid text reads them.
inline float einh_fak = 1000.0f;
inline bool grid_km = false;

}   // namespace geo
