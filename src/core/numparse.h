// Checks on number texts read from outside (settings file, symbol files, date texts).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core {

// True when the text, without blanks at both ends, is one number: an optional sign, digits with
// at most one "." (at least one digit) and an optional exponent.
bool is_numeric(std::string_view text);

// A whole decimal number (optional sign, digits, blanks around) within lo..hi; nullopt for
// anything else, huge values included.
std::optional<long> num_parse(std::string_view text, long lo, long hi);

}   // namespace core
