// The own track text list ("EXPORT/IMPORT Roamkit Text *.txt", format word "Roamkit" of the track
// file jobs): a title line naming the position format and the datum, a line of column titles,
// then one line per point: [zone], first and second coordinate (padded to 12), time, flag
// (2 * section colour + 1 with a pause), text and, when there is one, the altitude; the fields
// joined by TAB, ";" or ",".
#pragma once

#include "formats/trackjobs.h"

#include <functional>
#include <string>

namespace formats {

// Selects the datum that a file's text names (the datum service of the text formats): the file's
// text and the format's own name for WGS 84. Without it the first datum whose name the text
// holds is selected.
inline std::function<void(const std::string& file_datum, const std::string& wgs_name)> hook_datum_lesen;

void track_text_read(TrackReadJob& job);
void track_text_write(TrackWriteJob& job);

}  // namespace formats
