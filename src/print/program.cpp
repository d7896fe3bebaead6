/*
 * Runs each subsystem's install step in one fixed sequence, with the link and editing installs
 * each followed by their app wiring and the print install last.
 */
#include "print/program.h"

#include "app/entries.h"
#include "app/shell.h"
#include "edit/waypoint.h"
#include "formats/formats.h"
#include "link/link.h"
#include "map/window/track_route.h"
#include "map/window/zeich_st.h"
#include "print/install.h"

namespace print {

void program_install()
{
    rlink::link_install();
    app::link_wire();
    formats::formats_register();
    edit::edit_install();
    app::edit_wire();
    map::track_route_install();
    map::map_window_install();
    print_install();
}

}   // namespace print
