// The field tokenizer every text reader uses, and the file-name helpers: plain text functions
// below every subsystem (core re-exports them in core/tokenizer.h).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Walks a text field by field without changing or copying it. The fields are those that
// str_token takes off the text one call after the other:
// - with the blank as separator, blanks at both ends of the rest are skipped first, so a run of
//   blanks acts as one separator;
// - a field ends at the first separator, or at a CR that comes before it (a CR ends a field only
//   when a separator follows somewhere after it; without any separator the whole rest, CR
//   included, is the field); that one character is dropped;
// - an LF right after the dropped character is dropped too.
// Each field costs time in its own length only, so a whole list is walked in linear time.
class Tokens {
public:
    Tokens(std::string_view text, char sep) : s_(text), end_(text.size()), sep_(sep) {}
    // Nothing left. With the blank separator a rest of blanks still counts as one (empty) field.
    bool empty() const { return pos_ >= end_; }
    // The next field; empty when nothing is left.
    std::string_view next();
    // What str_token would have left in its source (for handing the rest on).
    std::string_view rest() const { return s_.substr(pos_, end_ - pos_); }

private:
    std::string_view s_;
    size_t pos_ = 0, end_;
    char sep_;
};

// Takes the next field off `src` (consumed in place), with the rules of Tokens.
std::string str_token(std::string& src, char sep);
// The number of fields of the text (a separator at the very end adds none).
int token_count(std::string_view text, char sep);
// The n-th field (from 1); "" for n below 1 or past the last field.
std::string token_n(std::string_view text, char sep, int n);

// File names; "/" is the folder separator.
std::string file_ext(std::string_view name);   // ".wp" (from the last dot anywhere) or ""
std::string file_strip_ext(std::string_view name);
std::string file_name(std::string_view path);
std::string file_dir(std::string_view path);   // absolute folder, no closing "/" except the root
std::string file_join(std::string_view folder, std::string_view name);

// The value right-aligned in a column of `width` (never cut).
std::string pad_left(std::string_view value, int width);
std::string pad_left(double value, int width);

// Text up to the first NUL byte (a key list or a fixed buffer handed over by the platform).
std::string str_cut_nul(std::string_view s);

}   // namespace platform
