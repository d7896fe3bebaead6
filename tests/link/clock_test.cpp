// The receiver's clock against the computer's, and the power-off commands.
#include "core/settings.h"
#include "core/times.h"
#include "link/ident.h"
#include "platform/comm.h"
#include "core/timezones.h"
#include "link/clock.h"
#include "link/hooks.h"
#include "link_fixture.h"
#include "platform/vb.h"
#include "support/user_locale.h"

using namespace test::rec;

namespace {

class ClockTest : public test::LinkTest {
protected:
    double pc = 0;                                   // the computer's clock in the test
    std::vector<double>& set_to = clock.date_sets;   // what the job set the computer's clock to
    bool& allow = clock.date_set_allowed;
    void SetUp() override
    {
        test::LinkTest::SetUp();
        rlink::clock_reset();
        core::timezones_reset();
        core::zone_text = core::zone_list = "+0";
        core::pc_time_set = false;
        pc = vb::date_serial(2026, 6, 15) + vb::time_serial(12, 0, 0);
    }
    void TearDown() override
    {
        rlink::clock_reset();
        core::timezones_reset();
        core::zone_text.clear();
        core::zone_list.clear();
        core::pc_time_set = false;
        test::LinkTest::TearDown();
    }
    // The computer's clock at `pc` and the receiver's clock `seconds` after it (UTC, the home
    // zone being UTC).
    void receiver_at(double seconds)
    {
        clock.date = pc;
        clock.date_at = clock.t;
        int y, mo, d, h, mi, s;
        vb::date_split(pc + seconds / 86400.0, y, mo, d, h, mi, s);
        sim->set_time(date_time(y, mo, d, h, mi, s));
    }
};

}   // namespace

TEST_F(ClockTest, ReceiverTimeFromTheBaseDay)
{
    sim->set_time(date_time(1989, 12, 31, 0, 0, 10));
    EXPECT_EQ(rlink::gar_time(), 10);
    sim->set_time(date_time(2000, 1, 1, 0, 0, 0));
    EXPECT_EQ(rlink::gar_time(), 315619200);   // date -u +%s of 2000-01-01 minus that of 1989-12-31
    sim->set_time("");                         // no answer
    EXPECT_EQ(rlink::gar_time(), 0);
}

TEST_F(ClockTest, ComparesAndSetsTheComputersClock)
{
    receiver_at(3);
    EXPECT_EQ(rlink::gar_time_sync(), core::lang_text(1560));
    EXPECT_TRUE(set_to.empty());
    EXPECT_TRUE(rlink::clock_checked);
    EXPECT_FALSE(rlink::garmin().PortOpen());

    rlink::clock_checked = false;
    receiver_at(120);
    EXPECT_EQ(rlink::gar_time_sync(), core::lang_text(1570, "+", "0:02:00"));
    ASSERT_EQ(set_to.size(), 1u);
    EXPECT_NEAR(set_to[0], pc + 120 / 86400.0, 1e-8);
    EXPECT_TRUE(rlink::clock_checked);

    // ten minutes behind: asked, and OK sets the clock back by the difference
    rlink::clock_checked = false;
    set_to.clear();
    receiver_at(-600);
    double t = pc - 600 / 86400.0;
    test::Scripted ui;
    ui.box(core::lang_text(1580, "-10", core::date_short(t) + " " + core::time_short(t)), platform::vbOK, true);
    EXPECT_EQ(rlink::gar_time_sync(), "");
    ASSERT_EQ(set_to.size(), 1u);
    EXPECT_NEAR(set_to[0], t, 1e-8);
    EXPECT_TRUE(rlink::clock_checked);
}

// The question that offers to set the computer's clock names the receiver's date and time in the
// user's regional form: the ASCII form of the pattern where the program's texts cannot hold the
// locale's digits, marks and AM/PM words (Arabic, Persian); Cancel leaves the clock alone.
TEST_F(ClockTest, TheClockQuestionIsReadableUnderTheUsersLocale)
{
    const std::pair<const char*, const char*> users[] = {{"de_DE", "15.06.26 11:50"},
                                                         {"ar_EG", "15/6/2026 11:50 AM"},
                                                         {"fa_IR", "2026/6/15 11:50"}};
    for (const auto& [locale, when] : users) {
        SCOPED_TRACE(locale);
        test::UserLocale user(locale);
        receiver_at(-600);
        test::Scripted ui;
        ui.box(core::lang_text(1580, "-10", when), platform::vbCancel, true);
        EXPECT_EQ(rlink::gar_time_sync(), "");
        EXPECT_TRUE(ui.done());
        EXPECT_TRUE(set_to.empty());
    }
}

