// Common set-up of the track tool tests: a fresh program folder (texts), an empty track with
// every tool's state and hooks back at the start, track edit on, scripted boxes.
#pragma once

#include "core/lang.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "core/datum_file.h"
#include "geo/datum.h"
#include "map/window/edit_track.h"
#include "map/window/track_tools.h"
#include "map/window/track_delete.h"
#include "map/window/track_eval.h"
#include "map/window/track_mark.h"
#include "support/progdir.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

#include <memory>

namespace test {

inline void track_tools_reset()
{
    core::track_reset();
    map::track_mark_reset();
    map::track_eval_reset();
    map::edit_track_reset();
    map::tool_hooks = map::TrackToolHooks{};
    map::track_cur = 0;
}

class TrackTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::make_unique<ProgramDir>();
        core::lang_reset();
        geo::geo_reset();
        core::datum_file_read();
        geo::datum_select_start();
        track_tools_reset();
        map::tool_hooks.edit_mode = [] { return true; };
        map::tool_hooks.undo_enable = [this](bool on) { undo_enabled = on; };
    }
    void TearDown() override
    {
        track_tools_reset();
        geo::geo_reset();
        dir_.reset();
    }

    // A track of n points, one second apart from time 1000, 0.001 degree steps east.
    static void make_track(int n)
    {
        map::track_resize(n - 1);
        for (int i = 0; i < n; ++i) {
            map::track_rec& r = map::track_pts[size_t(i)];
            r.pos = {573855353, 137200344 + i * 11930};
            r.time = 1000 + i;
            r.alt = int16_t(100 + i);
            r.eff_col = 1;
        }
        map::track_pts[0].section_col = 1;
        map::track_pts[0].pause = true;
    }

    bool undo_enabled = false;
    std::unique_ptr<ProgramDir> dir_;
};

}   // namespace test
