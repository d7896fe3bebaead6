// Transfers of waypoints, proximity waypoints and routes between the tables and the receiver,
// run as jobs of the job window: "W_L" receives waypoints (and, on request, routes), "R_L"
// receives routes, "W_S" sends waypoints and then routes. Every transfer follows one pattern:
// identification, the Records packet with the count, one acknowledgement per packet (which is
// also the request for the next), Xfer_Cmplt at the end; the received packets are kept raw and
// decoded only after the last one.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rlink {

// What the send chooser `selwp` leaves for the job "W_S".
struct SendChoice {
    bool ausw_w = false;    // waypoints
    bool ausw_wm = false;   // only the marked waypoints
    bool ausw_r = false;    // routes
    bool ausw_rm = false;   // only the routes chosen in the list
    std::vector<bool> routes_m;   // the chooser's route list: line i (route i) chosen
    int gar_v = 1;          // receiver number of the first route sent
};
// Filled in by the send chooser; unset means nothing is chosen.
inline std::function<SendChoice()> selwp_choice;
// The chooser's choice, nothing chosen without it.
inline SendChoice send_choice() { return selwp_choice ? selwp_choice() : SendChoice{}; }
// Re-sorts the main list when it is sorted by the route key (after a route download); set by the
// main window.
inline std::function<void()> route_sort_hook;

// The received packets of the running job, raw (DLE id size data checksum DLE ETX).
inline std::vector<std::string> wp_packets, prx_packets, rou_packets;

// The jobs.
void G_W_lesen();
void G_W_schreiben();
void G_R_Lesen();
void G_R_Schreiben();

// The count of a Records reply (0 when the reply is too short).
int records_count(const std::string& reply);

// Back to the start (tests).
void transfers_reset();

}  // namespace rlink
