#include "platform/vb.h"

#include "platform/decimal.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <cmath>
#include <cstdlib>

namespace vb {

std::string error_text(int number)
{
    switch (number) {
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 55: return "File already open";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 70: return "Permission denied";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    default: return "Application-defined or object-defined error";
    }
}

void raise(int number) { throw Error(number, error_text(number)); }

// ---- numbers -------------------------------------------------------------------------------

static bool is_skip(char c) { return c == ' ' || c == '\t' || c == '\n'; }

double val(std::string_view s)
{
    size_t i = 0;
    auto skip = [&] {
        while (i < s.size() && is_skip(s[i])) ++i;
    };
    skip();
    // &H and &O prefixes
    if (i + 1 < s.size() && s[i] == '&' && (s[i + 1] == 'H' || s[i + 1] == 'h' || s[i + 1] == 'O' || s[i + 1] == 'o')) {
        int base = (s[i + 1] == 'H' || s[i + 1] == 'h') ? 16 : 8;
        i += 2;
        // up to 16 digits: a 16th hex digit fills all 64 bits, so they are taken without a sign
        unsigned long long v = 0;
        int n = 0;
        for (;; ++i) {
            skip();
            if (i >= s.size()) break;
            char c = s[i];
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else break;
            if (d >= base) break;
            v = v * base + d;
            if (++n > 16) raise(errOverflow);
        }
        // 16-bit and 32-bit hex literals are two's complement, as the runtime reads them
        if (n <= 4 && v > 32767) return double((long long)v - 65536);
        if (n <= 8 && v > 2147483647ULL) return double((long long)v - 4294967296LL);
        return double(v);
    }
    // Mostly the number stands in one piece: then it is read where it stands.
    {
        size_t j = i;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const size_t from = i < s.size() && s[i] == '+' ? i + 1 : i;
        bool dot = false, digits = false;
        for (; j < s.size(); ++j) {
            const char c = s[j];
            if (c >= '0' && c <= '9') digits = true;
            else if (c == '.' && !dot) dot = true;
            else break;
        }
        size_t to = j;
        // Blanks after the digits end the number unless more of it follows them.
        bool plain = true;
        if (j < s.size() && is_skip(s[j])) {
            size_t k = j;
            while (k < s.size() && is_skip(s[k])) ++k;
            const char c = k < s.size() ? s[k] : ' ';
            if ((c >= '0' && c <= '9') || (c == '.' && !dot) || c == 'e' || c == 'E' || c == 'd' || c == 'D')
                plain = false;
        }
        if (plain && digits && j < s.size() && (s[j] == 'e' || s[j] == 'E' || s[j] == 'd' || s[j] == 'D')) {
            size_t k = j + 1;
            if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
            const size_t exp_digits = k;
            while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
            // blanks inside the exponent, or a "D": the general way below
            if ((k < s.size() && is_skip(s[k])) || (exp_digits < s.size() && is_skip(s[exp_digits])) ||
                (j + 1 < s.size() && is_skip(s[j + 1])) || s[j] == 'd' || s[j] == 'D')
                plain = false;
            else if (k > exp_digits) to = k;
        }
        if (plain) {
            if (!digits) return 0.0;
            // a whole number of up to 15 digits is exact in a double: no need for the parser
            if (!dot && to == j) {
                size_t k = from;
                const bool neg = s[k] == '-';
                if (neg) ++k;
                if (to - k <= 15) {
                    long long w = 0;
                    for (; k < to; ++k) w = w * 10 + (s[k] - '0');
                    return neg ? -static_cast<double>(w) : static_cast<double>(w);
                }
            }
            double v = 0;
            const auto r = std::from_chars(s.data() + from, s.data() + to, v);
            if (r.ec == std::errc() && r.ptr == s.data() + to) return v;
        }
    }
    std::string t;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        t += s[i];
        ++i;
    }
    bool dot = false, digits = false;
    for (;; ++i) {
        skip();
        if (i >= s.size()) break;
        char c = s[i];
        if (c >= '0' && c <= '9') {
            t += c;
            digits = true;
        } else if (c == '.' && !dot) {
            t += c;
            dot = true;
        } else break;
    }
    if (!digits) return 0.0;
    skip();
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string e = "e";
        while (j < s.size() && is_skip(s[j])) ++j;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            e += s[j];
            ++j;
        }
        bool ed = false;
        for (;; ++j) {
            while (j < s.size() && is_skip(s[j])) ++j;
            if (j >= s.size()) break;
            if (s[j] >= '0' && s[j] <= '9') {
                e += s[j];
                ed = true;
            } else break;
        }
        if (ed) t += e;
    }
    const double v = decimal_value(t);
    if (std::isinf(v)) raise(errOverflow);
    return v;
}

