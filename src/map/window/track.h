// The track log: one table of track points, divided into sections, with pauses, texts, the
// marked range and the rules that colour its segments.
#pragma once

#include "core/track.h"
#include "core/types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace map {

// The table itself is core's (core/track.h); these names keep it reachable as map's.
using core::track_rec;
using core::track_pts;
using core::track_anz;
using core::track_changed;
using core::track_sel_from;
using core::track_sel_to;
using core::track_max_index;
using core::hook_track_anz_changed;
using core::track_resize;
using core::track_full;

// Colours (shared colour numbers) of the segments, walked from point 0 with red at the start.
inline constexpr int track_col_start = 4;
// Colouring by sections: the colour of the segment that leaves a point whose section_col is
// `section_col`, after a segment of colour c (1 alternates red and blue, k >= 2 gives k - 1).
int track_col_section(int c, int section_col);
// Colouring by a speed or altitude limit: red above the limit, else blue.
int track_col_limit(double value, double limit);

// The marked range: shown when from >= 0 and to > 0; 0..0 is nothing; a hidden range keeps
// both ends negated.
bool track_range_shown();
void track_range_hide();      // negates a shown range
void track_range_show();      // negates a hidden range back, its end limited to track_anz
void track_range_clear();     // 0..0
// A range that the deletion accepts: shown, starting before the last point, ending within it.
bool track_range_deletable();

// Back to the start: no track, nothing marked, not changed, hooks empty.
void track_reset();

}  // namespace map
