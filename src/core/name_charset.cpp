#include "core/name_charset.h"

#include "platform/vb.h"

namespace core {

void key_umlaut(std::string& key, std::string& first)
{
    key = vb::ucase(key);
    if (key.size() != 1) return;
    static const struct {
        unsigned char key;
        char first, second;
    } table[] = {
        {0xC4, 'A', 'E'},   // Ä
        {0xD6, 'O', 'E'},   // Ö
        {0xDC, 'U', 'E'},   // Ü
        {0xDF, 'S', 'S'},   // ß
        {0xC5, 'A', 'A'},   // Å
        {0xD8, 'O', 'E'},   // Ø
        {0xC6, 'A', 'E'},   // Æ
    };
    for (auto& t : table)
        if ((unsigned char)key[0] == t.key) {
            first = std::string(1, t.first);
            key = std::string(1, t.second);
            return;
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

std::string gar_name_conv(std::string_view text, int mode)
{
    std::string out(text);
    bool seen = false;
    for (size_t i = 0; i < out.size(); ++i) {
        if (i == 0 && out[0] == '@') continue;
        if (out[i] != ' ') seen = true;
        std::string key(1, out[i]), first;
        key_umlaut(key, first);   // only the second letter is kept: the length stays
        key_name_filter(key, mode == 1 ? true : mode == 2 ? seen : false);
        out[i] = key[0];
    }
    return out;
}

}   // namespace core
