// The grammar of each kind of field the text readers take from another program's file, stated
// once: a number, a coordinate in degrees (each notation), a date of the calendar that a receiver
// time can hold, a time of day. A field is read whole or not at all: a prefix that looks like a
// number is no number, and punctuation stands only where its form gives it a place. Each function
// gives the value, or nothing for a text that is none of its forms or a value beyond its range;
// the reader then tells the line (it never reads another value).
//
// Without Qt: the decoders (and their fuzz targets) use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace formats::field {

// ---- the calendar (Gregorian) --------------------------------------------------------------------

bool leap_year(int y);
// The days of month `mo` (1-12) of year `y`; 0 for a month that is none.
int days_in_month(int y, int mo);
// Whether day `d` of month `mo` of year `y` exists.
bool date_exists(int y, int mo, int d);
// Whole days from 1989-12-31 (the day a receiver's time starts) to that date.
long long days_from_start(int y, int mo, int d);
// The receiver time (seconds since 1989-12-31 00:00) of a date that exists and a time of day in
// seconds; nothing where a receiver time cannot hold it: before its start or past 2^31 - 1 s.
// The start itself (0) is the time the writers write for a record without one.
std::optional<int32_t> receiver_time(int y, int mo, int d, int seconds_of_day);

// ---- numbers -------------------------------------------------------------------------------------

// A number as a file writes it, blanks around it allowed: an optional sign, digits with at most
// one decimal point (digits before it or after it), with `exponent` an optional exponent ("e-05").
// `max_decimals` (-1: any) is the number of decimals the field allows.
std::optional<double> number(std::string_view text, bool exponent = false, int max_decimals = -1);
// A whole number within lo..hi: an optional sign and digits, blanks around.
std::optional<long long> whole(std::string_view text, long long lo, long long hi);

// ---- times of day --------------------------------------------------------------------------------

// "h:mm:ss" or "hh:mm:ss" (with `seconds` false also "h:mm"/"hh:mm") within a day, as seconds.
std::optional<int> time_of_day(std::string_view text, bool seconds = true);

// ---- coordinates in degrees ----------------------------------------------------------------------

// A latitude (`letters` "NS") or longitude ("EW") in one of the degree notations: decimal
// degrees ("47.5", "N 47.50000\xB0", "-8.25"), degrees and minutes ("N47\xB012.345",
// "047\xB012.345'N"), degrees, minutes and seconds ("N47\xB012'34.5\"", "W093\xB015'30.2"). A
// hemisphere letter (either case) stands in front (blanks may follow it) or behind, or a sign in
// front; none reads as north or east. The degree sign is "\xB0" or "\xBA"; "." or "," is the
// decimal mark. Minutes and seconds are under 60, the value within 90 (180) degrees. Signed
// degrees, the value (south and west negative).
std::optional<double> degrees(std::string_view text, std::string_view letters);

}   // namespace formats::field
