// The progress pie and the cancel button.
#include "link/pie.h"
#include "link_fixture.h"
#include "platform/colors.h"
#include "platform/cp1252.h"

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
    // (the corner of the surface shows the background).
    static bool filled(rlink::JobPie& p, double clock)
    {
        double a = (90.0 - clock) * deg;
        int x = int(std::lround(p.pie.x + 0.5 * p.pie.r * std::cos(a)));
        int y = int(std::lround(p.pie.y - 0.5 * 0.2 * p.pie.r * std::sin(a)));
        return p.surface().pixelColor(x, y) != p.surface().pixelColor(0, 0);   // outline or fill
    }
};

}  // namespace

TEST_F(PieTest, FillsClockwiseFromTwelve)
{
    struct Case { float fraction; std::vector<double> in, out; } cases[] = {
        {0.0f, {}, {10, 90, 180, 270}},
        {0.01f, {}, {1, 10, 350}},
        {0.1f, {10, 18, 26}, {50, 90, 340}},
        {0.25f, {10, 45, 80}, {100, 180, 340}},
        {0.3f, {10, 45, 80, 98}, {120, 180, 340}},
        {1.5f, {5, 90, 180, 270, 355}, {}},
    };
    for (const auto& c : cases) {
        rlink::JobPie pie;
        pie.draw(c.fraction);
        for (double a : c.in) EXPECT_TRUE(filled(pie, a)) << c.fraction << " at " << a;
        for (double a : c.out) EXPECT_FALSE(filled(pie, a)) << c.fraction << " at " << a;
    }
}

TEST_F(PieTest, TheFirstQuarterIsDrawnOncePerPie)
{
    rlink::JobPie pie;
    rlink::gar_pie(0.3f);
    EXPECT_TRUE(filled(pie, 45));
    pie.clear();
    rlink::gar_pie(0.4f);   // the quarter is not drawn again
    EXPECT_FALSE(filled(pie, 45));
    EXPECT_TRUE(filled(pie, 130));
    rlink::gar_pie(0.0f);   // a new pie
    rlink::gar_pie(0.5f);
    EXPECT_TRUE(filled(pie, 45));
}

TEST_F(PieTest, CancelSetsTheFlagAndASecondPressSaysSo)
{
    rlink::JobPie pie;
    pie.Abbr->click();
    EXPECT_TRUE(core::op_abort);
    EXPECT_TRUE(pie.anz->text().isEmpty());
    pie.Abbr->click();
    EXPECT_TRUE(core::op_abort);
    EXPECT_EQ(platform::from_q(pie.anz->text()), core::lang_text(2360));
}
