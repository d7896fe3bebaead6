// Degree and scale texts, and the number readers of position texts.
#include "core/globals.h"
#include "geo/degtext.h"
#include "geo/select.h"
#include "geo/sphere.h"
#include "geo/textpos.h"
#include "geo_util.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace geotest;

namespace {

class Texts : public GeoTest {};

// Cases run in array order, and each one sets the format before its call. Traced: 47.5 in format 1
// has 0.5 × 60 = 30.000 minutes. A negative angle writes the opposite letter. 47.999995 has
// 59.9997 minutes, which rounds to 60.000 and carries into 48°00.000', while 47.99999 (59.9994)
// stays 59.999. Format 3 writes nothing.
TEST_F(Texts, DegText)
{
    struct {
        int format;
        float angle;
        const char* letter;
        const char* text;
    } cases[] = {
        {1, 47.5f, "N",
         "N 47\xB0"
         "30.000'"},
        {1, -8.25f, "E",
         "W008\xB0"
         "15.000'"},
        {1, 47.99999f, "N",
         "N 47\xB0"
         "59.999'"},
        {1, 47.999995f, "N",
         "N 48\xB0"
         "00.000'"},
        {2, -0.5f, "N",
         "S 00\xB0"
         "30'00.0\""},
        {0, 47.999999f, "N", "N 48.00000\xB0"},
        {0, 47.12345f, "N", "N 47.12345\xB0"},
        {0, 8.12345f, "E", "E008.12345\xB0"},
        {0, -122.5f, "E", "W122.50000\xB0"},
        {2, 47.5f, "N",
         "N 47\xB0"
         "30'00.0\""},
        {2, 8.2575f, "E",
         "E008\xB0"
         "15'27.0\""},
        // Seconds that would read 60.0 carry into the minutes, minutes into the degrees.
        {2, 10.0f + 59.0f / 60 + 59.97f / 3600, "N",
         "N 11\xB0"
         "00'00.0\""},
        {2, 10.0f + 1.0f / 60 + 59.96f / 3600, "E",
         "E010\xB0"
         "02'00.0\""},
        {3, 47.5f, "N", ""},
    };
    for (auto c : cases) {
        // deg_text reads the format from this shared global, so it has to be set before each call.
        geo::posform_sel = c.format;
        EXPECT_EQ(geo::deg_text(c.angle, c.letter), c.text) << c.format << " " << c.angle;
    }
}

TEST_F(Texts, ScaleTextAndParse)
{
    // Only the last three digits are set apart, so 1000000 gives "1000 000"; 500 keeps a leading
    // blank.
    EXPECT_EQ(geo::scale_text(50000), "1 : 50 000");
    EXPECT_EQ(geo::scale_text(25000), "1 : 25 000");
    EXPECT_EQ(geo::scale_text(1000000), "1 : 1000 000");
    EXPECT_EQ(geo::scale_text(500), "1 :  500");
    // scale_parse reads the number after the first colon and ignores blanks inside it. Halves
    // round to even, so 7.5 and 8.5 both give 8. Unreadable, empty or out-of-range texts give 0.
    struct {
        const char* text;
        int32_t n;
    } cases[] = {
        {"1 : 50 000", 50000}, {"1:25000", 25000}, {"12 500", 12500}, {"1 : abc", 0},
        {"1 : 7.5", 8},        {"1 : 8.5", 8},     {"", 0},           {"1 : 9999999999", 0},
        {"2:3:4", 3},
    };
    for (auto c : cases) EXPECT_EQ(geo::scale_parse(c.text), c.n) << c.text;
}

TEST_F(Texts, DegParse)
{
    // deg is in degrees, and beep says whether the reader should beep. Out-of-range values such as
    // N91 still return their number, but with a beep. A comma is read as a decimal point, a
    // trailing or lower-case letter sets the sign, and text after a tab is ignored.
    struct {
        const char* text;
        const char* letters;
        double deg;
        bool beep;
    } cases[] = {
        {"N48\xB0"
         "12.345'",
         "NS", 48.20575, false},
        {"N 48 12.345", "NS", 48.20575, false},
        {"S48\xB0"
         "12'30''",
         "NS", -48.208333, false},
        {"N48 12.345", "NS", 48012.345, true},
        {"12W", "EW", -12, false},
        {"E 8\xB0"
         "30.5'",
         "EW", 8.508333, false},
        {"5 30", "EW", 5030, true},
        {"12,5", "EW", 12.5, false},
        {"047\xB0"
         "12.345'N",
         "NS", 47.20575, false},
        {"N47\xB0"
         "12'34.5",
         "NS", 47.209583, false},
        {"-33.5", "NS", -33.5, false},
        {"s 33.5", "NS", -33.5, false},
        {"W122\xB0"
         "30.000'\t15",
         "EW", -122.5, false},
        {"", "NS", 0, false},
        {"N91", "NS", 91, true},
        {"E181", "EW", 181, true},
        {"Nx\xB0"
         "30",
         "NS", 0.5, true},
        {"N 47.5\xB0", "NS", 47.5, false},
    };
    for (auto c : cases) {
        // A fresh Scripted for each case counts only that case's beeps.
        test::Scripted s;
        const float r = geo::deg_parse(c.text, c.letters);
        // deg_parse returns radians. The tolerance grows with the value: 48012.345 may be off by
        // about 4.8.
        EXPECT_NEAR(r / geo::degree, c.deg, 1e-4 * std::max(1.0, std::fabs(c.deg))) << c.text;
        EXPECT_EQ(s.beeps, c.beep ? 1 : 0) << c.text;
    }
}

TEST_F(Texts, GridNumbers)
{
    // A number shorter than digits is filled to that many digits: "123" at 5 gives 12300, and
    // "500000" at 7 gives 5000000. A decimal point marks kilometres: 12.3 gives 12300. Texts
    // longer than digits are read as they stand.
    struct {
        const char* text;
        int digits;
        int32_t m;
    } cases[] = {
        {"123", 5, 12300},
        {"12.3", 5, 12300},
        {"-12", 5, -12000},
        {"0500000", 7, 500000},
        {"500000", 7, 5000000},
        {"12,5", 5, 12500},
        {" 12345 ", 5, 12345},
        {"", 5, 0},
        {"5260.851", 7, 5260851},
        {"3571695\t20", 7, 3571695},
        // digits only (read in place) at the edges: a bare sign, leading zeros, the largest number
        {"-", 5, 0},
        {"-00001", 7, -100},
        {"2147483647", 7, 2147483647},
        {"-2147483648", 7, INT32_MIN},
    };
    for (auto c : cases) EXPECT_EQ(geo::grid_num_parse(c.text, c.digits), c.m) << c.text;
    // Values beyond the int32 range throw rather than wrap.
    EXPECT_THROW(geo::grid_num_parse("99999999999", 7), vb::Error);
    EXPECT_THROW(geo::grid_num_parse("2147483648", 7), vb::Error);
    EXPECT_THROW(geo::grid_num_parse("1234567890123456", 7), vb::Error);
    // Only the first comma becomes a point.
    EXPECT_EQ(geo::dec_point("1,5,6"), "1.5,6");
    // map_mm_to_m uses this scale: 20 mm × 50000 = 1000 m. Without a number after a tab it gives
    // 0.
    core::massstab = 50000;
    EXPECT_EQ(geo::map_mm_to_m("3500\t20"), 1000);
    EXPECT_EQ(geo::map_mm_to_m("3500"), 0);
    EXPECT_EQ(geo::map_mm_to_m("3500\t"), 0);
    EXPECT_EQ(geo::map_mm_to_m("x\t12,5"), 600);   // read without the comma rule: 12 mm
    EXPECT_EQ(geo::map_mm_to_m("x\t-3"), -150);
}

}   // namespace

// Degrees as the files write them, padded with blanks, read as the same numbers unpadded: the
// value, and whether it is out of range.
TEST_F(Texts, PaddedDecimalDegreesReadAsTheNumberAlone)
{
    const char* numbers[] = {"47.51234", "8.25432", "-33.865", "-151.209", "0", "90", "90.00001", "-180.0",
                             "180.5",    "12.",     "0.5",     "-0.00001", "7", "045.00000", "008.25432"};
    for (const char* n : numbers)
        for (const char* letters : {"NS", "EW"})
            for (const std::string& padded : {" " + std::string(n), std::string(n) + "  ", "   " + std::string(n) + " "}) {
                bool bad_alone = false, bad_padded = false;
                // Each flag starts false for its own call, so the comparison sees only what that
                // call reported.
                const double alone = geo::deg_value(n, letters, bad_alone);
                EXPECT_EQ(geo::deg_value(padded, letters, bad_padded), alone) << "'" << padded << "' " << letters;
                EXPECT_EQ(bad_padded, bad_alone) << "'" << padded << "' " << letters;
            }
}

