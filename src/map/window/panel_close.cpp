// Closing the map and the Edit Track frame, and opening a route of the panel's list in the route
// editor.
#include "map/window/cal_state.h"
#include "map/window/panel_cmds.h"

#include "app/form1.h"
#include "app/op2.h"
#include "app/shell.h"
#include "app/zorder.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/routes.h"
#include "core/track.h"
#include "edit/routen.h"
#include "link/live.h"
#include "map/render/drawing.h"
#include "map/window/edit_track.h"
#include "map/window/track_mark.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace map {

namespace {

// The hand drawing box cleared; its own handling ends hand drawing.
void handz_clear()
{
    if (zeich_st* p = panel_loaded()) check_set(p->handz, 0);
    else handz_Click(0);
}

}   // namespace

void panel_close()
{
    // A calibration in progress ends as its own cancel ends it: unsaved changes only after the
    // question, and the panel stays open when the user keeps them.
    if (cal_mode && !changes_may_go()) return;
    rlink::pos_stop = true;
    zeich_st& p = zeich_st::instance();
    p.print_controls_hide();
    p.OK[0]->setFocus();
    if (app::zeich_state != 0 && zeich::loaded()) zeich::instance().hide();
    p.zeich_pu->hide();
    p.hide();
    app::zeich_state = 0;
    edit_mode = false;
    handz_clear();
    menus_show(false);
    core::map_open = false;
    if (app::Op2::loaded()) app::Op2::instance().hide();
    core::map_settings_write();
    if (cal_mode) cal_drop();   // without writing its file; the next drawing reads the stored one
    app::zorder_wait(0, 0.5);
}

void schliess_pu_Click()
{
    if (play_run != 0) play_run = 0;
    if (hook_map_window_visible && hook_map_window_visible()) marker_off();
    if (zeich_st::loaded()) zeich_st::instance().zeich_pu->hide();
    if (core::track_sel_to > 0) core::track_range_hide();   // put aside, not forgotten
    edit_mode = false;
    handz_clear();
    menus_show(false);
    mark_bereich(1, core::track_sel_from, core::track_sel_to);
    if (zeich_st::loaded()) {
        zeich_st::instance().play_speed->hide();
        zeich_st::instance().auto_pan->hide();
    }
}

void Routen_m_DblClick(int row)
{
    core::rou_win_open = true;
    edit::Routen& r = edit::Routen::instance();
    if (!r.isVisible()) r.route_combo_fill();
    {
        const QSignalBlocker block(r.Route);
        r.Route->setCurrentIndex(row);
    }
    r.Route_Click(row);   // its own handling makes that route the current one
    r.show();
    if (app::Form1::loaded()) app::Form1::instance().R_W_einfueg->setVisible(true);
}

}   // namespace map
