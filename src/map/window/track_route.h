// A route from the marked section of the track: the corner search, the split of a route that is
// longer than the receiver takes, and the job "T_R" that puts the result into the tables.
//
// The search walks the section from its first point: from each route point the next one is the
// farthest track point for which every track point in between lies within the distance limit of
// the leg. In waypoint mode existing waypoints near the track are tried first: a waypoint whose
// nearest section point is k becomes the next route point when the track up to k stays within
// the limit of the leg to it. Every other route point is a new waypoint on its track point.
#pragma once

#include "core/pos.h"
#include "core/waypoints.h"
#include "core/track.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace map {

// A waypoint the search makes on a track point.
struct TrNewWp {
    std::string name;   // 6 characters
    core::pos_rec pos;
    int32_t time = 0;
    int16_t alt = -32768;   // the track point's altitude, -32768 = none
    int track = 0;          // the track point it stands on
};

// One pass of the search.
struct TrPass {
    std::string keys;                 // route keys, each followed by "$"
    std::string speeds;               // leg speeds in km/h ("0.00"), each followed by "$"
    std::vector<TrNewWp> new_wps;     // in route order
    int n = 0;                        // route points
    bool cancelled = false;           // the progress callback asked to stop
    bool cancelled_in_prep = false;   // ... before the first route point
};

// Progress of a pass: phase 0 the waypoint preparation (frac of the section searched), phase 1
// after each route point (frac of the section walked; pass holds the points so far). Returning
// false cancels the pass.
using TrProgress = std::function<bool(int phase, double frac, const TrPass& pass)>;

struct TrInput {
    const std::vector<core::track_rec>* track = nullptr;   // the track table
    int from = 0, to = 0;                                  // the section, both ends inclusive
    const core::WaypTable* wayp = nullptr;                 // the waypoints 0..wayp_hi
    int wayp_hi = -1;
    bool wmode = false;       // use existing waypoints near the track
    float limit = 0.5f;       // user's distance unit (core::einh_fak)
    std::string first_name;   // name of the first new waypoint
};

// The corner search. Names of new waypoints follow first_name as wayp_name_unique counts them,
// free of the table's keys and of each other. Leg speeds come from the route points' times
// (empty where a time is missing, day-only or the time does not grow).
TrPass track_route_pass(const TrInput& in, const TrProgress& progress = {});

// The distance limit as typed (a "," read as "."; blanks around it allowed): true, with
// `limit` set, when the text is a decimal number above 0. Anything else (empty, "abc", "0",
// "-1") is refused: at 0 every track point would become a route point.
bool track_route_limit(const std::string& text, float& limit);

// Number of routes a split into routes of at most max_wp_rou points gives (each further route
// starts with the last point of the one before).
int track_route_split_count(int n, int max_wp_rou);

struct TrRoute {
    std::string name;   // up to 16 characters
    std::string keys;
    std::string speeds;
};
// Splits a route of keys and speeds: the first keeps `name` and max_wp_rou points, the next
// ones are called name-2, name-3, ... (cut to 16 characters) and start with the point the one
// before ended with, whose speed token is then empty.
std::vector<TrRoute> track_route_split(const std::string& name, const std::string& keys, const std::string& speeds,
                                       int max_wp_rou);

// The limit of the next pass when a repeated pass still has n >= max_wp_rou points and
// `count` enlargements were made: larger by sqrt(n / max) for far too many points, else by 1.2
// (first 20), then doubled.
float track_route_enlarge(float limit, int n, int max_wp_rou, int count);

// ---- the job and the panel command ---------------------------------------------------------------

// The values the job works with; the panel command sets them before it starts the job.
struct TrParams {
    bool wmode = false;
    float limit = 0.5f;
    std::string route_name;
};
inline TrParams tr_params;

// The job "T_R" (registered by track_route_install).
void T_to_R(const TrParams& p);
void track_route_install();

// The panel's menu neu_WP: 0 a new waypoint on the current track point, 1 a new waypoint at the
// mean of the marked range, 2 a new route from the marked range. `point` is the current track
// point (the panel's point scroll bar).
void neu_WP_run(int index, int point);

// Called after neu_WP stored a waypoint, with its index: the map window draws its mark.
inline std::function<void(int)> hook_new_wp_drawn;
// After the job: the map panel refills its route list and, with the map shown, selects the
// new routes and redraws (first, last route index).
inline std::function<void(int, int)> hook_routes_made;

}   // namespace map
