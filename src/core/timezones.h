// Time zones: a zone text holds the standard offset from UTC in hours and, optionally, a start
// and an end rule of summer time ("+1 L3 L10": last Sunday of March to last Sunday of October).
// Rule letters: L last, T third, S second, any other letter (F) first Sunday of the month.
// Summer time switches at 02:00 local standard time.
#pragma once

#include <array>
#include <string>

namespace core {

inline std::string zone_text;   // home zone (profile key "Time")
inline std::string zone_list;   // zone of the current waypoint list; summer_time reads this one

// The summer-time dates of one zone text and one year, kept between calls.
struct DstState {
    bool valid = false;   // false until the first computation
    std::string zone;
    int year = 0;
    float hours = 0;    // standard offset in hours
    double start = 0;   // start of summer time, UTC date value
    double end = 0;     // end of summer time, UTC date value
    int mode = 0;       // 0 none, 1 start before end, -1 start not before end
};
inline DstState dst_state;

// The built-in zones of the time-zone menus: UTC, Berlin, London, New York, Sydney.
inline const std::array<std::string, 5> zone_presets = {"+0", "+1 L3 L10", "+0 L3 L10", "-5 S3 F11", "+10 F10 F4"};

// The offset of zone_list in force at `date` (a UTC date value) as a fraction of a day: the
// standard offset, plus one hour in summer time. With msg_flag not 0 the zone is described to
// the user in a message box.
double summer_time(double date, int msg_flag = 0);

// The standard offsets that zones have, in hours.
constexpr double zone_hours_min = -12, zone_hours_max = 14;
// The zone text's standard offset (its leading number) lies within them. A zone whose offset does
// not is refused where it is typed or read; summer_time takes it as "+0" and says so once.
bool zone_offset_ok(const std::string& zone);

// The zone text's standard offset in hours as the description shows it ("+1", "-5", "+5.5").
std::string zone_hours_text(float hours);

void timezones_reset();

}   // namespace core
