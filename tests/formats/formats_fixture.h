// Common ground of the file-format tests: a fresh program folder, clean tables, settings and
// shell, the file jobs registered, a plain list window (ListState) in place of the main window,
// and a clock that stands still unless a test moves it.
#pragma once

#include "app/op.h"
#include "app/op2.h"
#include "app/shell.h"
#include "core/files.h"
#include "core/globals.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "formats/formats.h"
#include "formats/listwin.h"
#include "platform/fileio.h"
#include "platform/ui.h"
#include "support/progdir.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace test {

class FormatsTest : public ::testing::Test {
protected:
    std::unique_ptr<ProgramDir> dir;
    formats::ListState lw;
    double now = 1000;
    std::function<void()> on_clock;   // runs at every reading of the clock

    void SetUp() override
    {
        dir = std::make_unique<ProgramDir>();
        core::lang_reset();
        core::model_reset();
        core::settings_reset();
        core::timezones_reset();
        core::files_reset();
        core::massstab = 50000;
        core::op_abort = false;
        app::shell_reset();
        formats::formats_reset();
        formats::set_list_window(&lw);
        app::clock_seconds = [this] {
            if (on_clock) on_clock();
            return now;
        };
        formats::formats_register();
        platform::fail_write_after.reset();
    }
    void TearDown() override
    {
        platform::fail_write_after.reset();
        formats::formats_reset();
        app::shell_reset();
        core::model_reset();
        core::files_reset();
        core::settings_reset();
        dir.reset();
    }

    std::string path(const std::string& name) const { return dir->file(name).string(); }

    // Appends a waypoint to the table.
    static int add_wp(const std::string& name, const std::string& comment = "", core::pos_rec p = {}, int32_t time = 0,
                      int16_t prox = 0, int16_t symb = 0, int16_t disp = 0, int16_t alt = -32768)
    {
        int i = core::wayp_anz + 1;
        core::wayp.resize(i + 1);
        core::wayp[i].set_name(name);
        core::wayp[i].set_comment(comment);
        core::wayp[i].set_pos(p);
        core::wayp[i].time = time;
        core::wayp[i].prox = prox;
        core::wayp[i].symb = symb;
        core::wayp[i].disp_mode = disp;
        core::wayp[i].alt = alt;
        core::wayp_anz = i;
        return i;
    }
    static int add_route(const std::string& name, const std::string& keys, int colour = 1)
    {
        core::rou_rec r;
        r.name = name;
        r.keys = keys;
        r.colour = int16_t(colour);
        core::rou.resize(size_t(core::rou_anz + 2));
        core::rou[size_t(++core::rou_anz)] = r;
        return core::rou_anz;
    }

    // Runs a job the way the program does (the job window's modal show runs it); the boxes the
    // job shows must have been added to `s` after the call to expect_job.
    static void expect_job(Scripted& s) { s.modal("op", app::Op::run_shown); }
    static std::string run_job(const std::string& code) { return app::job_run(code); }
};

}  // namespace test
