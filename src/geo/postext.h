// Position to text: one stored position (WGS 84, semicircles) as the zone, east and north texts
// of the selected position format and datum. With keep zone 0 the zone comes from the zone
// list (or the waypoint dialog's relative entry); a following call with keep zone non-zero
// uses the zone and squares of that call, so that several positions share one frame. A position
// the format cannot write whole (beyond 88 degrees in a grid, outside a grid's range or squares,
// beyond a projection's reach) gets three empty texts, never a zone or a number alone.
#pragma once

#include "geo/pos.h"

#include <cstdint>
#include <string>

namespace geo {

void pos_to_grid_text(const pos_rec& p, std::string& zone, std::string& east, std::string& north, int16_t keep_zone);

}   // namespace geo
