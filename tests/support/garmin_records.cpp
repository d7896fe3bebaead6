/*
 * Builds the bytes of receiver packets field by field. Small encoders turn integers and floats
 * into little-endian bytes, and fixed and cstr lay out text fields. The record builders join these
 * in the order each data type lists its fields. frame wraps a packet's data in id, size, checksum
 * and DLE doubling as the wire carries it, and hex and to_hex convert between bytes and
 * blank-separated hex text for expectations. wpt_ident reads a name back out of such data, so
 * stored waypoints can be matched by name; none of the functions keeps state.
 */
#include "support/garmin_records.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace test::rec {

// Only the low 8 bits are kept: u8(0x1234) gives the single byte 34, and u8(-1) gives FF.
std::string u8(int v) { return std::string(1, static_cast<char>(v & 0xFF)); }
// Low byte first, so u16(0x1234) gives 34 12; negative values come out as their two's-complement
// bytes, e.g. -2 gives FE FF, because each half is cut by u8.
std::string u16(int v) { return u8(v) + u8(v >> 8); }
// The low half goes first through u16, so 0x12345678 gives 78 56 34 12.
std::string u32(uint32_t v) { return u16(int(v & 0xFFFF)) + u16(int(v >> 16)); }
std::string s32(int32_t v) { return u32(static_cast<uint32_t>(v)); }

// The float's bit pattern is copied into an integer and written through u32, so the byte order
// follows u32 rather than the host's memory layout.
std::string f32(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return u32(b);
}

// The low 32 bits of the double's pattern go first, then the high 32.
std::string f64(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return u32(uint32_t(b & 0xFFFFFFFFu)) + u32(uint32_t(b >> 32));
}

// Longer text is cut to n bytes and shorter text is padded: fixed("AB", 4) gives "AB" and two
// blanks.
std::string fixed(const std::string& s, size_t n, char pad)
{
    std::string r = s.substr(0, n);
    r.resize(n, pad);
    return r;
}

std::string cstr(const std::string& s) { return s + std::string(1, '\0'); }

// The checksum makes the byte sum of id, size, data and checksum 0 modulo 256. For id FE with no
// data the body FE 00 sums to 254, the checksum is 2, and the frame is 10 FE 00 02 10 03.
// checksum_delta is added before the byte is cut, so a delta of 1 leaves a sum of 1. The size byte
// counts the data unless size >= 0 replaces it. Doubling covers id through checksum; the leading
// DLE and the closing DLE ETX stay single.
std::string frame(int id, const std::string& data, int checksum_delta, int size)
{
    std::string body = u8(id) + u8(size >= 0 ? size : int(data.size())) + data;
    int sum = 0;
    for (unsigned char c : body) sum += c;
    // The outer % 256 turns a sum that is already a multiple of 256 into a checksum of 0 rather
    // than 256.
    body += u8((256 - sum % 256) % 256 + checksum_delta);
    std::string out = "\x10";
    for (char c : body) {
        out += c;
        if (c == '\x10') out += c;
    }
    return out + "\x10\x03";
}

// Runs of blanks are skipped, and each blank-separated token is read in base 16 and cut to one
// byte by the char cast; a token strtol cannot read gives a 0 byte.
std::string hex(const std::string& text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        size_t j = text.find(' ', i);
        if (j == std::string::npos) j = text.size();
        out += static_cast<char>(std::strtol(text.substr(i, j - i).c_str(), nullptr, 16));
        i = j;
    }
    return out;
}

// Two upper-case digits per byte with single blanks between; empty input gives an empty string.
std::string to_hex(const std::string& bytes)
{
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X", c);
        if (!out.empty()) out += ' ';
        out += b;
    }
    return out;
}

namespace {

std::string head100(const Wpt& w)   // ident, position, time, comment: the common 58 bytes
{
    return fixed(w.ident, 6) + s32(w.lat) + s32(w.lon) + u32(w.time) + fixed(w.cmnt, 40);
}

std::string d150_body(const Wpt& w)
{
    return fixed(w.ident, 6) + fixed(w.cc, 2) + u8(w.wpt_class) + s32(w.lat) + s32(w.lon) + u16(w.alt16) +
           fixed(w.city, 24) + fixed(w.state, 2) + fixed(w.name, 30) + fixed(w.cmnt, 40);
}

std::string d151_body(const Wpt& w)
{
    return head100(w) + f32(w.dst) + fixed(w.name, 30) + fixed(w.city, 24) + fixed(w.state, 2) + u16(w.alt16) +
           fixed(w.cc, 2) + u8(0) + u8(w.wpt_class);
}

}   // namespace