double decimal_value(std::string_view t)
{
    const bool neg = !t.empty() && t[0] == '-';
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
    // one sign only, then a digit or the point: from_chars would take a second "-", "inf", "nan"
    if (t.empty() || !((t[0] >= '0' && t[0] <= '9') || t[0] == '.')) return 0.0;
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec == std::errc()) return neg ? -v : v;
    if (r.ec != std::errc::result_out_of_range) return 0.0;
    // Out of range: beyond a double when the first significant digit stands above the ones
    // (a double's range ends far from them on both sides), else below the smallest one.
    const std::string_view num(t.data(), size_t(r.ptr - t.data()));
    size_t dot = num.find_first_of(".eE");
    if (dot == std::string_view::npos) dot = num.size();
    const size_t first = num.find_first_of("123456789");
    long place = first < dot ? long(dot - first) - 1 : -long(first - dot);
    const size_t e = num.find_first_of("eE");
    if (e != std::string_view::npos) {
        size_t k = e + 1;
        const bool eneg = k < num.size() && num[k] == '-';
        if (k < num.size() && (num[k] == '+' || num[k] == '-')) ++k;
        long x = 0;
        for (; k < num.size(); ++k) x = std::min(x * 10 + (num[k] - '0'), 1000000L);
        place += eneg ? -x : x;
    }
    const double far = place > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return neg ? -far : far;
}

double val_comma(std::string_view s)
{
    std::string t(s);
    auto p = t.find(',');
    if (p != std::string::npos) t[p] = '.';
    return val(t);
}

int16_t cint(double x)
{
    if (std::isnan(x)) raise(errOverflow);
    double r = std::nearbyint(x);   // default rounding mode: halves to even
    if (r < -32768.0 || r > 32767.0) raise(errOverflow);
    return static_cast<int16_t>(r);
}

int32_t clng(double x)
{
    if (std::isnan(x)) raise(errOverflow);
    double r = std::nearbyint(x);
    if (r < -2147483648.0 || r > 2147483647.0) raise(errOverflow);
    return static_cast<int32_t>(r);
}

int16_t to_i16(long long x)
{
    if (x < -32768 || x > 32767) raise(errOverflow);
    return static_cast<int16_t>(x);
}

int32_t to_i32(long long x)
{
    if (x < -2147483648LL || x > 2147483647LL) raise(errOverflow);
    return static_cast<int32_t>(x);
}

// ---- number texts --------------------------------------------------------------------------
//
// Every number text starts from the decimal digits of |x| rounded to 15 significant digits (7
// for a 32-bit float), exactly as printf's "%.14e" rounds the binary value (to nearest, an exact
// tie to even). Format then rounds those digits once more to its decimal places, halves away
// from zero, so that 2.675 (binary 2.67499999...) rounds to 2.68 as it reads.

