// The iterating inverses take a quick way through each round; the floats they end on must be
// the very floats of the closed formula, on the grids' own ellipsoids and on another.
#include "geo/grids.h"
#include "geo/projection.h"
#include "geo_util.h"
#include "platform/vb.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

using namespace geotest;

namespace {

class Inverse : public GeoTest {
protected:
    struct Out {
        float phi = 0, lam = 0;
        bool error = false;
        bool operator==(const Out& o) const
        {
            return error == o.error && std::bit_cast<uint32_t>(phi) == std::bit_cast<uint32_t>(o.phi) &&
                   std::bit_cast<uint32_t>(lam) == std::bit_cast<uint32_t>(o.lam);
        }
    };
    template <class F>
    static Out run(F f)
    {
        Out o;
        try {
            f(o.phi, o.lam);
        } catch (const vb::Error&) {
            o.error = true;
        }
        return o;
    }
    // `count` grid points: most inside the grid's land (where the rounds converge in two or
    // three), the rest far beyond it, up to the poles.
    template <class F>
    static void compare(int count, double near_e, double near_n, double far, F inverse)
    {
        std::mt19937_64 rng(20261213);
        std::uniform_real_distribution<double> u(-1, 1);
        int differ = 0;
        for (int i = 0; i < count; ++i) {
            const double reach = i % 10 < 7 ? 1 : far;
            const double e = u(rng) * near_e * reach, n = u(rng) * near_n * reach;
            const Out quick = run([&](float& p, float& l) { inverse(e, n, p, l, false); });
            const Out formula = run([&](float& p, float& l) { inverse(e, n, p, l, true); });
            if (!(quick == formula) && ++differ <= 5)
                ADD_FAILURE() << "at " << e << " " << n << ": " << quick.phi << " " << quick.lam << " against "
                              << formula.phi << " " << formula.lam;
        }
        EXPECT_EQ(differ, 0);
    }
};

TEST_F(Inverse, SwissRoundsGiveTheFormulasFloats)
{
    for (const char* datum : {"", "WGS 84"}) {
        SCOPED_TRACE(datum);
        use(geo::fmt_swiss, datum);
        compare(1000000, 250000, 150000, 40, [](double e, double n, float& p, float& l, bool formula) {
            geo::swiss_inverse(static_cast<float>(e), static_cast<float>(n), p, l, formula);
        });
    }
}

TEST_F(Inverse, LambertRoundsGiveTheFormulasFloats)
{
    for (const char* datum : {"", "WGS 84"}) {
        for (int zone = 1; zone <= 4; ++zone) {
            SCOPED_TRACE(std::string(datum) + " zone " + std::to_string(zone));
            use(geo::fmt_lambert, datum);
            compare(250000, 600000, 400000, 15, [zone](double e, double n, float& p, float& l, bool formula) {
                geo::lambert_inverse(zone, e, n, p, l, formula);
            });
        }
    }
}

}   // namespace
