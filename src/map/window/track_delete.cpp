#include "map/window/track_delete.h"
#include "core/count_text.h"

#include "core/lang.h"
#include "map/window/track_tools.h"
#include "map/window/track_eval.h"
#include "map/window/track_mark.h"
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace map {

namespace {

// Rounded to the nearest whole number, halves to even.
int64_t round_even(double v) { return int64_t(std::nearbyint(v)); }

void undo_enable(bool on)
{
    if (tool_hooks.undo_enable) tool_hooks.undo_enable(on);
}

void diag_redraw()
{
    if (tool_hooks.diag_redraw) tool_hooks.diag_redraw();
}

// A range the deletion accepts.
bool range_valid() { return track_range_deletable(); }

void undo()
{
    if (track_undo.empty() || track_undo_anz < track_anz || int(track_undo.size()) != track_undo_anz + 1) {
        platform::beep();
        undo_enable(false);
        return;
    }
    mark_bereich(1, -1, -1);
    mark_bereich(2, 0, track_anz);
    platform::WaitCursor pointer;
    track_pts = std::move(track_undo);
    track_undo_clear();
    track_resize(int(track_pts.size()) - 1);
    mark_bereich(3, 0, track_anz);
    track_range_hide();
    diag_redraw();
    auswert();
    undo_enable(false);
}

// Merges the pair (i - 1, i) of the compression into `out`: position and time the midpoint,
// a pause when either had one, the larger section colour; the rest from the earlier point, its
// text and altitude from the later one where the earlier has none.
track_rec merged(const track_rec& p, const track_rec& q)
{
    track_rec r = p;
    r.pos = track_pos_mid(p.pos, q.pos);
    r.time = track_time_mid(p.time, q.time);
    r.draw_x = 0;
    r.pause = p.pause || q.pause;
    r.section_col = std::max(p.section_col, q.section_col);
    if (r.text.empty()) r.text = q.text;
    if (r.alt == -32768) r.alt = q.alt;
    return r;
}

}   // namespace

core::pos_rec track_pos_mid(const core::pos_rec& a, const core::pos_rec& b)
{
    core::pos_rec m;
    m.lat = int32_t(round_even(a.lat / 2.0 + b.lat / 2.0));
    // The longitude difference taken the short way, then the midpoint wrapped into 32 bits.
    int64_t d = int64_t(b.lon) - int64_t(a.lon);
    if (d >= (int64_t(1) << 31)) d -= int64_t(1) << 32;
    if (d < -(int64_t(1) << 31)) d += int64_t(1) << 32;
    int64_t lon = a.lon + round_even(d / 2.0);
    if (lon >= (int64_t(1) << 31)) lon -= int64_t(1) << 32;
    if (lon < -(int64_t(1) << 31)) lon += int64_t(1) << 32;
    m.lon = int32_t(lon);
    return m;
}

int32_t track_time_mid(int32_t a, int32_t b)
{
    const bool ra = track_time_real(a), rb = track_time_real(b);
    if (ra && rb) return int32_t(round_even(a / 2.0 + b / 2.0));
    if (ra) return a;
    if (rb) return b;
    return 0;
}

void loesch(int kind)
{
    std::optional<platform::WaitCursor> pointer;
    try {
        if (!tool_hooks.edit_mode || !tool_hooks.edit_mode()) return;
        if (tool_hooks.blink_stop) tool_hooks.blink_stop();
        track_changed = true;
        marker_hide();
        if (kind == del_undo) {
            undo();
            return;
        }
        if (kind != del_range && kind != del_outside && kind != del_pauses && kind != del_short && kind != del_compress)
            return;
        if (track_anz < 0) return;   // nothing to remove
        const bool valid = range_valid();
        if (kind == del_outside && !valid) {
            // Without a marked range "outside" would take every point but the first.
            platform::beep();
            return;
        }
        int a = 0, b = track_anz;
        int c = track_anz + 1, d = -1;   // the second stretch, empty but for kind 1
        mark_bereich(1, -1, -1);
        if (kind == del_range) {
            if (valid) {
                mark_bereich(2, std::max(track_sel_from - 1, 0), std::min(track_sel_to + 1, track_anz));
                a = track_sel_from;
                b = track_sel_to;
            } else {
                const int p = std::clamp(current_point(), 0, track_anz);
                mark_bereich(2, std::max(p - 1, 0), std::min(p + 1, track_anz));
                a = b = p;
            }
        } else if (kind == del_outside) {
            mark_bereich(2, 0, track_sel_from);
            mark_bereich(2, track_sel_to, track_anz);
            a = 0;
            b = track_sel_from - 1;
            c = track_sel_to + 1;
            d = track_anz;
        } else if (valid) {
            a = track_sel_from;
            b = track_sel_to;
        }
        if (kind == del_compress)
            track_sel_to = int(track_sel_from + round_even((track_sel_to - track_sel_from) / 2.0));
        track_range_hide();
        pointer.emplace();

        // The undo copy, with the pause flags and the section starts of a..b gathered on the way.
        track_undo = track_pts;
        track_undo.resize(size_t(track_anz + 1));
        bool any_pause = false;
        bool odd_sections = false;
        for (int i = std::max(a, 0); i <= b; ++i) {
            any_pause = any_pause || track_pts[size_t(i)].pause;
            if (track_pts[size_t(i)].section_col > 0) odd_sections = !odd_sections;
        }
        const int old_anz = track_anz;
        int count = 0;
        if (kind == del_range || kind == del_outside) {
            if (b >= 0 && b < track_anz) {
                track_rec& next = track_pts[size_t(b + 1)];
                next.pause = next.pause || any_pause || b > a + 5;
                if (next.section_col == 0 && odd_sections) next.section_col = 1;
            }
            int j = 0;
            for (int i = 0; i <= track_anz; ++i) {
                if ((i >= a && i <= b) || (i >= c && i <= d)) continue;
                if (j != i) track_pts[size_t(j)] = std::move(track_pts[size_t(i)]);
                ++j;
            }
            track_undo_anz = old_anz;
            track_resize(j - 1);
            count = track_undo_anz - track_anz;
        } else if (kind == del_pauses || kind == del_short) {
            for (int i = a + 1; i <= b; ++i) {
                track_rec& p = track_pts[size_t(i)];
                if (!p.pause) continue;
                if (kind == del_short && !track_short_break(i)) continue;
                p.pause = false;
                ++count;
            }
            track_undo_anz = track_anz;
        } else {
            // Pairs by absolute index: an odd index with its predecessor; a range that starts on
            // an odd index merges it with the point before, which stays as well. When the whole
            // track is compressed its first and last points stay where they are: a pair holding
            // one of them takes its place and time, a pair holding both stays two points, and a
            // last point left without a partner is kept (the track would otherwise end early, or
            // a one-point track vanish). A marked range gives every pair its midpoint.
            const int last = track_anz;
            const bool whole = a == 0 && b == last;
            int j = -1;
            for (int i = 0; i <= track_anz; ++i) {
                if (i < a || i > b) {
                    ++j;
                    if (j != i) track_pts[size_t(j)] = std::move(track_pts[size_t(i)]);
                } else if (i % 2 == 1) {
                    const track_rec& p = track_undo[size_t(i - 1)];
                    const track_rec& q = track_undo[size_t(i)];
                    if (whole && i - 1 == 0 && i == last) {
                        track_pts[size_t(++j)] = p;
                        track_pts[size_t(++j)] = q;
                        continue;
                    }
                    track_rec m = merged(p, q);
                    const track_rec* end = !whole ? nullptr : i - 1 == 0 ? &p : i == last ? &q : nullptr;
                    if (end) {
                        m.pos = end->pos;
                        m.time = end->time;
                    }
                    track_pts[size_t(++j)] = std::move(m);
                } else if (whole && i == last) {
                    ++j;
                    if (j != i) track_pts[size_t(j)] = track_undo[size_t(i)];
                }
            }
            track_undo_anz = old_anz;
            track_resize(j);
            count = track_undo_anz - track_anz;
            b = b == last ? track_anz : std::min(int(a + round_even((b - a) / 2.0)), track_anz);
        }

        int answer = platform::vbOK;
        if (kind == del_range || kind == del_outside)
            answer = platform::msgbox(core::lang_text(core::count_text(core::points_deleted_texts, count), count), platform::vbExclamation | platform::vbOKCancel);
        else platform::msgbox(core::lang_text(core::count_text(kind == del_compress ? core::points_deleted_texts : core::pauses_removed_texts, count), count), platform::vbExclamation);

        if (kind == del_range) {
            current_point_set(std::max(std::min(a, track_anz), 0));
            b = std::min(a, track_anz);
            a = std::max(a - 1, 0);
        }
        if (kind != del_outside) {
            mark_bereich(3, a, b);
            diag_redraw();
        }
        undo_enable(true);
        pointer.reset();
        auswert();
        if (answer == platform::vbCancel) loesch(del_undo);
    } catch (const std::exception& e) {
        pointer.reset();
        platform::report_error(e, "loesch");
    }
}

}   // namespace map
