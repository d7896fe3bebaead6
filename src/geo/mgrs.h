// MGRS 100 km square letters: making them from a UTM position and reading a zone-and-square
// text ("32TMT": zone, band, column letter, row letter) back into the square's place.
#pragma once

#include <cstdint>
#include <string>

namespace geo {

inline const std::string mgrs_cols = "ABCDEFGHJKLMNPQRSTUVWXYZ";
inline const std::string mgrs_rows_make = "ABCDEFGHJKLMNPQRSTUVABCDE";
inline const std::string mgrs_rows_odd = "ABCDEFGHJKLMNPQRSTUV";
inline const std::string mgrs_rows_even = "FGHJKLMNPQRSTUVABCDE";

// Column and row letter of zone `zone` for an easting (with the 500 km false easting) and a
// northing (with 10000 km added south of the equator), in metres.
std::string mgrs_square_letters(int zone, double easting, double northing);
// Whether a zone-and-square text (upper case, zone in two digits) names a square: a band letter,
// a column letter of the zone's set of eight and a row letter.
bool mgrs_square_known(const std::string& text);
// Whether the zone-and-square text names the 100 km square that holds the easting and northing
// (as for mgrs_square_letters): its letters read back to that square and its band is a band.
bool mgrs_square_holds(const std::string& text, double easting, double northing);
// The square's easting in 100 km (1..8); 0 for a text shorter than four characters.
int16_t mgrs_col_index(const std::string& text);
// The square's northing in 100 km; 0 for a text shorter than four characters.
int16_t mgrs_row_northing(const std::string& text);
// The lowest 100 km row a band's squares can have, or false when the band letter is neither
// a northern nor a southern band (text input then has no position).
bool mgrs_band_lower_bound(char band, int& bound);

}   // namespace geo
