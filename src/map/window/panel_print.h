// The map panel's print group: the scale mode and the typed scale, the boxes that frame the view,
// the orientation, the sheet bars, and the draw and print buttons with "all sheets" and "empty
// sheets too". Its handlers are members of `zeich_st` (panel_print.cpp); this header holds what
// printing fills in for it.
#pragma once

#include <functional>

namespace map {

// Prints every sheet of the view at the typed scale, one document per sheet, and settles the
// panel afterwards ("all sheets" unchecked after a complete run). Filled by printing; unset, the
// print button prints the one sheet shown.
inline std::function<void()> hook_print_every_sheet;

}   // namespace map
