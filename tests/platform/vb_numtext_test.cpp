// The number texts (Str, CStr, Format) against the former printf-based implementation kept in
// vb_reference.cpp: the same bytes for awkward values and for a million random ones.
#include "platform/vb.h"
#include "platform/vb_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The patterns the program formats with (grep "vb::format" in src/), the forms built at run
// time (degree texts, grid values, counters) and some of every other kind Format knows.
const std::vector<std::string> patterns = {
    "0",
    "00",
    "0000",
    "00000",
    "0000000",
    "0.0",
    "0.00",
    "0.000",
    "00.0",
    "00.000",
    "#0.0",
    "#0.00",
    "##0",
    "##0.0",
    "###0.0",
    "#",
    "0 ",
    "00 ",
    "0.0 ",
    " 0.00 ",
    " 00.0 ",
    " 00",
    "000",
    " 00.00000",
    "000.00000",
    "00.000",
    "00000.000",
    "0000.000",
    "000000",
    "#.##",
    "#,##0.00",
    "0;(0)",
    "0.0;-0.0;\"zero\"",
    "0%",
    "\"N\"00",
    "0\\m",
    "",
    "0.000000000000000000",
    ".00",
    "#.#0#",
    "0#0",
    "ab 0.0 cd",
    "0.0.",
};

double bits_to_double(uint64_t b)
{
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

// Str, CStr and Format with every pattern, or with `count` patterns from pattern `first` on.
void expect_same(double x, size_t first = 0, size_t count = patterns.size())
{
    ASSERT_EQ(vb::str(x), vbref::str(x)) << "str " << x;
    ASSERT_EQ(vb::cstr(x), vbref::cstr(x)) << "cstr " << x;
    for (size_t k = 0; k < count; ++k) {
        const std::string& p = patterns[(first + k) % patterns.size()];
        // a percentage of the largest numbers overflows (where the former code read past its
        // buffer)
        if (p.find('%') != std::string::npos && !std::isfinite(x * 100)) {
            EXPECT_THROW(vb::format(x, p), vb::Error) << x;
            continue;
        }
        ASSERT_EQ(vb::format(x, p), vbref::format(x, p)) << x << " \"" << p << '"';
    }
}

void expect_same_single(float x)
{
    ASSERT_EQ(vb::str_single(x), vbref::str_single(x)) << "str_single " << x;
    ASSERT_EQ(vb::cstr_single(x), vbref::cstr_single(x)) << "cstr_single " << x;
}

}   // namespace

TEST(VbNumberTexts, AwkwardValuesGiveTheFormerBytes)
{
    const double values[] = {
        // halves at every place, and the decimal texts that are a hair below them in binary
        0.5,
        1.5,
        2.5,
        -0.5,
        -2.5,
        0.05,
        0.15,
        0.25,
        0.35,
        0.45,
        1.005,
        2.675,
        1.0005,
        8.5,
        32767.5,
        0.125,
        0.375,
        4.35,
        4.45,
        59.95,
        59.9995,
        9.9995,
        9.99949999999,
        99.95,
        999.95,
        359.99999,
        0.000005,
        0.0000005,
        12.345,
        1234567.891,
        // signs and zero
        0.0,
        -0.0,
        -1.0,
        -123.456,
        // the 15-digit edge: 16-digit integers and fractions whose 16th digit is a tie
        1e15,
        1e15 - 1,
        999999999999999.0,
        999999999999999.5,
        1e16,
        1234567890123455.0,
        1234567890123445.0,
        1234567890123425e-2,
        9999999999999995.0,
        9999999999999994.0,
        123456789012345.0,
        0.1 + 0.2,
        1.0 / 3,
        2.0 / 3,
        1e-4,
        1e-5,
        0.0001,
        0.00001,
        1e21,
        1e100,
        1e300,
        1.7976931348623157e308,
        // subnormal numbers and the smallest normal one
        5e-324,
        -5e-324,
        2.2250738585072009e-308,
        2.2250738585072014e-308,
        1e-310,
        4.9406564584124654e-320,
        // texts the program writes: degrees, minutes, grid metres, heights
        47.123455,
        8.000005,
        179.999995,
        0.000004999,
        5432109.5,
        654321.49999999,
        // whole-number patterns just off one half, on either side of the margin that the short
        // way of rounding to whole numbers keeps
        1234567.4999,
        1234567.49989,
        1234567.50011,
        1234567.5001,
        999999999.4998,
        999999999.5002,
        1000000000.4998,
        0.49989,
        0.50011,
    };
    for (double x : values) expect_same(x);
    const float singles[] = {0.5f, 1.5f, 3.14159274f, 1e-7f, 1e7f, 123456.5f, 9.9999995f, 1e-45f, 3.4e38f, -0.0f};
    for (float x : singles) expect_same_single(x);
}

TEST(VbNumberTexts, AMillionRandomValuesGiveTheFormerBytes)
{
    std::mt19937_64 rng(20261212);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> digits(0, 7), expo(-8, 17);
    for (int i = 0; i < 1000000; ++i) {
        double x;
        switch (i % 6) {
        case 0: {   // any double: subnormal, huge, with every exponent
            do x = bits_to_double(rng());
            while (!std::isfinite(x));
            break;
        }
        case 1:   // every order of magnitude the texts meet, with a full mantissa
            x = (unit(rng) + 1) * std::pow(10.0, expo(rng));
            break;
        case 2: {   // decimal halves at the place a pattern rounds to, as the nearest double
            const int d = digits(rng);
            x = (double(rng() % 100000000) + 0.5) / std::pow(10.0, d);
            break;
        }
        case 3: {   // 16-digit texts whose last digit is a 5: the tie at the 15th digit
            const double m = double(1000000000000000ULL + rng() % 9000000000000000ULL) / 10;
            x = (std::floor(m) * 10 + 5) * std::pow(10.0, expo(rng) - 15);
            break;
        }
        case 4:   // positions in degrees and grid metres, as the program writes them; distances
                  // in 32-bit floats
            x = unit(rng) * (i % 4 ? 360.0 : 10000000.0) - (i % 8 ? 0 : 180.0);
            if (i % 3 == 0) x = double(float(x / 100)) + (i % 9 == 0 ? 0.05 : 0);
            break;
        default:   // whole numbers and small fractions
            x = double(int64_t(rng() % 2000001) - 1000000) / (i % 5 ? 1 : 8);
            break;
        }
        if (rng() & 1) x = -x;
        expect_same(x, size_t(i) * 3, 3);   // every pattern in turn
        if (i % 4 == 0) {
            float f;
            const uint32_t b = uint32_t(rng());
            std::memcpy(&f, &b, sizeof f);
            if (std::isfinite(f)) expect_same_single(f);
        }
    }
}

TEST(VbNumberTexts, InfiniteValuesAreAnOverflow)
{
    // The former texts read past their buffer here; numbers that overflowed are an error.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_THROW(vb::str(inf), vb::Error);
    EXPECT_THROW(vb::cstr(-inf), vb::Error);
    EXPECT_THROW(vb::format(inf, "0.0"), vb::Error);
    EXPECT_THROW(vb::str(std::nan("")), vb::Error);
    EXPECT_EQ(vb::format(std::nan(""), "0.0"), "0.0");   // a NaN formats as zero, as before
}
