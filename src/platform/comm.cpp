#include "platform/comm.h"

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/vb.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <algorithm>
#include <optional>

namespace platform {

Comm::Comm(QObject* parent) : QObject(parent) {}

Comm::~Comm()
{
    if (sp_) sp_->close();
}

void Comm::CommPort(int n)
{
    if (PortOpen()) throw vb::Error(8005, "Port already open");
    if (n < 1 || n > 16) throw vb::Error(8002, "Invalid port number");
    port_ = n;
}

bool Comm::PortOpen() const { return sp_ && sp_->isOpen(); }

namespace {

std::function<std::vector<std::string>()> ports_source;
std::optional<std::vector<std::string>> ports_kept;

}   // namespace

std::vector<std::string> Comm::system_ports()
{
    if (!ports_kept) {
        std::vector<std::string> out;
        if (ports_source) out = ports_source();
        else
            for (const auto& info : QSerialPortInfo::availablePorts())
                out.push_back(info.systemLocation().toStdString());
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
    std::string dev = profile_get(program_dir() / "roamkit.ini", "Main", key);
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
    if (PortOpen()) throw vb::Error(8005, "Port already open");
    std::string dev = device_for(port_);
    if (dev.empty()) throw vb::Error(8002, "Invalid port number");
    if (!sp_) {
        sp_ = new QSerialPort(this);
        connect(sp_, &QSerialPort::readyRead, this, [this] { ready_read(); });
        connect(sp_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
            if (e == QSerialPort::ResourceError) failed();
        });
    }
    sp_->setPortName(QString::fromStdString(dev));
    if (!sp_->open(QIODevice::ReadWrite)) {
        std::string why = sp_->errorString().toStdString();
        throw vb::Error(8010, "The port COM" + std::to_string(port_) + " (" + dev + ") cannot be opened: " + why);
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
    if (!PortOpen()) throw vb::Error(8018, "Operation valid only when the port is open");
    qint64 n = sp_->write(bytes.data(), qint64(bytes.size()));
    if (n > 0) written_ += n;
    if (n != qint64(bytes.size())) throw vb::Error(8020, "Error writing to the port COM" + std::to_string(port_));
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
