// What the benchmarks share: message boxes that are only counted (a real one would wait for a
// click), the offscreen application that runs the program's jobs, and the datum file beside the
// program.
#pragma once

#include "core/datum_file.h"
#include "platform/vecstate.h"
#include "geo/datum.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

// Every box counts as a failure of the run; its text goes to stderr.
class NoBoxes : public platform::Dialogs {
public:
    int boxes = 0;
    int msgbox(const std::string& t, int, const std::string&) override
    {
        std::fprintf(stderr, "box: %s\n", t.c_str());
        ++boxes;
        return platform::vbOK;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string&) override
    {
        ++boxes;
        return "";
    }
    void beep() override {}
    int show_modal(QWidget*) override
    {
        ++boxes;
        return platform::ModalRejected;
    }
    [[noreturn]] void end_program(int code) override { std::exit(code); }
};

// Runs the registered benchmarks in an offscreen application whose program folder (with the
// language file) is one up from the benchmarks, with `dialogs` in place of the boxes.
inline void run_offscreen(int argc, char** argv, platform::Dialogs& dialogs)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    platform::vector_state_clear();
    platform::set_program_dir(
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()).parent_path());
    platform::set_dialogs(&dialogs);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// Reads Datum.ini from the program folder or the one above (made the current folder) and
// selects the start datum; false when there is none.
inline bool datum_file_beside()
{
    for (auto dir : {platform::program_dir(), platform::program_dir().parent_path()}) {
        std::error_code ec;
        if (std::filesystem::exists(dir / "Datum.ini", ec)) {
            std::filesystem::current_path(dir, ec);
            core::datum_file_read();
            geo::datum_select_start();
            return true;
        }
    }
    return false;
}

}   // namespace bench
