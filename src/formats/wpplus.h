// Waypoint+ text files (format word "Waypoint+"): comma-separated lines after the header
// "Datum,<name>,<name>,0,0,0,0,0", signed decimal degrees, dates month/day/year.
//
//   WP,D,NAME  , 47.12345, 008.12345,11/05/1998,20:49:22,COMMENT
//   RN,0 ,ROUTE NAME (16)
//   RP,D,<as WP>            (the points of the route just named)
#pragma once

#include "formats/trackjobs.h"
#include "formats/wpjobs.h"

namespace formats {

void wpplus_wp_read(WpReadJob& job);
void wpplus_wp_write(WpWriteJob& job);
// The track: "TP,D, 47.12345, 008.12345,11/05/1998,20:49:22, 1 " (1 = a break before the point).
void wpplus_track_read(TrackReadJob& job);
void wpplus_track_write(TrackWriteJob& job);

}   // namespace formats
