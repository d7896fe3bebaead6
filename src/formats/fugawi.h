// Fugawi text files (format word "Fugawi"): one waypoint a line, no header, no datum:
//
//   NAME,comment,-33.85833,151.21000,<date>
//
// The date is in the user's short date form, or "yyyymmdd" when the date style asked for before
// writing (profile key "Fugawi") is above 2. Routes are neither written nor read.
#pragma once

#include "formats/trackjobs.h"
#include "formats/wpjobs.h"

#include <cstdint>
#include <string>

namespace formats {

void fugawi_wp_read(WpReadJob& job);
void fugawi_wp_write(WpWriteJob& job);

// The receiver time of a date field (and the time field that may follow it), 0 when the text is
// no date or one a receiver time cannot hold (before 1990): "dd.mm.yyyy" with the time field,
// "yyyymmdd", "yymmdd", or the user's short date.
int32_t fugawi_time(const std::string& date_field, const std::string& time_field, bool with_time);

// The track: "lat,lon,-10000000,date,time" a line; a gap of more than 300 s is a break.
void fugawi_track_read(TrackReadJob& job);
void fugawi_track_write(TrackWriteJob& job);

}   // namespace formats
