/*
 * Two scanners over the text trimmed of blanks. is_numeric walks an optional sign, then digits
 * with at most one dot, then an optional exponent, and accepts only when it ends exactly at the
 * text's end. num_parse takes a sign and digits only, so "1.0" or "1e3" is nullopt.
 */
#include "core/numparse.h"

#include "platform/vb.h"

namespace core {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

}   // namespace

bool is_numeric(std::string_view text)
{
    std::string t = vb::trim(text);
    size_t i = 0, n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    bool digits = false, dot = false;
    for (; i < n; ++i) {
        if (digit(t[i])) digits = true;
        else if (t[i] == '.' && !dot) dot = true;
        else break;
    }
    if (!digits) return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        // An exponent mark with no digit after it fails: "1e" and "1e+" are not numbers.
        if (i >= n || !digit(t[i])) return false;
        while (i < n && digit(t[i])) ++i;
    }
    return i == n;
}

std::optional<long> num_parse(std::string_view text, long lo, long hi)
{
    std::string t = vb::trim(text);
    size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    // A text that is empty or holds only a sign gives nullopt.
    if (i >= t.size()) return std::nullopt;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (!digit(t[i])) return std::nullopt;
        v = v * 10 + (t[i] - '0');
        // Stopping here keeps v * 10 far inside long long, so the sum never overflows;
        // "9999999999" stops at its tenth digit.
        if (v > 4000000000LL) return std::nullopt;
    }
    if (neg) v = -v;
    if (v < lo || v > hi) return std::nullopt;
    return long(v);
}

}   // namespace core
