// CORPSCON waypoint files (format word "CORPSCON"): ".geo" in degrees, minutes and seconds
// (latitudes north, longitudes west, no hemisphere letters), ".utm" in UTM with the zone in a
// ";" head line ("UTM Zone"). Written files begin with the user's template "c_header.geo" or
// "c_header.utm" from the current folder.
//
//   PT01              ,45 30 15.5,093 15 30.2
//   PT01              , 479814, 5039007
// A line of more fields than these three is told as damaged (the next line may have run into it).
#pragma once

#include "formats/wpjobs.h"

namespace formats {

// Both leave the main window in the file's format on WGS 84.
void corpscon_wp_read(WpReadJob& job);
void corpscon_wp_write(WpWriteJob& job);

}   // namespace formats
