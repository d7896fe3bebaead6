// The progress pie on the job window.
#include "app/op.h"
#include "link/pie.h"
#include "link_fixture.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

constexpr double deg = 3.14159265358979323846 / 180.0;

class PieTest : public ::testing::Test {
protected:
    test::ProgramDir dir;
    void SetUp() override
    {
        core::lang_reset();
        test::link_clean();
    }
    void TearDown() override { test::link_clean(); }

    // Whether the pie is drawn at `clock` degrees clockwise from twelve o'clock, half-way out
    // (the corner of the drawing area shows the background).
    static bool drawn(double clock)
    {
        app::Op& op = app::Op::instance();
        double a = (90.0 - clock) * deg;
        int x = int(std::lround(op.pie_x + 0.5 * op.pie_r * std::cos(a)));
        int y = int(std::lround(op.pie_y - 0.5 * op.pie_r * std::sin(a)));
        return op.canvas().pixelColor(x, y) != op.canvas().pixelColor(0, 0);
    }
};

}   // namespace

TEST_F(PieTest, FillsClockwiseFromTwelve)
{
    struct Case {
        float fraction;
        std::vector<double> in, out;
    } cases[] = {
        {0.0f, {}, {10, 90, 180, 270}},
        {0.01f, {}, {1, 10, 350}},
        {0.1f, {10, 18, 26}, {50, 90, 340}},
        {0.25f, {10, 45, 80}, {100, 180, 340}},
        {0.3f, {10, 45, 80, 98}, {120, 180, 340}},
        {1.5f, {5, 90, 180, 270, 355}, {}},
    };
    for (const auto& c : cases) {
        app::Op::instance().cls();
        rlink::gar_pie(0.0f);   // a new pie
        rlink::gar_pie(c.fraction);
        for (double a : c.in) EXPECT_TRUE(drawn(a)) << c.fraction << " at " << a;
        for (double a : c.out) EXPECT_FALSE(drawn(a)) << c.fraction << " at " << a;
    }
}

// The full pie as the user sees it (a grab of the window, controls included): as high as it is
// wide, and clear of the text field and the cancel button.
TEST_F(PieTest, TheFullPieIsRoundOnTheWindow)
{
    app::Op& op = app::Op::instance();
    op.cls();
    rlink::gar_pie(0.0f);
    rlink::gar_pie(1.0f);
    const QImage shot = op.grab().toImage();
    const QRgb fill = op.fill_color.rgb() & 0xFFFFFF;
    int x0 = shot.width(), x1 = -1, y0 = shot.height(), y1 = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == fill) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    ASSERT_GE(x1, x0);
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    EXPECT_GE(h, 20);
    EXPECT_LE(std::abs(w - h), 2) << w << " x " << h;
    EXPECT_GT(y0, op.anz->geometry().bottom());
    EXPECT_LT(y1, op.Abbr->y());
}

TEST_F(PieTest, TheFirstQuarterIsDrawnOncePerPie)
{
    rlink::gar_pie(0.3f);
    EXPECT_TRUE(drawn(45));
    app::Op::instance().cls();
    rlink::gar_pie(0.4f);   // the quarter is not drawn again
    EXPECT_FALSE(drawn(45));
    EXPECT_TRUE(drawn(130));
    rlink::gar_pie(0.0f);   // a new pie
    rlink::gar_pie(0.5f);
    EXPECT_TRUE(drawn(45));
}

TEST_F(PieTest, TheCancelButtonStopsAWaitingTransfer)
{
    // a silent receiver: the job's cancel button ends the wait without the retry question
    test::FakeClock clock;
    test::ReceiverSim sim;
    sim.attach(clock, rlink::garmin());
    sim.set_silent(true);
    sim.map_port(3);
    rlink::gar_port = 3;
    rlink::gar_retry = true;
    test::Scripted ui;   // no box
    app::Op::instance().Abbr->click();
    EXPECT_TRUE(core::op_abort);
    const double t0 = clock.t;
    EXPECT_EQ(rlink::gar_send(6, 35, -1, true), "");
    EXPECT_DOUBLE_EQ(clock.t - t0, 1.0);   // one wait, then the cancel flag counts
    ASSERT_TRUE(sim.wait_frames(2));
    EXPECT_EQ(test::rec::to_hex(sim.received_frames().back()), rlink::abort_frame_hex);
}
