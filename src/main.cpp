#include "platform/vecstate.h"
#include "app/form1.h"
#include "app/shell.h"
#include "platform/application.h"
#include "platform/paths.h"
#include "print/program.h"
#include "platform/ui.h"

#include <exception>

int main(int argc, char** argv)
{
    // The application object guards every event the loop hands out (platform::Application).
    platform::Application qapp(argc, argv);
    platform::vector_state_clear();
    qapp.setQuitOnLastWindowClosed(false);   // the program ends through the main window's exit
    if (argc > 1) platform::set_command_line(argv[1]);
    try {
        print::program_install();
        app::Form1::instance().Form_Load();
    } catch (const std::exception& e) {
        // A failure during start-up ends the program with its message.
        platform::msgbox(e.what(), platform::vbCritical);
        return 1;
    }
    // The last guard: what escapes the loop all the same ends it, after the offer to save.
    return app::event_loop_run();
}
