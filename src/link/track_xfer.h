// The track log transfers, run as jobs of the job window: "T_L" receives the receiver's track log
// and appends it to the track point table (G_T_Lesen), "T_S" sends the whole table (G_T_schreiben).
// Track protocol A300 carries points only (D300), A301 track headers (D310) and points (D301).
#pragma once

#include "link/hooks.h"

#include <functional>
#include <string>
#include <vector>

namespace rlink {

void G_T_Lesen();
void G_T_schreiben();
// Registers both with the job runner (part of link_install).
void track_xfer_install();

// The point data of a Trk_Data packet for a point type (300 or 301).
std::string trk_data_bytes(int dtype, int32_t lat, int32_t lon, int32_t time, int16_t alt, bool new_trk);

}   // namespace rlink
