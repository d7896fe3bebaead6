// Common set-up of the core tests: a fresh program folder, every global of the settings, time
// and symbol services back to its start state, and German texts.
#pragma once

#include "core/map_settings.h"
#include "core/settings.h"
#include "core/symbols.h"
#include "core/timezones.h"
#include "platform/fileio.h"
#include "support/progdir.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <memory>

namespace test {

class CoreEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::make_unique<ProgramDir>();
        reset_all();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override
    {
        reset_all();
        QLocale::setDefault(QLocale::c());
        platform::fail_write_after.reset();
        dir.reset();
    }
    static void reset_all()
    {
        core::settings_reset();
        core::map_settings_reset();
        core::timezones_reset();
        core::symbols_reset();
    }
    std::string ini() const { return dir->read("roamkit.ini"); }
    std::unique_ptr<ProgramDir> dir;
};

}   // namespace test
