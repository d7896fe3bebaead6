#include "app/shell.h"

#include "app/about.h"
#include "app/op.h"
#include "app/op2.h"
#include "app/zorder.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

namespace app {

double shell_seconds() { return clock_seconds ? clock_seconds() : vb::mono_seconds(); }

void shell_idle(double max_seconds)
{
    if (idle) {
        idle(max_seconds);
        return;
    }
    int ms = std::clamp(int(max_seconds * 1000 + 0.5), 1, 100);
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // Sleep until an event comes or the time is up, then handle what came.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    platform::do_events();
}

void shell_pause(double seconds, const std::function<bool()>& stop)
{
    double end = shell_seconds() + seconds;
    for (double now = shell_seconds(); now < end; now = shell_seconds()) {
        shell_idle(end - now);
        if (stop && stop()) return;
    }
}

void shell_reset()
{
    progress_w = progress_h = 0;
    mouse_win = 0;
    op2_height = 0;
    diag_once = false;
    serial_close = nullptr;
    map_panel = nullptr;
    map_window = nullptr;
    map_button_held = nullptr;
    send_chosen = nullptr;
    zeich_state = 0;
    cal_mode = false;
    hook_cal_end = nullptr;
    bring_to_front = nullptr;
    clock_seconds = nullptr;
    idle = nullptr;
    jobs_clear();
    zorder_reset();
    About::unload();
    Op::unload();
    Op2::unload();
}

}  // namespace app
