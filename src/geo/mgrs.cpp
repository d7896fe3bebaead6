#include "geo/mgrs.h"

#include "geo/grids.h"
#include "platform/vb.h"

#include <cmath>

namespace geo {

namespace {

// Northing (in 100 km, with the 10000 km false northing) of each southern band's southern edge
// on the central meridian, less one 100 km row: the squares of a band span less than nine rows
// above its edge, so counting upwards from here finds every one of them, also a little beyond
// the zone's edges. Bands C (80 S) to M (8 S).
constexpr int southern_bound[10] = {10, 19, 28, 36, 45, 54, 63, 72, 81, 90};
// Band X reaches 84 N (about 93 rows); counting from 72 would stop below 92, so it counts from
// just under its southern edge at 72 N (79.9 rows).
constexpr int band_x_bound = 78;

}   // namespace

std::string mgrs_square_letters(int zone, double easting, double northing)
{
    // the first two digits of each whole-metre text
    const auto first_two = [](const std::string& t) {
        if (t.size() >= 2 && t[0] >= '0' && t[0] <= '9' && t[1] >= '0' && t[1] <= '9')
            return long(t[0] - '0') * 10 + (t[1] - '0');
        return static_cast<long>(vb::val(std::string_view(t).substr(0, 2)));
    };
    const long ecol = first_two(vb::format(easting, "0000000"));
    const long col_pos = ecol + ((zone - 1) % 3) * 8;
    const long q = first_two(vb::format(northing, "0000000"));
    long row = q % 20;
    if (zone % 2 == 0) row += 5;
    // one letter of each set (mid's rules where the place lies outside it)
    if (col_pos >= 1 && size_t(col_pos) <= mgrs_cols.size() && row + 1 >= 1 && size_t(row + 1) <= mgrs_rows_make.size())
        return std::string{mgrs_cols[size_t(col_pos - 1)], mgrs_rows_make[size_t(row)]};
    return vb::mid(mgrs_cols, col_pos, 1) + vb::mid(mgrs_rows_make, row + 1, 1);
}

bool mgrs_square_known(const std::string& text)
{
    int bound;
    if (text.size() != 5 || !mgrs_band_lower_bound(text[2], bound)) return false;
    if (!(text[0] >= '0' && text[0] <= '9' && text[1] >= '0' && text[1] <= '9')) return false;
    const int zone = (text[0] - '0') * 10 + (text[1] - '0');
    if (zone < 1 || zone > 60) return false;
    const std::string set = mgrs_cols.substr(static_cast<size_t>((zone - 1) % 3) * 8, 8);
    return set.find(text[3]) != std::string::npos && mgrs_rows_odd.find(text[4]) != std::string::npos;
}

bool mgrs_square_holds(const std::string& text, double easting, double northing)
{
    if (!mgrs_square_known(text)) return false;
    // in whole metres, as the letters and the digits are written
    easting = std::round(easting);
    northing = std::round(northing);
    return std::floor(easting / 100000) == mgrs_col_index(text) &&
           std::floor(northing / 100000) == mgrs_row_northing(text);
}

int16_t mgrs_col_index(const std::string& text)
{
    if (text.size() < 4) return 0;
    const long k = vb::instr(mgrs_cols, vb::mid(text, 4, 1)) - 1;
    return static_cast<int16_t>((k % 8) + 1);
}

bool mgrs_band_lower_bound(char band, int& bound)
{
    const auto n = northern_bands.find(band);
    if (n != std::string::npos) {
        bound = band == 'X' ? band_x_bound : static_cast<int>(8 * n);
        return true;
    }
    const auto s = southern_bands.find(band);
    if (s != std::string::npos) {
        bound = southern_bound[s];
        return true;
    }
    bound = -8;
    return false;
}

int16_t mgrs_row_northing(const std::string& text)
{
    if (text.size() < 4) return 0;
    const std::string_view t = text;
    const bool two_digits = t[0] >= '0' && t[0] <= '9' && t[1] >= '0' && t[1] <= '9';
    const long zone = two_digits ? long(t[0] - '0') * 10 + (t[1] - '0') : static_cast<long>(vb::val(t.substr(0, 2)));
    const std::string& set = (zone % 2 <= 0) ? mgrs_rows_even : mgrs_rows_odd;
    long at;
    if (t.size() > 4) {
        const size_t f = set.find(t[4]);
        at = f == std::string::npos ? 0 : long(f) + 1;
    } else {
        at = vb::instr(set, t.substr(4, 1));
    }
    long r = (at - 1) % 20;
    int bound;
    const char band = t[2];
    mgrs_band_lower_bound(band >= 'a' && band <= 'z' ? char(band - 32)
                          : (band & 0x80)            ? vb::ucase(t.substr(2, 1))[0]
                                                     : band,
                          bound);
    while (r < bound) r += 20;
    return static_cast<int16_t>(r);
}

}   // namespace geo
