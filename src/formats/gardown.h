// Gardown files (".gd", format word "Gardown"): one record a line, its first three characters the
// type: "D  " datum, "W  " waypoint, "R  " route start, "WR " route point by name, "E  " route
// end, "T  " track point. Positions in degrees and decimal minutes:
//
//   W  WPT1   N47 12.3450 E008 12.3450     Nov 05 20:49:22 1998 comment
//   T  N47 12.3450 E008 12.3450     Nov 05 20:49:22 1998
#pragma once

#include "formats/trackjobs.h"
#include "formats/wpjobs.h"

#include <string>

namespace formats {

void gardown_wp_read(WpReadJob& job);
void gardown_wp_write(WpWriteJob& job);
void gardown_track_read(TrackReadJob& job);
void gardown_track_write(TrackWriteJob& job);

}   // namespace formats
