// Port choice and search, and the mapping of port numbers to devices.
#include "app/op.h"
#include "link/garmin_prop.h"
#include "link/port.h"
#include "link_fixture.h"
#include "platform/comm.h"
#include "platform/cp1252.h"
#include "platform/profile.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

using test::LinkTest;

namespace {

// Fixture for choosing, searching and naming ports; it logs every change to the port menu's check
// marks and reads the settings file in the test folder directly.
class PortTest : public LinkTest {
protected:
    // One entry per call to the menu check hook, in call order, as (port number, checked);
    // checked() keeps only the numbers that were turned on.
    std::vector<std::pair<int, bool>> checks;

    void SetUp() override
    {
        LinkTest::SetUp();
        // No system ports by default, so devices come only from the COMn keys and the fixture's
        // simulator; a test can install its own list.
        platform::Comm::set_system_ports_source([] { return std::vector<std::string>{}; });
        rlink::hooks.menu_com_check = [this](int i, bool on) { checks.emplace_back(i, on); };
        // Starts from 0, the same value a cancelled search must leave behind.
        rlink::gar_port = 0;
    }
    void TearDown() override
    {
        // A null source removes the stub so later tests don't see an empty port list.
        platform::Comm::set_system_ports_source(nullptr);
        rlink::Garmin_prop::unload();
        // Runs pending deleteLater deletions so the unloaded dialog is destroyed before the base
        // teardown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LinkTest::TearDown();
    }
    void map(int n, const std::string& dev) const
    {
        // Writes COMn=device in [Main]; for example, map(4, "/dev/ttyUSB7") writes
        // COM4=/dev/ttyUSB7.
        platform::profile_write(dir.file("roamkit.ini"), "Main", "COM" + std::to_string(n), dev);
    }
    std::string port_of(const std::string& section) const
    {
        return platform::profile_get(dir.file("roamkit.ini"), section, "Port", "<none>");
    }
    std::vector<int> checked() const
    {
        std::vector<int> v;
        for (auto [i, on] : checks)
            if (on) v.push_back(i);
        return v;
    }
    // The search from the port menu, answered OK; returns the properties dialog's message.
    std::string search()
    {
        std::string msg;
        test::Scripted ui;
        // Question 1180 is answered OK so the search runs; the job window is shown and the
        // properties dialog is accepted once its message has been read.
        ui.box_text(1180, platform::vbOK);
        ui.modal("op", app::Op::run_shown);
        ui.modal("Garmin_prop", [&](QWidget* w) {
            msg = platform::from_q(static_cast<rlink::Garmin_prop*>(w)->msg->text());
            return platform::ModalAccepted;
        });
        // Entry 9 starts the search, while the other tests pass a port number to pick that port
        // directly.
        rlink::menu_com_Click(9);
        return msg;
    }
    std::string raw_port_line(const std::string& section) const
    {
        std::string ini = dir.read("roamkit.ini");
        size_t s = ini.find("[" + section + "]");
        if (s == std::string::npos) return "";
        size_t p = ini.find("Port=", s);
        // Keeps the stored text exactly as written, up to the line's carriage return, so tests can
        // check its layout, such as "Port= 3".
        return p == std::string::npos ? "" : ini.substr(p, ini.find('\r', p) - p);
    }
};

}   // namespace

TEST_F(PortTest, PortNumbersNameDevices)
{
    map(4, "/dev/ttyUSB7");
    platform::Comm::set_system_ports_source([] { return std::vector<std::string>{"/dev/ttyS1", "/dev/ttyS0"}; });
    // A COMn key in the settings file gives the device; numbers without a key fall back to the
    // system list (2) or the simulator (3), and 5 has neither, so it gives empty text.
    EXPECT_EQ(platform::Comm::device_for(4), "/dev/ttyUSB7");
    EXPECT_EQ(platform::Comm::device_for(2), "/dev/ttyS1");
    EXPECT_EQ(platform::Comm::device_for(3), sim->path());
    EXPECT_EQ(platform::Comm::device_for(5), "");
    // The caption adds the device in parentheses only when one is known.
    EXPECT_EQ(rlink::port_menu_caption(4), "COM&4  (/dev/ttyUSB7)");
    EXPECT_EQ(rlink::port_menu_caption(5), "COM&5");
}

TEST_F(PortTest, ChoosingAPortIdentifiesStoresAndOffersItToEveryProfile)
{
    platform::profile_write(dir.file("roamkit.ini"), "Main", "Pr_0", "Standard");
    platform::profile_write(dir.file("roamkit.ini"), "Main", "Pr_1", "Zweit");
    // Two profiles exist (Pr_0 and Pr_1), so the choice is offered to both.
    rlink::profil_max = 1;
    std::string msg;
    test::Scripted ui;
    ui.modal("Garmin_prop", [&](QWidget* w) {
        msg = platform::from_q(static_cast<rlink::Garmin_prop*>(w)->msg->text());
        return platform::ModalAccepted;
    });
    // Yes to question 1181 stores the port in every profile, not only the current one.
    ui.box_text(1181, platform::vbYes);
    rlink::menu_com_Click(3);
    EXPECT_EQ(rlink::gar_port, 3);
    EXPECT_EQ(rlink::garmin().CommPort(), 3);
    EXPECT_NE(msg.find("GPS SIM Software Version 3.61"), std::string::npos);
    EXPECT_EQ(checked(), std::vector<int>{3});
    // Eight check calls in all, only port 3 turned on.
    EXPECT_EQ(checks.size(), 8u);
    EXPECT_EQ(raw_port_line("Standard"), "Port= 3");
    EXPECT_EQ(raw_port_line("Zweit"), "Port= 3");
}

