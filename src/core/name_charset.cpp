#include "core/name_charset.h"

#include "platform/vb.h"

namespace core {

namespace {

// The two letters the receiver spells an upper-case letter with (Ä Ö Ü ß Å Ø Æ), else nullptr.
const char* spelt_out(unsigned char upper)
{
    switch (upper) {
    case 0xC4: return "AE";   // Ä
    case 0xD6: return "OE";   // Ö
    case 0xDC: return "UE";   // Ü
    case 0xDF: return "SS";   // ß
    case 0xC5: return "AA";   // Å
    case 0xD8: return "OE";   // Ø
    case 0xC6: return "AE";   // Æ
    default: return nullptr;
    }
}

}   // namespace

void key_umlaut(std::string& key, std::string& first)
{
    key = vb::ucase(key);
    if (key.size() != 1) return;
    if (const char* two = spelt_out((unsigned char)key[0])) {
        first = std::string(1, two[0]);
        key = std::string(1, two[1]);
    }
}

void spell_upper(std::string_view text, std::string& out)
{
    out.clear();
    for (const char u : vb::ucase(text)) {
        if (const char* two = spelt_out((unsigned char)u)) out.append(two, 2);
        else out += u;
    }
}

void key_name_filter(std::string& key, bool allow_blank)
{
    key = vb::ucase(key);
    if (key < " ") return;   // control keys (backspace and the like)
    if (key.size() == 1) {
        char c = key[0];
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '-') return;
        if (c == ' ' && allow_blank) return;
    }
    key = "-";
}

std::string name_text_filter(std::string_view text, bool allow_blank)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // a control character in a text (a pasted line break, a tab) is no editing key here
        std::string key(1, (unsigned char)c < 0x20 || c == 0x7F ? '-' : c), first;
        key_umlaut(key, first);
        key_name_filter(key, allow_blank);
        out += first;
        out += key;
    }
    return out;
}

std::string gar_name_conv(std::string_view text, int mode)
{
    // key_umlaut and key_name_filter on each character, without a text per character (a long
    // file's names and comments pass through here).
    std::string out = vb::ucase(text);
    bool seen = false;
    for (size_t i = 0; i < out.size(); ++i) {
        if (i == 0 && out[0] == '@') continue;
        if (out[i] != ' ') seen = true;
        unsigned char c = (unsigned char)out[i];
        if (const char* two = spelt_out(c)) c = (unsigned char)two[1];   // only the second letter: the length stays
        const bool allow_blank = mode == 1 ? true : mode == 2 ? seen : false;
        const bool kept = c < ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '-' ||
                          (c == ' ' && allow_blank);
        out[i] = kept ? char(c) : '-';
    }
    return out;
}

}   // namespace core
