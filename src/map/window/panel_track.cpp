// The panel's commands on the current track point and the marked range.
#include "map/window/panel_cmds.h"

#include "app/shell.h"
#include "core/lang.h"
#include "core/track.h"
#include "map/render/drawing.h"
#include "map/render/transform.h"
#include "map/window/edit_track.h"
#include "map/window/track_delete.h"
#include "map/window/track_eval.h"
#include "map/window/track_mark.h"
#include "map/window/track_route.h"
#include "map/window/track_tools.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/ui.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace map {

namespace {

// The marker on point i with its pause flag.
void marker_on(int i)
{
    if (i < 0 || i > core::track_anz) return;
    float x = 0, y = 0;
    track_pt_xy(i, x, y);
    mark_show(x, y, core::track_pts[size_t(i)].pause, std::nullopt, false);
}

// Point i is a break of the kind the range item looks for: a pause (item 2) or a section start.
bool breaks_at(int index, int i)
{
    const core::track_rec& r = core::track_pts[size_t(i)];
    return index == 2 ? r.pause : r.section_col != 0;
}

}   // namespace

void marker_off() { mark_show(-1, -1, false, std::nullopt, false); }

void aktion_drop(int text)
{
    if (panel.aktion.empty() || panel.aktion != core::lang_text(text)) return;
    panel.aktion.clear();
    if (zeich_st* p = panel_loaded()) p->aktion->clear();
}

zeich_st* panel_loaded() { return zeich_st::loaded() ? &zeich_st::instance() : nullptr; }

int punkt_value() { return panel_loaded() ? zeich_st::instance().punkt_index->value() : track_cur; }

void menus_show(bool show)
{
    if (hook_st_menu_show) hook_st_menu_show(show);
    else if (zeich_st* p = panel_loaded()) p->st_menu_show(show);
}

void mark_Click(int index)
{
    try {
        const int cur = punkt_value();
        const int n = core::track_anz;
        int& from = core::track_sel_from;
        int& to = core::track_sel_to;
        switch (index) {
        case 0:
            from = cur;
            if (to < 1) to = n;
            break;
        case 1:
            to = cur;
            if (from < 0) from = 0;
            break;
        case 2:
        case 3: {
            if (cur < 0 || cur > n) break;   // no point to start from
            const int old_from = from;
            if (cur <= to || to < 1)
                for (int i = cur; i >= 0; --i) {
                    from = i;
                    if (breaks_at(index, i)) break;
                }
            if (cur >= old_from || to < 1)
                for (int i = cur; i <= n; ++i) {
                    to = i;
                    if (i == n || breaks_at(index, i + 1)) break;
                }
            break;
        }
        case 4:
            from = 0;
            to = n;
            break;
        case 5:
            from = -from;
            to = -to;
            if (to > n) to = n;
            break;
        default: return;
        }
        if (from > to && from >= 0 && to >= 1) {
            // completed towards the track's end
            if (index == 1) from = 0;
            else to = n;
        }
        // a single point is no range, nor one whose end lies before its start (the end cut back
        // to a shorter track)
        if (from == to || (to >= 0 && from > to)) from = to = 0;
        if (app::zeich_state != 0) {
            marker_off();
            mark_bereich(1, from, to);
            marker_on(cur);
        }
        auswert();
    } catch (const std::exception& e) {
        platform::set_wait_cursor(false);
        platform::report_error(e, "mark_click");
    }
}

void Pause_Click()
{
    zeich_st* p = panel_loaded();
    if (pt_fill_busy || !p) return;
    const int cur = punkt_value();
    if (cur > core::track_anz || cur < 0) {
        platform::beep();
        return;
    }
    const bool checked = p->Pause->isChecked();
    core::track_changed = true;
    core::track_set_pause(cur, false);
    marker_off();
    if (core::track_sel_to > 0) {
        core::track_range_hide();
        mark_bereich(1, -1, -1);
    }
    mark_bereich(checked ? 2 : 3, cur > 0 ? cur - 1 : 0, cur);
    // the first point of the track always keeps its break
    core::track_set_pause(cur, cur == 0 || checked);
    auswert();
}

void punkt_index_Change()
{
    if (mark_mode != 0) {
        mark_mode = 3;   // the marker starts its blinking anew
        if (zeich::loaded()) {
            zeich::instance().karte_b_visible = false;
            zeich::instance().update();
        }
    }
    auswert();
}

void punkt_index_Scroll()
{
    // following the point moves the view: that waits for the end of the drag
    if (zeich_st::loaded() && zeich_st::instance().auto_pan->isChecked()) return;
    punkt_index_Change();
}

void track_edit_enter()
{
    if (zeich_st* p = panel_loaded()) p->Edit_t_Click();
    else edit_mode = true;
}

void m_hand_Click()
{
    zeich_st* p = panel_loaded();
    if (!p) return;
    if (app::zeich_state == 0) p->OK_Click(0);
    // A drawing that found nothing to draw gave up and closed the map window (its status says
    // so): no hand drawing that asks for clicks in a window that is not there.
    if (app::zeich_state == 0) return;
    check_set(p->handz, 1);   // its own handler switches hand drawing on
    check_set(p->zeigen_t, 1);
    if (!edit_mode) track_edit_enter();
    p->track_titel->show();
}

void loesch_Click(int index) { loesch(index); }

void neu_WP_Click(int index) { neu_WP_run(index, punkt_value()); }

}   // namespace map
