// The font of the lists whose columns line up (waypoint list, route lists, choosers, the track
// point texts): one whose characters all advance alike.
#pragma once

#include <QFont>

#include <vector>

namespace platform {

// Whether every character of the font advances alike in fact: the font resolved for it says it is
// of fixed pitch and narrow and wide letters, digits, blanks and points measure the same.
bool fixed_in_fact(const QFont& f);

// The first of `candidates` that is fixed in fact; failing that, the first family the system has
// that is; failing that, the first candidate.
QFont fixed_font_from(const std::vector<QFont>& candidates);

// The system's fixed font where it is fixed in fact (under some locales it is a proportional font
// that covers their script), else a mono-spaced family the system has, at the system font's size.
QFont fixed_font();

}   // namespace platform
