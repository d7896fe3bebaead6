// The position every table, file codec and transform uses: latitude and longitude on WGS 84 as
// signed 32-bit semicircles (2^31 semicircles = 180 degrees; radians = value * semi_rad).
// The geodesy owns it, being the lowest part that needs it; the tables take it over as
// pos_rec.
#pragma once

#include <cstdint>

namespace geo {

struct pos_rec {
    int32_t lat = 0;
    int32_t lon = 0;
    friend bool operator==(const pos_rec&, const pos_rec&) = default;
};

}   // namespace geo
