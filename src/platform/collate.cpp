#include "platform/collate.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {

// What one byte stands for: up to two sorting units (ß, æ, œ and þ stand for two letters), each
// with a primary weight, plus the byte's accent and case marks.
struct Unit {
    uint8_t primary[2] = {0, 0};
    uint8_t count = 0;
    uint8_t accent = 0;   // 0 for a plain character, else a distinct mark per accented form
    uint8_t upper = 0;    // 1 for a capital letter
};

struct Table {
    std::array<Unit, 256> u;

    Table()
    {
        // Letters with their base letters: "base letter(s)" for every byte of Windows-1252 that is
        // a letter; capitals are listed with their small forms.
        struct L {
            uint8_t byte;
            const char* base;
            bool upper;
        };
        static const L letters[] = {
            {0x83, "f", false},  {0x8A, "s", true},  {0x8C, "oe", true},  {0x8E, "z", true},  {0x9A, "s", false},
            {0x9C, "oe", false}, {0x9E, "z", false}, {0x9F, "y", true},   {0xAA, "a", false}, {0xBA, "o", false},
            {0xC0, "a", true},   {0xC1, "a", true},  {0xC2, "a", true},   {0xC3, "a", true},  {0xC4, "a", true},
            {0xC5, "a", true},   {0xC6, "ae", true}, {0xC7, "c", true},   {0xC8, "e", true},  {0xC9, "e", true},
            {0xCA, "e", true},   {0xCB, "e", true},  {0xCC, "i", true},   {0xCD, "i", true},  {0xCE, "i", true},
            {0xCF, "i", true},   {0xD0, "d", true},  {0xD1, "n", true},   {0xD2, "o", true},  {0xD3, "o", true},
            {0xD4, "o", true},   {0xD5, "o", true},  {0xD6, "o", true},   {0xD8, "o", true},  {0xD9, "u", true},
            {0xDA, "u", true},   {0xDB, "u", true},  {0xDC, "u", true},   {0xDD, "y", true},  {0xDE, "th", true},
            {0xDF, "ss", false}, {0xE0, "a", false}, {0xE1, "a", false},  {0xE2, "a", false}, {0xE3, "a", false},
            {0xE4, "a", false},  {0xE5, "a", false}, {0xE6, "ae", false}, {0xE7, "c", false}, {0xE8, "e", false},
            {0xE9, "e", false},  {0xEA, "e", false}, {0xEB, "e", false},  {0xEC, "i", false}, {0xED, "i", false},
            {0xEE, "i", false},  {0xEF, "i", false}, {0xF0, "d", false},  {0xF1, "n", false}, {0xF2, "o", false},
            {0xF3, "o", false},  {0xF4, "o", false}, {0xF5, "o", false},  {0xF6, "o", false}, {0xF8, "o", false},
            {0xF9, "u", false},  {0xFA, "u", false}, {0xFB, "u", false},  {0xFC, "u", false}, {0xFD, "y", false},
            {0xFE, "th", false}, {0xFF, "y", false},
        };
        // Weights: 1..32 control characters, then the blank, then every other sign in byte order,
        // then the digits, then the letters.
        std::array<bool, 256> done{};
        uint8_t w = 1;
        for (int b = 0; b < 0x20; ++b) set(b, w++);
        set(0x20, w);
        set(0xA0, w++);   // the no-break space sorts as a blank, after it when all else is equal
        u[0xA0].accent = 0xA0;
        done[0x20] = done[0xA0] = true;
        for (int b = 0; b < 0x20; ++b) done[size_t(b)] = true;
        for (int b = '0'; b <= '9'; ++b) done[size_t(b)] = true;
        for (int b = 'A'; b <= 'Z'; ++b) done[size_t(b)] = done[size_t(b + 32)] = true;
        for (const L& l : letters) done[l.byte] = true;
        const uint8_t sup[] = {0xB9, 0xB2, 0xB3};   // superscript one, two, three sort as digits
        for (uint8_t b : sup) done[b] = true;
        for (int b = 0x21; b < 256; ++b)
            if (!done[size_t(b)]) set(b, w++);
        const uint8_t digit0 = w;
        for (int d = 0; d < 10; ++d) set('0' + d, uint8_t(digit0 + d));
        set(0xB9, uint8_t(digit0 + 1));
        set(0xB2, uint8_t(digit0 + 2));
        set(0xB3, uint8_t(digit0 + 3));
        for (uint8_t b : sup) u[b].accent = b;
        const uint8_t letter_a = uint8_t(digit0 + 10);
        for (int c = 0; c < 26; ++c) {
            set('a' + c, uint8_t(letter_a + c));
            set('A' + c, uint8_t(letter_a + c));
            u[size_t('A' + c)].upper = 1;
        }
        for (const L& l : letters) {
            Unit& x = u[l.byte];
            x.count = 0;
            for (const char* p = l.base; *p; ++p) x.primary[x.count++] = uint8_t(letter_a + (*p - 'a'));
            // The accent mark: the small form's byte, so that both cases of one accented letter
            // carry the same mark (a capital's small form lies 0x20 above it, 0x10 for Š Œ Ž, and
            // Ÿ's is ÿ).
            uint8_t small = l.byte;
            if (l.upper)
                small = l.byte >= 0xC0 ? uint8_t(l.byte + 0x20) : l.byte == 0x9F ? 0xFF : uint8_t(l.byte + 0x10);
            x.accent = small;
            x.upper = l.upper ? 1 : 0;
        }
    }

    void set(int b, uint8_t weight)
    {
        Unit& x = u[size_t(b)];
        x.primary[0] = weight;
        x.count = 1;
        x.accent = 0;
        x.upper = 0;
    }
};

const Table& table()
{
    static const Table t;
    return t;
}

}   // namespace

std::string list_sort_key(const std::string& text)
{
    // The three levels one after the other in one string, each ended by a 0 byte: the primary
    // weights, the accent marks, the case marks.
    const Table& t = table();
    size_t n = 0;
    for (unsigned char c : text) n += t.u[c].count;
    std::string key(3 * n + 2, '\0');
    char* primary = key.data();
    char* accent = primary + n + 1;
    char* upper = accent + n + 1;
    for (unsigned char c : text) {
        const Unit& x = t.u[c];
        for (int k = 0; k < x.count; ++k) {
            *primary++ = char(x.primary[k]);
            // both units of an expansion carry the mark, so "ss" and "ß" differ at the accent level
            *accent++ = char(x.accent == 0 ? 1 : (x.accent == 0xFF ? 0xFF : x.accent + 1));
            *upper++ = char(1 + x.upper);
        }
    }
    // Primary weights are never 0, so a text that is the start of another sorts first at every level.
    return key;
}

}   // namespace platform
