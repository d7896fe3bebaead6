// The live position of the map panel: every 2 seconds the receiver is asked for its position and
// time; the position is shown as text and as a blinking marker on the map, the view follows it
// when it nears the edge, and at the chosen interval it is appended to the track as a new point.
// The loop runs inside the menu handler akt_pos_Click and yields to the event queue between its
// exchanges; pos_ok_Click or a second akt_pos_Click ends it at the next cycle.
//
// The map window and its control panel do the showing: they reach this module through the hooks
// of `live_hooks`, which they fill when they load. Every hook is optional; an empty one does
// nothing (the map window counts as closed, check boxes as cleared).
#pragma once

#include "core/types.h"

#include <cstdint>
#include <functional>
#include <string>

namespace rlink {

// The colours of the position text's background (blue-green-red numbers); live_col_panel is the
// panel's own background.
inline constexpr int live_col_yellow = 0xFFFF;
inline constexpr int live_col_white = 0xFFFFFF;
inline constexpr int live_col_panel = -1;

struct LiveHooks {
    // ---- the map window ----
    std::function<bool()> map_shown;                 // the map window is open
    std::function<void(int& w, int& h)> draw_size;   // size of the drawing surface
    // Drawing coordinates of a position in the current view (-1e20: cannot be drawn).
    std::function<void(const core::pos_rec& p, float& x, float& y)> wgs_to_xy;
    std::function<void(float x, float y)> mark_show;             // x = -1: the marker is hidden
    std::function<void()> blink_reset;                           // the marker's blink phase to 0
    std::function<void()> pan_mode;                              // option "Zoom/Pan (Maus)" chosen
    std::function<void(int32_t& lat, int32_t& lon)> view_span;   // extent of the view (semicircles)
    std::function<void(int32_t lat0, int32_t lon0, int32_t lat1, int32_t lon1)> view_set;   // corners
    std::function<void()> redraw;   // the whole view drawn again
    // A recorded piece of track: a line from x, y to track point `prev` in the live line width.
    std::function<void(float x, float y, int prev)> track_line;
    // ---- the control panel ----
    std::function<void(bool on)> akt_pos_check;              // check mark of the menu entry
    std::function<void(bool shown)> zeich_pos_show;          // the live frame
    std::function<void(const std::string& text)> pos_text;   // the position label
    std::function<void(int colour)> pos_colour;              // its background (live_col_*)
    // The interval bar: its left edge and width in units (a unit is half the position label's
    // width), from the label's left edge.
    std::function<void(double left, double width)> bar;
    std::function<bool()> auto_pan;                        // check box "follow"
    std::function<void(int value)> zeigen_t;               // track display check box
    std::function<bool()> quer_auto;                       // automatic orientation
    std::function<void(int value)> quer;                   // landscape check box
    std::function<void(int max, int value)> punkt_index;   // point scroll bar (value -1: kept)
    std::function<void()> auswert;                         // evaluation box filled
    std::function<void()> ausw_clear;                      // evaluation box cleared
    std::function<void()> edit_t;                          // track edit frame opened
    std::function<void(int index)> mark_click;             // marking menu entry run
    std::function<void()> schliess_pu;                     // track edit frame closed
    std::function<void()> track_titel_show;                // track title shown
    std::function<void()> rec_off;                         // interval list back to "no recording"
};
inline LiveHooks live_hooks;

inline int16_t rec_seconds = 0;   // recording interval in seconds, 0 = no recording
inline bool pos_stop = false;     // stop request of the running loop
inline bool pos_mode = false;     // the live display runs

// A receiver that gave no position this many cycles in a row ends the
// live display; a port that fails ends it at once.
inline constexpr int live_silent_cycles = 3;

// The seconds of an interval text of the list ("2 s", "5 min", "1 h"; the first entry gives 0).
int rec_interval_seconds(const std::string& text);

// The panel's interval list: the chosen text sets rec_seconds.
void rec_interv_Click(const std::string& text);
// Menu entry `akt_pos`: runs the live display until it is stopped, or asks the running one to stop.
void akt_pos_Click();
// Button "Stop".
void pos_ok_Click();

// Back to the start (tests): idle, no recording, hooks empty.
void live_reset();

}   // namespace rlink
