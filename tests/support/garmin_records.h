// Packet data of the receiver's serial protocol, laid out byte by byte from the receiver maker's
// published record layouts (little-endian numbers, IEEE floats, positions in semicircles). The
// receiver simulator serves these, and tests build expected bytes with them; none of it uses the
// program's own codecs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test::rec {

// ---- fields ------------------------------------------------------------------------------------
std::string u8(int v);
std::string u16(int v);   // also signed 16-bit values
std::string u32(uint32_t v);
std::string s32(int32_t v);
std::string f32(float v);
std::string f64(double v);
std::string fixed(const std::string& s, size_t n, char pad = ' ');   // cut or padded to n bytes
std::string cstr(const std::string& s);                              // s and a NUL
inline const float no_value = 1.0e25f;                               // "no altitude/depth/distance"

// ---- frames ------------------------------------------------------------------------------------
// The wire frame of a packet: DLE, id, size, data, checksum, DLE, ETX with every 0x10 from the id
// through the checksum doubled. `checksum_delta` spoils the checksum, `size` (>= 0) puts another
// number into the size byte.
std::string frame(int id, const std::string& data, int checksum_delta = 0, int size = -1);
// "10 FE 00" -> bytes, and back ("10 FE 00" upper case, blank-separated).
std::string hex(const std::string& text);
std::string to_hex(const std::string& bytes);

// ---- waypoints ---------------------------------------------------------------------------------
struct Wpt {
    std::string ident = "WPT001";
    int32_t lat = 0, lon = 0;   // semicircles
    uint32_t time = 0;          // the 32-bit field after the position in D100-D104, D107, D15x, D40x
    std::string cmnt;
    float dst = 0;   // proximity distance (metres)
    int smbl = 0;
    int dspl = 0;
    int color = 0;   // D107 colour, D108 colour (255 = default)
    float alt = no_value, dpth = no_value;
    int16_t alt16 = 0;   // D150 to D155 altitude (metres)
    int wpt_class = 0;
    std::string cc = "  ", state = "  ";
    std::string name, city, facility, addr, cross_road;
    std::string lnk_ident;   // D106
    int idx = 0;             // D450
};
// Data of one Wpt_Data / Rte_Wpt_Data / Prx_Wpt_Data packet in type D100 .. D108, D150 .. D155,
// D400, D403 or D450.
std::string wpt(int dtype, const Wpt& w);
// The waypoint's name as the type stores it (6 bytes, or the NUL-terminated ident of D105, D106,
// D108; D450 after its index).
std::string wpt_ident(int dtype, const std::string& data);

// ---- routes, tracks, time, position, product ------------------------------------------------
std::string rte_hdr(int dtype, int nmbr, const std::string& text);   // D200, D201 (comment), D202 (ident)
std::string rte_link(int cls, const std::string& ident);             // D210
struct TrkPt {
    int32_t lat = 0, lon = 0;
    uint32_t time = 0xFFFFFFFF;
    float alt = no_value, dpth = no_value;
    bool new_trk = false;
};
std::string trk_point(int dtype, const TrkPt& p);                                        // D300, D301
std::string trk_hdr(const std::string& ident, int dspl = 0, int color = 255);            // D310
std::string date_time(int year, int month, int day, int hour, int minute, int second);   // D600
std::string position(double lat_rad, double lon_rad);                                    // D700
std::string product(int id, int version, const std::string& description, const std::vector<std::string>& more = {});
std::string protocol_array(const std::vector<std::string>& entries);   // "L001", "A010", "D108", ...

}   // namespace test::rec
