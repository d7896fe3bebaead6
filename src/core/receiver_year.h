// The year of a two-digit year, in a date that becomes a receiver time: kept apart from times.h
// (which needs Qt's dates) so that the file decoders, built without Qt, share the one rule.
#pragma once

namespace core {

// The receiver's time runs from 1989-12-31 into 2058: 89-99 are 1989-1999, the others 2000-2088.
inline int receiver_year(int two_digit) { return two_digit < 89 ? 2000 + two_digit : 1900 + two_digit; }

}   // namespace core
