// Transfers of waypoints, proximity waypoints and routes between the tables and the receiver,
// run as jobs of the job window: "W_L" receives waypoints (and, on request, routes), "R_L"
// receives routes, "W_S" sends waypoints and then routes. Every transfer follows one pattern:
// identification, the Records packet with the count, one acknowledgement per packet (which is
// also the request for the next), Xfer_Cmplt at the end; the received packets are kept raw and
// decoded only after the last one.
#pragma once

#include "link/hooks.h"

#include <functional>
#include <string>
#include <vector>

namespace rlink {

// The received packets of the running job, raw (DLE id size data checksum DLE ETX).
inline std::vector<std::string> wp_packets, prx_packets, rou_packets;

// The jobs.
void G_W_lesen();
void G_W_schreiben();
void G_R_Lesen();
void G_R_Schreiben();

// The count of a Records reply (0 when the reply is no Records packet).
int records_count(const std::string& reply);

// Back to the start (tests).
void transfers_reset();

}   // namespace rlink
