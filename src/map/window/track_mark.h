// Redrawing a stretch of the track without a full redraw: the highlight of the marked range, its
// removal, the white-out of a stretch before its points are deleted and the drawing of a stretch
// after an edit. Every drawing call also walks the whole track from point 0 and stores the
// effective colour of each segment in the point it leaves (eff_col).
//
// The map window and its panel are reached through `mark_hooks`; with the hooks empty the map
// window counts as hidden and nothing is drawn.
#pragma once

#include "map/render/labels.h"

#include <functional>
#include <string>
#include <vector>

namespace map {

// How the track is coloured (track_col_mode): see map/render/labels.h, where the track layer sets it.

// What a stretch is drawn with.
enum class Pen { erase, draw };   // erase: every pixel drawn becomes white; draw: the pen colour

struct MarkHooks {
    std::function<bool()> window_visible;   // the map window is shown
    // Busy state of the panel while a pass runs: hourglass, buttons and menus hidden or
    // disabled, the abort button shown (true); everything back, the Edit Track menus shown when
    // track edit is on (false).
    std::function<void(bool busy)> busy;
    std::function<void(const std::string& text)> status;   // the panel's status label `aktion`
    // Sets the pen: its kind and its width in multiples of the track width (1 or 3); width 0
    // asks for a width of 1 unit (the state after a marking).
    std::function<void(Pen pen, int width)> pen;
    // Drawing coordinates of point i (cached in the point); false when it cannot be drawn.
    std::function<bool(int i, float& x, float& y)> point_xy;
    std::function<bool(float x, float y)> on_surface;                               // inside 0..draw_w by 0..draw_h
    std::function<void(float x0, float y0, float x1, float y1, int colour)> line;   // colour number
    // The colouring by limits (the speed at a point comes from the track's own speed, the same
    // as the full drawing's): the colour source and the limit field's number.
    std::function<int()> col_mode;   // 0 sections, 1 speed limit, 2 altitude limit
    std::function<double()> limit;   // the limit in metres or speed units
    // Yields to the event queue; true when the user aborted meanwhile (`abbruch`).
    std::function<bool()> yield_aborted;
    std::function<void()> abort_clear;   // clears `abbruch`
};
inline MarkHooks mark_hooks;

// The highlight state kept between calls.
inline bool sel_drawn = false;
inline int sel_drawn_from = 0;
inline int sel_drawn_to = 0;

// Redraws a stretch: mode 0 forgets a highlight (draws nothing), 1 takes the old highlight away
// and highlights from..to when that is a range, 2 paints from..to white, 3 draws from..to in its
// colours.
void mark_bereich(int mode, int from, int to);

// The effective colour walk over the whole track without drawing: returns the colour of each
// segment by the point it ends at (entry 0 unused) and stores it in eff_col of the point the
// segment leaves unless that holds 0 (outside the last drawing).
std::vector<int> track_eff_colours();

// Back to the start: nothing highlighted, section colours, hooks empty.
void track_mark_reset();

}   // namespace map
