// Common set-up of the data-model tests: a fresh program folder (for the numbered texts), empty
// tables and empty hooks.
#pragma once

#include "core/hooks.h"
#include "core/tokenizer.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/waypoints.h"
#include "support/progdir.h"
#include "support/scripted.h"
#include "platform/vb.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace test {

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::make_unique<ProgramDir>();
        core::lang_reset();
        core::model_reset();
    }
    void TearDown() override
    {
        core::model_reset();
        dir_.reset();
    }

    // Appends a waypoint and returns its index.
    static int add_wp(const std::string& name, const std::string& comment = "", core::pos_rec p = {})
    {
        int i = core::wayp_anz + 1;
        core::wayp.resize(i + 1);
        core::wayp[i].set_name(name);
        core::wayp[i].set_comment(comment);
        core::wayp[i].set_pos(p);
        core::wayp_anz = i;
        return i;
    }

    // Appends a route record directly (no key checking).
    static int add_route(const std::string& name, const std::string& keys, int colour = 1)
    {
        core::rou_rec r;
        r.name = name;
        r.keys = keys;
        r.colour = int16_t(colour);
        core::rou.resize(core::rou_anz + 2);
        core::rou[++core::rou_anz] = r;
        return core::rou_anz;
    }

    // The test's program folder.
    const ProgramDir& dir() const { return *dir_; }

private:
    std::unique_ptr<ProgramDir> dir_;
};

}   // namespace test
