// Helpers of the map tests: a clean geodesy and map state in a fresh program folder, and the
// reference tables of tests/fixtures/map (lines "inputs | outputs", '#' lines name the command).
#pragma once

#include "core/lang.h"
#include "core/map_settings.h"
#include "core/waypoints.h"
#include "geo/geo_util.h"
#include "geo/postext.h"
#include "app/form1.h"
#include "app/shell.h"
#include "formats/selfil.h"
#include "map/render/drawing.h"
#include "map/render/mapstate.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "core/track.h"

#include <sstream>
#include <string>
#include <vector>

namespace maptest {

using geotest::deg;
using geotest::metres;
using geotest::pos;
using geotest::semi;

class MapTest : public geotest::GeoTest {
protected:
    void SetUp() override
    {
        GeoTest::SetUp();
        map::map_render_reset();
        core::track_reset();
        core::map_opts = core::MapOptions{};
        core::wayp = core::WaypTable{};
        core::wayp_anz = -1;
    }
    void TearDown() override
    {
        map::map_render_reset();
        core::track_reset();
        core::map_opts = core::MapOptions{};
        core::wayp = core::WaypTable{};
        core::wayp_anz = -1;
        core::lang_akt = 0;
        // The windows of the program that the map's commands open: the job windows, the file
        // chooser and the main window the job window places itself at.
        app::shell_reset();
        formats::selfil_reset();
        app::Form1::unload();
        GeoTest::TearDown();
    }
    // A view: origin corner and opposite corner in degrees, the zone fixed from its centre, a
    // sheet of w x h units at margin `off`.
    void view(double lat0, double lon0, double lat1, double lon1, int32_t scale = 50000, int w = 200, int h = 140,
              int off = 10)
    {
        map::view_lat0 = semi(lat0);
        map::view_lon0 = semi(lon0);
        map::view_lat1 = semi(lat1);
        map::view_lon1 = semi(lon1);
        map::view_mid = {semi((lat0 + lat1) / 2), semi((lon0 + lon1) / 2)};
        std::string z, e, n;
        geo::pos_to_grid_text(map::view_mid, z, e, n, 0);   // the drawing fixes the zone once
        map::zeich_scale = scale;
        map::draw_w = float(w);
        map::draw_h = float(h);
        map::sheet_off_x = int16_t(off);
        map::sheet_off_y = int16_t(off);
        map::sheet_scroll_x = int16_t(w - 2 * off);
        map::sheet_scroll_y = int16_t(h - 2 * off);
    }
};

// Unloads the map window and its panel and empties the hooks that map_window_install() set.
inline void map_window_uninstall()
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
}

struct Row {
    std::vector<double> in, out;
};

inline std::vector<Row> table(const std::string& name)
{
    std::vector<Row> r;
    std::istringstream is(test::read_fixture("map/" + name));
    std::string line;
    while (std::getline(is, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto bar = line.find(" | ");
        Row row;
        std::istringstream a(line.substr(0, bar)), b(line.substr(bar + 3));
        for (double v; a >> v;) row.in.push_back(v);
        for (double v; b >> v;) row.out.push_back(v);
        r.push_back(row);
    }
    return r;
}

}   // namespace maptest
