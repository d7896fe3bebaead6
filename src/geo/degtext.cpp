/*
 * Writes a signed latitude or longitude as text in the degree format that posform_sel selects, and
 * writes and reads map scales in the "1 : 50 000" form. deg_text splits the angle into whole
 * degrees and single-precision minutes and seconds, and carries any value that would print as 60
 * into the next unit.
 */
#include "geo/degtext.h"

#include "geo/select.h"
#include "geo/vbmath.h"
#include "platform/vb.h"

#include <cmath>

namespace geo {

std::string deg_text(double angle, const std::string& letter)
{
    const bool north = letter == "N";
    std::string out = angle < 0 ? (north ? "S" : "W") : letter;
    // Degrees truncate toward zero and the sign goes only into the letter. For example, -12.5 with
    // "E" gives "W", D = 12 and m = 30, so format 1 writes W012°30.000'.
    const int16_t d = vb::to_i16(static_cast<long long>(std::trunc(angle)));
    int D = std::abs(d);
    float m = sng(abs_d(angle - d) * 60.0);
    // Minutes above 59.9994 carry into the next degree, so format 1 never shows 60.000.
    if (m > 59.9994f) {
        ++D;
        m = 0;
    }
    // the degrees: latitudes in a column of two digits after a blank, longitudes in three
    const std::string_view deg_pattern = north ? " 00" : "000";
    switch (posform_sel) {
    case 0:
        vb::format_append(out, abs_d(angle), north ? " 00.00000" : "000.00000");
        out += '\xB0';
        return out;
    case 1:
        vb::format_append(out, D, deg_pattern);
        out += '\xB0';
        vb::format_append(out, m, "00.000");
        out += '\'';
        return out;
    case 2: {
        int s = static_cast<int16_t>(std::trunc(m));
        float sec = sng((static_cast<double>(m) - s) * 60.0);
        // Seconds that the one-decimal form would show as 60.0 carry into the next minute.
        if (sec >= 59.95f) {
            ++s;
            sec = 0;
            if (s == 60) {
                s = 0;
                ++D;
            }
        }
        vb::format_append(out, D, deg_pattern);
        out += '\xB0';
        vb::format_append(out, s, "00");
        out += '\'';
        vb::format_append(out, sec, "00.0");
        out += '"';
        return out;
    }
    default: return {};
    }
}

std::string scale_text(int32_t n)
{
    // 50000 gives "1 : 50000", and a blank put before its last three characters makes "1 : 50
    // 000".
    std::string t = "1 : " + std::to_string(n);
    const long len = static_cast<long>(t.size());
    return vb::left(t, len - 3) + " " + vb::right(t, 3);
}

int32_t scale_parse(const std::string& text)
{
    std::string t = text;
    const auto colon = t.find(':');
    // Only what follows the first colon is read, with every blank dropped.
    if (colon != std::string::npos) t = t.substr(colon + 1);
    std::string s;
    for (char c : t)
        if (c != ' ') s += c;
    try {
        return vb::clng(vb::val(s));
    } catch (const vb::Error&) {
        return 0;
    }
}

}   // namespace geo
