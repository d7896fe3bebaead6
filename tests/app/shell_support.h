// Common ground of the shell tests: a fresh program folder, clean shell globals and a fake clock
// whose waits jump ahead in small steps and run scheduled actions on the way.
#pragma once

#include "app/form1.h"
#include "app/shell.h"
#include "core/globals.h"
#include "core/lang.h"
#include "link/hooks.h"
#include "platform/ui.h"
#include "support/fake_clock.h"
#include "support/progdir.h"

#include <gtest/gtest.h>

namespace shelltest {

using FakeClock = test::FakeClock;

class ShellTest : public ::testing::Test {
protected:
    test::ProgramDir dir;
    FakeClock clock;
    void SetUp() override
    {
        app::shell_reset();
        core::op_abort = false;
    }
    void TearDown() override
    {
        app::shell_reset();
        rlink::hooks_reset();   // app::link_wire() fills some of them
        app::Form1::unload();
        core::op_abort = false;
    }
};

}   // namespace shelltest
