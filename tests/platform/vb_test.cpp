/*
 * Checks the runtime's number reading (val, val_comma, decimal_value), integer conversion, Str and
 * CStr, Format patterns, byte-string functions and date serials against expected values worked out
 * by hand. Most tests run a table of cases through one check and stream the input into the failure
 * message, so a failing row names itself. Inputs out of range or past a double's range are
 * expected to throw Error. The one exception, decimal_value, returns HUGE_VAL or zero instead.
 */
#include "platform/decimal.h"
#include "platform/vb.h"
#include "support/user_locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using namespace vb;

TEST(Vb, ValReadsTheLeadingNumberPastBlanks)
{
    struct {
        const char* in;
        double out;
    } cases[] = {
        {"1 2", 12},    {"1e3x", 1000},      {"", 0},      {"abc", 0},     {"  -3.5", -3.5}, {"+7", 7},
        {"1.2.3", 1.2}, {"\t4 5 . 5", 45.5}, {".5", 0.5},  {"-", 0},       {"12abc", 12},    {"1D2", 100},
        {"2e", 2},      {"1,5", 1},          {"&H10", 16}, {"&HFFFF", -1}, {"3 e 2", 300},
    };
    // D is an exponent letter like E, so "1D2" is 1 times 10^2 = 100. "&HFFFF" is four hex digits
    // read as a signed 16-bit value: 65535 wraps to -1.
    for (auto& c : cases) EXPECT_DOUBLE_EQ(val(c.in), c.out) << '"' << c.in << '"';
    // Whole numbers are read without the parser up to 15 digits; from 16 on they round to even.
    const std::pair<const char*, double> whole[] = {{"007", 7},
                                                    {" -42 ", -42},
                                                    {"123456789012345", 123456789012345.0},
                                                    {"-9007199254740993", -9007199254740992.0}};
    // -9007199254740993 is 2^53 + 1, which lies halfway between two doubles, and it rounds to the
    // even one, -9007199254740992.
    for (auto& [in, out] : whole) EXPECT_EQ(val(in), out) << '"' << in << '"';
    // 16 hex digits fill 64 bits: read without a sign (a fuzzed BNA count)
    EXPECT_EQ(val("&H a222222222222222"), double(0xA222222222222222ULL));
    // A 17th hex digit no longer fits in 64 bits and is an overflow.
    EXPECT_THROW(val("&HA2222222222222222"), Error);
    // The sign of a zero is kept, so "-0" reads as negative zero.
    EXPECT_TRUE(std::signbit(val("-0")));
    EXPECT_TRUE(std::signbit(val("-000")));
    EXPECT_DOUBLE_EQ(val_comma("1,5"), 1.5);
    // The comma is the decimal point here; the second comma ends the number, leaving 1.5.
    EXPECT_DOUBLE_EQ(val_comma("1,5,2"), 1.5);
    EXPECT_THROW(val("1e999"), Error);
}

// A German user's locale reads "1,5" as one and a half in the C library; the runtime reads with a
// point whatever the locale, also on its slower way (blanks inside the number, a "D" exponent,
// a number beyond or below a double) and in the decimal reader of the file formats.
TEST(Vb, NumbersReadWithAPointUnderAGermanLocale)
{
    ROAMKIT_GERMAN_LOCALE(german);
    const std::pair<const char*, double> cases[] = {
        {"\t4 5 . 5", 45.5}, {"1.5 D 1", 15},      {"2.5D-1", 0.25}, {"- 0 . 2 5", -0.25},
        {"1 234.5", 1234.5}, {"3 . 0 e 2", 300},   {"1,5", 1},       {"12.75", 12.75},
        {"1e-400", 0},       {"0.000 1 e2", 0.01}, {"-1e-999", 0},
    };
    // "1e-400" and "-1e-999" underflow to zero without an error, while their overflowing
    // counterparts below throw.
    for (auto& [in, out] : cases) EXPECT_DOUBLE_EQ(val(in), out) << '"' << in << '"';
    EXPECT_DOUBLE_EQ(val_comma("1 234,5"), 1234.5);
    // -0.1D310 is -1e309, beyond the largest double.
    EXPECT_THROW(val("1 e 999"), Error);
    EXPECT_THROW(val("-0.1D310"), Error);
    const std::pair<const char*, double> decimal[] = {
        {"1.5", 1.5},
        {"-2.25", -2.25},
        {"+.5", 0.5},
        {"1.5e3", 1500},
        {"7.", 7},
        {"", 0},
        {"x", 0},
        {"1,5", 1},
        {"1e-999", 0},
        {"12e3x", 12000},
        // one optional sign, then digits or the point
        {"--5", 0},
        {"+-5", 0},
        {"-+5", 0},
        {"-", 0},
        {"inf", 0},
        {"-nan", 0},
        {"-.5", -0.5},
    };
    // decimal_value takes one optional sign and then a digit or the point; anything else, such as
    // "inf" or a second sign, reads as 0.
    for (auto& [in, out] : decimal) EXPECT_DOUBLE_EQ(decimal_value(in), out) << '"' << in << '"';
    // Unlike val, decimal_value does not throw on overflow: 0.0000001e316 is 1e309 and gives
    // HUGE_VAL, and 123456789e-400 underflows to 0.
    EXPECT_EQ(decimal_value("1e999"), HUGE_VAL);
    EXPECT_EQ(decimal_value("-0.1e310"), -HUGE_VAL);
    EXPECT_EQ(decimal_value("123456789e-400"), 0.0);
    EXPECT_EQ(decimal_value("0.0000001e316"), HUGE_VAL);
}

