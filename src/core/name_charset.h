// The receiver's character set for names, identifiers and comments: upper-case letters,
// digits, "-" and (in some fields) blanks. Two key filters for the name fields and one
// conversion of a whole text. Texts are Windows-1252 bytes.
#pragma once

#include <string>
#include <string_view>

namespace core {

// Upper-cases a typed key; for the letters that the receiver spells with two (Ä Ö Ü ß Å Ø Æ)
// `first` gets the first letter and `key` the second. Other keys leave `first` unchanged: the
// caller clears it before the call.
void key_umlaut(std::string& key, std::string& first);
// The text spelt as key_umlaut spells each typed key (upper case, Ä Ö Ü ß Å Ø Æ with two
// letters), into `out`.
void spell_upper(std::string_view text, std::string& out);
// Upper-cases a typed key and turns a character that names may not hold into "-". Control
// keys (below the blank) pass; a blank passes only with allow_blank.
void key_name_filter(std::string& key, bool allow_blank);
// A whole text (a pasted name) through key_umlaut and key_name_filter, character by character,
// as if it had been typed; control characters (a pasted line break) become "-" too.
std::string name_text_filter(std::string_view text, bool allow_blank);
// The text in the receiver's character set, character by character, with the same length.
// A leading "@" stays. Mode 1: blanks stay everywhere; mode 2: blanks before the first
// non-blank character become "-"; any other mode: every blank becomes "-".
std::string gar_name_conv(std::string_view text, int mode);

}   // namespace core
