// What the track tools (range marking, deletion, evaluation, the Edit Track panel) need of the
// map window and its control panel, as hooks that those windows fill in. With a hook empty the
// tools work on the track table alone: the current point is `track_cur`, track edit counts as
// off, nothing is shown.
#pragma once

#include "core/track.h"

#include <cstdint>
#include <functional>

namespace map {

// The track table and its rules, used throughout the tools.
using core::track_anz;
using core::track_changed;
using core::track_col_limit;
using core::track_col_section;
using core::track_col_start;
using core::track_pts;
using core::track_range_clear;
using core::track_range_deletable;
using core::track_range_hide;
using core::track_range_shown;
using core::track_rec;
using core::track_replaced;
using core::track_resize;
using core::track_save_before_replace;
using core::track_sel_from;
using core::track_sel_to;
using core::track_undo;
using core::track_undo_anz;
using core::track_undo_clear;

// Point i (> 0) ends a short break: a pause whose time lies less than 300 s after the point
// before it (a point without a time never does).
inline bool track_short_break(int i)
{
    const track_rec& p = track_pts[size_t(i)];
    return p.pause && p.time > 0 && int64_t(p.time) - track_pts[size_t(i - 1)].time < 300;
}

// The current point while no panel holds it (the value of the point scroll bar).
inline int track_cur = 0;

struct TrackToolHooks {
    // The point scroll bar `punkt_index`: its value is the current point. Setting it runs its
    // change handler (marker and evaluation) as the scroll bar does.
    std::function<int()> current_point;
    std::function<void(int i)> current_point_set;
    std::function<bool()> edit_mode;     // track edit is on
    std::function<void()> blink_stop;    // while objects blink: mark_mode 3, map picture hidden
    std::function<void()> marker_hide;   // hides the current-point marker
    // Shows the current-point marker at drawing position (x, y) with the point's pause flag.
    std::function<void(float x, float y, bool pause)> marker_show;
    // The drawing position of point i; false when nothing is drawn or it cannot be placed.
    std::function<bool(int i, float& x, float& y)> point_xy;
    std::function<bool()> drawn;                // a view has been drawn (zeich_scale > 0)
    std::function<bool()> drawing_busy;         // the drawing routine runs (zeich_busy)
    std::function<void(bool on)> undo_enable;   // the removal menu's undo item
    std::function<void()> diag_redraw;          // the track diagram, when it is shown
};
inline TrackToolHooks tool_hooks;

inline int current_point() { return tool_hooks.current_point ? tool_hooks.current_point() : track_cur; }
inline void current_point_set(int i)
{
    if (tool_hooks.current_point_set) tool_hooks.current_point_set(i);
    else track_cur = i;
}
inline void marker_hide()
{
    if (tool_hooks.marker_hide) tool_hooks.marker_hide();
}

}   // namespace map
