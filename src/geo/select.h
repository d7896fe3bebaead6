// What the conversions read at every call from the windows that choose it: the position format,
// datum and zone selected in the main window's lists, and the waypoint dialog's relative entry
// with its default prefixes. The windows keep these up to date (each selection change writes
// the new index); until those windows exist they are plain values set by their callers.
#pragma once

#include <string>

namespace geo {

// Main window: format list `posform` (0..10 built-in formats, 11 + k user grid k), datum list
// `Datum` (index into geo::datum, -1 none), zone list `zone` (0 "Zone auto", k zone k, -1 none).
inline int posform_sel = 0;
inline int datum_sel = -1;
inline int zone_sel = 0;

// Waypoint dialog: the relative-entry check box `relativ` (1 = on) and the default prefixes
// stored by its preset button.
inline int wp_relativ = 0;
inline std::string wp_default_zone;
inline std::string wp_default_lon;
inline std::string wp_default_lat;

}   // namespace geo
