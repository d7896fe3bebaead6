// The order in which the platform's sorted list box keeps its lines, for Windows-1252 text: without
// regard to case, accented letters with their base letters (ä with a, ß as ss, æ as ae), blanks
// before punctuation and other signs, these before digits, digits before letters. Lines that
// differ only in accents come unaccented first, then lines that differ only in case, lower case
// first; lines equal in every respect compare equal.
#pragma once

#include <string>

namespace platform {

// A byte string whose plain byte order (std::string's <) is the list's order of the texts.
std::string list_sort_key(const std::string& text);

// True when text a stands before text b in the list.
inline bool list_text_less(const std::string& a, const std::string& b) { return list_sort_key(a) < list_sort_key(b); }

}   // namespace platform
