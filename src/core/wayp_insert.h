// Waypoints entering and leaving the table: the batch insertion with its duplicate-name and
// position-conflict rules, and the deletion with the route references.
#pragma once

#include "core/waypoints.h"

namespace core {

// Batch insertion. Every waypoint that comes from a file, the receiver or the copy buffer passes
// through here. Modes:
//   -10  start a batch: the search bound becomes wayp_anz; nothing is inserted
//   -20  the same in match mode (records without a match are skipped, conflicts near enough
//        replace without asking)
//   -1   insert; the bound is taken again (earlier records of the batch are searched); the line
//        is not marked
//   -3   the same, and the new or changed line is marked
//   -2   insert with the bound of the batch's start (records of the same batch are not
//        searched); the line is marked
//    1   end the batch; the summary comes back when something was replaced or skipped
//    2   end without counting skipped records; the summary when something was replaced
//    3   end; the summary always
// An insert may change rec's name and comment (the name under which the waypoint was kept or
// stored, the comment the user gave); the end call returns the batch summary in rec.comment.
// Insertion neither sets wayp_changed nor renews the count label: its callers do.
void wayp_einfueg(wp_in_rec& rec, int mode);

// Deletes waypoints: i >= 0 entry i; -1 the marked lines, after the questions; -2 the marked
// lines silently. Removes the waypoints from every route (with the legs' data in step), keeps
// the table dense and wayp_akt valid (or -1), sets wayp_changed.
void wayp_loesch(int i);

// The line of entry i is made again after its record changed outside the insertion (a route
// download that moved the waypoint): it gives way to a new line with the same marking. Nothing
// happens when the entry has no line.
void wayp_line_renew(int i);

// Forgets the state of an unfinished batch (counts, bound, remembered answers, match mode).
void wayp_insert_reset();

}   // namespace core
