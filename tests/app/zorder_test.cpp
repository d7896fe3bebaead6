// Delayed bring-to-front: which window comes to the front, and when, for requests that replace,
// repeat or cancel each other, and for the two-step request of the map window and its panel.
#include "app/zorder.h"
#include "shell_support.h"

#include "platform/vb.h"

#include <QWidget>

using namespace app;
using shelltest::ShellTest;

namespace {

class Zorder : public ShellTest {
protected:
    QWidget a, b, map, panel;
    std::vector<std::pair<QWidget*, double>> raised;   // window, time
    void SetUp() override
    {
        ShellTest::SetUp();
        a.setProperty("Form", "Routen");
        b.setProperty("Form", "Form1");
        map.setProperty("Form", "zeich");
        panel.setProperty("Form", "zeich_st");
        // The program's own bring-to-front (from its installation), watched: each request is
        // recorded with its time and then carried out as the program does it.
        link_wire();
        auto own = hooks.bring_to_front;
        hooks.bring_to_front = [this, own](QWidget* w) {
            raised.emplace_back(w, clock.t);
            if (own) own(w);
        };
        // Stand-ins for the map window and its panel (the map subsystem's windows).
        hooks.map_window = [this] { return &map; };
        hooks.map_panel = [this] { return &panel; };
    }
    double t0() const { return 1000; }
};

}   // namespace

TEST_F(Zorder, AWindowComesToTheFrontAfterTheDelay)
{
    mouse_win = 1;
    zorder_wait(&a, 0.5);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].first, &a);
    EXPECT_NEAR(raised[0].second, t0() + 0.5, 1e-9);
    EXPECT_EQ(mouse_win, 0);
}

TEST_F(Zorder, ALaterRequestForAnotherWindowReplacesTheFirst)
{
    clock.at(t0() + 0.3, [this] { zorder_wait(&b, 0.5); });
    zorder_wait(&a, 0.5);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].first, &b);
    EXPECT_NEAR(raised[0].second, t0() + 0.8, 1e-9);
}

TEST_F(Zorder, ARepeatedRequestForThePendingWindowDoesNotDelayIt)
{
    clock.at(t0() + 0.3, [this] { zorder_wait(&a, 0.5); });
    zorder_wait(&a, 0.5);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_NEAR(raised[0].second, t0() + 0.5, 1e-9);
    // Still pending by name after it came to the front: a new request for it does nothing ...
    zorder_wait(&a, 0.5);
    EXPECT_EQ(raised.size(), 1u);
    // ... until another window was asked for or a cancel came.
    zorder_wait(0, 0.5);
    zorder_wait(&a, 0.5);
    EXPECT_EQ(raised.size(), 2u);
}

TEST_F(Zorder, ACancelDuringTheWaitBringsNothingToTheFront)
{
    bool returned_early = false;
    clock.at(t0() + 0.2, [this] { zorder_wait(0, 0.5); });
    zorder_wait(&a, 0.5);
    returned_early = clock.t < t0() + 0.5;
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(returned_early);
}

TEST_F(Zorder, TheMapRequestRaisesTheMapWindowThenThePanelOneAndAHalfSecondsLater)
{
    zorder_wait(1, 0.5);
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0].first, &map);
    EXPECT_NEAR(raised[0].second, t0() + 0.5, 1e-9);
    EXPECT_EQ(raised[1].first, &panel);
    EXPECT_NEAR(raised[1].second, t0() + 2.0, 1e-9);
}

TEST_F(Zorder, ThePanelWaitsWhileAMouseButtonIsHeldOnTheMap)
{
    bool held = false;
    hooks.map_button_held = [&] { return held; };
    clock.at(t0() + 1.0, [&] { held = true; });
    clock.at(t0() + 3.0, [&] { held = false; });
    zorder_wait(1, 0.5);
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_NEAR(raised[0].second, t0() + 0.5, 1e-9);   // the map window is not held back
    EXPECT_EQ(raised[1].first, &panel);
    EXPECT_GE(raised[1].second, t0() + 3.0 + 1.5 - clock.step - 1e-9);   // 1.5 s after the release
    EXPECT_LE(raised[1].second, t0() + 3.0 + 1.5 + 1e-9);
}

TEST_F(Zorder, AHeldButtonDoesNotHoldBackOrdinaryWindows)
{
    hooks.map_button_held = [] { return true; };
    zorder_wait(&a, 0.5);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_NEAR(raised[0].second, t0() + 0.5, 1e-9);
}

TEST_F(Zorder, AnotherWindowAskedForDuringThePanelsWaitTakesItsPlace)
{
    clock.at(t0() + 1.0, [this] { zorder_wait(&b, 0.5); });
    zorder_wait(1, 0.5);
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0].first, &map);
    EXPECT_EQ(raised[1].first, &b);
    EXPECT_NEAR(raised[1].second, t0() + 1.5, 1e-9);
}

// The program's bring-to-front shows a minimised window again when its turn comes, and not
// before the delay.
TEST_F(Zorder, AMinimisedWindowIsShownAgainAfterTheDelay)
{
    a.showMinimized();
    ASSERT_TRUE(a.isMinimized());
    clock.at(t0() + 0.4, [this] { EXPECT_TRUE(a.isMinimized()); });
    zorder_wait(&a, 0.5);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_FALSE(a.isMinimized());
    EXPECT_TRUE(a.isVisible());
}

TEST_F(Zorder, WithoutTheHookTheWindowIsRaised)
{
    hooks.bring_to_front = nullptr;
    a.show();
    b.show();
    const double before = clock.t;
    zorder_wait(&a, 0.05);   // brings it up through raise()
    EXPECT_NEAR(clock.t - before, 0.05, 1e-9);
}
