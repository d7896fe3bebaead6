/*
 * Draws or erases a stretch of the track through mark_hooks and keeps the highlight state of the
 * marked range between calls. Each drawing pass creates a ColourWalk, which reads the colour
 * source once and steps from point 1 to the last point. draw_stretch steps it over the whole track
 * but draws only sel_drawn_from..sel_drawn_to, so colours carried from earlier points stay right.
 * mark_bereich sets the pen and status around each pass, holds the busy state and reports an
 * abort. track_eff_colours runs the same walk without drawing.
 */
#include "map/window/track_mark.h"

#include "core/lang.h"
#include "map/window/track_tools.h"
#include "platform/clock.h"

#include <algorithm>

namespace map {

namespace {

// The colour source of this pass: by sections or by a limit, with the limit's value.
struct ColourWalk {
    int mode = 0;
    double limit = 0;
    int c = track_col_start;
    std::vector<double> prefix;   // running distances along the track, for the speeds

    ColourWalk()
    {
        mode = mark_hooks.col_mode ? mark_hooks.col_mode() : 0;
        // Any other value from the hook falls back to section colours. The mode is also published
        // in track_col_mode.
        if (mode != 1 && mode != 2) mode = 0;
        limit = mode != 0 && mark_hooks.limit ? mark_hooks.limit() : 0;
        track_col_mode = mode;
        // Only speed colouring needs the running distances, computed once per walk.
        if (mode == 1) prefix = track_dist_prefix();
    }

    // The colour of the segment from point i - 1 to point i (i > 0); stored in eff_col of
    // point i - 1 unless that lay outside the last drawing.
    int step(int i)
    {
        if (mode == 1) {
            c = track_col_limit(track_speed(i, prefix), limit);
        } else if (mode == 2) {
            c = track_col_limit(track_pts[size_t(i)].alt, limit);
        } else {
            // Section colours carry c on from the previous step, which is why every walk starts at
            // point 1 even when only a later stretch is drawn.
            c = track_col_section(c, track_pts[size_t(i - 1)].section_col);
        }
        int16_t& eff = track_pts[size_t(i - 1)].eff_col;
        // An eff_col of 0 marks a point outside the last drawing and stays 0.
        if (eff != 0) eff = int16_t(c);
        return c;
    }
};

void set_pen(Pen pen, int width)
{
    if (mark_hooks.pen) mark_hooks.pen(pen, width);
}

void status(int text)
{
    if (mark_hooks.status) mark_hooks.status(text ? core::lang_text(text) : std::string());
}

// Draws sel_drawn_from..sel_drawn_to with the pen already set, the colour walk running over the
// whole track. False when the user aborted at a yield.
bool draw_stretch()
{
    ColourWalk walk;
    bool have_prev = false;
    float px = 0, py = 0;
    double last_yield = -1e9;
    const int from = sel_drawn_from, to = sel_drawn_to;
    for (int i = 0; i <= track_anz; ++i) {
        const int c = i > 0 ? walk.step(i) : walk.c;
        // Points outside the stretch have still advanced the walk above.
        if (i < from || i > to) continue;
        float x = -1e20f, y = 0;
        const bool placed = mark_hooks.point_xy && mark_hooks.point_xy(i, x, y);
        // A point that cannot be placed or lies off the surface breaks the line, so the next
        // placed point starts afresh.
        if (!placed || !(mark_hooks.on_surface ? mark_hooks.on_surface(x, y) : true)) {
            have_prev = false;
        } else {
            // A point flagged as a pause gets no segment from the point before it.
            if (have_prev && !track_pts[size_t(i)].pause && mark_hooks.line) mark_hooks.line(px, py, x, y, c);
            px = x;
            py = y;
            have_prev = true;
        }
        const double now = platform::mono_seconds();
        // Yields at the first point of the stretch and then at most every half second. An abort
        // there leaves the stretch partly drawn.
        if (i == std::max(from, 0) || now - last_yield > 0.5) {
            if (mark_hooks.yield_aborted && mark_hooks.yield_aborted()) return false;
            last_yield = now;
        }
    }
    return true;
}

}   // namespace

std::vector<int> track_eff_colours()
{
    // Entry 0 stays 0. With track_anz below 0 the vector is empty.
    std::vector<int> out(size_t(std::max(track_anz + 1, 0)), 0);
    ColourWalk walk;
    for (int i = 1; i <= track_anz; ++i) out[size_t(i)] = walk.step(i);
    return out;
}

void mark_bereich(int mode, int from, int to)
{
    if (mode == 0) {
        sel_drawn = false;
        return;
    }
    // A leftover abort would otherwise end the pass at its first yield.
    if (mark_hooks.abort_clear) mark_hooks.abort_clear();
    // With the window hidden, or no hook, nothing is drawn and the busy state is never entered.
    if (!mark_hooks.window_visible || !mark_hooks.window_visible()) return;
    if (mark_hooks.busy) mark_hooks.busy(true);
    bool done = true;
    if (mode == 2 || mode == 3) {
        set_pen(mode == 2 ? Pen::erase : Pen::draw, 1);
        sel_drawn_from = from;
        sel_drawn_to = to;
        status(mode == 2 ? 4830 : 4840);
        done = draw_stretch();
    } else {
        // The old highlight is painted white at triple width, then drawn again at single width in
        // its colours. sel_drawn is cleared first, so an abort leaves no highlight recorded.
        if (sel_drawn) {
            set_pen(Pen::erase, 3);
            status(4830);
            sel_drawn = false;
            done = draw_stretch();
            if (done) {
                set_pen(Pen::draw, 1);
                status(4840);
                done = draw_stretch();
            }
        }
        if (done) {
            set_pen(Pen::draw, 1);
            // A new highlight needs from at least 0 and to above 0. Otherwise mode 1 only removes
            // the old one.
            if (from >= 0 && to > 0) {
                const int p = current_point();
                if (p == from || p == to) marker_hide();
                sel_drawn_from = from;
                sel_drawn_to = to;
                set_pen(Pen::draw, 3);
                status(4860);
                done = draw_stretch();
                // Set only when the whole highlight was drawn.
                if (done) sel_drawn = true;
            }
        }
        set_pen(Pen::draw, 0);
    }
    // An empty status after a full pass, otherwise text 2656.
    status(done ? 0 : 2656);
    if (mark_hooks.abort_clear) mark_hooks.abort_clear();
    if (mark_hooks.busy) mark_hooks.busy(false);
}

void track_mark_reset()
{
    mark_hooks = MarkHooks{};
    sel_drawn = false;
    sel_drawn_from = 0;
    sel_drawn_to = 0;
    track_col_mode = 0;
}

}   // namespace map
