// The serial device list read from a folder laid out as the system's tty class: a fake tree of
// directories and links built by hand, shaped as the kernel lays out each kind of terminal.
#include "platform/comm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SerialList : public ::testing::Test {
protected:
    fs::path root = fs::temp_directory_path() / ("roamkit_tty_" + std::to_string(::getpid()));
    fs::path cls = root / "class" / "tty", devices = root / "devices", drivers = root / "drivers", dev = root / "dev";
    void SetUp() override
    {
        fs::remove_all(root);
        for (const auto& d : {cls, devices, drivers, dev}) fs::create_directories(d);
    }
    void TearDown() override { fs::remove_all(root); }

    // A device folder (relative to devices/) bound to `driver` ("" none).
    fs::path device(const std::string& rel, const std::string& driver)
    {
        const fs::path d = devices / rel;
        fs::create_directories(d);
        if (!driver.empty()) {
            fs::create_directories(drivers / driver);
            fs::create_directory_symlink(drivers / driver, d / "driver");
        }
        return d;
    }
    // A terminal in the class folder, its "device" link pointing at `parent` (none when empty).
    void terminal(const std::string& name, const fs::path& parent)
    {
        const fs::path t = parent.empty() ? devices / "virtual" / "tty" / name : parent / "tty" / name;
        fs::create_directories(t);
        if (!parent.empty()) fs::create_directory_symlink(parent, t / "device");
        fs::create_directory_symlink(t, cls / name);
        std::ofstream(dev / name) << "";   // a plain file: no port answers on it
    }
    std::vector<std::string> listed()
    {
        std::vector<std::string> r = platform::Comm::serial_devices(cls, dev);
        for (auto& s : r) s = fs::path(s).filename().string();
        std::sort(r.begin(), r.end());
        return r;
    }
};

}   // namespace

TEST_F(SerialList, TerminalsWithADeviceAndTheLinksAreListed)
{
    // consoles and pseudo-terminals have no device behind them
    terminal("tty1", {});
    terminal("console", {});
    terminal("ptmx", {});
    // a USB adapter: interface bound to its driver under the USB device
    terminal("ttyUSB0", device("usb1/1-1/1-1:1.0/ttyUSB0", "ftdi_sio"));
    terminal("ttyACM0", device("usb1/1-2/1-2:1.0", "cdc_acm"));
    // a built-in port found by plug and play (newer kernels: port and controller devices between)
    device("pnp0/00:00", "serial");
    terminal("ttyS0", device("pnp0/00:00/00:00:0/00:00:0.0", "port"));
    // Bluetooth, gadget and null-modem links have no device but are serial links
    terminal("rfcomm0", {});
    terminal("ttyGS0", {});
    terminal("tnt0", {});
    EXPECT_EQ(listed(), (std::vector<std::string>{"rfcomm0", "tnt0", "ttyACM0", "ttyGS0", "ttyS0", "ttyUSB0"}));
}

TEST_F(SerialList, An8250PortIsListedOnlyWhenItsHardwareAnswers)
{
    // The 8250 driver names every possible legacy port; here none answers (the device files are
    // plain files), in the older layout (the terminal's device is the driver's) and the newer one
    // (port and controller devices under the driver's platform device).
    terminal("ttyS1", device("platform/serial8250", "serial8250"));
    device("platform/serial8250b", "serial8250");
    terminal("ttyS2", device("platform/serial8250b/serial8250:0/serial8250:0.2", "port"));
    terminal("ttyUSB1", device("usb2/2-1/2-1:1.0", "pl2303"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"ttyUSB1"}));
}

TEST_F(SerialList, AMissingFolderListsNothing)
{
    EXPECT_TRUE(platform::Comm::serial_devices(root / "nowhere", dev).empty());
}
