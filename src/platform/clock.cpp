/*
 * Provides the system's Clock and the one seam every time query goes through. clock() returns a
 * clock installed by set_clock(), or the static SystemClock when none is installed.
 * mono_seconds(), wait_events(), pause() and the vb day functions all read it. Date values count
 * days since 1899-12-30, with the time of day as a fraction.
 */
#include "platform/clock.h"

#include "platform/ui.h"
#include "platform/vb.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QEventLoop>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

namespace {

class SystemClock : public Clock {
public:
    double seconds() override
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }

    double local_date() override
    {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        std::tm lt{};
        localtime_r(&ts.tv_sec, &lt);
        double secs = lt.tm_hour * 3600.0 + lt.tm_min * 60.0 + lt.tm_sec + ts.tv_nsec / 1e9;
        return vb::date_serial(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday) + secs / 86400.0;
    }

    double utc_date() override
    {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        // 25569 days separate 1899-12-30 from the Unix epoch, so tv_sec 86400 gives 25570.0.
        return (double(ts.tv_sec) + ts.tv_nsec / 1e9) / 86400.0 + 25569.0;
    }

    bool set_local_date(double date) override
    {
        int y, mo, d, h, mi, s;
        vb::date_split(date, y, mo, d, h, mi, s);
        QDateTime t(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
        // A date that does not exist in local time is refused before the system clock is touched.
        if (!t.isValid()) return false;
        timespec ts{};
        // tv_nsec stays 0, so the clock is set to whole seconds.
        ts.tv_sec = static_cast<time_t>(t.toSecsSinceEpoch());
        return clock_settime(CLOCK_REALTIME, &ts) == 0;
    }

    void wait(double max_seconds) override
    {
        // The wait is rounded up to whole milliseconds and capped at an hour: 0.0014 s gives 2 ms.
        int ms = max_seconds <= 0 ? 0 : int(std::min(max_seconds, 3600.0) * 1000.0 + 0.999);
        // With no application object there is no event loop, so a plain sleep is used.
        if (!QCoreApplication::instance()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return;
        }
        if (ms == 0) {
            do_events();
            return;
        }
        // The timer's event ends the blocking processEvents at the deadline even when nothing else
        // arrives.
        QTimer wake;   // an event at the latest after `max_seconds`
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        wake.start(ms);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        do_events();
    }
};

SystemClock g_system;
Clock* g_clock = nullptr;

}   // namespace

Clock& clock() { return g_clock ? *g_clock : g_system; }
void set_clock(Clock* c) { g_clock = c; }

double mono_seconds() { return clock().seconds(); }
void wait_events(double seconds) { clock().wait(seconds); }

void pause(double seconds, const std::function<bool()>& stop)
{
    const double end = mono_seconds() + seconds;
    // The time is read again after each wait because wait returns early when an event comes. With
    // seconds <= 0 the loop does not wait at all.
    for (double now = mono_seconds(); now < end; now = mono_seconds()) {
        wait_events(end - now);
        if (stop && stop()) return;
    }
}

}   // namespace platform

// The VB day clock functions (declared in vb.h) read the seam too.
namespace vb {

double now() { return platform::clock().local_date(); }
double date_today() { return std::floor(now()); }
// The fraction of the day times 86400: a date of 45000.75 gives 64800 seconds.
double timer() { return std::fmod(now(), 1.0) * 86400.0; }

}   // namespace vb
