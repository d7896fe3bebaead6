// The route editor's limit line for a route one point longer than the receiver takes (a splice
// or a route sent from another list may be longer): it reads right for one, in German and in
// English ("<1 Punkte zu viel>" / "<1 points too many>" read wrong).
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/waypoints.h"
#include "edit/route_list.h"
#include "platform/cp1252.h"
#include "support/progdir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class RouteLimitOne : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::make_unique<test::ProgramDir>();
        resets();
    }
    void TearDown() override
    {
        resets();
        dir_.reset();
    }
    static void resets()
    {
        core::lang_akt = 0;
        core::lang_reset();
        core::model_reset();
        core::routes_reset();
        core::settings_reset();
    }
    std::unique_ptr<test::ProgramDir> dir_;
};

}   // namespace

TEST_F(RouteLimitOne, OnePointTooManyReadsRight)
{
    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang == 0 ? "German" : "English");
        core::lang_akt = lang;
        core::max_wp_rou = 3;
        for (const char* n : {"A", "B"}) {
            const int i = core::wayp_anz + 1;
            core::wayp.resize(size_t(i + 1));
            core::wayp[i].set_name(n);
            core::wayp[i].set_pos({0, int32_t(1000000 * i)});
            core::wayp_anz = i;
        }
        core::rou.resize(1);
        core::rou[0] = core::rou_rec();
        core::rou[0].name = "TOUR";
        for (const char* n : {"A", "B", "A", "B"}) core::rou[0].keys += std::string(n) + "     $";
        core::rou_anz = 0;
        const auto v = edit::route_list_build(0, 3, false);
        const std::string last = platform::w1252_to_utf8(v.lines.back());
        EXPECT_NE(last.find('1'), std::string::npos) << last;
        EXPECT_EQ(last.find("1 Punkte"), std::string::npos) << last;
        EXPECT_EQ(last.find("1 points"), std::string::npos) << last;
        core::model_reset();
        core::routes_reset();
    }
}
