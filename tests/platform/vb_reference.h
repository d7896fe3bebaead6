// The number texts of the former printf-based implementation (Str, CStr and Format), kept for
// the tests only: the program's texts must equal these byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace vbref {

std::string str(double x);
std::string str_single(float x);
std::string cstr(double x);
std::string cstr_single(float x);
std::string format(double x, std::string_view pattern);

}   // namespace vbref