namespace {

// Up to 17 significant digits (no leading zero, trailing zeros dropped but at least one digit)
// and the decimal exponent of the first digit.
struct Digits {
    char d[24];
    int n = 0;
    int exp10 = 0;
};

// Reads to_chars' scientific text "d.ddde+XX" into digits and exponent.
void parse_scientific(const char* p, const char* end, Digits& out)
{
    int n = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') out.d[n++] = *p;
    out.n = n;
    int e = 0;
    bool neg = false;
    if (p < end) ++p;   // 'e'
    if (p < end && (*p == '+' || *p == '-')) neg = *p++ == '-';
    for (; p < end; ++p) e = e * 10 + (*p - '0');
    out.exp10 = neg ? -e : e;
}

void drop_trailing_zeros(Digits& g)
{
    while (g.n > 1 && g.d[g.n - 1] == '0') --g.n;
}

constexpr uint64_t p10[] = {1ULL,
                            10ULL,
                            100ULL,
                            1000ULL,
                            10000ULL,
                            100000ULL,
                            1000000ULL,
                            10000000ULL,
                            100000000ULL,
                            1000000000ULL,
                            10000000000ULL,
                            100000000000ULL,
                            1000000000000ULL,
                            10000000000000ULL,
                            100000000000000ULL,
                            1000000000000000ULL,
                            10000000000000000ULL,
                            100000000000000000ULL,
                            1000000000000000000ULL,
                            10000000000000000000ULL};

// The 15 significant digits of 1e-8 <= ax < 1e15 by integer arithmetic on its exact binary
// value m / 2^s: q = ax * 10^k truncated, with k chosen so that q has 15 digits, and the
// remainder decides the rounding (an exact half to even). ax is d * 10^(e - 14), d of 15 digits.
void dec15(double ax, uint64_t& d, int& e)
{
    using u128 = unsigned __int128;
    uint64_t bits;
    std::memcpy(&bits, &ax, sizeof bits);
    const int be = int(bits >> 52) & 0x7FF;
    const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    const int s = 1075 - be;   // 26 < s < 80 in this range
    // the decimal exponent from the binary one: never more than the true one, and at least -8
    // in this range; raised below when one short
    e = std::max(int(std::floor((be - 1023) * 0.30102999566398120)), -8);
    u128 q = 0, r = 0;
    for (int tries = 0; tries < 3; ++tries) {
        const int k = 14 - e;   // 0 .. 22
        u128 n = m;
        if (k > 19) n *= p10[19], n *= p10[k - 19];
        else n *= p10[k];
        q = n >> s;
        r = n & ((u128(1) << s) - 1);
        if (q >= p10[15]) ++e;
        else break;
    }
    const u128 half = u128(1) << (s - 1);
    d = uint64_t(q);
    if (r > half || (r == half && (d & 1))) ++d;
    if (d == p10[15]) {
        d = p10[14];
        ++e;
    }
}

bool dec15_range(double ax) { return ax >= 1e-8 && ax < 1e15; }

// The digits of ax > 0 (finite) rounded to `sig` significant digits.
void sig_digits(double ax, int sig, Digits& out)
{
    char buf[40];
    if (sig == 15 && dec15_range(ax)) {
        uint64_t d;
        dec15(ax, d, out.exp10);
        std::to_chars(out.d, out.d + sizeof out.d, d);   // 15 digits
        out.n = 15;
        drop_trailing_zeros(out);
        return;
    }
    if (sig == 15 && ax >= std::numeric_limits<double>::min()) {
        // The shortest text that reads back as ax. With 15 digits or fewer it is the rounded
        // value itself: 15-digit decimals lie further apart than normal doubles, so only one
        // rounds to ax. With 16 or 17 digits, rounding it at the 15th digit gives the same as
        // rounding ax, unless its tail is exactly "5": a 16-digit half-way text nearer to ax
        // than the shortest one would have been chosen instead.
        const auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific);
        parse_scientific(buf, r.ptr, out);
        if (out.n > 15 && !(out.n == 16 && out.d[15] == '5')) {
            const bool up = out.d[15] >= '5';
            out.n = 15;
            if (up) {
                int i = 14;
                while (i >= 0 && out.d[i] == '9') out.d[i--] = '0';
                if (i >= 0) {
                    ++out.d[i];
                } else {
                    out.d[0] = '1';
                    out.n = 1;
                    ++out.exp10;
                }
            }
        }
        if (out.n <= 15) {
            drop_trailing_zeros(out);
            return;
        }
    }
    // Subnormal numbers, the half-way case and 32-bit floats: the exactly rounded digits.
    const auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, sig - 1);
    parse_scientific(buf, r.ptr, out);
    drop_trailing_zeros(out);
}

