// A clean map state with the map window and its panel installed (map_window_install), both
// unloaded and every hook emptied afterwards.
#pragma once

#include "map_util.h"

#include "map/render/drawing.h"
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
        map_window_uninstall();
        MapTest::TearDown();
    }
};

}   // namespace maptest
