// Reading a map's calibration file into the calibration state and one record of the map table,
// and writing the current calibration as a text file.
#pragma once

#include <string>

namespace map {

// Reads the calibration file `name` (empty: the current map's, from [Main] "Last_K0" when no
// map is known yet) into karte(m), cal_pkt, map_stretch, scan_dpi and cal_state, and shows the
// map's title. A file that cannot be used is reported and leaves the points unread
// (cal_state 1): text 4800 (no calibration file), 2390 (newer version), or a critical box
// titled with text 4780 (a short or unreadable file, a value out of range).
void cal_read(std::string name, int m);

// The text form of the current calibration (karte_titel, karte(0)'s size and edges, cal_pkt,
// map_stretch, scan_dpi) written to `path` through a temporary file: a failed write leaves the
// old file and throws vb::Error for the caller's handler.
void cal_write(const std::string& path);

// The file at `path` (native), or the one in its folder whose name matches it without regard to
// case; empty when there is none.
std::string file_found(const std::string& path);

}   // namespace map
