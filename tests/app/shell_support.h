// Common ground of the shell tests: a fresh program folder, clean shell globals and a fake clock
// whose waits jump ahead in small steps and run scheduled actions on the way.
#pragma once

#include "app/form1.h"
#include "app/shell.h"
#include "core/globals.h"
#include "core/lang.h"
#include "platform/ui.h"
#include "support/progdir.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace shelltest {

class FakeClock {
public:
    double t = 1000;
    double step = 0.05;   // the longest jump of one wait: how often a waiting loop looks around

    void install()
    {
        app::clock_seconds = [this] { return t; };
        app::idle = [this](double max) { wait(max); };
    }
    // Runs `f` when the clock reaches `when` during a wait.
    void at(double when, std::function<void()> f) { actions_.emplace(when, std::move(f)); }
    bool pending() const { return !actions_.empty(); }

private:
    void wait(double max)
    {
        double to = t + std::min(max, step);
        if (!actions_.empty()) to = std::min(to, actions_.begin()->first);
        t = std::max(t, to);
        while (!actions_.empty() && actions_.begin()->first <= t) {
            auto f = std::move(actions_.begin()->second);
            actions_.erase(actions_.begin());
            f();
        }
        platform::do_events();
    }
    std::multimap<double, std::function<void()>> actions_;
};

class ShellTest : public ::testing::Test {
protected:
    test::ProgramDir dir;
    FakeClock clock;
    void SetUp() override
    {
        app::shell_reset();
        core::op_abort = false;
        clock.install();
    }
    void TearDown() override
    {
        app::shell_reset();
        app::Form1::unload();
        core::op_abort = false;
    }
};

}  // namespace shelltest