void check_finite(double x)
{
    if (!std::isfinite(x)) raise(errOverflow);
}

void append_exponent(std::string& out, int e)
{
    out += 'E';
    out += e < 0 ? '-' : '+';
    const int a = std::abs(e);
    if (a >= 100) out += char('0' + a / 100);
    out += char('0' + a / 10 % 10);
    out += char('0' + a % 10);
}

std::string general(double x, int sig, bool leading_zero, bool blank_for_plus)
{
    if (x == 0) return blank_for_plus ? " 0" : "0";
    check_finite(x);
    // A whole number of at most `sig` digits is its digits (the commonest case: counts, indexes).
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (const double ax = std::fabs(x); sig >= 1 && sig <= 15 && ax < kPow10[sig] && ax == std::floor(ax)) {
        char buf[24];
        char* p = buf;
        if (x < 0) *p++ = '-';
        else if (blank_for_plus) *p++ = ' ';
        p = std::to_chars(p, buf + sizeof buf, uint64_t(ax)).ptr;
        return std::string(buf, p);
    }
    Digits g;
    sig_digits(std::fabs(x), sig, g);
    const std::string_view d(g.d, size_t(g.n));
    const int e = g.exp10;
    std::string out;
    out.reserve(24);
    if (x < 0) out += '-';
    else if (blank_for_plus) out += ' ';
    if (e >= sig || e < -4) {
        out += d[0];
        if (d.size() > 1) {
            out += '.';
            out += d.substr(1);
        }
        append_exponent(out, e);
    } else if (e < 0) {
        if (leading_zero) out += '0';
        out += '.';
        out.append(size_t(-e - 1), '0');
        out += d;
    } else if (int(d.size()) <= e + 1) {
        out += d;
        out.append(size_t(e + 1 - int(d.size())), '0');
    } else {
        out += d.substr(0, size_t(e + 1));
        out += '.';
        out += d.substr(size_t(e + 1));
    }
    return out;
}

}   // namespace

std::string str(double x) { return general(x, 15, false, x >= 0); }
std::string str_single(float x) { return general(x, 7, false, x >= 0); }
std::string cstr(double x) { return general(x, 15, true, false); }
std::string cstr_single(float x) { return general(x, 7, true, false); }

