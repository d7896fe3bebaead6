// The waypoint (".wpt") and route (".rte") files of the OziExplorer format (format word
// "OziExplorer"): comma-separated text lines in decimal degrees, dates as OLE day numbers,
// altitudes in feet (-777 = none).
//
//   .wpt  "OziExplorer Waypoint File Version 1.0", datum, "Reserved 2", "Reserved 3", then
//         index,name,lat,lon,date,symbol,status,display,fg colour,bg colour,description,
//         pointer direction,display,proximity,altitude
//   .rte  "OziExplorer Route File Version 1.0", datum, "Reserved 2", "Reserved 3", then per route
//         R,number,name, and its points W,route number,point number,<index .. symbol as above>,
//         status,display,fg,bg,description,0,0
// In all three files a line of nothing, of blanks or of a tab is no record and is passed over
// wherever it stands (between waypoints, routes, a route's points, track points, at the end).
#pragma once

#include "core/hooks.h"
#include "formats/decode.h"
#include "formats/trackjobs.h"
#include "formats/wpjobs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace formats {

void ozi_wp_read(WpReadJob& job);
// Writes the waypoint file with option "W" and the route file with "R", side by side: the
// chosen path with ".wpt" and ".rte" in place of its last four characters. Without "W" the route
// file alone holds the list's waypoints, those of its routes.
void ozi_wp_write(WpWriteJob& job);
// The files ozi_wp_write writes for the chosen path and options: the waypoint file (letter "W")
// and the route file (letter "R", its route points waypoints too).
std::vector<core::WriteTarget> ozi_wp_files(const std::string& chosen, const std::string& opts);
// The track file (".plt"): six head lines (name, datum, "Altitude is in Feet", "Reserved 3",
// "0,2,255,<title>,0", the point count), then lat,lon,code,altitude in feet,date a point; a
// line whose code is 3 is no point but the text of the next one.
void ozi_track_read(TrackReadJob& job);
void ozi_track_write(TrackWriteJob& job);

}   // namespace formats
