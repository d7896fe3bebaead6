// The list printout (job "DRU"): the waypoint list and the routes with their legs, as text lists
// on the current printer, through the job window with progress, cancel and a final message.
#pragma once

#include <string>

namespace print {

// The job: reads the chooser `selwp`, runs the printer set-up with the printer choice and prints
// the chosen sections into one document. A cancelled, failed or empty run discards the document.
void op_Druck(const std::string& options = "");

// The label of a waypoint on maps and printouts: its comment without blanks at both ends, then,
// when the altitude is known, a blank and the altitude in the user's altitude unit (no decimals)
// directly followed by the unit's name.
std::string wp_label(int k);

}   // namespace print
