// The own binary waypoint file (".wp", backup ".wpb"): the byte layout of its header, its waypoint
// and route records and its appended blocks, in every version the program reads, as plain
// structs. The jobs that move these records into and out of the tables are in wpjobs.h.
//
// Layout (little-endian, no padding; a counted string is an i16 length and that many bytes):
//   header   "Roamkit waypoints" (17 bytes), i16 version, then by version:
//              203:      counted datum name, counted format name, counted time zone, i16 sort key
//              111..202: i16 datum index, i16 format index, counted time zone, i16 sort key
//              < 111:    i16 datum index, i16 format index
//            then reference point name (6 bytes), i32 latitude, i32 longitude, i32 map scale,
//            counted list title
//   blocks   "W" waypoint, "R" route, "A" or "U" + i16 version (an appended save)
//   "W"      name (6 bytes); < 111: comment 16 bytes fixed, else counted comment; i32 latitude,
//            i32 longitude, i32 time, i16 proximity; from 111 i16 symbol word; from 203 i16 altitude
//   "R"      name (16 bytes); < 103: counted key list; 103..199: counted "keys#speeds%corrections"
//            and i16 colour; from 200: counted keys, i16 colour, counted speeds, counted
//            corrections, counted instructions
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace formats {

inline constexpr int16_t wp_version = 203;   // the version this program writes
inline constexpr std::string_view wp_magic = "Roamkit waypoints";

struct WpHeader {
    int16_t version = wp_version;
    // version 203 names the datum and the position format; older versions give list indexes
    std::string datum_name;
    std::string posform_name;
    int16_t datum_index = 0;
    int16_t posform_index = 0;
    bool has_zone = true;   // false before version 111
    std::string zone;
    bool has_sort = true;   // false before version 111
    int16_t sort_index = 0;
    std::string refp_name = std::string(6, ' ');
    int32_t refp_lat = 0;
    int32_t refp_lon = 0;
    int32_t massstab = 0;
    std::string title;
};

struct WpWaypoint {
    std::string name = std::string(6, ' ');   // 6 characters
    std::string comment;
    int32_t lat = 0;
    int32_t lon = 0;
    int32_t time = 0;
    int16_t prox = 0;
    int16_t symb_disp = 0;   // display mode * 256 + symbol index
    int16_t alt = -32768;    // -32768 = none
};

struct WpRoute {
    std::string name = std::string(16, ' ');   // 16 characters
    std::string keys;                          // each key followed by "$"
    int16_t colour = 0;
    std::string speeds;
    std::string corrections;
    std::string instructions;
};

// What the reader found at the current place of the file.
enum class WpItem {
    Waypoint,   // a "W" record (in the waypoint argument)
    Route,      // an "R" record (in the route argument)
    Append,     // an "A" tag: a block appended by a later save; its version follows
    Update,     // a "U" tag: a block appended by a match save; its version follows
    End,        // the end of the file
    BadTag,     // a byte that starts no block (bad_tag() tells which)
    Damaged,    // a record runs past the end of the file, holds a negative length or a
                // latitude beyond a pole
};

enum class WpHeaderResult { Ok, Foreign, TooNew, Damaged };

// Reads a file held in memory, record by record. Nothing is read beyond the end and no length
// is trusted: a record that does not fit is reported as Damaged and not returned.
class WpReader {
public:
    explicit WpReader(std::string_view bytes) : b_(bytes) {}

    // The header; Foreign when the first 17 bytes are not the file's name, TooNew above the
    // version this program writes, Damaged when the header is cut short or holds a negative
    // length or version.
    WpHeaderResult read_header(WpHeader& h);
    // The next block. For Append and Update only the tag is read: read_block_version() reads
    // the block's version when the caller takes the block.
    WpItem next(WpWaypoint& w, WpRoute& r);
    // Reads the i16 version of an appended block, which then applies to the records that follow.
    // TooNew and Damaged as for the header (the version is left as it was).
    WpHeaderResult read_block_version();

    int version() const { return v_; }
    size_t pos() const { return p_; }
    size_t size() const { return b_.size(); }
    unsigned char bad_tag() const { return bad_tag_; }

private:
    bool i16(int16_t& x);
    bool i32(int32_t& x);
    bool fixed(size_t n, std::string& s);
    bool counted(std::string& s);
    std::string_view b_;
    size_t p_ = 0;
    int v_ = 0;
    unsigned char bad_tag_ = 0;
};

// Bytes of version 203. A counted text longer than 32767 bytes cannot be stored: the writers
// throw vb::Error rather than write a length the reader would take for a negative one.
std::string wp_header_bytes(const WpHeader& h);
std::string wp_block_start_bytes(char tag);   // "A" or "U" and the version
std::string wp_waypoint_bytes(const WpWaypoint& w);
std::string wp_route_bytes(const WpRoute& r);

// The list title stored in a file, as the file dialog shows it: empty for another file, a
// damaged header or a title length outside 1..255. Newer versions are read like 203.
std::string wp_file_title(std::string_view bytes);

// The single route text of versions 103..199, "keys#speeds%corrections", split into its parts.
void wp_route_split_old(const std::string& s, WpRoute& r);

}   // namespace formats
