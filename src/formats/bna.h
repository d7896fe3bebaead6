// Atlas GIS (BNA) files (format word "Atlas"): a quoted header line and its point lines per
// record, in the position format and datum chosen in the main window.
//
//   "NAME  ","comment",1                 a waypoint, one point line
//   "Route 1 ","ROUTE NAME      ",-3     a route, as many point lines as its count says
//   [zone,]east,north                    a point line (decimal degrees: 008.50000,47.12345)
//
// A route point names the first waypoint at exactly its position; where there is none, a
// waypoint is made for it.
#pragma once

#include "formats/trackjobs.h"
#include "formats/wpjobs.h"

namespace formats {

void bna_wp_read(WpReadJob& job);
void bna_wp_write(WpWriteJob& job);

// The track: one line record ("Track","Track",-n) per stretch between breaks.
void bna_track_read(TrackReadJob& job);
void bna_track_write(TrackWriteJob& job);

}   // namespace formats
