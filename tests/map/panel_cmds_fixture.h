// Common set-up of the map panel command tests: a fresh program folder, the panel loaded with its
// hooks installed, a track of points 10 s apart, track edit on, and a fake clock.
#pragma once

#include "panel_fixture.h"

#include "app/hooks.h"
#include "app/shell.h"
#include "core/hooks.h"
#include "core/track.h"
#include "formats/trackjobs.h"
#include "link/live.h"
#include "map/render/drawing.h"
#include "map/window/edit_track.h"
#include "map/window/panel_cmds.h"
#include "map/window/track_eval.h"
#include "map/window/track_mark.h"
#include "map/window/track_route.h"
#include "map/window/track_tools.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "support/fake_clock.h"
#include "support/scripted.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace paneltest {

// What the panel's track commands fill besides the frame's own hooks.
inline void panel_cmds_clear()
{
    map::hook_routes_made = nullptr;
    map::hook_new_wp_drawn = nullptr;
    formats::trackjobs_reset();
    rlink::live_reset();
    map::play_run = 0;
    map::cal_mode = false;
}

class PanelTest : public maptest::PanelTest {
protected:
    test::FakeClock clock;
    map::zeich_st* p = nullptr;

    void SetUp() override
    {
        panel_cmds_clear();
        maptest::PanelTest::SetUp();
        p = &map::zeich_st::instance();
        map::edit_mode = true;
    }
    void TearDown() override
    {
        maptest::PanelTest::TearDown();
        panel_cmds_clear();
        map::edit_mode = false;
    }
    // n points 0.001 degrees apart going east, `dt` seconds apart from time 1000 (0: no times);
    // the point scroll bar runs over them.
    static void make_track(int n, int dt = 10)
    {
        core::track_resize(n - 1);
        for (int i = 0; i < n; ++i) {
            core::track_rec& r = core::track_pts[size_t(i)];
            r = core::track_rec{};
            r.pos = {maptest::semi(50.0), maptest::semi(8.0 + 0.001 * i)};
            r.time = dt ? 1000 + dt * i : 0;
            r.pause = i == 0;
            r.section_col = 0;
            r.alt = -32768;
            r.eff_col = 1;
        }
        core::track_changed = false;
        core::track_sel_from = core::track_sel_to = 0;
        map::zeich_st::instance().punkt_index->setMaximum(n - 1);
        map::zeich_st::instance().punkt_index->setValue(0);
    }
    static void current(int i) { map::zeich_st::instance().punkt_index->setValue(i); }
    // Track edit opened on a track of n points, and points from..to removed through the removal
    // menu (the report answered OK), which keeps an undo copy.
    void edit_and_delete(int n, int from, int to)
    {
        make_track(n);
        p->Edit_t->click();
        ASSERT_TRUE(map::edit_mode);
        core::track_sel_from = from, core::track_sel_to = to;
        {
            test::Scripted ui;
            ui.box_text(4810);
            p->loesch[0]->trigger();
        }
        ASSERT_EQ(core::track_anz, n - 1 - (to - from + 1));
        ASSERT_TRUE(p->loesch[6]->isEnabled());
    }
};

}   // namespace paneltest
