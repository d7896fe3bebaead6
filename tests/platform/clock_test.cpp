// The clock seam: the day clock functions and the waits read whatever clock is installed.
#include "platform/clock.h"
#include "platform/vb.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

TEST(ClockSeam, DayClockFunctionsReadTheInstalledClock)
{
    test::FakeClock clock;
    clock.date = vb::date_serial(2026, 3, 29) + vb::time_serial(1, 59, 30);
    clock.date_at = clock.t;
    clock.utc_offset_hours = 1;
    EXPECT_DOUBLE_EQ(vb::now(), clock.date);
    EXPECT_DOUBLE_EQ(vb::date_today(), vb::date_serial(2026, 3, 29));
    EXPECT_NEAR(vb::timer(), 1 * 3600 + 59 * 60 + 30, 1e-6);
    EXPECT_DOUBLE_EQ(platform::clock().utc_date(), clock.date - 1.0 / 24.0);
    // the day clock runs with the monotonic one: 45 s later it is the next minute
    clock.t += 45;
    EXPECT_EQ(vb::minute(vb::now()), 0);
    EXPECT_EQ(vb::hour(vb::now()), 2);
    // setting it moves the day clock, not the monotonic clock
    const double t = platform::mono_seconds();
    EXPECT_TRUE(platform::clock().set_local_date(vb::date_serial(2000, 1, 1)));
    EXPECT_DOUBLE_EQ(vb::now(), vb::date_serial(2000, 1, 1));
    EXPECT_EQ(platform::mono_seconds(), t);
}

TEST(ClockSeam, PauseWaitsItsTimeOrUntilStopped)
{
    test::FakeClock clock;
    const double t0 = clock.t;
    platform::pause(1.5);
    EXPECT_DOUBLE_EQ(clock.t - t0, 1.5);
    bool stop = false;
    clock.at(t0 + 2.0, [&] { stop = true; });
    platform::pause(10, [&] { return stop; });
    EXPECT_DOUBLE_EQ(clock.t - t0, 2.0);
}

TEST(ClockSeam, WithoutAFakeClockTheSystemsIsUsed)
{
    {
        test::FakeClock clock;
        EXPECT_EQ(&platform::clock(), &clock);
    }
    EXPECT_EQ(dynamic_cast<test::FakeClock*>(&platform::clock()), nullptr);
}
