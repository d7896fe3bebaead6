// A clean map state with the map window and its panel installed (map_window_install), both
// unloaded and every hook emptied afterwards.
#pragma once

#include "map_util.h"

#include "app/shell.h"
#include "map/render/drawing.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"

namespace maptest {

class MapWindowBase : public MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        map::drawing_reset();
        app::zeich_state = 0;
        map::map_window_install();
    }
    void TearDown() override
    {
        map::zeich_st::unload();
        map::zeich::unload();
        map::drawing_reset();
        map::hook_map_window_visible = nullptr;
        map::hook_panel_get = nullptr;
        map::hook_sheet_scroll_show = nullptr;
        app::hooks.map_panel = nullptr;
        app::hooks.map_window = nullptr;
        app::zeich_state = 0;
        MapTest::TearDown();
    }
};

}   // namespace maptest
