// Printing's part of the program's start: the list printout job "DRU" registered with the job
// runner, the printer set-up of the map drawing and the map panel's every-sheet print.
#pragma once

namespace print {

void print_install();
// Back to the state at program start: dialogs unloaded, no printer chosen.
void print_reset();

}   // namespace print
