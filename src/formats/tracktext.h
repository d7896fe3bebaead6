// The own track text list ("EXPORT/IMPORT Roamkit Text *.txt", format word "Roamkit" of the track
// file jobs): a title line naming the position format and the datum, a line of column titles,
// then one line per point: [zone], first and second coordinate (padded to 12), time, flag
// (2 * section colour + 1 with a pause), text and, when there is one, the altitude; the fields
// joined by TAB, ";" or ",".
#pragma once

#include "formats/trackjobs.h"

#include <string>

namespace formats {

void track_text_read(TrackReadJob& job);
void track_text_write(TrackWriteJob& job);

}   // namespace formats