// |x| rounded to `decimals` places, halves away from zero, on its 15-digit decimal text: the
// integer digits without leading zeros (none for 0) and exactly `decimals` fraction digits.
namespace {

class Rounded {
public:
    Rounded(double x, int decimals);
    std::string_view int_digits() const { return {buf_ + int_from_, size_t(frac_from_ - int_from_)}; }
    std::string_view frac_digits() const { return {buf_ + frac_from_, size_t(decimals_)}; }

private:
    bool fast(double ax);
    char small_[64];
    std::string big_;
    char* buf_ = small_;
    int int_from_ = 0, frac_from_ = 0, decimals_;
};

Rounded::Rounded(double x, int decimals) : decimals_(decimals)
{
    // buf_[0] takes a carry out of the first digit; then the digits of the exponents
    // top .. last
    const double ax = std::fabs(x);
    if (decimals <= 19 && dec15_range(ax) && fast(ax)) return;
    int first = 0, top = 0;
    const int last = -decimals;
    Digits g;
    const bool zero = x == 0 || std::isnan(x);
    if (!zero) {
        check_finite(x);
        sig_digits(std::fabs(x), 15, g);
        first = g.exp10;
        top = std::max(first, 0);
    }
    const int len = top - last + 1;
    if (len + 1 > int(sizeof small_)) {
        big_.resize(size_t(len + 1));
        buf_ = big_.data();
    }
    std::memset(buf_, '0', size_t(len + 1));
    char* all = buf_ + 1;
    frac_from_ = 1 + len - decimals;
    if (zero) {
        int_from_ = frac_from_;
        return;
    }
    for (int k = 0; k < g.n; ++k) {
        const int p = first - k;
        if (p < last) break;
        all[top - p] = g.d[k];
    }
    const int k = first - (last - 1);   // the rounding digit, at exponent last - 1
    if (k >= 0 && k < g.n && g.d[k] >= '5') {
        int i = len - 1;
        while (i >= 0 && all[i] == '9') all[i--] = '0';
        if (i >= 0) ++all[i];
        else buf_[0] = '1';
    }
    int_from_ = 0;
    while (int_from_ < frac_from_ && buf_[int_from_] == '0') ++int_from_;
}

// The same with whole numbers: ax = d * 10^(e - 14), of which the 14 - e - decimals lowest
// digits go, the first of them rounding. False (nothing done) when the kept number would not
// fit in 64 bits.
bool Rounded::fast(double ax)
{
    uint64_t kept;
    // Up to three places, kept numbers below 1e9 whose dropped part lies clearly off one half:
    // ax * 10^decimals is within 1e-7 of its exact value and the 15-digit rounding moves it by
    // at most 5e-6, so the nearest whole number is the result.
    const double scaled = decimals_ <= 3 ? ax * double(p10[decimals_]) : 1e9;
    const double fl = std::floor(scaled), f = scaled - fl;
    if (scaled < 1e9 && (f < 0.4999 || f > 0.5001)) {
        kept = uint64_t(fl) + (f > 0.5 ? 1 : 0);
    } else {
        uint64_t d;
        int e;
        dec15(ax, d, e);
        const int drop = 14 - e - decimals_;
        if (drop <= 0) {
            if (drop < -4) return false;
            kept = d * p10[-drop];
        } else if (drop <= 15) {
            kept = d / p10[drop];
            if (d / p10[drop - 1] % 10 >= 5) ++kept;
        } else {
            kept = 0;
        }
    }
    const uint64_t ip = decimals_ == 0 ? kept : kept / p10[decimals_];
    const uint64_t fp = decimals_ == 0 ? 0 : kept % p10[decimals_];
    // buf_: the integer digits, then the fraction digits with their leading zeros
    char* w = buf_;
    if (ip != 0) w = std::to_chars(w, buf_ + sizeof small_, ip).ptr;
    frac_from_ = int(w - buf_);
    int_from_ = 0;
    if (decimals_ > 0) {
        char digits[24];
        const int n = int(std::to_chars(digits, digits + sizeof digits, fp).ptr - digits);
        std::memset(w, '0', size_t(decimals_ - n));
        std::memcpy(w + decimals_ - n, digits, size_t(n));
    }
    return true;
}

}   // namespace

