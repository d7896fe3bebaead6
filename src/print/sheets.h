// Map sheets on the printer, the part that does not draw: the every-sheet run of the map panel's
// print button and the printer set-up of one sheet. The drawing routine prints each sheet; the map
// panel gives this module its sheet bars and that routine through SheetRun.
#pragma once

#include <functional>

namespace print {

// How the printing of one sheet ended.
enum class SheetEnd {
    printed,      // printed, or discarded as empty
    aborted,      // the user asked to stop (abbruch)
    not_set_up,   // the printer choice or the page check of the first sheet was declined
};

struct SheetRun {
    bool diagram_shown = false;              // zeigen_diag: the diagram cannot be printed sheet by sheet
    std::function<int()> max_x;              // blatt_x.Max, read once
    std::function<int()> max_y;              // blatt_y.Max, read for each column
    std::function<void()> scroll_set;        // moves the sheet bars and labels to the sheet steps
    std::function<SheetEnd()> print_sheet;   // the drawing routine for the printer (zeich_zeichnen 1)
};

enum class RunEnd { complete, refused, stopped };

// Prints every sheet, columns outside, rows inside, each from 0 in steps of one sheet (10 on the
// bars), setting `step_x` and `step_y` (the sheet the drawing shows) before each sheet. With the
// diagram shown: text 5801 and nothing printed (refused). A sheet that is aborted, or whose printer
// choice is declined, ends the run (stopped); the caller unchecks "every sheet" only after a
// complete run.
RunEnd sheets_print_all(const SheetRun& run, float& step_x, float& step_y);

// The map panel's every-sheet print: the run over the panel's sheet bars with the drawing routine
// printing each sheet; a complete run unchecks "all sheets", a refused one empties the status line.
void sheets_print_panel();

// The printer set-up of one sheet: the choice and the page check for the first sheet of a run,
// only the orientation (and the millimetre page) for the later ones. False: print nothing.
bool sheet_printer_setup(bool landscape, bool first_of_run);

}   // namespace print
