// The start of a benchmark program that runs the program's code: an offscreen application, the
// program folder one above the benchmark's (build/), the given dialog answers, the datum file
// read from the program folder, then the benchmarks.
#pragma once

#include "platform/vecstate.h"
#include "core/datum_file.h"
#include "geo/datum.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

inline int bench_main(int argc, char** argv, platform::Dialogs* answers, const std::function<void()>& setup = {})
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    platform::set_program_dir(
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()).parent_path());
    platform::set_dialogs(answers);
    if (setup) setup();
    std::filesystem::current_path(platform::program_dir());   // Datum.ini and the texts are read from there
    core::datum_file_read();
    geo::datum_select_start();
    benchmark::Initialize(&argc, argv);
    platform::vector_state_clear();   // Qt's start-up leaves the vector state dirty
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
