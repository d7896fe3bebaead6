#include "map/window/edit_track.h"

#include "core/lang.h"
#include "core/save.h"
#include "map/window/track_tools.h"
#include "map/window/track_eval.h"
#include "map/window/track_mark.h"
#include "platform/ui.h"
#include "platform/vb.h"

namespace map {

namespace {

// The current point when it lies in the table, else -1.
int point_in_table()
{
    const int p = current_point();
    return p >= 0 && p <= track_anz ? p : -1;
}

// After a section edit: the whole track again in its new colours, the marker back in place.
void redraw_sections()
{
    if (!tool_hooks.drawn || !tool_hooks.drawn()) return;
    const int p = point_in_table();
    float x = -1, y = 0;
    const bool placed = p >= 0 && tool_hooks.point_xy && tool_hooks.point_xy(p, x, y);
    marker_hide();
    if (track_range_shown()) {
        track_range_hide();
        mark_bereich(1, -1, -1);
    }
    mark_bereich(3, 0, track_anz);
    if (placed && tool_hooks.marker_show) tool_hooks.marker_show(x, y, track_pts[size_t(p)].pause);
}

}   // namespace

void Abschnitt_Click(bool ticked)
{
    if (pt_fill_busy) return;
    const int p = point_in_table();
    if (p < 0) {
        platform::beep();
        return;
    }
    track_changed = true;
    core::track_set_section(p, p == 0 || ticked ? 1 : 0);
    redraw_sections();
    auswert();
}

void Farbe_Click(int i)
{
    // The track may have been emptied or shortened since the panel was filled.
    const int p = point_in_table();
    if (p < 0 || i < 1 || i > 6) return;
    // Stored (and the track marked changed) also while a drawing runs; the redraw waits.
    core::track_set_section(p, int16_t(i + 1));
    if ((tool_hooks.drawing_busy && tool_hooks.drawing_busy()) || pt_fill_busy) return;
    track_changed = true;
    redraw_sections();
    auswert();
}

void beschr_feld_Change(const std::string& text)
{
    if (text == core::lang_text(6290)) return;
    const int p = point_in_table();
    if (p < 0) return;
    const std::string t = vb::trim(text);
    if (vb::trim(track_pts[size_t(p)].text) == t) return;   // the evaluation filling the field changes nothing
    core::track_set_text(p, t);
}

void first_Click(int i)
{
    const int step = i % 2 == 1 ? 1 : -1;
    int p = current_point() + step;
    if (p < 0 || p > track_anz) {
        platform::beep();
        return;
    }
    while (p != 0 && p != track_anz) {
        const track_rec& r = track_pts[size_t(p)];
        const bool found = i <= 1 ? r.section_col >= 1 || r.pause : i <= 3 ? r.section_col > 0 : !r.text.empty();
        if (found) break;
        p += step;
    }
    current_point_set(p);
}

void handz_Click(int value)
{
    if (value == 1 && track_anz >= 0) {
        current_point_set(track_anz);
        // Cancel (and Escape) backs out: no hand drawing, the track stays.
        const int a = platform::msgbox(core::lang_text(1290),
                                       platform::vbYesNoCancel | platform::vbQuestion | platform::vbDefaultButton2);
        if (a == platform::vbCancel) {
            if (edit_track_hooks.handz_set) edit_track_hooks.handz_set(0);
            auswert();
            return;
        }
        if (a != platform::vbYes) {
            // A new track: the old one is offered for saving first, as every replacing command does.
            if (!track_save_before_replace()) {
                if (edit_track_hooks.handz_set) edit_track_hooks.handz_set(0);
                auswert();
                return;
            }
            track_resize(-1);
            track_replaced();
            track_range_clear();
            if (edit_track_hooks.track_titel_set) edit_track_hooks.track_titel_set(core::lang_text(1330));
            if (edit_track_hooks.filnam_set) edit_track_hooks.filnam_set("Man");
            core::track_file.clear();
        }
    }
    auswert();
}

void edit_track_reset() { edit_track_hooks = EditTrackHooks{}; }

}   // namespace map
