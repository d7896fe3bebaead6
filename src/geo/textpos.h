// Position texts to positions: a zone text, an east text (longitude or easting) and a north
// text (latitude or northing) in the selected position format and datum become a position on
// WGS 84. A coordinate text may carry, after a TAB, a signed offset in map millimetres at the
// map scale (relative entry); the zone text "org" stands for the format's fixed point.
#pragma once

#include "geo/pos.h"

#include <cstdint>
#include <string>

namespace geo {

// How grid numbers are taken: as texts typed or read from files (a UTM or MGRS easting or
// northing that no UTM position can have names no place), or as coordinates of the map's own
// plane, which reaches as far as the drawing does (only the zone is checked there).
enum class GridRead { text, plane };

// Writes the position and returns true; a text that names no place (a UTM zone outside 1 to 60,
// an MGRS band letter that belongs to no band, a UTM easting or northing out of the grid's range:
// see grids.h; MGRS, British or Irish square letters the grid does not have, in either case;
// grid numbers that lead to no latitude on the earth; with GridRead::text an empty easting,
// northing, latitude or longitude, or one that holds no number) beeps, leaves `out` as it was and
// returns false. Arithmetic failures and a
// missing datum or format selection are run-time errors (vb::Error) for the caller's handler.
bool grid_text_to_pos(std::string zone, std::string east, std::string north, pos_rec& out,
                      GridRead how = GridRead::text);

// Which text of a position makes it impossible: a latitude beyond 90 degrees or a longitude
// beyond 180 (or a degree part that is no number) in the degree formats; grid numbers that lead
// to no latitude on the earth (the north text) or to no longitude (the east text), and a UTM
// easting or northing out of the grid's range; a zone that names no zone or band; a text that
// holds no number ("HLL", "N" alone, an easting "ABC": they would read as 0). A grid number's
// relative offset after a TAB counts with it; a degree value is checked without its offset, which
// must be a number too.
enum class PosTextFault { none, zone, east, north };
PosTextFault pos_text_fault(const std::string& zone, const std::string& east, const std::string& north);

// Degrees in any of the three notations, with a hemisphere letter ("EW" or "NS") in front or
// behind or a sign; radians. Beeps on a value out of range or a degree part that is no number.
float deg_parse(const std::string& text, const std::string& letters);
// The same in degrees, without the beep: `bad` set (never cleared) for a value out of range or a
// degree part that is no number.
double deg_value(const std::string& text, const std::string& letters, bool& bad);
// Degree texts (the degree formats, no relative offset) to a position on the datum in effect,
// each text read once; false when one is empty, no degree value or out of range.
bool deg_texts_to_pos(const std::string& east, const std::string& north, pos_rec& out);
// A grid number: with a "." kilometres, otherwise the leading digits of a number of `digits`
// digits; metres.
int32_t grid_num_parse(const std::string& text, int digits);
// The first "," becomes ".".
std::string dec_point(const std::string& text);
// The offset part (after the first TAB) in map millimetres, as metres at the map scale.
int32_t map_mm_to_m(const std::string& text);

}   // namespace geo
