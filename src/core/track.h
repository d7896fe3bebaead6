// The track table: the points of the track log and the marks that belong to them. It is data like
// the other tables, so every subsystem that fills or reads it (file jobs, receiver transfers, the
// live recording, the map window) reaches it here; the rules for colouring and the marked range
// are in map/window/track.h.
#pragma once

#include "core/types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace core {

struct track_rec {
    pos_rec pos;
    int32_t time = 0;          // receiver time, 0 = none
    bool pause = false;        // a break before this point: no line from its predecessor
    int16_t section_col = 0;   // 0 none; 1 a section in the alternating colour; k >= 2 colour k - 1
    std::string text;          // shown at the point; empty = none
    int16_t alt = 0;           // metres, -32768 = none
    float draw_x = 0;          // drawing cache; 0 = stale
    float draw_y = 0;
    float diag_x = 0;          // x in the track diagram, -1 outside it
    int16_t eff_col = 0;       // colour of the segment that leaves this point, 0 = not drawn
    float speed = 0;           // speed at this point, user's speed unit
};

inline std::vector<track_rec> track_pts;
inline int track_anz = -1;            // highest index, -1 = no track
inline bool track_changed = false;
inline int track_sel_from = 0;        // marked range, both ends inclusive (see map's track_range_*)
inline int track_sel_to = 0;

// The highest index the table may reach: readers, hand drawing and recording stop there.
inline constexpr int track_max_index = 32760;

// The panel's point scroll bar follows the table: called after track_anz changed, so that its
// maximum and value become track_anz.
inline std::function<void()> hook_track_anz_changed;

// Sets track_anz and makes the table exactly track_anz + 1 points long (new points blank).
void track_resize(int anz);
// No further point may be added (the highest index has reached track_max_index).
bool track_full();

}  // namespace core
