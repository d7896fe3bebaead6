// Waypoint records of the receiver: one received Wpt_Data, Rte_Wpt_Data or Prx_Wpt_Data packet
// into a waypoint insert record, and one waypoint into the data of such a packet, for the
// waypoint types D100 to D108, D150 to D155 and the proximity types D400, D403 and D450.
// Beside the codec: the waypoint time stamp, the 40-byte comment field and the byte-field
// converters that the track and position transfers use too.
//
// Comment decorations written and read back here: a class prefix "@", class letter, country
// code, blank in front of the comment of a non-user waypoint, and colour suffixes ("&R", "&DB"
// and the like) at its end.
#pragma once

#include "core/bytes.h"
#include "core/waypoints.h"

#include <cstdint>
#include <string>

namespace rlink {

// A received packet (DLE, id, size, data, checksum, DLE, ETX; stuffing removed) of data type
// `dtype` (100, 108, 450, ...) -> insert record. A packet that is not a whole Wpt_Data,
// Rte_Wpt_Data or Prx_Wpt_Data frame gives the all-zero record. So does a record its type does
// not fit (record_whole); `whole`, when given, is false then (and true otherwise).
core::wp_in_rec gar_wpt_decode(const std::string& packet, int dtype, bool* whole = nullptr);

// The kinds of received records, each with its own data types.
enum class RecordKind { Waypoint, RouteHeader, RouteLink, TrackHeader, TrackPoint };
// Whether the data of a received record (its data bytes alone, as many as its size byte says)
// holds every field the program reads of its data type: the fixed part whole, and each text of
// the variable part that the record holds ended by its NUL within the record (a record that ends
// before such a text has it empty; the ident of a type whose fixed part it follows must be
// there). Bytes beyond what the type lays out are allowed (later units append fields). A type
// without a layout here needs what the program reads of every type of its kind.
bool record_whole(RecordKind kind, int dtype, const std::string& data);

// One waypoint -> the data of one packet of data type `dtype` (the framing is gar_send's). A
// comment longer than the data type holds is cut to its length; `cut`, when given, is set then.
std::string gar_wpt_encode(const core::wayp_rec& w, int dtype, bool* cut = nullptr);

// The longest comment a D108 record holds (its other types have a field of fixed size).
constexpr size_t d108_comment_max = 51;

// Receiver time of a waypoint: the 4-byte time field (or "" / blanks for none), else a date in
// the comment, else the first second of today.
int32_t wpdat(const std::string& field, const std::string& comment);

// The 40-byte comment field: the text in the receiver's character set, 16 underscores for an
// empty one, a NUL and blanks to 40 bytes.
std::string gar_comment_field(const std::string& text);

// The float in 4 bytes rounded to a whole number; -32768 when not in -32767 .. below 32767.
int16_t bin_to_single_int(const std::string& s);
// The 8-byte double of an angle in radians -> semicircles (through single precision).
int32_t bin_to_double(const std::string& s);
// The 8-byte double as it stands (an angle in radians, NaN and infinities as they came).
double bin_to_radians(const std::string& s);
// IEEE single of x, little-endian (mantissa bits cut off, not rounded).
std::string single_to_bin(double x);
using core::long_to_bin;
// The text of s up to its first NUL; s keeps what follows that NUL (empty when there is none).
std::string str_cut_nul(std::string& s);

// The float 1.0e25 that stands for "no value" in altitude, depth and distance fields.
inline const std::string no_value_bytes = std::string("\x51\x59\x04\x69", 4);

// The message about idents longer than 6 characters has been shown (once per job window).
inline bool long_ident_warned = false;
void codec_reset();

}   // namespace rlink
