// The field tokenizer every text reader uses, and the file-name helpers.
#pragma once

#include <string>
#include <string_view>

namespace core {

// Takes the next field off `src` (consumed in place). With sep ' ' the text is trimmed first; a CR
// ends the field when a separator follows later; an LF right after the field's end is dropped.
std::string str_token(std::string& src, char sep);
int token_count(std::string_view text, char sep);
std::string token_n(std::string_view text, char sep, int n);

// File names; "/" is the folder separator.
std::string file_ext(std::string_view name);        // ".wp" (from the last dot anywhere) or ""
std::string file_strip_ext(std::string_view name);
std::string file_name(std::string_view path);
std::string file_dir(std::string_view path);         // absolute folder, no closing "/" except the root
std::string file_join(std::string_view folder, std::string_view name);

// The value right-aligned in a column of `width` (never cut).
std::string pad_left(std::string_view value, int width);
std::string pad_left(double value, int width);

// Text up to the first NUL byte (a key list or a fixed buffer handed over by the platform).
std::string str_cut_nul(std::string_view s);

}  // namespace core
