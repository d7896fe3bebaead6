// Receiver times: signed 32-bit seconds since 1989-12-31 00:00 UTC, 0 = no time. A positive time
// whose remainder modulo 86400 is 0 is a date without time of day, remainder 1 the date of
// reception; a negative time -(d * 86400 + n) marks the mean of n waypoints whose latest time
// lies on day d. Texts of times of day are in the list's zone (zone_list), dates and times in
// the user's locale formats.
#pragma once

#include "core/receiver_year.h"

#include <QDate>

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// The user's locale formats of a date value (days since 1899-12-30): "short date", "short time"
// (hours and minutes) and "general date" (date, and the time with seconds when there is one).
std::string date_short(double date);
// A short date text as date_short writes it (the user's pattern, month names in the program's
// language), else as the system's own short form reads it; an invalid date when it is neither.
// A two-digit year is a year of the receiver's time (receiver_year).
QDate date_short_parse(const QString& text);
std::string time_short(double date);
std::string date_general(double date);

// Date and time of a receiver time for lists and dialogs (text 1590 for no time).
std::string time_text(int32_t t);
// The same in the "general date" form, every positive time shifted into the zone.
std::string time_text_general(int32_t t);
// What kind of time a value holds (texts 1600 to 1630), empty for 0.
std::string time_kind_text(int32_t t);
// The date value of a receiver time in the list's zone.
double time_to_date(int32_t t);
// A duration as 8 characters: "    1:01", " 1d01:00" (seconds dropped).
std::string dur_text(int32_t seconds);
// "DD-MMM-YY hh:mm[:ss]" (month names in nine languages) taken as UTC -> receiver time; 0 when
// the text is not such a date or a receiver time cannot hold it (before 1990). Without seconds
// the time gets 10 seconds.
int32_t date_parse(std::string_view text);
// "MM/DD/YYYY hh:mm:ss" -> receiver time; 0 for a month outside 1 to 12. First two characters
// that are no number throw vb::Error 13 (the calling reader reports it).
int32_t date_parse_en(std::string_view text);

}   // namespace core
