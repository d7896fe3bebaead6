// Stand-in for the settings module, which lands separately: the profile options that insertion,
// the duplicate dialog and the save commands read, and the settings-file read function. The
// settings module's own header and source replace these two files as they are.
#pragma once

#include <string>

namespace core {

inline float alt_fak = 1.0f;        // metres per altitude unit
inline std::string dist_unit = "km";
inline std::string alt_unit = "m";
inline bool gar_prox = false;       // proximity waypoints in use
inline bool backup_on = false;      // keep backup files
inline bool alt_zeig = false;       // show altitudes
inline int gar_symb = 0;            // waypoint symbol set: 0 none, 1 small, 2 large

// Value text of a key of the settings file, trimmed; empty when key or section is missing.
std::string ini_get(const std::string& section, const std::string& key);

}  // namespace core
