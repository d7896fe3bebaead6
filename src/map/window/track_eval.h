// The evaluation of the current track point or of the marked range, and the Edit Track panel's
// controls brought in step with the current point. The box, the menus, the controls and the
// marker belong to the map panel and the map window, reached through `eval_hooks`.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace map {

// True while an evaluation fills the panel: the Edit Track handlers then leave the points alone.
inline bool pt_fill_busy = false;

// One line of the evaluation box: a label at the start, a value at print column 25 and a
// second value at column 40; or a blank line, a gap of a third of a line, a yellow bar that the
// next line stands on.
struct EvalLine {
    enum Kind { text, blank, gap, bar } kind = text;
    std::string label, value, value2;
};

// The statistics of the range a..b (both inclusive, a < b). The first point only starts the
// first step. Points without a real time make the times unusable; they never count as time 0.
struct RangeStats {
    float total_dist = 0, moving_dist = 0;   // user distance unit
    long moving_time = 0, total_time = 0;    // seconds
    int pauses = 0, short_pauses = 0, sections = 0;
    int alt_low = 32767, alt_high = -32768, alt_state = 0;
    bool time_backwards = false, time_missing = false;
    float speed = 0, moving_speed = 0;   // speed unit
    float direct_dist = 0, direct_bear = 0;
    bool times_usable() const { return !time_backwards && !time_missing; }
};
RangeStats range_stats(int a, int b);
// A distance over a time as a speed in the user's speed unit; 0 when the time is not above 0.
float speed_of(float dist, long seconds);

// The check marks, captions and enabled states of the range and removal menus.
struct MenuState {
    bool mark_checked[6] = {};
    bool mark5_enabled = false;
    std::string loesch0_caption;
    bool loesch1_visible = false;
    bool neu_wp_enabled = false;   // items 1 and 2 of the new-waypoint menu
    // Set only when the run renews them (the point evaluation, a changed range evaluation).
    bool loesch34_set = false;
    std::string loesch3_caption, loesch4_caption;
    bool loesch3_enabled = false, loesch4_enabled = false;
};

// What the Edit Track controls show for a point.
struct PointControls {
    int pause = 0, abschnitt = 0;   // 0, 1, or 2 (grey) on the first point
    int beschr = 0;
    std::string text;
    bool farbe_visible = false;
    int farbe = -1;                                   // option 1..6 selected; 0 all cleared; -1 left as it is
    bool back_enabled = false, fwd_enabled = false;   // first(0,2,4) and first(1,3,5), mark(1) and mark(0)
};
PointControls point_controls(int i);

struct EvalHooks {
    std::function<void(const std::vector<EvalLine>& lines)> box;   // the box's new content
    std::function<void(const MenuState& m)> menus;
    std::function<void(const PointControls& c)> controls;
    std::function<bool()> handz;              // hand drawing is on
    std::function<bool()> pos_mode;           // live position running
    std::function<bool()> play_run;           // playback running
    std::function<void()> diag_zoom_redraw;   // diagram zoomed on the range: redraw it
    // Marker, diagram cross-hair and follow for point i (only while a view is drawn).
    std::function<void(int i)> marker_follow;
};
inline EvalHooks eval_hooks;

// The range counts as marked for the evaluation.
bool eval_range_marked();
// The lines of the point evaluation of point i, with the whole track's pause counts.
std::vector<EvalLine> point_lines(int i, int& pauses, int& short_pauses);
// The lines of the range evaluation of track_sel_from..track_sel_to.
std::vector<EvalLine> range_lines(const MenuState& m, RangeStats& s);
MenuState menu_state();

// Evaluates the current point or the marked range and brings the panel in step. Does nothing
// while another run fills the panel; the flag and the pointer are reset on every way out.
void auswert();
// The same, with a marked range evaluated afresh (its units or texts changed).
void auswert_renew();

// Back to the start: not busy, no remembered view, hooks empty.
void track_eval_reset();

}   // namespace map
