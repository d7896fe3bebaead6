// The serial-communications control: a port number, opened and closed through PortOpen, bytes
// written with Output and read with Input, and a receive callback OnComm that runs (with
// CommEvent 2) once at least RThreshold bytes are waiting. 9600 baud, 8 data bits, no parity,
// one stop bit.
//
// Port number n names a device: the [Main] key "COMn" of the program's settings file
// (platform::settings_file()) when it is set (COM1=/dev/ttyUSB0), otherwise the n-th serial port
// the system lists (sorted by name). The failures' texts are the program's numbered texts.
#pragma once

#include "platform/vb.h"

#include <QObject>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QSerialPort;

namespace platform {

// Receive event number of CommEvent.
constexpr int comEvReceive = 2;

class Comm : public QObject {
    Q_OBJECT
public:
    explicit Comm(QObject* parent = nullptr);
    ~Comm() override;

    int CommPort() const { return port_; }
    void CommPort(int n);   // error 8005 while the port is open

    bool PortOpen() const;
    void PortOpen(bool open);   // errors 8002 (no such port) and 8010 (cannot be opened)

    int RThreshold() const { return rthreshold_; }
    void RThreshold(int n) { rthreshold_ = n < 0 ? 0 : n; }

    void Output(const std::string& bytes);   // error 8018 while closed, 8020 when writing fails
    std::string Input();                     // every byte waiting; "" while closed
    int CommEvent() const { return event_; }

    // Runs when at least the receive threshold of bytes is waiting (CommEvent() is then comEvReceive).
    std::function<void()> OnComm;

    // The device that port number n stands for ("" when there is none).
    static std::string device_for(int n);
    // The system's serial devices, sorted. The system is asked once (enumerating the devices
    // takes milliseconds) and the list kept until system_ports_refresh(), which the port menu
    // calls when it opens.
    static std::vector<std::string> system_ports();
    static void system_ports_refresh();
    // Test seam: where the list comes from instead of the system (nullptr: the system); setting
    // it drops the kept list.
    static void set_system_ports_source(std::function<std::vector<std::string>()> source);
    // The serial devices named by a folder laid out as /sys/class/tty, as devices of `dev_dir`
    // (unsorted): each terminal with a device behind it (a built-in 8250-type port only when its
    // hardware answers), and Bluetooth, gadget and null-modem links; no consoles or pseudo-terminals.
    static std::vector<std::string> serial_devices(const std::filesystem::path& tty_class,
                                                   const std::filesystem::path& dev_dir);

    // The device of the open port ("" while closed).
    const std::string& device() const { return device_; }

    // Bytes handed to the device and bytes taken from it since the control was made (those
    // read but not yet taken with Input included): what a test's clock watches to know that
    // nothing is on its way.
    long long bytes_written() const { return written_; }
    long long bytes_received() const;

    // The time one byte takes on the line towards the device (out) and from it (in): 10 bits
    // (start, 8 data, stop) at the port's 9600 baud. Test seam: a simulated line that hands the
    // bytes of a direction over at once (a pseudo-terminal without pacing) sets 0 for it.
    double byte_time_out() const { return byte_out_; }
    double byte_time_in() const { return byte_in_; }
    void set_line_byte_times(double out, double in)
    {
        byte_out_ = out;
        byte_in_ = in;
    }
    static constexpr double byte_time_9600 = 10.0 / 9600.0;

private:
    vb::Error already_open() const;
    static vb::Error no_such_port(int n);
    void ready_read();
    void failed();
    void close_port();

    QSerialPort* sp_ = nullptr;
    int port_ = 1;
    int rthreshold_ = 0;
    int event_ = 0;
    std::string device_;
    long long written_ = 0, taken_ = 0;
    double byte_out_ = byte_time_9600, byte_in_ = byte_time_9600;
};

}   // namespace platform