// The plain patterns (literal text, "0" and "#" digit places with at most one ".", literal
// text) laid out directly; false for any other pattern. The result is that of the general
// layout below.
static bool format_plain(double x, std::string_view p, std::string& out)
{
    size_t a = std::string_view::npos, b = 0;
    int n_int = 0, n_frac = 0;
    bool dot = false;
    for (size_t i = 0; i < p.size(); ++i) {
        switch (p[i]) {
        case '"':
        case '\\':
        case ';':
        case ',':
        case '%': return false;
        case '.':
            if (dot) return false;
            dot = true;
            break;
        case '0':
        case '#': ++(dot ? n_frac : n_int); break;
        default:
            // literal text only before the first digit place or after the last one
            if (a != std::string_view::npos && b == 0) b = i;
            continue;
        }
        if (b != 0) return false;
        if (a == std::string_view::npos) a = i;
    }
    if (a == std::string_view::npos) return false;
    if (b == 0) b = p.size();

    const Rounded r(x, n_frac);
    const std::string_view idig = r.int_digits(), fdig = r.frac_digits();
    const int ni = int(idig.size());
    // at most: the sign, the pattern and the integer digits beyond its places
    const size_t start = out.size();
    out.resize(start + 1 + p.size() + idig.size());
    char* w = out.data() + start;
    if (x < 0) *w++ = '-';
    w = std::copy(p.data(), p.data() + a, w);
    size_t i = a;
    for (int k = 0; i < b && p[i] != '.'; ++i, ++k) {
        // digits beyond the places all go at the first one; a "0" place without a digit is 0
        if (k == 0 && ni > n_int) w = std::copy(idig.data(), idig.data() + (ni - n_int), w);
        const int di = ni - n_int + k;
        if (di >= 0 && di < ni) *w++ = idig[size_t(di)];
        else if (p[i] == '0') *w++ = '0';
    }
    if (i < b) {
        *w++ = '.';
        int last_nonzero = n_frac - 1;
        while (last_nonzero >= 0 && fdig[size_t(last_nonzero)] == '0') --last_nonzero;
        int f = 0;
        for (++i; i < b; ++i, ++f)
            if (p[i] == '0' || f <= last_nonzero) *w++ = fdig[size_t(f)];
    }
    w = std::copy(p.data() + b, p.data() + p.size(), w);
    out.resize(size_t(w - out.data()));
    return true;
}

void format_append(std::string& out, double x, std::string_view pattern)
{
    if (!format_plain(x, pattern, out)) out += format(x, pattern);
}

std::string format(double x, std::string_view pattern)
{
    {
        std::string out;
        if (format_plain(x, pattern, out)) return out;
    }
    // sections
    std::string_view sec[3];
    int nsec = 0;
    {
        size_t start = 0;
        bool q = false;
        for (size_t i = 0; i <= pattern.size() && nsec < 3; ++i) {
            if (i < pattern.size() && pattern[i] == '"') q = !q;
            if (i == pattern.size() || (pattern[i] == ';' && !q)) {
                sec[nsec++] = pattern.substr(start, i - start);
                start = i + 1;
            }
        }
    }
    std::string_view p = sec[0];
    bool neg = x < 0;
    bool sign = neg;
    if (neg && nsec >= 2 && !sec[1].empty()) {
        p = sec[1];
        sign = false;
    }
    if (x == 0 && nsec >= 3 && !sec[2].empty()) p = sec[2];
    if (p.empty()) return general(x, 15, true, false);

    // scan placeholders
    bool in_q = false, dot_seen = false, thousands = false, percent = false;
    int n_int = 0, n_frac = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '"') {
            in_q = !in_q;
            continue;
        }
        if (in_q) continue;
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '0' || c == '#') {
            if (dot_seen) ++n_frac;
            else ++n_int;
        } else if (c == '.' && !dot_seen) dot_seen = true;
        else if (c == ',' && !dot_seen && n_int > 0) thousands = true;
        else if (c == '%') percent = true;
    }
    double ax = std::fabs(x);
    if (percent) ax *= 100;
    const Rounded rounded(ax, n_frac);
    const std::string idig(rounded.int_digits()), fdig(rounded.frac_digits());
    // integer digits right-aligned onto the placeholders
    std::string out;
    int int_ph_index = 0;   // index of the integer placeholder being written (0-based from left)
    int last_nonzero_frac = -1;
    for (int i = 0; i < int(fdig.size()); ++i)
        if (fdig[size_t(i)] != '0') last_nonzero_frac = i;
    int frac_index = 0;
    in_q = false;
    dot_seen = false;
    int extra = int(idig.size()) - n_int;   // digits beyond the placeholders go at the first one
    std::string int_out;                    // collected integer part (for thousands grouping)
    bool int_done = false;
    auto flush_int = [&] {
        if (int_done) return;
        int_done = true;
        if (thousands) {
            std::string g;
            int cnt = 0;
            for (int i = int(int_out.size()) - 1; i >= 0; --i) {
                g.insert(g.begin(), int_out[size_t(i)]);
                if (++cnt % 3 == 0 && i > 0) g.insert(g.begin(), ',');
            }
            int_out = g;
        }
        out += int_out;
        int_out.clear();
    };
    auto lit = [&](char ch) {
        if (!dot_seen && int_ph_index > 0 && int_ph_index < n_int) {
            int_out += ch;
            return;
        }
        if (!dot_seen && n_int > 0 && int_ph_index == n_int) flush_int();
        out += ch;
    };
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '"') {
            in_q = !in_q;
            continue;
        }
        if (in_q) {
            lit(c);
            continue;
        }
        if (c == '\\') {
            if (i + 1 < p.size()) lit(p[++i]);
            continue;
        }
        if (!dot_seen && (c == '0' || c == '#')) {
            int pos_from_right = n_int - 1 - int_ph_index;
            if (int_ph_index == 0 && extra > 0) int_out += idig.substr(0, size_t(extra));
            int di = int(idig.size()) - 1 - pos_from_right;
            if (di >= 0 && di < int(idig.size())) int_out += idig[size_t(di)];
            else if (c == '0') int_out += '0';
            ++int_ph_index;
            continue;
        }
        if (c == '.' && !dot_seen) {
            flush_int();
            dot_seen = true;
            out += '.';
            continue;
        }
        if (dot_seen && (c == '0' || c == '#')) {
            if (c == '0' || frac_index <= last_nonzero_frac) out += fdig[size_t(frac_index)];
            ++frac_index;
            continue;
        }
        if (c == ',' && !dot_seen && thousands) continue;
        if (c == '%') {
            lit('%');
            continue;
        }
        lit(c);
    }
    flush_int();
    if (sign) out = "-" + out;
    return out;
}

