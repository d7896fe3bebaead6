/*
 * Reads text fields into values and checks them: decimal numbers, bounded whole numbers, times of
 * day, coordinates in degrees, and dates as receiver seconds counted from 1989-12-31. Each public
 * reader trims blanks at both ends and must use up the whole remaining text. It gives std::nullopt
 * instead of raising when a value fails. digits_at and unsigned_decimal are the shared scanners
 * the number and degree readers build on.
 */
#include "formats/grammar.h"

#include <cmath>
#include <limits>

namespace formats::field {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// Only blanks are trimmed; tabs and other white space stay and make the readers fail.
std::string_view trimmed(std::string_view t)
{
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
long long days_from_civil(long long y, int mo, int d)
{
    // Counting years from March puts the leap day at the end of a year, so the days before a month
    // follow from one formula. Trace for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe
    // 135080, and 4·146097 + 135080 − 719468 = 0.
    y -= mo <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The digits from `i` on: their value (as a double, exact for the widths files use) and count.
size_t digits_at(std::string_view t, size_t i, double& v)
{
    const size_t from = i;
    v = 0;
    while (i < t.size() && digit(t[i])) v = v * 10 + (t[i++] - '0');
    return i - from;
}

// An unsigned decimal from `i` on: digits, at most one decimal mark ("." or, with `comma`, ",")
// with digits on at least one side. Advances `i`; false when none stands there.
bool unsigned_decimal(std::string_view t, size_t& i, double& v, bool comma, int max_decimals = -1)
{
    // Digits on either side of the mark are enough: "12." and ".5" are read, a lone "." is not.
    // With max_decimals, "3.14" fails at a limit of 1, and `i` is left unchanged on any failure.
    double whole_part = 0;
    const size_t n = digits_at(t, i, whole_part);
    size_t j = i + n;
    double frac = 0;
    size_t m = 0;
    if (j < t.size() && (t[j] == '.' || (comma && t[j] == ','))) {
        ++j;
        double scale = 1;
        while (j + m < t.size() && digit(t[j + m])) {
            scale /= 10;
            frac += (t[j + m] - '0') * scale;
            ++m;
        }
        if (max_decimals >= 0 && m > size_t(max_decimals)) return false;
        j += m;
    }
    if (n == 0 && m == 0) return false;
    v = whole_part + frac;
    i = j;
    return true;
}

}   // namespace

// ---- the calendar --------------------------------------------------------------------------------

bool leap_year(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

int days_in_month(int y, int mo)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1..12 gives 0 days, so date_exists is false for any day in it.
    if (mo < 1 || mo > 12) return 0;
    return mo == 2 && leap_year(y) ? 29 : days[mo - 1];
}

bool date_exists(int y, int mo, int d) { return d >= 1 && d <= days_in_month(y, mo); }

// Day 0 is 1989-12-31, so 1990-01-01 gives 1.
long long days_from_start(int y, int mo, int d) { return days_from_civil(y, mo, d) - days_from_civil(1989, 12, 31); }

std::optional<int32_t> receiver_time(int y, int mo, int d, int seconds_of_day)
{
    if (!date_exists(y, mo, d) || seconds_of_day < 0 || seconds_of_day >= 86400) return std::nullopt;
    // Example: 1990-01-01 at 00:00:30 gives 86400 + 30 = 86430. Earlier dates go negative, and
    // later ones stop at the int32 maximum, so both give nullopt.
    const long long s = days_from_start(y, mo, d) * 86400 + seconds_of_day;
    if (s < 0 || s > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return int32_t(s);
}

// ---- numbers -------------------------------------------------------------------------------------

std::optional<double> number(std::string_view text, bool exponent, int max_decimals)
{
    const std::string_view t = trimmed(text);
    size_t i = 0;
    bool neg = false;
    // One sign is allowed in front; the decimal part takes no comma here.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    double v = 0;
    if (!unsigned_decimal(t, i, v, false, max_decimals)) return std::nullopt;
    if (exponent && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) eneg = t[i++] == '-';
        double e = 0;
        const size_t n = digits_at(t, i, e);
        // The exponent needs one to three digits; "1.5e2" gives 150, while "1e400" overflows and
        // is refused by the isfinite check.
        if (n == 0 || n > 3) return std::nullopt;
        i += n;
        v *= std::pow(10.0, eneg ? -e : e);
    }
    if (i != t.size() || !std::isfinite(v)) return std::nullopt;
    return neg ? -v : v;
}

std::optional<long long> whole(std::string_view text, long long lo, long long hi)
{
    const std::string_view t = trimmed(text);
    size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    // At most 18 digits keep v·10 inside long long. A lone sign or an empty text gives nullopt.
    if (i >= t.size() || t.size() - i > 18) return std::nullopt;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (!digit(t[i])) return std::nullopt;
        v = v * 10 + (t[i] - '0');
    }
    if (neg) v = -v;
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

// ---- times of day --------------------------------------------------------------------------------

std::optional<int> time_of_day(std::string_view text, bool seconds)
{
    // Accepts "h:mm" or "hh:mm:ss": "7:05" gives 25500 and "07:05:09" gives 25509, while "7:5" and
    // four parts are refused. Without `seconds`, a third part is still read.
    const std::string_view t = trimmed(text);
    int part[3] = {0, 0, 0};
    int n = 0;
    size_t i = 0;
    for (;;) {
        if (n == 3) return std::nullopt;
        double v = 0;
        const size_t k = digits_at(t, i, v);
        // the hours one or two digits, minutes and seconds two
        if (k == 0 || k > 2 || (n > 0 && k != 2)) return std::nullopt;
        part[n++] = int(v);
        i += k;
        if (i == t.size()) break;
        if (t[i] != ':') return std::nullopt;
        ++i;
    }
    if (n < (seconds ? 3 : 2) || part[0] > 23 || part[1] > 59 || part[2] > 59) return std::nullopt;
    return part[0] * 3600 + part[1] * 60 + part[2];
}

// ---- coordinates in degrees ----------------------------------------------------------------------

std::optional<double> degrees(std::string_view text, std::string_view letters)
{
    const std::string_view t = trimmed(text);
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
    // letters holds the positive hemisphere letter first and the negative one second, upper case,
    // such as "NS" or "EW". Matching is case-blind.
    auto hemisphere = [&](char c) { return upper(c) == letters[0] || upper(c) == letters[1]; };
    size_t i = 0, end = t.size();
    bool neg = false;
    if (i < end && hemisphere(t[i])) {
        neg = upper(t[i]) == letters[1];
        ++i;
        while (i < end && t[i] == ' ') ++i;
    } else if (i < end && (t[i] == '-' || t[i] == '+')) {
        neg = t[i] == '-';
        ++i;
    }
    // a letter behind, when none stood in front and no sign
    if (i == 0 && end > 0 && hemisphere(t[end - 1])) {
        neg = upper(t[end - 1]) == letters[1];
        --end;
        while (end > i && t[end - 1] == ' ') --end;
    }
    const std::string_view b = t.substr(0, end);
    auto degree_sign = [&](size_t k) { return k < b.size() && (b[k] == '\xB0' || b[k] == '\xBA'); };
    auto blanks = [&](size_t& k) {
        while (k < b.size() && b[k] == ' ') ++k;
    };
    double deg = 0, min = 0, sec = 0;
    const size_t from = i;
    if (!unsigned_decimal(b, i, deg, true)) return std::nullopt;
    // Degrees with decimals take nothing after the degree mark, so "47.5° 12" leaves text unread
    // and fails at the end check.
    const bool decimal_degrees = b.substr(from, i - from).find_first_of(".,") != std::string_view::npos;
    if (degree_sign(i)) {
        ++i;
        blanks(i);
        if (!decimal_degrees && i < b.size()) {
            // minutes: whole when seconds follow, else with decimals
            size_t k = i;
            double m = 0;
            if (!unsigned_decimal(b, k, m, true)) return std::nullopt;
            const bool minute_decimals = k > i && b.substr(i, k - i).find_first_of(".,") != std::string_view::npos;
            min = m;
            i = k;
            if (i < b.size() && b[i] == '\'') {
                ++i;
                blanks(i);
                if (i < b.size()) {
                    // Minutes with decimals cannot be followed by seconds. Example: "N47°12'30""
                    // gives 47 + 12/60 + 30/3600 = 47.208333.
                    if (minute_decimals) return std::nullopt;
                    size_t s = i;
                    if (!unsigned_decimal(b, s, sec, true)) return std::nullopt;
                    i = s;
                    if (i < b.size() && b[i] == '"') ++i;
                }
            }
        }
    }
    if (i != b.size()) return std::nullopt;
    // Written as negations so that a NaN fails too; the bound is 90 when the first letter is 'N',
    // else 180.
    if (!(min < 60) || !(sec < 60)) return std::nullopt;
    double v = deg + min / 60 + sec / 3600;
    if (!(v <= (letters[0] == 'N' ? 90.0 : 180.0))) return std::nullopt;
    return neg ? -v : v;
}

}   // namespace formats::field
