/*
 * Reads and writes little-endian 16- and 32-bit integers in byte strings, and formats bytes as a
 * hex dump with a text column every 16 bytes.
 */
#include "core/bytes.h"

namespace core {

// A byte past the end reads as 0, so "\x01" alone gives bin_to_int 1.
static unsigned at(std::string_view b, size_t i) { return i < b.size() ? (unsigned char)b[i] : 0u; }

// Going through uint16_t makes bytes FF FF give -1 rather than 65535.
int16_t bin_to_int(std::string_view b) { return int16_t(uint16_t(at(b, 0) | (at(b, 1) << 8))); }

int32_t bin_to_long(std::string_view b)
{
    return int32_t(uint32_t(at(b, 0) | (at(b, 1) << 8) | (at(b, 2) << 16) | (at(b, 3) << 24)));
}

std::string int_to_bin(int16_t v)
{
    uint16_t u = uint16_t(v);
    return std::string{char(u & 0xFF), char(u >> 8)};
}

std::string long_to_bin(int32_t v)
{
    uint32_t u = uint32_t(v);
    return std::string{char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
}

std::string hex_dump(std::string_view bytes)
{
    static const char* hx = "0123456789ABCDEF";
    std::string out, chars;
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned c = (unsigned char)bytes[i];
        out += hx[c >> 4];
        out += hx[c & 15];
        out += ' ';
        // Bytes outside 32..122 appear in the text column as byte 0xB0.
        chars += (c >= 32 && c <= 122) ? char(c) : '\xB0';
        if (chars.size() == 16) {
            out += " >" + chars + "<";
            chars.clear();
            // No line break follows a full final line.
            if (i + 1 < bytes.size()) out += "\r\n";
        }
    }
    // the last line is closed with 3 blanks per missing byte; a full last line gets 48
    out += std::string((16 - chars.size()) * 3, ' ') + " >" + chars + "<";
    return out;
}

}   // namespace core
