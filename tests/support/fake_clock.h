// A clock that only moves when the program waits (or the test moves it): installed as the
// platform's clock for its lifetime (the clock before it comes back afterwards), so no test waits
// real seconds or depends on machine load.
//
// A wait first lets everything that runs beside the program settle (the receiver simulator on
// its pseudo-terminal: every byte the program wrote taken and answered, every byte due delivered
// and handled by the event loop); when that brought something, the wait returns at once and the
// clock stands still. Otherwise the clock jumps ahead to the earliest of the wait's end, the next
// scheduled action, the next moment a peer has something to do, and `step` (how often a waiting
// loop looks around), runs the actions due, and lets the peers settle again.
#pragma once

#include "platform/clock.h"

#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace test {

class FakeClock : public platform::Clock {
public:
    // Something that runs beside the program on this clock.
    class Peer {
    public:
        virtual ~Peer() = default;
        // Called with the clock's time whenever it changes (from the test's thread).
        virtual void time_is(double t) = 0;
        // True when nothing is in flight between the peer and the program at the present time.
        virtual bool settled() = 0;
        // Grows whenever the program receives something from the peer.
        virtual long delivered() = 0;
        // The clock time of the peer's next action of its own (infinity: none).
        virtual double next_due() = 0;
    };

    FakeClock();
    ~FakeClock() override;
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    double t = 1000;      // the monotonic time (seconds)
    double step = 0.05;   // the longest jump of one wait
    // The day clock: local date value at t = `date_at`, and the hours local time is ahead of UTC.
    double date = 46000.5;   // 2025-12-09 12:00
    double date_at = 1000;
    double utc_offset_hours = 0;
    // Settings of the day clock by the program, and whether the "system" allows them.
    std::vector<double> date_sets;
    bool date_set_allowed = true;
    // Runs at every reading of the monotonic clock (may move t).
    std::function<void()> on_read;

    // Runs `f` when the clock reaches `when` during a wait.
    void at(double when, std::function<void()> f) { actions_.emplace(when, std::move(f)); }
    bool pending() const { return !actions_.empty(); }
    void add_peer(Peer* p);
    void remove_peer(Peer* p);

    double seconds() override;
    double local_date() override { return date + (t - date_at) / 86400.0; }
    double utc_date() override { return local_date() - utc_offset_hours / 24.0; }
    bool set_local_date(double d) override;
    void wait(double max_seconds) override;

private:
    void settle();
    long delivered();
    void tell_time();

    platform::Clock* before_;   // the clock in use before this one, put back at the end
    std::multimap<double, std::function<void()>> actions_;
    std::vector<Peer*> peers_;
    double told_ = std::numeric_limits<double>::quiet_NaN();
};

}   // namespace test
