// Every window class of the program for the tests that sweep all windows, and their fixture: the
// windows the start does not unload itself are unloaded at the end of each test.
#pragma once

#include "wiring_env.h"

#include "app/about.h"
#include "app/help.h"
#include "app/op.h"
#include "app/op2.h"
#include "app/sellang.h"
#include "edit/choosers.h"
#include "edit/einfueg_q.h"
#include "edit/routen.h"
#include "edit/such.h"
#include "edit/waypoint.h"
#include "formats/selfil.h"
#include "link/garmin_prop.h"
#include "map/window/t_to_r.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "print/selfont.h"
#include "print/selprinter.h"

#include <functional>
#include <map>
#include <string>

namespace allwin {

// Every window class of the program (the classes made through platform::SingleInstance), loaded
// as it loads when first opened.
inline const std::map<std::string, std::function<void()>>& windows()
{
    static const std::map<std::string, std::function<void()>> w = {
        {"Form1", [] { app::Form1::instance(); }},
        {"WAYPOINT", [] { edit::WAYPOINT::instance(); }},
        {"Routen", [] { edit::Routen::instance(); }},
        {"such", [] { edit::such::instance(); }},
        {"selwp", [] { edit::selwp::instance(); }},
        {"selrou", [] { edit::selrou::instance(); }},
        {"SelTrack", [] { edit::SelTrack::instance(); }},
        {"einfueg_q", [] { edit::einfueg_q::instance(); }},
        {"HelpWindow", [] { app::HelpWindow::instance(); }},
        {"About", [] { app::About::instance(); }},
        {"Op", [] { app::Op::instance(); }},
        {"Op2", [] { app::Op2::instance(); }},
        {"sellang", [] { app::sellang::instance(); }},
        {"selfil", [] { formats::selfil::instance(); }},
        {"Garmin_prop", [] { rlink::Garmin_prop::instance(); }},
        {"zeich", [] { map::zeich::instance(); }},
        {"zeich_st", [] { map::zeich_st::instance(); }},
        {"T_to_R", [] { map::T_to_R::instance(); }},
        {"T_to_R2", [] { map::T_to_R2::instance(); }},
        {"selfont", [] { print::selfont::instance(); }},
        {"Selprinter", [] { print::Selprinter::instance(); }},
    };
    return w;
}

class AllWindowsTest : public WiringTest {
protected:
    void TearDown() override
    {
        app::About::unload();
        app::Op::unload();
        app::Op2::unload();
        app::sellang::unload();
        app::HelpWindow::unload();
        rlink::Garmin_prop::unload();
        print::selfont::unload();
        print::Selprinter::unload();
        WiringTest::TearDown();
    }
};

}   // namespace allwin
