#include "platform/vb.h"

#include <cmath>
#include <cstdio>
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
    std::string t;
    size_t i = 0;
    auto skip = [&] { while (i < s.size() && is_skip(s[i])) ++i; };
    skip();
    // &H and &O prefixes
    if (i + 1 < s.size() && s[i] == '&' && (s[i + 1] == 'H' || s[i + 1] == 'h' || s[i + 1] == 'O' || s[i + 1] == 'o')) {
        int base = (s[i + 1] == 'H' || s[i + 1] == 'h') ? 16 : 8;
        i += 2;
        long long v = 0;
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
        if (n <= 4 && v > 32767) v -= 65536;
        else if (n <= 8 && v > 2147483647LL) v -= 4294967296LL;
        return double(v);
    }
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) { t += s[i]; ++i; }
    bool dot = false, digits = false;
    for (;; ++i) {
        skip();
        if (i >= s.size()) break;
        char c = s[i];
        if (c >= '0' && c <= '9') { t += c; digits = true; }
        else if (c == '.' && !dot) { t += c; dot = true; }
        else break;
    }
    if (!digits) return 0.0;
    skip();
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string e = "e";
        while (j < s.size() && is_skip(s[j])) ++j;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) { e += s[j]; ++j; }
        bool ed = false;
        for (;; ++j) {
            while (j < s.size() && is_skip(s[j])) ++j;
            if (j >= s.size()) break;
            if (s[j] >= '0' && s[j] <= '9') { e += s[j]; ed = true; }
            else break;
        }
        if (ed) t += e;
    }
    double v = std::strtod(t.c_str(), nullptr);
    if (std::isinf(v)) raise(errOverflow);
    return v;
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
    double r = std::nearbyint(x);  // default rounding mode: halves to even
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

