// Degree texts of the three degree formats, and map scale texts.
#pragma once

#include <cstdint>
#include <string>

namespace geo {

// Latitude (letter "N") or longitude (letter "E") in degrees, signed, in the degree format
// selected in the format list (0, 1, 2; any other gives the empty text). The angle is taken
// whole: a float holds a longitude beyond 128 degrees only to 1.5e-5 degrees, coarser than the
// five decimals of format 0.
std::string deg_text(double angle, const std::string& letter);
// 50000 -> "1 : 50 000".
std::string scale_text(int32_t n);
// "1 : 50 000" -> 50000; 0 when the text holds no number or one beyond the 32-bit range.
int32_t scale_parse(const std::string& text);

}   // namespace geo
