#include "platform/vecstate.h"
#include "app/form1.h"
#include "platform/paths.h"
#include "print/program.h"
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
        print::program_install();
        app::Form1::instance().Form_Load();
    } catch (const std::exception& e) {
        // A failure during start-up ends the program with its message.
        platform::msgbox(e.what(), platform::vbCritical);
        return 1;
    }
    return qapp.exec();
}
