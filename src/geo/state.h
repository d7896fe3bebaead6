// What position to text remembers between calls: the zone and the squares of the last call
// that chose them (callers that show several positions in one frame rely on them), and the
// series coefficients kept per ellipsoid.
#pragma once

#include <cstdint>
#include <string>

namespace geo {

inline int16_t grid_zone_last = 0;     // zone in use (0 automatic when read from the zone list)
inline std::string grid_square_last;   // MGRS zone and square, or British/Irish square letters

// Back to the start values (also empties the coefficient caches).
void state_reset();

}   // namespace geo
