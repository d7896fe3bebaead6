// Removing track points or pauses while the track is edited, with one step of undo.
#pragma once

#include "core/pos.h"

#include <cstdint>

namespace map {

// The removal kinds (the items of the removal menu; there is no kind 2).
enum DeleteKind : int {
    del_range = 0,      // the marked range, or the current point when none is marked
    del_outside = 1,    // every point before and after the marked range
    del_pauses = 3,     // the pause flags in the range (or the whole track)
    del_short = 4,      // the pause flags of breaks shorter than 300 s
    del_compress = 5,   // every second point, merging pairs
    del_undo = 6,       // puts back the track as it was before the last change
};

// Runs one removal kind while track edit is on: keeps the undo copy, erases and redraws the
// stretches on the map, reports the count (Cancel on a deletion report undoes it) and runs the
// evaluation.
void loesch(int kind);

// The midpoint of two track points for the compression: latitude plain, longitude the short
// way round the globe; times only where both are real (one real time is kept as it is).
core::pos_rec track_pos_mid(const core::pos_rec& a, const core::pos_rec& b);
int32_t track_time_mid(int32_t a, int32_t b);
// A real receiver time (not 0 and not the all-bits "no time" 2147483647).
inline bool track_time_real(int32_t t) { return t != 0 && t != 2147483647; }

}   // namespace map
