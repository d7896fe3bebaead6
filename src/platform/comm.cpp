#include "platform/comm.h"

#include "platform/cp1252.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QSerialPort>
#include <algorithm>
#include <filesystem>
#include <optional>

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

Comm::Comm(QObject* parent) : QObject(parent) {}

Comm::~Comm()
{
    if (sp_) sp_->close();
}

void Comm::CommPort(int n)
{
    if (PortOpen()) throw already_open();
    if (n < 1 || n > 16) throw no_such_port(n);
    port_ = n;
}

bool Comm::PortOpen() const { return sp_ && sp_->isOpen(); }

namespace {

std::function<std::vector<std::string>()> ports_source;

// The failures of the port, in the program's language.
std::string com_name(int n) { return "COM" + std::to_string(n); }

}   // namespace

vb::Error Comm::already_open() const
{
    return vb::Error(8005, numbered_text_or(9463, "The port # is open already.", {com_name(port_)}));
}

vb::Error Comm::no_such_port(int n)
{
    return vb::Error(8002, numbered_text_or(9462, "There is no port #.", {com_name(n)}));
}

namespace {
std::optional<std::vector<std::string>> ports_kept;

// A built-in 8250-type port is in the list only when its hardware is there (the driver names
// every possible one): the port reports a known type.
bool serial8250_present(const std::string& dev)
{
    const int fd = ::open(dev.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    serial_struct info{};
    const bool ok = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return ok;
}

}   // namespace

// Reading the folder directly costs a few dozen file look-ups where the system's device database
// walks thousands of files (most of the program's start-up time besides Qt's own).
std::vector<std::string> Comm::serial_devices(const std::filesystem::path& tty_class,
                                              const std::filesystem::path& dev_dir)
{
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(tty_class, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string dev = (dev_dir / name).string();
        const bool link = name.rfind("rfcomm", 0) == 0 || name.rfind("ttyGS", 0) == 0 || name.rfind("tnt", 0) == 0;
        std::error_code e2;
        const fs::path device = it->path() / "device";
        if (!link && !fs::exists(device, e2)) continue;
        if (!link) {
            // the driver of the device, or (newer kernels put a port and its controller between the
            // terminal and the hardware) of the device two levels up
            fs::path at = fs::canonical(device, e2);
            bool is_8250 = false;
            for (int up = 0; up < 3 && !e2 && !at.empty(); ++up, at = at.parent_path()) {
                std::error_code e3;
                if (fs::read_symlink(at / "driver", e3).filename() == "serial8250") is_8250 = true;
            }
            if (is_8250 && !serial8250_present(dev)) continue;
        }
        out.push_back(dev);
    }
    return out;
}

std::vector<std::string> Comm::system_ports()
{
    if (!ports_kept) {
        std::vector<std::string> out;
        out = ports_source ? ports_source() : serial_devices("/sys/class/tty", "/dev");
        std::sort(out.begin(), out.end());
        ports_kept = std::move(out);
    }
    return *ports_kept;
}

void Comm::system_ports_refresh() { ports_kept.reset(); }

void Comm::set_system_ports_source(std::function<std::vector<std::string>()> source)
{
    ports_source = std::move(source);
    ports_kept.reset();
}

std::string Comm::device_for(int n)
{
    if (n < 1) return "";
    std::string key = "COM" + std::to_string(n);
    std::string dev = profile_get(settings_file(), "Main", key);
    if (!dev.empty()) return dev;
    auto ports = system_ports();
    if (size_t(n) <= ports.size()) return ports[size_t(n) - 1];
    return "";
}

void Comm::PortOpen(bool open)
{
    if (!open) {
        close_port();
        return;
    }
    if (PortOpen()) throw already_open();
    std::string dev = device_for(port_);
    if (dev.empty()) throw no_such_port(port_);
    if (!sp_) {
        sp_ = new QSerialPort(this);
        connect(sp_, &QSerialPort::readyRead, this, [this] { ready_read(); });
        connect(sp_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
            if (e == QSerialPort::ResourceError) failed();
        });
    }
    sp_->setPortName(QString::fromStdString(dev));
    if (!sp_->open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError e = sp_->error();
        const std::string why = e == QSerialPort::PermissionError ? numbered_text_or(9468, "access denied")
                                : e == QSerialPort::DeviceNotFoundError
                                    ? numbered_text_or(9469, "the device does not exist")
                                    : numbered_text_or(9470, "the device cannot be used (#)",
                                                       {from_q(sp_->errorString())});
        throw vb::Error(8010, numbered_text_or(9461, "The port # (#) cannot be opened: #",
                                               {com_name(port_), utf8_to_1252(dev), why}));
    }
    sp_->setBaudRate(QSerialPort::Baud9600);
    sp_->setDataBits(QSerialPort::Data8);
    sp_->setParity(QSerialPort::NoParity);
    sp_->setStopBits(QSerialPort::OneStop);
    sp_->setFlowControl(QSerialPort::NoFlowControl);
    device_ = dev;
    event_ = 0;
}

void Comm::Output(const std::string& bytes)
{
    if (!PortOpen()) throw vb::Error(8018, numbered_text_or(9464, "The port # is not open.", {com_name(port_)}));
    qint64 n = sp_->write(bytes.data(), qint64(bytes.size()));
    if (n > 0) written_ += n;
    if (n != qint64(bytes.size()))
        throw vb::Error(8020, numbered_text_or(9465, "Writing to the port # failed.", {com_name(port_)}));
    sp_->flush();
}

std::string Comm::Input()
{
    if (!PortOpen()) return "";
    QByteArray a = sp_->readAll();
    taken_ += a.size();
    return std::string(a.constData(), size_t(a.size()));
}

void Comm::ready_read()
{
    if (!PortOpen() || rthreshold_ <= 0) return;
    if (sp_->bytesAvailable() < rthreshold_) return;
    event_ = comEvReceive;
    if (OnComm) OnComm();
}

void Comm::failed()
{
    // The device went away (unplugged, or the other end of a pseudo-terminal closed): the port
    // counts as closed, so that the next exchange opens it again and reports what it finds.
    close_port();
}

void Comm::close_port()
{
    if (sp_ && sp_->isOpen()) {
        taken_ += sp_->bytesAvailable();   // read from the device, dropped with the port
        sp_->close();
    }
    device_.clear();
}

long long Comm::bytes_received() const { return taken_ + (PortOpen() ? sp_->bytesAvailable() : 0); }

}   // namespace platform