TEST_F(PortTest, TheSearchPassesOverMissingPortsAndFindsTheReceiver)
{
    // Every mapped port except 2 points to a missing file, so the search must pass over failures
    // to reach the simulator.
    for (int n : {8, 7, 6, 5, 4, 3, 1}) map(n, "/nonexistent/port" + std::to_string(n));
    sim->map_port(2);
    std::string msg = search();
    EXPECT_EQ(rlink::gar_port, 2);
    EXPECT_EQ(checked(), std::vector<int>{2});
    EXPECT_EQ(port_of("Standard"), "2");
    EXPECT_NE(msg.find("COM2"), std::string::npos);
    EXPECT_EQ(app::Op::instance().anz_text(), core::lang_text(2370, 2));
}

TEST_F(PortTest, CancelAtTheQuestionChangesNothing)
{
    rlink::gar_port = 3;
    test::Scripted ui;
    // Cancel here must leave the port, the menu, the settings file and the connection untouched.
    ui.box_text(1180, platform::vbCancel);
    rlink::menu_com_Click(9);
    EXPECT_EQ(rlink::gar_port, 3);
    EXPECT_TRUE(checks.empty());
    EXPECT_EQ(port_of("Standard"), "<none>");
    EXPECT_FALSE(rlink::garmin().PortOpen());
}

TEST_F(PortTest, ACancelledSearchLeavesNoPort)
{
    // the cancel button pressed before the first port is tried
    app::job_register("COM", [](const std::string&) {
        // Pressing cancel before the search starts sets the abort flag before any port is tried:
        // no port is chosen, 0 is stored, and nothing is sent.
        app::Op::instance().Abbr->click();
        rlink::gar_port_suchen();
    });
    std::string msg = search();
    EXPECT_EQ(rlink::gar_port, 0);
    EXPECT_TRUE(checked().empty());
    EXPECT_EQ(raw_port_line("Standard"), "Port= 0");
    EXPECT_EQ(msg, core::lang_text(1110) + "\r\n" + core::lang_text(1130));
    EXPECT_TRUE(sim->received_raw().empty());
}

// The devices behind the port numbers come from the settings file the program uses for every
// other key, not from a "roamkit.ini" that happens to lie in the program folder; the port chosen
// is stored in the same file.
TEST_F(PortTest, TheDevicesComeFromTheOneSettingsFile)
{
    map(4, "/dev/not-this-one");
    const std::filesystem::path other = dir.file("elsewhere.ini");
    platform::set_settings_file(other);
    struct Restore {
        ~Restore() { platform::set_settings_file({}); }
    } restore;
    ASSERT_EQ(core::ini_path(), other);
    platform::profile_write(other, "Main", "COM4", "/dev/ttyUSB7");
    // The port is mapped only in the other file, so finding the simulator proves roamkit.ini in
    // the program folder was ignored.
    platform::profile_write(other, "Main", "COM3", sim->path());
    EXPECT_EQ(platform::Comm::device_for(4), "/dev/ttyUSB7");
    EXPECT_EQ(rlink::port_menu_caption(4), "COM&4  (/dev/ttyUSB7)");
    test::Scripted ui;
    ui.modal("Garmin_prop", [&](QWidget*) { return platform::ModalAccepted; });
    rlink::menu_com_Click(3);
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(platform::profile_get(other, "Standard", "Port"), "3");
    EXPECT_FALSE(sim->received_frames().empty());
}

// A port that cannot be opened is told in the program's language, in both languages: through
// the port menu (German), and as the control reports it (English).
TEST_F(PortTest, APortThatCannotBeOpenedIsToldInTheProgramsLanguage)
{
    const std::string dev = dir.file("no-such-device").string();
    map(5, dev);
    core::lang_akt = 0;
    // Message 9461 gets the port name, the device path converted to CP1252, and reason 9469.
    const std::string told = core::lang_text(9461, "COM5", platform::utf8_to_1252(dev), core::lang_text(9469));
    EXPECT_NE(told.find("kann nicht"), std::string::npos);
    {
        test::Scripted ui;
        // The box must show exactly this German text and is answered OK.
        ui.box(told, platform::vbOK, true);
        ui.modal("Garmin_prop", [&](QWidget*) { return platform::ModalAccepted; });
        rlink::menu_com_Click(5);
        EXPECT_TRUE(ui.done());
    }
    core::lang_akt = 1;
    std::string what;
    try {
        rlink::garmin().CommPort(5);
        rlink::garmin().PortOpen(true);
    } catch (const vb::Error& e) {
        // 8010 is the error number the control raises when the port cannot be opened.
        EXPECT_EQ(e.number(), 8010);
        what = e.what();
    }
    EXPECT_EQ(what, "The port COM5 (" + platform::utf8_to_1252(dev) + ") cannot be opened: the device does not exist");
    try {
        // Output on a port that never opened raises its own "not open" text.
        rlink::garmin().Output("x");
    } catch (const vb::Error& e) {
        what = e.what();
    }
    EXPECT_EQ(what, "The port COM5 is not open.");
    // Switches back to German before the test ends.
    core::lang_akt = 0;
}
