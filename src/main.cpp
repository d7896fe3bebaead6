#include "app/entries.h"
#include "platform/vecstate.h"
#include "app/form1.h"
#include "app/shell.h"
#include "edit/waypoint.h"
#include "formats/formats.h"
#include "link/link.h"
#include "map/window/track_route.h"
#include "map/window/zeich_st.h"
#include "platform/paths.h"
#include "print/install.h"
#include "platform/ui.h"

#include <QApplication>
#include <exception>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    platform::vector_state_clear();
    qapp.setQuitOnLastWindowClosed(false);   // the program ends through the main window's exit
    if (argc > 1) platform::set_command_line(argv[1]);
    try {
        rlink::link_install();
        app::link_wire();
        formats::formats_register();
        edit::edit_install();
        app::edit_wire();
        map::track_route_install();
        map::map_window_install();
        print::print_install();
        app::Form1::instance().Form_Load();
    } catch (const std::exception& e) {
        // A failure during start-up ends the program with its message.
        platform::msgbox(e.what(), platform::vbCritical);
        return 1;
    }
    return qapp.exec();
}
