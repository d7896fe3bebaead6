// A possible position: the one rule every reader, receiver path and writer of positions asks
// before a position is stored or written. A latitude lies within 90 degrees of the equator, a
// longitude within 180 degrees of Greenwich (180 E and 180 W being the same meridian); a number
// that is no number (NaN, infinite) names no place.
#pragma once

#include "geo/pos.h"

#include <cstdint>

namespace geo {

// 90 degrees in semicircles (2^31 semicircles are 180 degrees).
inline constexpr int32_t semi_pole = int32_t(1) << 30;

// Degrees as read from a text or a file.
bool lat_deg_possible(double degrees);
bool lon_deg_possible(double degrees);

// Semicircles as numbers, before they are stored in 32 bits (a value beyond the 32-bit range
// would otherwise wrap round to another place): a latitude within ±2^30, a longitude within ±2^31.
bool semi_possible(double lat, double lon);
// A position in semicircles as stored: its latitude within ±2^30 (every 32-bit longitude lies
// within 180 degrees).
bool pos_possible(const pos_rec& p);

// Radians as a receiver sends them (IEEE doubles, which the program takes through single
// precision on their way to semicircles). The single nearest to pi / 2 lies a little past the
// pole, as the one nearest to pi lies past the date line, and a receiver that works in single
// precision sends just those: a latitude is possible within 90 degrees and a longitude within 180
// degrees as singles; the next single beyond is no place.
bool rad_possible(double lat, double lon);
// The semicircles of a latitude that rad_possible took, converted through single precision: the
// pole comes out up to 30 semicircles past 2^30, and is the pole.
int32_t semi_lat_of_rad(int32_t semis);

}   // namespace geo
