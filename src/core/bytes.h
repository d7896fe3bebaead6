// Little-endian integer fields of byte strings (packets, binary records) and the hex dump.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

int16_t bin_to_int(std::string_view bytes);    // first two bytes, 0 where missing
int32_t bin_to_long(std::string_view bytes);   // first four bytes, 0 where missing
std::string int_to_bin(int16_t v);
std::string long_to_bin(int32_t v);
std::string hex_dump(std::string_view bytes);

}   // namespace core