TEST_F(ClockTest, TheHomeZoneAndTheLastSecondsOfTheDay)
{
    core::zone_text = "+1 L3 L10";   // summer time in June: two hours ahead of UTC
    receiver_at(-2 * 3600 + 2);
    EXPECT_EQ(rlink::gar_time_sync(), core::lang_text(1560));
    EXPECT_EQ(core::zone_list, "+0");   // the list's zone is left as it was

    core::zone_text = "+0";
    rlink::clock_checked = false;
    pc = vb::date_serial(2026, 6, 15) + vb::time_serial(23, 59, 50);
    receiver_at(8);   // 23:59:58
    EXPECT_EQ(rlink::gar_time_sync(), "");
    EXPECT_FALSE(rlink::clock_checked);
}

TEST_F(ClockTest, ASystemThatRefusesIsReportedNotTakenForSuccess)
{
    allow = false;
    receiver_at(60);
    test::Scripted ui;
    ui.box_text(1575, platform::vbOK);
    EXPECT_EQ(rlink::gar_time_sync(), "");
    EXPECT_FALSE(rlink::clock_checked);
}

TEST_F(ClockTest, TheTimeRequestGoesToAnIdentifiedReceiverInItsOwnNumbers)
{
    // Command_Data is packet 10 under L001 and 11 under L002; the time command is 5 under A010
    // and 20 under A011 (the receiver maker's protocol tables). Product_Rqst is 254.
    struct Case {
        std::vector<std::string> unit;
        bool silent;
        int pid, cmd;   // the time request (pid 0: none may go out)
    };
    const Case cases[] = {
        {{"P000", "L002", "A011", "A100", "D108"}, false, 11, 20},
        {{"P000", "L001", "A011", "A100", "D108"}, false, 10, 20},
        {{"P000", "L002", "A010", "A100", "D108"}, false, 11, 5},
        {{"P000", "L001", "A010", "A100", "D100"}, true, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.unit[1] + "/" + k.unit[2] + (k.silent ? " silent" : ""));
        // an earlier identification of another unit in this run does not stand for this one
        sim->set_silent(false);
        sim->set_protocols({"P000", "L001", "A010", "A100", "D100"});
        ASSERT_TRUE(rlink::gar_product(false).has_value());
        rlink::gar_port_close();
        sim->set_protocols(k.unit);
        sim->set_silent(k.silent);
        sim->clear_record();
        rlink::clock_checked = false;
        receiver_at(3);
        // a silent receiver gives "" without a word, as a time request without an answer does
        EXPECT_EQ(rlink::gar_time_sync(), k.silent ? "" : core::lang_text(1560));
        EXPECT_FALSE(rlink::garmin().PortOpen());
        std::vector<test::SimPacket> got;
        for (const auto& p : sim->received())
            if (p.id != 6 && p.id != 21) got.push_back(p);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front().id, 254);
        if (k.pid == 0) {
            for (const auto& p : got) EXPECT_EQ(p.id, 254);
            continue;
        }
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got.back(), (test::SimPacket{k.pid, u16(k.cmd)}));
        for (size_t i = 0; i + 1 < got.size(); ++i) EXPECT_EQ(got[i].id, 254);
    }
}

TEST_F(ClockTest, TheMenuOption)
{
    receiver_at(1);
    int checks = 0;
    rlink::hooks.pc_menu_check = [&](bool) { ++checks; };
    {
        test::Scripted ui;
        ui.box_text(1210, platform::vbCancel);
        rlink::pc_Click();
        EXPECT_FALSE(core::pc_time_set);
        EXPECT_EQ(checks, 2);
    }
    {
        test::Scripted ui;
        ui.box_text(1210, platform::vbOK).box_text(1560, platform::vbOK);
        rlink::pc_Click();
        EXPECT_TRUE(core::pc_time_set);
    }
    test::Scripted ui;
    rlink::pc_Click();   // switched off again: nothing asked
    EXPECT_FALSE(core::pc_time_set);
}

TEST_F(ClockTest, PowerOff)
{
    sim->set_protocols({"P000", "L001", "A011", "A100", "D100"});
    rlink::gar_product(false);   // the command protocol is known
    bool unloaded = false;
    rlink::hooks.main_unload = [&] { unloaded = true; };
    {
        test::Scripted ui;
        ui.box_text(1160, platform::vbNo);
        rlink::gar_off_Click();
    }
    EXPECT_FALSE(unloaded);
    EXPECT_FALSE(rlink::garmin().PortOpen());
    EXPECT_EQ(host_frames().back(), to_hex(frame(10, u16(26))));
    EXPECT_FALSE(sim->powered());

    sim->set_powered(true);
    rlink::gar_prot(1, 0) = 10;
    {
        test::Scripted ui;
        ui.box_text(1161, platform::vbOK);
        rlink::gar_off_panel_Click();
    }
    EXPECT_EQ(host_frames().back(), to_hex(frame(10, u16(8))));
    EXPECT_FALSE(rlink::garmin().PortOpen());
    {
        test::Scripted ui;
        ui.box_text(1160, platform::vbYes);
        rlink::gar_off_Click();
    }
    EXPECT_TRUE(unloaded);
}
