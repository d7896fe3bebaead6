// The program's start in a fresh process, as a user pays it: the same steps as main() (the
// application, the start-up installation, the main window's load handler, which shows the
// window), then the events until the shown window has been painted, then the end. Timed from
// outside (bench/startup.sh), beside bare_window, a plain Qt main window shown the same way.
//
//   startup_job FOLDER   FOLDER is the program folder (data files, roamkit.res, roamkit.ini)
//
// The about box at the start is accepted; every other modal window (the open command's file
// choice that follows the window's appearance) is cancelled and every message box answered OK,
// its text written to stderr.
#include "app/form1.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "platform/vecstate.h"
#include "print/program.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

class Answers : public platform::Dialogs {
public:
    int msgbox(const std::string& t, int, const std::string&) override
    {
        std::fprintf(stderr, "box: %s\n", t.c_str());
        return platform::vbOK;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string&) override { return ""; }
    void beep() override {}
    int show_modal(QWidget* w) override
    {
        const bool about = std::string(w->metaObject()->className()) == "app::About";
        if (!about) std::fprintf(stderr, "modal: %s\n", w->metaObject()->className());
        return about ? platform::ModalAccepted : platform::ModalRejected;
    }
    [[noreturn]] void end_program(int code) override { std::exit(code); }
};

}   // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: startup_job PROGRAM_FOLDER\n");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qapp(argc, argv);
    platform::vector_state_clear();
    qapp.setQuitOnLastWindowClosed(false);
    platform::set_program_dir(argv[1]);
    Answers answers;
    platform::set_dialogs(&answers);
    try {
        print::program_install();
        app::Form1::instance().Form_Load();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "start-up failed: %s\n", e.what());
        return 1;
    }
    if (!app::Form1::instance().isVisible()) {
        std::fprintf(stderr, "the main window is not shown\n");
        return 1;
    }
    // The events that paint the shown window, then the end at once (quitting the application
    // would close the window, which runs the program's own exit with its settings writes).
    QTimer::singleShot(0, &qapp, [&qapp] { qapp.exit(0); });
    qapp.exec();
    std::fflush(nullptr);
    std::_Exit(0);
}
