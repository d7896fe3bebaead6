// Program-wide values set at start-up and shared by every subsystem.
#pragma once

#include <string>

namespace core {

inline const double semi_rad = 3.141592654 / 2147483648.0;   // semicircles -> radians
inline const int time_base = 32873;                           // date value of 1989-12-31
inline const std::string crlf = "\r\n";
inline int back_col = 0xC0C0C0;                               // background colour (BGR)
inline long massstab = 50000;                                 // map scale 1 : massstab
inline bool op_abort = false;                                 // cancel flag of the running job
inline std::string start_dir;                                 // current directory at start
// Distance unit in metres (1000 km, 1609.344 mi, 1852 nm) and the grid-values-in-kilometres
// option; the settings set them, every distance and grid text reads them.
inline float einh_fak = 1000.0f;
inline bool grid_km = false;

}  // namespace core
