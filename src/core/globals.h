// Program-wide values set at start-up and shared by every subsystem.
#pragma once

#include "geo/units.h"

#include <cstdint>
#include <string>

namespace core {

inline const int time_base = 32873;   // date value of 1989-12-31
// Whole seconds since 1989-12-31 00:00 read from a date in a file, as a receiver time: 0 (no time)
// where a receiver time cannot hold them, at or before its start (a negative time marks the mean
// of waypoints) or beyond 2^31 - 1 seconds, and for a value that is no number.
inline int32_t receiver_time_of(double seconds)
{
    return seconds >= 1 && seconds <= 2147483647.0 ? int32_t(seconds) : 0;
}
inline const std::string crlf = "\r\n";
inline int back_col = 0xC0C0C0;   // background colour (BGR)
inline bool op_abort = false;     // cancel flag of the running job
inline std::string start_dir;     // current directory at start
// The units and the map scale belong to the geodesy, which reads them in every text
// (geo/units.h); the settings set them under these names.
using geo::einh_fak;
using geo::grid_km;
using geo::massstab;
using geo::semi_rad;

}   // namespace core
