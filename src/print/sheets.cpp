#include "print/sheets.h"

#include "core/lang.h"
#include "platform/printer.h"
#include "platform/ui.h"
#include "print/selprinter.h"

namespace print {

RunEnd sheets_print_all(const SheetRun& run, float& step_x, float& step_y)
{
    if (run.diagram_shown) {
        platform::msgbox(core::lang_text(5801), platform::vbCritical);
        return RunEnd::refused;
    }
    const int max_x = run.max_x();
    for (int x = 0; x <= max_x; x += 10) {
        for (int y = 0; y <= run.max_y(); y += 10) {
            step_x = float(x) / 10;
            step_y = float(y) / 10;
            if (run.scroll_set) run.scroll_set();
            // A declined printer choice stops the run as an abort does: the later sheets would
            // otherwise go to a printer the user did not confirm.
            if (run.print_sheet() != SheetEnd::printed) return RunEnd::stopped;
        }
    }
    return RunEnd::complete;
}

bool sheet_printer_setup(bool landscape, bool first_of_run)
{
    if (first_of_run) return printer_setup(landscape, true);
    platform::printer_set_landscape(landscape);
    return true;
}

}   // namespace print
