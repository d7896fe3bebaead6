// The own binary track file (".t", backup ".tb"): byte layout and reader, as plain structs without
// the tables, so that the jobs (trackjobs.h) and the fuzz target share them.
//
// Layout (little-endian, no padding):
//   head     "Roamkit track" (13 bytes), i16 version, i16 title length n, n bytes of title
//   203:     point records "T" i32 lat, i32 lon, i32 time, u8 flag, i16 text length m, m bytes
//            of text, i16 altitude; an appended block "A" i16 version sets the version of the
//            records after it
//   200-202: records without the letter and without the altitude
//   < 200:   records without the letter, the text and the altitude (lat, lon, time, flag)
//   flag = 2 * section colour + 1 when the pause is set; a flag above 15, a negative time or a
//   latitude beyond 90 degrees marks a record that was read in the wrong layout (or damaged).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

inline constexpr int16_t track_version = 203;   // the version this program writes
inline constexpr std::string_view track_magic = "Roamkit track";

struct TrackPoint {
    int32_t lat = 0;
    int32_t lon = 0;
    int32_t time = 0;   // 0 = none
    bool pause = false;
    int16_t section_col = 0;   // 0 = no section starts here
    std::string text;
    int16_t alt = -32768;   // -32768 = none
};

// Bytes of version 203. Texts longer than 32767 bytes are cut there (the length is an i16).
// A point is stored so that the reader takes it back: a negative time is written as 0 (no time),
// a section colour outside 0..7 as 1 (a section in the alternating colour).
std::string track_head_bytes(const std::string& title);
std::string track_block_bytes();   // "A" and the version
std::string track_point_bytes(const TrackPoint& p);
// The flag byte of a point as written.
uint8_t track_flag(const TrackPoint& p);

enum class TrackStatus {
    End,         // the whole file was read
    Foreign,     // the first 13 bytes are not the file's name
    TooNew,      // the head or an appended block has a version above the one this program writes
    Damaged,     // head cut short, a letter that starts no record, or a record that fits no layout
    Full,        // the table had no room for the next point
    Cancelled,   // the progress callback asked to stop
};

struct TrackRead {
    TrackStatus status = TrackStatus::End;
    int16_t version = 0;    // of the head
    bool head_ok = false;   // the title was read (false: nothing is taken from the file)
    std::string title;
    std::vector<TrackPoint> points;   // the points read (of the pass that counts)
    int passes = 1;                   // read passes, for the tests
};

// Called after each point read with the byte position and the number of points of the pass;
// returns true when the reading is to stop (the user cancelled).
using TrackProgress = std::function<bool(size_t pos, int count)>;

// Reads a whole file held in memory. `room` is the number of points the table can still take.
// The first point of a pass gets the pause and, without a colour, section colour 1 (every read
// starts a section). When a record turns out bad (flag above 15, negative time or text length,
// latitude beyond 90 degrees, or cut short), the file is read again with the layout without letters and altitude taking over
// one record earlier at each pass, until a pass succeeds or no earlier switch is left; the bad
// record itself is never kept.
TrackRead track_read(std::string_view bytes, int room, const TrackProgress& progress = {});

}   // namespace formats
