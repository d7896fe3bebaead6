// Reading a map's calibration file into the calibration state and one record of the map table,
// and writing the current calibration as a text file.
#pragma once

#include <string>

namespace map {

// Reads the calibration file `name` (empty: the current map's, from [Main] "Last_K0" when no
// map is known yet) into karte(m), cal_pkt, map_stretch, scan_dpi and cal_state, and shows the
// map's title. A file that cannot be used is reported and leaves the points unread
// (cal_state 1): text 4800 (no calibration file), 2390 (newer version), or a critical box
// titled with text 4780 (a short or unreadable file, a line of the wrong layout, a value out of
// range), each naming the file and the line.
void cal_read(std::string name, int m);

// The text form of the current calibration (karte_titel, karte(0)'s size and edges, cal_pkt,
// map_stretch, scan_dpi) written to `path` through a temporary file: a failed write leaves the
// old file and throws vb::Error for the caller's handler. Bytes that the reader would refuse
// are not written: the old file stays and the fault is thrown as the reader would tell it.
void cal_write(const std::string& path);

// A file that cannot be used is told once per session (the search for the best map reads the
// folder's files at every drawing); cal_told_forget(path) lets its faults be told again (the
// user opened that map, or it was written anew), cal_told_reset() all of them (tests).
void cal_told_forget(const std::string& path);
// Tells `text` about the calibration file `path` in a critical box titled with text 4780, once
// per file and session as the reader's own faults are (what the fit or the drawing refuses).
void cal_tell_once(const std::string& path, const std::string& text);
void cal_told_reset();

// The file at `path` (native), or the one in its folder whose name matches it without regard to
// case; empty when there is none.
std::string file_found(const std::string& path);

}   // namespace map
