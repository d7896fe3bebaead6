// The serial port menu's eight captions as the main window's start-up makes them: each caption
// names the device of its port number. Before, each caption enumerated the system's serial
// devices anew (eight enumerations per start-up); now the list is enumerated once and kept until
// the port menu opens. Both ways on this machine's real device list; beside them one enumeration
// through Qt's device database (how the list was made before) and one through the tty class folder
// (how it is made now).
#include "bench_app.h"

#include "link/port.h"
#include "platform/comm.h"

#include <QSerialPortInfo>
#include <benchmark/benchmark.h>

#include <string>

namespace {

bench::NoBoxes boxes;

// Eight captions, the device list enumerated before each (as every caption did before).
void BM_PortCaptionsEnumeratingEach(benchmark::State& st)
{
    for (auto _ : st)
        for (int n = 1; n <= 8; ++n) {
            platform::Comm::system_ports_refresh();
            benchmark::DoNotOptimize(rlink::port_menu_caption(n));
        }
}
BENCHMARK(BM_PortCaptionsEnumeratingEach)->Unit(benchmark::kMillisecond);

// Eight captions on one enumeration (the start-up now).
void BM_PortCaptionsOneEnumeration(benchmark::State& st)
{
    for (auto _ : st) {
        platform::Comm::system_ports_refresh();
        for (int n = 1; n <= 8; ++n) benchmark::DoNotOptimize(rlink::port_menu_caption(n));
    }
}
BENCHMARK(BM_PortCaptionsOneEnumeration)->Unit(benchmark::kMillisecond);

// One enumeration through Qt's device database.
void BM_EnumerationThroughQtsDeviceDatabase(benchmark::State& st)
{
    for (auto _ : st) benchmark::DoNotOptimize(QSerialPortInfo::availablePorts());
}
BENCHMARK(BM_EnumerationThroughQtsDeviceDatabase)->Unit(benchmark::kMillisecond);

// One enumeration through the tty class folder.
void BM_EnumerationThroughTheTtyClassFolder(benchmark::State& st)
{
    for (auto _ : st) benchmark::DoNotOptimize(platform::Comm::serial_devices("/sys/class/tty", "/dev"));
}
BENCHMARK(BM_EnumerationThroughTheTtyClassFolder)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    bench::run_offscreen(argc, argv, boxes);
    return 0;
}
