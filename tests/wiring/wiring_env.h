// The program as main() starts it: a fresh program folder with a settled profile, a fake clock,
// the program's own start-up installation (print::program_install, the function main() runs)
// and the main window's Form_Load, offscreen. Nothing of the program's wiring is replaced.
#pragma once

#include "app/program_env.h"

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

// The program's start-up installation and its tear-down are those of progtest::ProgramTest; this
// fixture adds the settled profile and runs the start-up.
class WiringTest : public progtest::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // The settled profile: the start-up asks nothing but the about box and then offers the
        // waypoint file to open (the file dialog, cancelled).
        settled_ini();
        test::Scripted s;
        expect_about(s);
        s.modal("selfil", [](QWidget*) { return platform::ModalRejected; });
        start(s);
    }
};