// ---- strings -------------------------------------------------------------------------------

std::string left(std::string_view s, long n)
{
    if (n < 0) raise(errIllegalCall);
    return std::string(s.substr(0, size_t(n)));
}

std::string right(std::string_view s, long n)
{
    if (n < 0) raise(errIllegalCall);
    if (size_t(n) >= s.size()) return std::string(s);
    return std::string(s.substr(s.size() - size_t(n)));
}

std::string mid(std::string_view s, long start)
{
    if (start < 1) raise(errIllegalCall);
    if (size_t(start) > s.size()) return {};
    return std::string(s.substr(size_t(start - 1)));
}

std::string mid(std::string_view s, long start, long n)
{
    if (start < 1 || n < 0) raise(errIllegalCall);
    if (size_t(start) > s.size()) return {};
    return std::string(s.substr(size_t(start - 1), size_t(n)));
}

long instr(std::string_view s, std::string_view find) { return instr(1, s, find); }

long instr(long start, std::string_view s, std::string_view find)
{
    if (start < 1) raise(errIllegalCall);
    if (size_t(start) > s.size()) return find.empty() && size_t(start) == s.size() + 1 ? 0 : 0;
    if (find.empty()) return start;
    auto p = s.find(find, size_t(start - 1));
    return p == std::string_view::npos ? 0 : long(p + 1);
}

long instr_rev(std::string_view s, std::string_view find)
{
    if (find.empty()) return long(s.size());
    auto p = s.rfind(find);
    return p == std::string_view::npos ? 0 : long(p + 1);
}

std::string ltrim(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return std::string(s.substr(i));
}

std::string rtrim(std::string_view s)
{
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return std::string(s.substr(0, n));
}

std::string_view trim_view(std::string_view s)
{
    size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ') ++i;
    while (n > i && s[n - 1] == ' ') --n;
    return s.substr(i, n - i);
}

