// The number texts as the program produced them with printf's digit generation, kept unchanged
// as the reference that the tests hold the printf-free texts of platform/vb.cpp against.
#include "platform/vb_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vbref {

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

std::string str(double x)
{
    std::string g = general(x, 15, false);
    return x >= 0 ? " " + g : g;
}
std::string str_single(float x)
{
    std::string g = general(x, 7, false);
    return x >= 0 ? " " + g : g;
}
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
    int first = e;          // exponent of first digit
    int last = -decimals;   // exponent of last kept digit
    // build array of digits from max(first,0) down to last
    int top = std::max(first, 0);
    std::string all;   // digits for exponents top .. last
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
            if (all[size_t(i)] == '9') {
                all[size_t(i)] = '0';
                --i;
            } else {
                ++all[size_t(i)];
                break;
            }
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
    if (neg && nsec >= 2 && !sec[1].empty()) {
        p = sec[1];
        sign = false;
    }
    if (x == 0 && nsec >= 3 && !sec[2].empty()) p = sec[2];
    if (p.empty()) return general(x, 15, true);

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
    std::string idig, fdig;
    round_decimal(ax, n_frac, idig, fdig);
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

}   // namespace vbref
