// A damaged own waypoint file read up to its damage: the message that tells what was kept before
// it (text 2525) reads right for one waypoint and one route, in German and in English ("1
// Wegpunkte und 1 Routen davor" / "the 1 waypoints and 1 routes before" read wrong).
#include "core/wayp_box.h"
#include "edit/einfueg_q.h"
#include "formats/wpjobs.h"
#include "formats_fixture.h"
#include "platform/cp1252.h"
#include "wp_bytes.h"

using test::Bytes;

namespace {

// Notes every box and answers it with OK.
struct Boxes : test::Scripted {
    std::vector<std::string> seen;
    int msgbox(const std::string& text, int, const std::string&) override
    {
        seen.push_back(text);
        return platform::vbOK;
    }
};

class ReadStopOne : public test::FormatsTest {
protected:
    void TearDown() override
    {
        core::lang_akt = 0;
        FormatsTest::TearDown();
    }
};

}   // namespace

TEST_F(ReadStopOne, WhatWasKeptBeforeTheDamageReadsRightForOne)
{
    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang == 0 ? "German" : "English");
        core::lang_akt = lang;
        reset_tables();
        // one waypoint, one route through it, then a record of an unknown kind (the damage)
        Bytes b = test::wp_head203("Potsdam", "UTM", "+2 L3 L10", 3, "BASE", 111, 222, 25000, "Alpine huts");
        test::wp_w203(b, "HUT1", "first hut", 1000, 2000, 3000, 40, 2 * 256 + 7, 1200);
        test::wp_r200(b, "Tour", "HUT1  $", 3, "5$", "$", "up$");
        b.ch('W').fixed("X", 6).i16(-7);
        dir().write("one.wp", b.str());
        core::selfil_name = path("one.wp");
        core::wp_fmt = "Waypoints";
        Boxes s;
        expect_job(s);
        run_job("W_O");
        EXPECT_EQ(core::wayp_anz, 0);
        EXPECT_EQ(core::rou_anz, 0);
        ASSERT_EQ(s.seen.size(), 1u);
        const std::string t = platform::w1252_to_utf8(s.seen[0]);
        EXPECT_EQ(t.find("1 Wegpunkte"), std::string::npos) << t;
        EXPECT_EQ(t.find("1 Routen"), std::string::npos) << t;
        EXPECT_EQ(t.find("1 waypoints"), std::string::npos) << t;
        EXPECT_EQ(t.find("1 routes"), std::string::npos) << t;
    }
}
