// Decimal number texts of files, read the same under every locale (beside vb::val, in vb.cpp).
#pragma once

#include <string_view>

namespace vb {

// The value of a decimal number text read with a point, whatever the locale
// of the process: an optional sign, digits with "." as the decimal point and an optional
// exponent "e"/"E"; it stops at the first other character, no number reads 0; a value beyond a
// double reads as an infinity of its sign, one below the smallest as zero. Every number read
// from a file goes through here or through vb::val, never through the C library's conversions,
// whose decimal point follows the user's locale (Qt sets it from LANG at start-up).
double decimal_value(std::string_view t);

}   // namespace vb
