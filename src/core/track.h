// The track log: one table of track points, divided into sections, with pauses, texts, the
// marked range and the rules that colour its segments.
#pragma once

#include "core/hooks.h"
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
    float diag_x = 0;      // x in the track diagram, -1 outside it
    int16_t eff_col = 0;   // colour of the segment that leaves this point, 0 = not drawn
    float speed = 0;       // speed at this point, user's speed unit
};

inline std::vector<track_rec> track_pts;
inline int track_anz = -1;   // highest index, -1 = no track
inline bool track_changed = false;
inline int track_sel_from = 0;   // marked range, both ends inclusive (see track_range_*)
inline int track_sel_to = 0;

// The highest index the table may reach: readers, hand drawing and recording stop there.
inline constexpr int track_max_index = 32760;

// The panel's point scroll bar follows the table through hooks.track_anz_changed (core/hooks.h).

// The track editors change a stored point's section colour, pause or text only through these
// setters (i from 0 to track_anz): a value that differs from the stored one marks the track
// changed, whichever control, menu or state (a drawing running, the frame being filled) the
// change came from, so that Exit and Open offer it for saving.
void track_set_section(int i, int16_t section_col);
void track_set_pause(int i, bool pause);
void track_set_text(int i, const std::string& text);

// Sets track_anz and makes the table exactly track_anz + 1 points long (new points blank).
void track_resize(int anz);
// No further point may be added (the highest index has reached track_max_index).
bool track_full();

// Colours (shared colour numbers) of the segments, walked from point 0 with red at the start.
inline constexpr int track_col_start = 4;
// Colouring by sections: the colour of the segment that leaves a point whose section_col is
// `section_col`, after a segment of colour c (1 alternates red and blue, k >= 2 gives k - 1).
int track_col_section(int c, int section_col);
// Colouring by a speed or altitude limit: red above the limit, else blue.
int track_col_limit(double value, double limit);

// The marked range: shown when from >= 0, to > 0 and from <= to; 0..0 is nothing, and so is an
// end before the start; a hidden range keeps both ends negated.
bool track_range_shown();
void track_range_hide();   // negates a shown range
// Negates a hidden range back, its end limited to track_anz; 0..0 when that puts it before its start.
void track_range_show();
void track_range_clear();   // 0..0
// A range that the deletion accepts: shown, starting before the last point, ending within it.
bool track_range_deletable();

// The copy kept to undo the last deletion of the track tools: the whole track as it was before
// that change (empty: nothing to undo) and its highest index then.
inline std::vector<track_rec> track_undo;
inline int track_undo_anz = -1;
// Drops the undo copy.
void track_undo_clear();
// Every command that replaces the track or adds points from outside the track tools (file read,
// receive, a new hand-drawn track) calls this: an undo copy of the old track must never be put
// back over the new points.
void track_replaced();

// Before the track is replaced: a changed track is offered for saving (text 1060 with its file
// name; Yes saves, and a failed save shows text 1070). False when the user cancelled or the save
// failed: the track must then stay as it is.
bool track_save_before_replace();

// Back to the start: no track, nothing marked, not changed, no undo copy, hooks empty.
void track_reset();

}   // namespace core
