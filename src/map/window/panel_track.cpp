// The panel's commands on the current track point and the marked range.
#include "map/window/panel_cmds.h"

#include "app/shell.h"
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
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace map {

namespace {

void marker_off() { mark_show(-1, -1, false, std::nullopt, false); }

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

int punkt_value() { return panel_ctl.punkt_index ? panel_ctl.punkt_index->value() : track_cur; }

void st_menu_show(bool show)
{
    if (panel_ctl.Bereich) panel_ctl.Bereich->menuAction()->setVisible(show);
    if (panel_ctl.loeschen) panel_ctl.loeschen->menuAction()->setVisible(show);
}

void menus_show(bool show)
{
    if (hook_st_menu_show) hook_st_menu_show(show);
    else st_menu_show(show);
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
        } else if (from == to) {
            from = to = 0;   // a single point is no range
        }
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
    if (pt_fill_busy || !panel_ctl.Pause) return;
    const int cur = punkt_value();
    if (cur > core::track_anz || cur < 0) {
        platform::beep();
        return;
    }
    const bool checked = panel_ctl.Pause->isChecked();
    core::track_changed = true;
    core::track_pts[size_t(cur)].pause = false;
    marker_off();
    if (core::track_sel_to > 0) {
        core::track_range_hide();
        mark_bereich(1, -1, -1);
    }
    mark_bereich(checked ? 2 : 3, cur > 0 ? cur - 1 : 0, cur);
    // the first point of the track always keeps its break
    core::track_pts[size_t(cur)].pause = cur == 0 || checked;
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
    edit_mode = true;
    if (zeich_st::loaded()) {
        zeich_st& p = zeich_st::instance();
        p.zeich_pu->show();
        p.zeich_pu->raise();
        p.auto_pan->show();
    }
    if (panel_ctl.punkt_index) panel_ctl.punkt_index->setMaximum(std::max(core::track_anz, 0));
    menus_show(true);
    auswert();
}

void m_hand_Click()
{
    if (app::zeich_state == 0 && zeich_st::loaded()) zeich_st::instance().OK_Click(0);
    QCheckBox* handz = zeich_st::loaded() ? zeich_st::instance().findChild<QCheckBox*>("handz") : nullptr;
    if (handz) handz->setChecked(true);   // its own handler switches hand drawing on
    else handz_Click(1);
    if (zeich_st::loaded()) zeich_st::instance().zeigen_t->setChecked(true);
    if (!edit_mode) track_edit_enter();
    if (panel_ctl.track_titel) panel_ctl.track_titel->show();
}

void loesch_Click(int index) { loesch(index); }

void neu_WP_Click(int index) { neu_WP_run(index, punkt_value()); }

}   // namespace map