// Decimal digits of |x| rounded to `sig` significant digits: digits without leading zeros and
// the decimal exponent of the first digit.
static void sig_digits(double x, int sig, std::string& digits, int& exp10)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", sig - 1, std::fabs(x));
    std::string b(buf);
    auto e = b.find('e');
    exp10 = std::atoi(b.c_str() + e + 1);
    digits.clear();
    for (size_t i = 0; i < e; ++i)
        if (b[i] >= '0' && b[i] <= '9') digits += b[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

static std::string general(double x, int sig, bool leading_zero)
{
    if (x == 0) return "0";
    std::string d;
    int e;
    sig_digits(x, sig, d, e);
    std::string out = x < 0 ? "-" : "";
    if (e >= sig || e < -4) {
        out += d.substr(0, 1);
        if (d.size() > 1) out += "." + d.substr(1);
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
        return out + eb;
    }
    if (e < 0) {
        if (leading_zero) out += "0";
        out += "." + std::string(size_t(-e - 1), '0') + d;
        return out;
    }
    if (int(d.size()) <= e + 1) return out + d + std::string(size_t(e + 1 - int(d.size())), '0');
    return out + d.substr(0, size_t(e + 1)) + "." + d.substr(size_t(e + 1));
}

std::string str(double x) { std::string g = general(x, 15, false); return x >= 0 ? " " + g : g; }
std::string str_single(float x) { std::string g = general(x, 7, false); return x >= 0 ? " " + g : g; }
std::string cstr(double x) { return general(x, 15, true); }
std::string cstr_single(float x) { return general(x, 7, true); }

// Rounds |x| to `decimals` places, halves away from zero, working on the decimal text of the
// number (15 significant digits) so that 2.675 rounds to 2.68 as it reads.
static void round_decimal(double x, int decimals, std::string& int_digits, std::string& frac_digits)
{
    int_digits.clear();
    frac_digits.assign(size_t(decimals), '0');
    if (x == 0 || std::isnan(x)) return;
    std::string d;
    int e;
    sig_digits(x, 15, d, e);
    // place digits: digit k has weight 10^(e-k)
    int first = e;                       // exponent of first digit
    int last = -decimals;                // exponent of last kept digit
    // build array of digits from max(first,0) down to last
    int top = std::max(first, 0);
    std::string all;                     // digits for exponents top .. last
    for (int p = top; p >= last; --p) {
        int k = first - p;
        all += (k >= 0 && k < int(d.size())) ? d[size_t(k)] : '0';
    }
    // rounding digit at exponent last-1
    int k = first - (last - 1);
    char rd = (k >= 0 && k < int(d.size())) ? d[size_t(k)] : '0';
    if (rd >= '5') {
        int i = int(all.size()) - 1;
        while (i >= 0) {
            if (all[size_t(i)] == '9') { all[size_t(i)] = '0'; --i; }
            else { ++all[size_t(i)]; break; }
        }
        if (i < 0) all.insert(all.begin(), '1');
    }
    size_t nint = all.size() - size_t(decimals);
    int_digits = all.substr(0, nint);
    frac_digits = all.substr(nint);
    size_t nz = int_digits.find_first_not_of('0');
    int_digits = nz == std::string::npos ? "" : int_digits.substr(nz);
}

std::string format(double x, std::string_view pattern)
{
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
    if (neg && nsec >= 2 && !sec[1].empty()) { p = sec[1]; sign = false; }
    if (x == 0 && nsec >= 3 && !sec[2].empty()) p = sec[2];
    if (p.empty()) return general(x, 15, true);

    // scan placeholders
    bool in_q = false, dot_seen = false, thousands = false, percent = false;
    int n_int = 0, n_frac = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '"') { in_q = !in_q; continue; }
        if (in_q) continue;
        if (c == '\\') { ++i; continue; }
        if (c == '0' || c == '#') { if (dot_seen) ++n_frac; else ++n_int; }
        else if (c == '.' && !dot_seen) dot_seen = true;
        else if (c == ',' && !dot_seen && n_int > 0) thousands = true;
        else if (c == '%') percent = true;
    }
    double ax = std::fabs(x);
    if (percent) ax *= 100;
    std::string idig, fdig;
    round_decimal(ax, n_frac, idig, fdig);
    // integer digits right-aligned onto the placeholders
    std::string out;
    int int_ph_index = 0;     // index of the integer placeholder being written (0-based from left)
    int last_nonzero_frac = -1;
    for (int i = 0; i < int(fdig.size()); ++i) if (fdig[size_t(i)] != '0') last_nonzero_frac = i;
    int frac_index = 0;
    in_q = false;
    dot_seen = false;
    int extra = int(idig.size()) - n_int;  // digits beyond the placeholders go at the first one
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
        if (!dot_seen && int_ph_index > 0 && int_ph_index < n_int) { int_out += ch; return; }
        if (!dot_seen && n_int > 0 && int_ph_index == n_int) flush_int();
        out += ch;
    };
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '"') { in_q = !in_q; continue; }
        if (in_q) { lit(c); continue; }
        if (c == '\\') { if (i + 1 < p.size()) lit(p[++i]); continue; }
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
        if (c == '%') { lit('%'); continue; }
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

std::string trim(std::string_view s) { return rtrim(ltrim(s)); }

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
    if (secs >= 86400) { secs -= 86400; day += date >= 0 ? 1 : -1; }
    civil_from_days(day + kEpoch, y, mo, d);
    h = int(secs / 3600);
    mi = int(secs / 60 % 60);
    s = int(secs % 60);
}

int weekday(double date)
{
    int y, mo, d, h, mi, s;
    date_split(date, y, mo, d, h, mi, s);
    long long n = days_from_civil(y, unsigned(mo), unsigned(d)) - kEpoch;
    return int(((n % 7) + 7 + 6) % 7) + 1;
}

int year(double date) { int y, mo, d, h, mi, s; date_split(date, y, mo, d, h, mi, s); return y; }
int month(double date) { int y, mo, d, h, mi, s; date_split(date, y, mo, d, h, mi, s); return mo; }
int day(double date) { int y, mo, d, h, mi, s; date_split(date, y, mo, d, h, mi, s); return d; }
int hour(double date) { int y, mo, d, h, mi, s; date_split(date, y, mo, d, h, mi, s); return h; }
int minute(double date) { int y, mo, d, h, mi, s; date_split(date, y, mo, d, h, mi, s); return mi; }
int second(double date) { int y, mo, d, h, mi, s; date_split(date, y, mo, d, h, mi, s); return s; }

}  // namespace vb
