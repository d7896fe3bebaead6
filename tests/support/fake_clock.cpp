#include "support/fake_clock.h"

#include "platform/ui.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

namespace test {

FakeClock::FakeClock() : before_(&platform::clock()) { platform::set_clock(this); }

FakeClock::~FakeClock()
{
    if (&platform::clock() == this) platform::set_clock(before_);
}

void FakeClock::add_peer(Peer* p)
{
    peers_.push_back(p);
    p->time_is(t);
}

void FakeClock::remove_peer(Peer* p) { peers_.erase(std::remove(peers_.begin(), peers_.end(), p), peers_.end()); }

double FakeClock::seconds()
{
    if (on_read) on_read();
    return t;
}

bool FakeClock::set_local_date(double d)
{
    date_sets.push_back(d);
    if (!date_set_allowed) return false;
    date = d;
    date_at = t;
    return true;
}

void FakeClock::tell_time()
{
    if (told_ == t) return;
    told_ = t;
    for (Peer* p : peers_) p->time_is(t);
}

long FakeClock::delivered()
{
    long n = 0;
    for (Peer* p : peers_) n += p->delivered();
    return n;
}

// Handles events until every peer is settled. The peers run in threads of their own, so this
// takes real time, but only as long as they need: nothing here depends on how long that is, and
// there is no bound (a broken peer that never settles is ended by the test runner's time-out).
void FakeClock::settle()
{
    tell_time();
    platform::do_events();
    if (peers_.empty()) return;
    for (;;) {
        bool all = true;
        for (Peer* p : peers_) all = all && p->settled();
        if (all) break;
        if (QCoreApplication::instance()) {
            QTimer wake;
            wake.setSingleShot(true);
            wake.start(1);
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    platform::do_events();
}

void FakeClock::wait(double max_seconds)
{
    const long before = delivered();
    settle();
    if (delivered() != before) return;   // something came: the waiting loop looks at it first
    double to = t + std::min(std::max(max_seconds, 0.0), step);
    if (!actions_.empty()) to = std::min(to, actions_.begin()->first);
    for (Peer* p : peers_) to = std::min(to, std::max(t, p->next_due()));
    t = std::max(t, to);
    while (!actions_.empty() && actions_.begin()->first <= t) {
        auto f = std::move(actions_.begin()->second);
        actions_.erase(actions_.begin());
        f();
    }
    settle();
}

}   // namespace test
