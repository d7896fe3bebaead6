// PCX5 waypoint files (format word "PCX5"): blank-separated text lines, the first token the key:
// "H" titles, "I" software, "M" datum, "U" coordinate system ("LAT LON DEG", "LAT LON DM",
// "LAT LON DMS"), "W" waypoints, "R" the start of a route whose waypoints follow.
//
//   W  NAME   N4712.345   E00812.345   05-NOV-98 20:49:22 <alt> <comment (40)> 0.00000e+00
//
// Waypoints are written in degrees and decimal minutes; routes are never written.
#pragma once

#include "formats/trackjobs.h"
#include "formats/wpjobs.h"

#include <string>

namespace formats {

void pcx5_wp_read(WpReadJob& job);
void pcx5_wp_write(WpWriteJob& job);
// The track (".trk"): "T" lines; each stretch after a break under its own title line.
void pcx5_track_read(TrackReadJob& job);
void pcx5_track_write(TrackWriteJob& job);

// The date and time field of a receiver time: "dd-MMM-yy hh:nn:ss".
std::string pcx5_date(int32_t t);

}   // namespace formats