std::string trim(std::string_view s) { return std::string(trim_view(s)); }

static unsigned char up1252(unsigned char c)
{
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0x9A || c == 0x9C || c == 0x9E) return c - 16;
    if (c == 0xFF) return 0x9F;
    return c;
}

static unsigned char low1252(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x8A || c == 0x8C || c == 0x8E) return c + 16;
    if (c == 0x9F) return 0xFF;
    return c;
}

std::string ucase(std::string_view s)
{
    std::string r(s);
    for (auto& c : r) c = char(up1252((unsigned char)c));
    return r;
}

std::string lcase(std::string_view s)
{
    std::string r(s);
    for (auto& c : r) c = char(low1252((unsigned char)c));
    return r;
}

std::string space(long n) { return std::string(size_t(std::max(0L, n)), ' '); }
std::string string_of(long n, char c) { return std::string(size_t(std::max(0L, n)), c); }

std::string chr(int code)
{
    if (code < 0 || code > 255) raise(errIllegalCall);
    return std::string(1, char(code));
}

int asc(std::string_view s)
{
    if (s.empty()) raise(errIllegalCall);
    return (unsigned char)s[0];
}

std::string replace(std::string_view s, std::string_view find, std::string_view with)
{
    if (find.empty()) return std::string(s);
    std::string r;
    size_t i = 0;
    for (;;) {
        auto p = s.find(find, i);
        if (p == std::string_view::npos) break;
        r.append(s.substr(i, p - i));
        r.append(with);
        i = p + find.size();
    }
    r.append(s.substr(i));
    return r;
}

// ---- dates ---------------------------------------------------------------------------------

// days from 1970-01-01 of a civil date (proleptic Gregorian)
static long long days_from_civil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

static void civil_from_days(long long z, int& y, int& m, int& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

static const long long kEpoch = days_from_civil(1899, 12, 30);

double date_serial(int year, int month, int day)
{
    if (year >= 0 && year < 30) year += 2000;
    else if (year >= 30 && year < 100) year += 1900;
    long long m0 = (long long)month - 1;
    long long y = year + (m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12));
    long long mm = m0 - (y - year) * 12;
    long long days = days_from_civil(y, unsigned(mm + 1), 1) - kEpoch + (long long)day - 1;
    return double(days);
}

double time_serial(int hour, int minute, int second)
{
    long long s = (long long)hour * 3600 + (long long)minute * 60 + second;
    return double(s) / 86400.0;
}

void date_split(double date, int& y, int& mo, int& d, int& h, int& mi, int& s)
{
    double ip = std::trunc(date);
    double frac = std::fabs(date - ip);
    long long secs = std::llround(frac * 86400.0);
    long long day = (long long)ip;
    if (secs >= 86400) {
        secs -= 86400;
        day += date >= 0 ? 1 : -1;
    }
    civil_from_days(day + kEpoch, y, mo, d);
    h = int(secs / 3600);
    mi = int(secs / 60 % 60);
    s = int(secs % 60);
}

namespace {

struct DateParts {
    int y, mo, d, h, mi, s;
};

DateParts date_parts(double date)
{
    DateParts p;
    date_split(date, p.y, p.mo, p.d, p.h, p.mi, p.s);
    return p;
}

}   // namespace

int weekday(double date)
{
    DateParts p = date_parts(date);
    long long n = days_from_civil(p.y, unsigned(p.mo), unsigned(p.d)) - kEpoch;
    return int(((n % 7) + 7 + 6) % 7) + 1;
}

int year(double date) { return date_parts(date).y; }
int month(double date) { return date_parts(date).mo; }
int day(double date) { return date_parts(date).d; }
int hour(double date) { return date_parts(date).h; }
int minute(double date) { return date_parts(date).mi; }
int second(double date) { return date_parts(date).s; }

}   // namespace vb
