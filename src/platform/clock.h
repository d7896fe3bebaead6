// Where the program's time comes from: a monotonic clock for elapsed times, the day clock (the
// computer's local and UTC date and time) and the wait for events with a deadline. Everything
// goes through one seam (Clock) so that tests can put a clock in its place that they advance
// themselves; nothing else in the program reads the system's clocks or sleeps.
#pragma once

#include <functional>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds on a monotonic scale: for elapsed times, never jumps when the day clock is set.
    virtual double seconds() = 0;
    // The day clock as a date value (days since 1899-12-30, the time of day as fraction): local
    // time and UTC.
    virtual double local_date() = 0;
    virtual double utc_date() = 0;
    // Sets the day clock to a local date value; false when the system refuses.
    virtual bool set_local_date(double date) = 0;
    // Handles pending events, then waits until an event comes or `max_seconds` have passed,
    // and handles what came. Returns early when something came: the caller looks again.
    virtual void wait(double max_seconds) = 0;
};

// The clock in use: the system's, or the one a test installed.
Clock& clock();
void set_clock(Clock* c);   // nullptr restores the system's clock

// Shorthands over clock().
double mono_seconds();
// Yields to the event queue and sleeps until an event arrives, at most `seconds`: the wait of a
// loop that watches for something that events bring (never a busy spin).
void wait_events(double seconds);
// Waits the given seconds while events are handled; returns early when stop() turns true.
void pause(double seconds, const std::function<bool()>& stop = {});

}   // namespace platform
