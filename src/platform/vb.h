// The runtime semantics the old program was written against, kept so that numbers, texts and
// files come out as they did: number reading and formatting, integer conversion, byte-string
// functions and date serials. Text is Windows-1252 bytes in std::string; positions in strings
// are 1-based as the callers count them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vb {

// A run-time error with its number and text ("Overflow", "Subscript out of range", ...).
class Error : public std::runtime_error {
public:
    Error(int number, const std::string& text) : std::runtime_error(text), number_(number) {}
    int number() const { return number_; }
private:
    int number_;
};

[[noreturn]] void raise(int number);   // throws Error with the standard text of `number`
std::string error_text(int number);    // "Overflow" for 6, "Division by zero" for 11, ...

constexpr int errOverflow = 6;
constexpr int errDivByZero = 11;
constexpr int errSubscript = 9;
constexpr int errTypeMismatch = 13;
constexpr int errIllegalCall = 5;
constexpr int errFileNotFound = 53;
constexpr int errBadFileName = 52;
constexpr int errInputPastEnd = 62;
constexpr int errPathFileAccess = 75;
constexpr int errPathNotFound = 76;
constexpr int errDiskFull = 61;
constexpr int errDeviceIO = 57;

// ---- numbers ---------------------------------------------------------------------------------
// Reads a number: blanks, tabs and line feeds are skipped wherever they stand, then an optional
// sign, digits with "." as decimal point and an optional exponent (E or D); stops at the first
// other character; a text without a number reads 0.
double val(std::string_view s);
// The same after replacing the first "," with "." (for fields where a comma may be typed).
double val_comma(std::string_view s);

// Halves to even; throws Error(6) outside the 16-bit or 32-bit range.
int16_t cint(double x);
int32_t clng(double x);
// Checked narrowing of an integer (a 16-bit assignment that would overflow).
int16_t to_i16(long long x);
int32_t to_i32(long long x);

// Str: the number's text with a blank in place of a plus sign (Str(0.5) = " .5", Str(-3) = "-3").
std::string str(double x);
std::string str_single(float x);   // with the 7 significant digits of a 32-bit float
// CStr / plain text form: like Str without the leading blank ("0.5", "-3", "12.5").
std::string cstr(double x);
std::string cstr_single(float x);
// Format with a numeric pattern of "0", "#", "." and "," (thousands) placeholders; other
// characters are copied; halves away from zero. "0.0", "#0.00", "00000", "00.000", "0", "#".
// A pattern with ";" takes the second section for negative numbers.
std::string format(double x, std::string_view pattern);
// Appends the text of format(x, pattern) to `out`.
void format_append(std::string& out, double x, std::string_view pattern);

// ---- strings (bytes) -------------------------------------------------------------------------
std::string left(std::string_view s, long n);
std::string right(std::string_view s, long n);
std::string mid(std::string_view s, long start);   // from start (1-based) to the end
std::string mid(std::string_view s, long start, long n);
// Position (1-based) of `find` in `s` from `start`, 0 when absent; an empty `find` gives start.
long instr(std::string_view s, std::string_view find);
long instr(long start, std::string_view s, std::string_view find);
long instr_rev(std::string_view s, std::string_view find);   // last occurrence, 0 when absent
std::string trim(std::string_view s);                        // blanks only; tabs and line ends stay
std::string ltrim(std::string_view s);
std::string rtrim(std::string_view s);
std::string_view trim_view(std::string_view s);   // trim without a copy
std::string ucase(std::string_view s);            // Windows-1252 letters included
std::string lcase(std::string_view s);
std::string space(long n);
std::string string_of(long n, char c);
std::string chr(int code);     // one byte
int asc(std::string_view s);   // code of the first byte; Error(5) if empty
std::string replace(std::string_view s, std::string_view find, std::string_view with);

// ---- dates -----------------------------------------------------------------------------------
// A date value is days since 1899-12-30 with the time of day as fraction.
double date_serial(int year, int month,
                   int day);   // a day past the month's end runs on; day 0 = last of previous month
double time_serial(int hour, int minute, int second);
int weekday(double date);   // Sunday = 1
int year(double date);
int month(double date);
int day(double date);
int hour(double date);
int minute(double date);
int second(double date);
// The day clock, read through platform::clock().
double now();   // local date and time
double date_today();
double timer();   // seconds since local midnight
// Conversions between a date value and civil fields (proleptic Gregorian).
void date_split(double date, int& y, int& mo, int& d, int& h, int& mi, int& s);

}   // namespace vb
