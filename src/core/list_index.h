// The measures behind the list's distance and route keys, and what they follow.
//
// A line under the keys "nearest waypoint", "distance to the track", "distance to the routes" and
// "route" shows a measure over the whole table, the track or the routes. Measured one line at a
// time, each is a scan (the plain scan). While the whole list is rebuilt (a ListBuild lives) or
// while the main list's batch adds lines (a file read, a download, a paste), the measures come
// from indexes instead, with the values the plain scan gives at that moment.
//
// The indexes follow the waypoint table by itself: the table tells them of every change
// (list_index_changed and the two below are called by core::WaypTable, never by other code), so
// no path that moves, renames or removes a waypoint can leave them behind. The distance unit, the
// track and the routes they check at each use.
#pragma once

namespace core {

// ---- what the waypoint table tells -------------------------------------------------------------
// Entry i changed its position, name or comment (a setter or an assignment of the record).
void list_index_changed(int i);
// The table holds n entries now: the entries from n on are gone, any later one there is new.
void list_index_resized(int n);
// The whole table was replaced.
void list_index_reloaded();

}   // namespace core
