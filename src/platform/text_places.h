// The "#" places of a numbered text: the one rule by which the program's texts take their
// arguments, for the texts of the language file and for the platform's own.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Fills the "#" places of `text` in turn with `args`. Each argument fills the next "#" of the
// text itself: a "#" inside an argument (a file or waypoint name, a unit's name) is that name's
// own character, not a place for the next one. An empty argument (a file name not yet given,
// say) leaves its place out together with one blank beside it, so that "Der Track # wurde"
// reads "Der Track wurde", not with two blanks. Arguments beyond the text's places are not
// used; places beyond the arguments stay "#". True when the text has such a place left.
bool fill_places(std::string& text, const std::vector<std::string>& args);

}   // namespace platform
