/*
 * Fills the track evaluation box and the removal and marking menus from the track table, the
 * marked range and the current point. auswert picks one of three contents: a "no point" line, the
 * statistics of the marked range from range_stats via range_lines, or the current point's details
 * from point_lines. It then passes the result out through eval_hooks: menu states, box lines,
 * point controls and marker position. The range result is cached in g_range_box and is rebuilt
 * only when the point count or either range end differs from the previous run. pt_fill_busy blocks
 * nested runs while one is in progress.
 */
#include "map/window/track_eval.h"
#include "map/render/labels.h"
#include "map/render/primitives.h"

#include "core/count_text.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/times.h"
#include "core/waypoints.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "geo/sphere.h"
#include "map/window/track_tools.h"
#include "map/window/track_delete.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "platform/regional.h"

#include <algorithm>
#include <optional>

namespace map {

namespace {

// The track view of the previous run: a run that finds another one renews the range evaluation.
struct View {
    // A run that finds the same three numbers reuses the cached range lines, so an edit that keeps
    // the count and both ends needs auswert_renew to be shown.
    int anz = 0, from = 0, to = 0;
    bool operator==(const View&) const = default;
};
View g_view;
std::vector<EvalLine> g_range_box;   // the range evaluation the box keeps

// Builders for the box's line kinds; only text lines carry a label and up to two value columns.
EvalLine line(std::string label, std::string value = {}, std::string value2 = {})
{
    return EvalLine{EvalLine::text, std::move(label), std::move(value), std::move(value2)};
}
EvalLine blank() { return EvalLine{EvalLine::blank, {}, {}, {}}; }
EvalLine gap() { return EvalLine{EvalLine::gap, {}, {}, {}}; }
EvalLine bar() { return EvalLine{EvalLine::bar, {}, {}, {}}; }

std::string t(int n) { return core::lang_text(n); }
// The box's numbers carry the decimal separator of the user's locale, as num_text_mag does.
std::string dist_text(float d) { return platform::decimal_regional(vb::format(d, "0.0 ")) + core::dist_unit; }
std::string speed_text(float v) { return platform::decimal_regional(vb::format(v, "0.0 ")) + core::speed_unit; }
std::string bear_text(double b) { return platform::decimal_regional(vb::format(b, "0.0")) + "\xB0"; }
// Altitudes are stored as whole numbers and divided by alt_fak for the shown unit, with no
// decimals.
std::string alt_text(int alt) { return vb::format(alt / core::alt_fak, "0 ") + core::alt_unit; }
std::string dur(long s) { return vb::trim(core::dur_text(int32_t(s))); }

// Both test the index range first, so range_between may probe track_sel_to + 1 past the end.
bool is_pause(int i) { return i >= 0 && i <= track_anz && track_pts[size_t(i)].pause; }
bool is_section(int i) { return i >= 0 && i <= track_anz && track_pts[size_t(i)].section_col >= 1; }

// The range a..b ends at breaks of the given kind: its first point is one and, unless it ends
// at the last point, so is the point after it.
bool range_between(bool (*kind)(int))
{
    // Without a valid marked range no break kind applies.
    if (!eval_range_marked()) return false;
    if (track_sel_to == track_anz) return kind(track_sel_from);
    return kind(track_sel_from) && kind(track_sel_to + 1);
}

// Clears the busy flag and the pointer on every way out of a run.
struct FillGuard {
    std::optional<platform::WaitCursor> pointer;
    FillGuard() { pt_fill_busy = true; }
    ~FillGuard()
    {
        pointer.reset();
        pt_fill_busy = false;
    }
};

}   // namespace

float speed_of(float dist, long seconds)
{
    // A zero or negative duration gives speed 0 rather than dividing by it.
    if (seconds <= 0) return 0;
    // Distance per second times 3600 is distance per hour, then scaled by the unit factors. For
    // example, 10 over 1800 s is 20 before scaling.
    return float(dist / float(seconds) * 3600.0f / core::speed_fak * core::einh_fak);
}

RangeStats range_stats(int a, int b)
{
    RangeStats s;
    // A range of one point, a reversed range or one outside the table gives the default
    // statistics.
    if (a < 0 || b > track_anz || a >= b) return s;
    // The first point's time counts too: a range that starts without a time has no duration.
    s.time_missing = !track_time_real(track_pts[size_t(a)].time);
    // The altitudes of every point of the range, its first one included.
    auto altitude = [&s](const track_rec& p) {
        // alt_state is 0 before any altitude, 1 once one is seen, and 2 when a missing altitude
        // follows a seen one. A range that only starts without altitudes stays at 1.
        if (p.alt != -32768) {
            if (s.alt_state == 0) s.alt_state = 1;
            s.alt_low = std::min<int>(s.alt_low, p.alt);
            s.alt_high = std::max<int>(s.alt_high, p.alt);
        } else if (s.alt_state == 1) {
            s.alt_state = 2;
        }
    };
    altitude(track_pts[size_t(a)]);
    // each point's unit vector once: the step distances need no bearings
    geo::unit_vec prev = geo::pos_unit_vec(track_pts[size_t(a)].pos);
    for (int k = a + 1; k <= b; ++k) {
        const track_rec& p = track_pts[size_t(k)];
        const track_rec& q = track_pts[size_t(k - 1)];
        // A step whose time goes back is flagged; the duration then depends on times_usable.
        if (p.time < q.time) s.time_backwards = true;
        if (!track_time_real(p.time)) s.time_missing = true;
        const geo::unit_vec u = geo::pos_unit_vec(p.pos);
        const float d = geo::unit_vec_dist(u, prev);
        prev = u;
        s.total_dist += d;
        // A step that ends at a pause counts towards the total distance only, not towards the
        // moving distance or time.
        if (p.pause) {
            ++s.pauses;
            if (track_short_break(k)) ++s.short_pauses;
        } else {
            s.moving_dist += d;
            // only steps between two real times make up moving time
            if (track_time_real(p.time) && track_time_real(q.time)) s.moving_time += long(p.time) - q.time;
        }
        // Each section start inside the range after its first point adds one; range_lines shows
        // sections + 1 stretches.
        if (p.section_col > 0) ++s.sections;
        altitude(p);
    }
    // The total time runs from the first to the last point's time. When times are not usable, the
    // summed moving time is discarded too, so both speeds come out 0.
    if (s.times_usable()) s.total_time = long(track_pts[size_t(b)].time) - track_pts[size_t(a)].time;
    else s.moving_time = 0;
    s.moving_speed = speed_of(s.moving_dist, s.moving_time);
    s.speed = speed_of(s.total_dist, s.total_time);
    geo::dist_dir(track_pts[size_t(b)].pos, track_pts[size_t(a)].pos, s.direct_dist, s.direct_bear);
    return s;
}

bool eval_range_marked()
{
    // Both ends must lie in the table with at least one point after the start; the order of from
    // and to is not checked.
    return track_sel_to >= 1 && track_sel_to <= track_anz && track_sel_from >= 0 && track_sel_from < track_anz;
}

MenuState menu_state()
{
    MenuState m;
    const bool marked = eval_range_marked();
    // Items 0 and 1 are checked when the range stops short of the start or of the end; item 4 is
    // checked when it spans the whole track.
    m.mark_checked[0] = track_sel_from > 0;
    m.mark_checked[1] = track_sel_to < track_anz && track_sel_to > 0;
    m.mark_checked[2] = range_between(is_pause);
    m.mark_checked[3] = range_between(is_section);
    m.mark_checked[4] = track_sel_from == 0 && track_sel_to == track_anz;
    m.mark5_enabled = track_sel_to != 0;
    m.mark_checked[5] = marked;
    // The first removal item reads differently for a marked range and for the single current
    // point.
    m.loesch0_caption = t(marked ? 4380 : 4390);
    m.loesch1_visible = marked;
    m.neu_wp_enabled = marked;
    return m;
}

std::vector<EvalLine> point_lines(int i, int& pauses, int& short_pauses)
{
    std::vector<EvalLine> out;
    const track_rec& p = track_pts[size_t(i)];
    // The point's position is numbered from 1, for example "5 of 120".
    out.push_back(line(t(4570), core::lang_text(4580, i + 1, track_anz + 1)));
    out.push_back(blank());
    out.push_back(line(t(4590), core::time_text_general(p.time)));
    out.push_back(blank());
    std::string zone, east, north;
    geo::pos_to_grid_text(p.pos, zone, east, north, 0);
    std::string pos = zone.empty() ? std::string() : zone + " ";
    // Selections 0..2 show northing first; the others show easting first.
    pos += geo::posform_sel <= 2 ? north + "  " + east : east + "  " + north;
    out.push_back(line(t(4600), pos + " "));
    // Distance and bearing only from a reference point that is set: a new or emptied list has
    // none, and its stored position, 0 N 0 E, is no place to measure from.
    const std::string& ref = core::refp.name.str();
    if (ref != std::string(6, '\0') && !vb::trim(ref).empty() && ref != "??????") {
        float d = 0, bear = 0;
        geo::dist_dir(p.pos, core::refp_pos, d, bear);
        out.push_back(line(core::lang_text(4610, vb::trim(ref)),
                           num_text_mag(d) + " " + core::dist_unit + " " + bear_text(bear)));
    }
    if (p.alt != -32768) {
        out.push_back(blank());
        out.push_back(line(t(4538), alt_text(p.alt)));
    }
    out.push_back(blank());
    if (!p.pause) {
        out.push_back(line(t(4520), track_speed_text(i)));
    } else {
        out.push_back(bar());
        // A pause on point 0 has no previous point to measure from, so it gets its own text.
        if (i == 0) {
            out.push_back(line(t(4620)));
        } else {
            const long dt = long(p.time) - track_pts[size_t(i - 1)].time;
            // A negative gap means the times run backwards, and a different text replaces the
            // duration.
            out.push_back(dt >= 0 ? line(t(4630), dur(dt)) : line(t(4640)));
        }
    }
    const bool live = eval_hooks.pos_mode && eval_hooks.pos_mode();
    // A section start after point 0, or the last point, adds an end-of-stretch note; in live
    // position mode the separator bar is left out.
    if ((p.section_col > 0 && i > 0) || i == track_anz) {
        if (!live) out.push_back(bar());
        if (i == track_anz) {
            if (!(eval_hooks.handz && eval_hooks.handz()) && !live) out.push_back(line(t(4650)));
        } else {
            out.push_back(line(t(4660)));
        }
    }
    // The pause counts cover the whole track from point 1 on, not only this point, and feed the
    // captions of removal items 3 and 4.
    pauses = short_pauses = 0;
    for (int k = 1; k <= track_anz; ++k) {
        if (!track_pts[size_t(k)].pause) continue;
        ++pauses;
        if (track_short_break(k)) ++short_pauses;
    }
    return out;
}

std::vector<EvalLine> range_lines(const MenuState& m, RangeStats& s)
{
    const int a = track_sel_from, b = track_sel_to;
    std::vector<EvalLine> out;
    s = range_stats(a, b);
    // The whole track uses its own counted wording; a part shows the range size out of the total.
    const std::string count = a == 0 && b == track_anz ? core::lang_text(core::count_text(core::whole_track_texts, track_anz + 1), track_anz + 1)
                                                       : core::lang_text(4430, b - a + 1, track_anz + 1);
    out.push_back(line(t(4410), count));
    const std::string all = " " + t(4462);
    // The stretch count is pauses + 1; the suffix is added when the range lies exactly between
    // pauses.
    out.push_back(line(t(4460), std::to_string(s.pauses + 1) + (m.mark_checked[2] ? all : "")));
    if (m.mark_checked[3] || s.sections > 0)
        out.push_back(line(t(4461), std::to_string(s.sections + 1) + (m.mark_checked[3] ? all : "")));
    out.push_back(blank());
    const bool p = s.pauses > 0;
    // With pauses, a heading row names two columns: the whole range and the moving part only.
    if (p) out.push_back(line("", t(4470), t(4480)));
    if (s.times_usable()) out.push_back(line(t(4490), dur(s.total_time), p ? dur(s.moving_time) : ""));
    out.push_back(gap());
    out.push_back(line(t(4500), dist_text(s.total_dist), p ? dist_text(s.moving_dist) : ""));
    out.push_back(line(t(4510), dist_text(s.direct_dist) + " " + bear_text(s.direct_bear)));
    out.push_back(gap());
    if (s.times_usable()) {
        out.push_back(line(t(4520), speed_text(s.speed), p ? speed_text(s.moving_speed) : ""));
        // The second speed row divides the straight distance from end to end by the total time and
        // by the moving time.
        out.push_back(line(t(4530), speed_text(speed_of(s.direct_dist, s.total_time)),
                           p ? speed_text(speed_of(s.direct_dist, s.moving_time)) : ""));
    } else {
        // Missing times and otherwise unusable times (such as times running backwards) are
        // reported with different texts in place of the speeds.
        out.push_back(line(t(s.time_missing ? 4540 : 4550)));
        out.push_back(line(t(4560)));
    }
    if (s.alt_state != 0) {
        out.push_back(gap());
        out.push_back(line(t(4535), alt_text(s.alt_low)));
        out.push_back(line(t(4536), alt_text(s.alt_high)));
        if (s.alt_state == 2) out.push_back(line(t(4537)));
    }
    return out;
}

PointControls point_controls(int i)
{
    PointControls c;
    const track_rec& p = track_pts[size_t(i)];
    c.pause = p.pause ? 1 : 0;
    c.beschr = p.text.empty() ? 0 : 1;
    c.text = p.text;
    c.abschnitt = p.section_col > 0 ? 1 : 0;
    c.farbe_visible = p.section_col > 0;
    // A colour beyond the six options (from a file or a receiver) shows as the nearest one.
    if (p.section_col == 1) c.farbe = 0;
    else if (p.section_col >= 2) c.farbe = std::min(p.section_col - 1, 6);
    // Point 0 gets 2 for both pause and section, a value set apart from off (0) and on (1).
    if (i == 0) c.pause = c.abschnitt = 2;
    c.back_enabled = i > 0;
    c.fwd_enabled = i < track_anz;
    return c;
}

void auswert()
{
    // A run started while another fills the box, for example from a hook, does nothing.
    if (pt_fill_busy) return;
    FillGuard guard;
    try {
        const View now{track_anz, track_sel_from, track_sel_to};
        // The comparison also updates g_view, so only the first run after a change recomputes the
        // range.
        const bool changed = !(now == g_view);
        g_view = now;
        const bool marked = eval_range_marked();
        MenuState m = menu_state();
        const int i = current_point();
        std::vector<EvalLine> box;
        const bool no_point = i < 0 || track_anz < 0 || i > track_anz;
        if (no_point) {
            box.push_back(line(t(4400)));
        } else if (marked && !changed) {
            box = g_range_box;
        } else if (marked) {
            // The wait pointer is skipped during playback; the guard removes it when the run ends.
            if (!(eval_hooks.play_run && eval_hooks.play_run())) guard.pointer.emplace();
            RangeStats s;
            box = range_lines(m, s);
            g_range_box = box;
            // Only these two branches set the captions of items 3 and 4; the cached branch leaves
            // them unset.
            m.loesch34_set = true;
            m.loesch3_caption = core::lang_text(4440, s.pauses);
            m.loesch4_caption = core::lang_text(4450, s.short_pauses);
            m.loesch3_enabled = s.pauses >= 1;
            m.loesch4_enabled = s.short_pauses >= 1;
        } else {
            if (!(eval_hooks.play_run && eval_hooks.play_run())) guard.pointer.emplace();
            int pauses = 0, shorts = 0;
            box = point_lines(i, pauses, shorts);
            m.loesch34_set = true;
            m.loesch3_caption = core::lang_text(4670, pauses);
            m.loesch4_caption = core::lang_text(4680, shorts);
            m.loesch3_enabled = pauses >= 1;
            m.loesch4_enabled = shorts >= 1;
        }
        if (eval_hooks.menus) eval_hooks.menus(m);
        // The diagram is redrawn only when the count or the range has moved.
        if (changed && eval_hooks.diag_zoom_redraw) eval_hooks.diag_zoom_redraw();
        if (eval_hooks.handz && eval_hooks.handz()) {
            box.push_back(bar());
            box.push_back(line(t(4690)));
        }
        if (eval_hooks.box) eval_hooks.box(box);
        // Without a current point, neither the point controls nor the marker are updated.
        if (no_point) return;
        if (eval_hooks.controls) eval_hooks.controls(point_controls(i));
        if (tool_hooks.drawn && tool_hooks.drawn() && eval_hooks.marker_follow) eval_hooks.marker_follow(i);
    } catch (const std::exception& e) {
        // The pointer is reset before the error is reported, so the report does not appear under
        // the wait pointer.
        guard.pointer.reset();
        platform::report_error(e, "auswert");
    }
}

void auswert_renew()
{
    if (pt_fill_busy) return;
    // Clearing the stored view makes the next run count as changed whenever a range is marked, so
    // the range lines are recomputed from the edited points.
    g_view = View{};
    auswert();
}

void track_eval_reset()
{
    pt_fill_busy = false;
    g_view = View{};
    g_range_box.clear();
    // Unhooks every receiver as well, so evaluation output goes nowhere until the hooks are set
    // again.
    eval_hooks = EvalHooks{};
}

}   // namespace map
