// Track points for tests: appends one point to the track point table as a reader would.
#pragma once

#include "formats/trackfile.h"
#include "formats/trackjobs.h"

#include <string>

namespace test {

inline void track_add(int32_t lat, int32_t lon, int32_t time, bool pause, int col, const std::string& text, int alt)
{
    formats::TrackPoint p;
    p.lat = lat;
    p.lon = lon;
    p.time = time;
    p.pause = pause;
    p.section_col = int16_t(col);
    p.text = text;
    p.alt = int16_t(alt);
    formats::track_append(p);
}

}   // namespace test
