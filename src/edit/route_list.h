// The route editor's point list: one fixed-pitch line per point of the current route with the
// leg values of the chosen display, the heading above it, the warning about the route's shape,
// the "from > to" caption and the closing line about the receiver's points-per-route limit.
// route_list_build makes all of it from the tables; route_list_select says which lines are
// selected after a rebuild. The route editor puts both on its controls.
#pragma once

#include <string>
#include <vector>

namespace edit {

struct RouteListView {
    std::vector<std::string> lines;   // point lines, then the limit line
    std::string head;                 // column heading, always 34 characters
    std::string foot;                 // shape warning, empty when the route is plain
    int shape = 0;                    // 0 plain, 1 returns to its start, 2 crosses itself, 3 a point repeats
    std::string vonbis;               // "first > last"
    bool room = true;                 // one more point fits (the main window's R_W_einfueg)
    bool buttons = false;             // R_loesch, R_Kop and hoch enabled
};

// Display options: 0 comments, 1 bearing and distance, 2 time and speed, 3 nothing more.
// `sum`: distances and times run from the first point. The route's name is stored back trimmed
// and padded.
RouteListView route_list_build(int route, int option, bool sum);

// The list's selection around a rebuild: the current line, the top line and each line's flag.
struct RouteListSel {
    int current = -1;
    int top = 0;
    std::vector<bool> selected;
};
// Modes: 0 nothing selected; 1 the former current line; 2 the line after it; 3 every line's flag
// and the top line as before, and the former current line; -1 the last line. A current line
// beyond the list becomes the last line.
RouteListSel route_list_select(const RouteListSel& before, int mode, int lines);

}   // namespace edit
