// StreetAtlas 7.0 text (format word "StreetAtlas"): one record a line, no head, no datum, no time:
//
//   47.12345,008.25432,WPT1 the comment
//   -33.86500,-151.20900,point text
//
// Routes are neither read nor written.
#pragma once

#include "formats/trackjobs.h"
#include "formats/wpjobs.h"

namespace formats {

void streetatlas_wp_read(WpReadJob& job);
void streetatlas_wp_write(WpWriteJob& job);
void streetatlas_track_read(TrackReadJob& job);
void streetatlas_track_write(TrackWriteJob& job);

}   // namespace formats