TEST(Vb, IntegerConversionRoundsHalvesToEvenAndChecksRange)
{
    struct {
        double in;
        int out;
    } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {32767.4, 32767}, {-32768.5, -32768},
    };
    // Halves go to the even neighbour: 2.5 gives 2 and -32768.5 gives -32768, which is still in
    // range.
    for (auto& c : cases) EXPECT_EQ(cint(c.in), c.out) << c.in;
    // 32767.5 rounds to the even 32768, one past the 16-bit maximum.
    EXPECT_THROW(cint(32767.5), Error);
    EXPECT_THROW(cint(-32769), Error);
    EXPECT_EQ(clng(2147483647.0), 2147483647);
    EXPECT_EQ(clng(-2.5), -2);
    // 2147483647.5 rounds to the even 2147483648, one past the 32-bit maximum.
    EXPECT_THROW(clng(2147483647.5), Error);
    try {
        cint(1e6);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_STREQ(e.what(), "Overflow");
    }
}

TEST(Vb, StrAndCstr)
{
    // Str writes a blank in place of a plus sign and drops the zero before the point; CStr does
    // neither.
    EXPECT_EQ(str(0.5), " .5");
    EXPECT_EQ(str(-3), "-3");
    EXPECT_EQ(str(12), " 12");
    EXPECT_EQ(str(0), " 0");
    EXPECT_EQ(str(-0.25), "-.25");
    EXPECT_EQ(cstr(12.5), "12.5");
    EXPECT_EQ(cstr(0.5), "0.5");
    EXPECT_EQ(cstr(-3), "-3");
    // 1e15 has 16 digits, more than the 15 significant ones, so it takes the exponent form.
    // 0.00001 has a decimal exponent of -5, below -4, so it does too.
    EXPECT_EQ(cstr(1e15), "1E+15");
    EXPECT_EQ(cstr(123456789012345.0), "123456789012345");
    EXPECT_EQ(cstr(0.0001), "0.0001");
    EXPECT_EQ(cstr(0.00001), "1E-05");
    // With 15 significant digits, 0.1 + 0.2 reads as 0.3.
    EXPECT_EQ(cstr(0.1 + 0.2), "0.3");
    EXPECT_EQ(str_single(3.14159274f), " 3.141593");
    // whole numbers: their digits up to the significant digits, the exponent form beyond
    EXPECT_EQ(str(999999999999999.0), " 999999999999999");
    EXPECT_EQ(str(-999999999999999.0), "-999999999999999");
    EXPECT_EQ(str(1e15), " 1E+15");
    EXPECT_EQ(str(1200), " 1200");
    EXPECT_EQ(cstr(-32768), "-32768");
    EXPECT_EQ(str_single(9999999.0f), " 9999999");
    EXPECT_EQ(str_single(10000000.0f), " 1E+07");
    EXPECT_EQ(str_single(-12345678.0f), "-1.234568E+07");
}