// The layouts follow the listed data types. D151 and D152 share one layout. D105, D106 and D108
// end in NUL-terminated text, so their length depends on the strings. A type with no case here
// throws invalid_argument.
std::string wpt(int dtype, const Wpt& w)
{
    switch (dtype) {
    case 100: return head100(w);
    case 101: return head100(w) + f32(w.dst) + u8(w.smbl);
    case 102: return head100(w) + f32(w.dst) + u16(w.smbl);
    case 103: return head100(w) + u8(w.smbl) + u8(w.dspl);
    case 104: return head100(w) + f32(w.dst) + u16(w.smbl) + u8(w.dspl);
    case 105: return s32(w.lat) + s32(w.lon) + u16(w.smbl) + cstr(w.ident);
    case 106:
        return u8(w.wpt_class) + std::string(13, '\0') + s32(w.lat) + s32(w.lon) + u16(w.smbl) + cstr(w.ident) +
               cstr(w.lnk_ident);
    case 107: return head100(w) + u8(w.smbl) + u8(w.dspl) + f32(w.dst) + u8(w.color);
    case 108:
        return u8(w.wpt_class) + u8(w.color) + u8(w.dspl) + u8(0x60) + u16(w.smbl) + std::string(6, '\0') +
               std::string(12, '\xFF') + s32(w.lat) + s32(w.lon) + f32(w.alt) + f32(w.dpth) + f32(w.dst) +
               fixed(w.state, 2) + fixed(w.cc, 2) + cstr(w.ident) + cstr(w.cmnt) + cstr(w.facility) + cstr(w.city) +
               cstr(w.addr) + cstr(w.cross_road);
    case 150: return d150_body(w);
    case 151:
    case 152: return d151_body(w);
    case 154: return d151_body(w) + u16(w.smbl);
    case 155: return d151_body(w) + u16(w.smbl) + u8(w.dspl);
    case 400: return head100(w) + f32(w.dst);
    case 403: return head100(w) + u8(w.smbl) + u8(w.dspl) + f32(w.dst);
    case 450: return u16(w.idx) + d150_body(w) + f32(w.dst);
    default: throw std::invalid_argument("no layout for D" + std::to_string(dtype));
    }
}

// The offsets are the bytes before the ident in wpt's layouts: D105 has 4 + 4 + 2 = 10, D106 has 1
// + 13 + 4 + 4 + 2 = 24, and D108 has 1+1+1+1+2+6+12+4+4+4+4+4+2+2 = 48. An offset past the end
// gives an empty name, and a missing NUL takes the rest of the data.
std::string wpt_ident(int dtype, const std::string& data)
{
    auto str_at = [&](size_t off) {
        if (off >= data.size()) return std::string();
        size_t nul = data.find('\0', off);
        return data.substr(off, nul == std::string::npos ? std::string::npos : nul - off);
    };
    switch (dtype) {
    case 105: return str_at(10);
    case 106: return str_at(24);
    case 108: return str_at(48);
    // D450 starts with its 2-byte index, so the 6-byte ident follows it; data of 2 bytes or fewer
    // gives an empty name.
    case 450: return data.substr(2 < data.size() ? 2 : data.size(), 6);
    default: return data.substr(0, 6);
    }
}

std::string rte_hdr(int dtype, int nmbr, const std::string& text)
{
    switch (dtype) {
    case 200: return u8(nmbr);
    case 201: return u8(nmbr) + fixed(text, 20);
    case 202: return cstr(text);
    default: throw std::invalid_argument("no layout for D" + std::to_string(dtype));
    }
}

std::string rte_link(int cls, const std::string& ident)
{
    return u16(cls) + std::string(6, '\0') + std::string(12, '\xFF') + cstr(ident);
}

std::string trk_point(int dtype, const TrkPt& p)
{
    std::string s = s32(p.lat) + s32(p.lon) + u32(p.time);
    if (dtype == 301) s += f32(p.alt) + f32(p.dpth);
    return s + u8(p.new_trk ? 1 : 0);
}

std::string trk_hdr(const std::string& ident, int dspl, int color) { return u8(dspl) + u8(color) + cstr(ident); }

// The field order is month, day, year, hour, minute, second, so the year and hour take two bytes
// each and the others one.
std::string date_time(int year, int month, int day, int hour, int minute, int second)
{
    return u8(month) + u8(day) + u16(year) + u16(hour) + u8(minute) + u8(second);
}

std::string position(double lat_rad, double lon_rad) { return f64(lat_rad) + f64(lon_rad); }

std::string product(int id, int version, const std::string& description, const std::vector<std::string>& more)
{
    std::string s = u16(id) + u16(version) + cstr(description);
    for (const auto& m : more) s += cstr(m);
    return s;
}

// Each entry becomes its letter plus its number as a 16-bit value: "D108" gives 44 6C 00.
std::string protocol_array(const std::vector<std::string>& entries)
{
    std::string s;
    for (const auto& e : entries) s += e.substr(0, 1) + u16(std::atoi(e.c_str() + 1));
    return s;
}

}   // namespace test::rec
