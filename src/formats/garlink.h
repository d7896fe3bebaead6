// Garlink files (format word "Garlink"): a head line naming "Lat/Lon" and the datum, then one
// record a line in fixed columns, degrees and decimal minutes with the hemisphere behind them.
//
//   waypoints (".swp"):  WPT1   047°12.345'N 008°12.345'E 98.11.05 20:49 comment
//   track (".twp"):      047°12.345'N 008°12.345'E 98.11.05 20:49:22
//
// Routes are neither read nor written.
#pragma once

#include "formats/trackjobs.h"
#include "formats/wpjobs.h"

#include <string>

namespace formats {

void garlink_wp_read(WpReadJob& job);
void garlink_wp_write(WpWriteJob& job);
void garlink_track_read(TrackReadJob& job);
void garlink_track_write(TrackWriteJob& job);

}   // namespace formats
