// The program as main() starts it: a fresh program folder with a settled profile, a fake clock,
// the program's own start-up installation (print::program_install, the function main() runs)
// and the main window's Form_Load, offscreen. Nothing of the program's wiring is replaced.
#pragma once

#include "app/mainwin_support.h"

#include "app/hooks.h"
#include "core/hooks.h"
#include "edit/hooks.h"
#include "formats/trackjobs.h"
#include "link/hooks.h"
#include "link/live.h"
#include "map/render/drawing.h"
#include "map/render/mapstate.h"
#include "map/window/edit_track.h"
#include "map/window/track_eval.h"
#include "map/window/track_mark.h"
#include "map/window/track_tools.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "print/install.h"
#include "print/program.h"

class WiringTest : public mainwin::MainWinTest {
protected:
    void SetUp() override
    {
        MainWinTest::SetUp();
        map::drawing_reset();
        map::map_render_reset();
        print::program_install();
        // The settled profile: the start-up asks nothing but the about box and then offers the
        // waypoint file to open (the file dialog, cancelled).
        settled_ini();
        test::Scripted s;
        expect_about(s);
        s.modal("selfil", [](QWidget*) { return platform::ModalRejected; });
        start(s);
    }
    void TearDown() override
    {
        map::zeich_st::unload();
        map::zeich::unload();
        map::drawing_reset();
        map::map_render_reset();
        map::track_mark_reset();
        map::track_eval_reset();
        map::edit_track_reset();
        print::print_reset();
        MainWinTest::TearDown();
        core::hooks_reset();
        rlink::hooks_reset();
        edit::hooks_reset();
        app::hooks_reset();
    }
};
