// The measures behind the list's distance and route keys, and what they follow.
//
// A line under the keys "nearest other waypoint", "distance to the track", "distance to the chosen
// routes" and "route membership" shows a measure over the whole table, the track or the routes.
// Asked for one line, each is a plain scan. While the whole list is rebuilt (a ListBuild lives)
// or while the main list's batch adds lines (a file read, a download, a paste), the measures come
// from indexes instead, with the values the plain scan gives at that moment: an octree of the
// waypoints filled as they come, trees of boxes on the unit sphere over the track points and the
// chosen legs, a table of the route keys, and the distances found so far by position.
//
// The rules they keep, all here:
// - The waypoint table tells them of every change (list_index_changed and the two below are
//   called by core::WaypTable itself, from the setters and the whole-record assignment), so no
//   path that moves, renames or removes a waypoint can leave them behind; a removed entry leaves
//   the octree, and a later entry at its index is a new one.
// - The distance unit and the track are checked at each use; the routes through the route
//   table's count of changes (RouTable::generation) and a comparison of their keys after one.
// - What a batch measured on the track and the legs goes to the next rebuild only while the
//   distance unit, the track and the chosen legs are the same; anything else drops it.
#pragma once

#include "core/types.h"

#include <string>

namespace core {

// ---- what a line asks (in the user's distance unit) --------------------------------------------
// The distance from waypoint i to the nearest other of 0..wayp_anz (1e9 when none).
float list_nearest(int i);
// The distance from p to the nearest track point (10000 when none).
float list_track_dist(const pos_rec& p);
// The distance from p to the nearest leg of the chosen routes (rou_sel; 10000 when none).
float list_route_dist(const pos_rec& p);
// The route-membership column of a waypoint key: "n  ", "03 " (route 3) or "03+" (and more).
std::string list_route_member(const std::string& key);

// While a ListBuild lives (the rebuild of the whole list), the questions above are answered by
// indexes built once for the rebuild.
class ListBuild {
public:
    ListBuild();
    ~ListBuild();
    ListBuild(const ListBuild&) = delete;
    ListBuild& operator=(const ListBuild&) = delete;
};

// ---- what a change tells -----------------------------------------------------------------------
// Entry i changed its position, name or comment (a setter or an assignment of the record).
void list_index_changed(int i);
// The table holds n entries now: the entries from n on are gone, any later one there is new.
void list_index_resized(int n);
// The whole table was replaced.
void list_index_reloaded();
// The main list's batch ended (or the list was emptied): the batch's indexes go; what they
// measured waits for the next rebuild.
void list_index_batch_end();

}   // namespace core
