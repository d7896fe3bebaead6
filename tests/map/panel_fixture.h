// The map panel loaded offscreen in a fresh program folder with a profile "Test", its hooks
// installed, and everything it touches put back afterwards.
#pragma once

#include "map_util.h"

#include "app/shell.h"
#include "app/zorder.h"
#include "core/hooks.h"
#include "core/map_settings.h"
#include "core/settings.h"
#include "core/track.h"
#include "link/hooks.h"
#include "map/render/drawing.h"
#include "map/window/edit_track.h"
#include "map/window/track_eval.h"
#include "map/window/track_mark.h"
#include "map/window/track_tools.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/cp1252.h"

#include <QCheckBox>
#include <QLineEdit>

namespace maptest {

// Clears the shared state before the profile is set and the window is installed. Teardown unloads
// both windows before clearing again, so every test starts from the defaults.
class PanelTest : public MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        // clean() empties every hook table, so it must run before map_window_install(); otherwise
        // the hooks that install sets would be wiped.
        clean();
        core::profil_akt = "Test";
        map::map_window_install();
    }
    void TearDown() override
    {
        map::zeich_st::unload();
        map::zeich::unload();
        clean();
        core::profil_akt.clear();
        MapTest::TearDown();
    }
    static void clean()
    {
        map::drawing_reset();
        core::map_settings_reset();
        core::track_reset();
        map::track_mark_reset();
        map::track_eval_reset();
        map::edit_track_reset();
        map::tool_hooks = map::TrackToolHooks{};
        map::panel_command_hooks = map::PanelCommandHooks{};
        map::track_cur = 0;
        map::hook_map_window_visible = nullptr;
        map::hook_panel_get = nullptr;
        map::hook_panel_put = nullptr;
        map::hook_sheet_scroll_show = nullptr;
        app::hooks = app::Hooks{};
        rlink::hooks_reset();   // app::link_wire() fills some of them
        core::hooks_reset();
        app::zeich_state = 0;
        app::mouse_win = 0;
        app::zorder_reset();
        core::st_sel = 0;
        core::st_sel2 = false;
        core::speed_filter = 0;
    }
    static map::zeich_st& panel() { return map::zeich_st::instance(); }
    static int v(const QCheckBox* b) { return map::check_value(b); }
    static std::string text(const QLineEdit* f) { return platform::from_q(f->text()); }
    // A track of n points, one minute apart, 0.001 degree steps east.
    static void make_track(int n)
    {
        // track_resize() is given the last index, n - 1, and the loop below fills indexes 0 to n -
        // 1.
        core::track_resize(n - 1);
        for (int i = 0; i < n; ++i) {
            core::track_rec& r = core::track_pts[size_t(i)];
            // Only the second coordinate grows, by 11930 for each point; point 3, for example, is
            // at 137200344 + 35790.
            r.pos = {573855353, 137200344 + i * 11930};
            // Times run 1000, 1060, 1120 and so on, 60 apart.
            r.time = 1000 + 60 * i;
            // Only point 0 starts a section.
            r.section_col = i == 0 ? 1 : 0;
        }
        // The track built here does not count as changed.
        core::track_changed = false;
    }
};

}   // namespace maptest
