/*
 * Puts the remembered grid zone and square letters, and the projection caches, back to their start
 * values.
 */
#include "geo/state.h"

#include "geo/projection.h"

namespace geo {

void state_reset()
{
    grid_zone_last = 0;
    grid_square_last.clear();
    projection_cache_reset();
}

}   // namespace geo
