// The route editor's commands on the points and legs of one route record, without the window.
// A route's point list has one line per point and a last line (the limit line); the three leg
// lists (speed, course correction, instruction) hold one "$"-terminated token per line: token i
// describes the leg that arrives at point i (token 0 has no leg) and the last token is the value
// offered for the next new leg. Every command here leaves each leg list with exactly one token
// per line. `selected` is the selection flag of every list line (shorter vectors count as
// unselected).
#pragma once

#include "core/routes.h"

#include <string>
#include <vector>

namespace edit {

enum class Leg { speed, korr, anw };

std::string& leg_list(core::rou_rec& r, Leg kind);
const std::string& leg_list(const core::rou_rec& r, Leg kind);

// The number of point list lines of a route: its points and the limit line.
int route_lines(const core::rou_rec& r);

// The field texts for the lines that take part (selected lines other than the first, or the only
// line of a list of one line): the shared value, "<var>" for differing values, empty when no line
// takes part. Speeds are shown in the user's speed unit.
struct LegFields {
    std::string speed, korr, anw;
};
LegFields leg_fields(const core::rou_rec& r, const std::vector<bool>& selected);

// The token that typed text stores: a speed (in the user's unit, "," or "." as decimal point)
// becomes km/h with two decimals when it lies between 0 and 1000, else empty; a course
// correction its number, empty for 0; an instruction the trimmed text with "$" made "-".
std::string speed_token(const std::string& typed);
std::string korr_token(const std::string& typed);
std::string anw_token(const std::string& typed);

// Stores `token` in the leg list of that kind for every line that takes part; false when none
// does (the leg lists are still brought to one token per line).
bool leg_set(core::rou_rec& r, Leg kind, const std::string& token, const std::vector<bool>& selected);

// Exchanges point `line` with the one before it (up) or after it (down) in all four lists; false
// when there is no such neighbour among the points (nothing changes).
bool route_point_move(core::rou_rec& r, int line, bool down);

// Drops the points whose lines are selected, with their leg tokens; the token offered for the
// next leg stays.
void route_points_remove(core::rou_rec& r, const std::vector<bool>& selected);

// Puts the points of `other` before point `before` (0 = first; the number of points = at the
// end). The leg into the first spliced point keeps the value of the leg it splits, the legs
// inside `other` keep theirs, and the leg from its last point on takes its offered value.
void route_splice(core::rou_rec& r, const core::rou_rec& other, int before);

}   // namespace edit