TEST(Vb, FormatPatternsRoundHalvesAwayFromZero)
{
    struct {
        double x;
        const char* pat;
        const char* out;
    } cases[] = {
        {2.5, "0", "3"},
        {3.5, "0", "4"},
        {-2.5, "0", "-3"},
        {0.05, "0.0", "0.1"},
        {2.675, "0.00", "2.68"},
        {1.005, "0.00", "1.01"},
        {12.3456, "#0.00", "12.35"},
        {0.5, "#0.00", "0.50"},
        {42, "00000", "00042"},
        {123456, "00000", "123456"},
        {3.14159, "00.000", "03.142"},
        {0.5, "#.##", ".5"},
        {5, "#.##", "5."},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {7, "0 km", "7 km"},
        {-7, "0;(0)", "(7)"},
        {0.25, "0%", "25%"},
        {9.99, "0.0", "10.0"},
        {0, "0.000", "0.000"},
        {99.5, "00", "100"},
        {12, "\"N\"00", "N12"},
    };
    for (auto& c : cases) EXPECT_EQ(format(c.x, c.pat), c.out) << c.x << " " << c.pat;
}

TEST(Vb, ByteStringFunctions)
{
    EXPECT_EQ(left("abcdef", 2), "ab");
    EXPECT_EQ(left("ab", 5), "ab");
    EXPECT_EQ(right("abcdef", 2), "ef");
    EXPECT_EQ(mid("abcdef", 3), "cdef");
    EXPECT_EQ(mid("abcdef", 3, 2), "cd");
    EXPECT_EQ(mid("abc", 5, 2), "");
    // Start positions count from 1, so 0 is an error; an empty search text is found at the start
    // position.
    EXPECT_THROW(mid("abc", 0, 1), Error);
    EXPECT_EQ(instr("abcabc", "c"), 3);
    EXPECT_EQ(instr(4, "abcabc", "c"), 6);
    EXPECT_EQ(instr("abc", "x"), 0);
    EXPECT_EQ(instr(2, "abc", ""), 2);
    EXPECT_EQ(instr_rev("a.b.c", "."), 4);
    EXPECT_EQ(trim("  a b  "), "a b");
    // Trim removes blanks only, not tabs.
    EXPECT_EQ(trim("\ta\t"), "\ta\t");
    // Case changes map the accented single bytes (e4 to c4 and back) and leave other bytes as they
    // are.
    EXPECT_EQ(ucase("straße \xe4\xf6\xfc"), "STRAßE \xc4\xd6\xdc");
    EXPECT_EQ(lcase("\xc4Z"), "\xe4z");
    EXPECT_EQ(asc("A"), 65);
    EXPECT_EQ(chr(200), std::string(1, char(200)));
}

TEST(Vb, DateSerials)
{
    // Day 0 is 1899-12-30, so 1900-01-01 is day 2.
    EXPECT_DOUBLE_EQ(date_serial(1989, 12, 31), 32873);
    EXPECT_DOUBLE_EQ(date_serial(1899, 12, 30), 0);
    EXPECT_DOUBLE_EQ(date_serial(1900, 1, 1), 2);
    // day overflow runs into the next month; day 0 is the last day of the previous month
    EXPECT_DOUBLE_EQ(date_serial(2024, 1, 32), date_serial(2024, 2, 1));
    EXPECT_DOUBLE_EQ(date_serial(2024, 3, 0), date_serial(2024, 2, 29));
    EXPECT_DOUBLE_EQ(date_serial(2023, 13, 1), date_serial(2024, 1, 1));
    EXPECT_DOUBLE_EQ(date_serial(2024, 0, 1), date_serial(2023, 12, 1));
    EXPECT_DOUBLE_EQ(date_serial(2024, -1, 1), date_serial(2023, 11, 1));
    EXPECT_DOUBLE_EQ(time_serial(12, 0, 0), 0.5);
    // Weekday counts from 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(weekday(date_serial(1989, 12, 31)), 1);   // a Sunday
    EXPECT_EQ(weekday(date_serial(2026, 12, 12)), 7);   // a Saturday
    double d = date_serial(2001, 2, 3) + time_serial(4, 5, 6);
    EXPECT_EQ(year(d), 2001);
    EXPECT_EQ(month(d), 2);
    EXPECT_EQ(day(d), 3);
    EXPECT_EQ(hour(d), 4);
    EXPECT_EQ(minute(d), 5);
    EXPECT_EQ(second(d), 6);
}
