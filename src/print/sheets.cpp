#include "print/sheets.h"

#include "core/lang.h"
#include "core/map_settings.h"
#include "map/render/drawing.h"
#include "map/render/mapstate.h"
#include "map/render/transform.h"
#include "map/window/zeich_st.h"
#include "platform/printer.h"
#include "platform/ui.h"
#include "print/selprinter.h"

#include <QCheckBox>
#include <QLabel>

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

void sheets_print_panel()
{
    SheetRun run;
    run.diagram_shown = map::zeich_st::loaded() ? map::zeich_st::instance().zeigen_diag->isChecked()
                                                : core::map_opts.zeigen_diag != 0;
    run.max_x = [] { return map::blatt_x.max; };
    run.max_y = [] { return map::blatt_y.max; };
    run.scroll_set = [] { map::scroll_set(); };
    run.print_sheet = [] {
        int16_t flag = 1;
        map::zeich_zeichnen(flag);
        if (map::abbruch != 0) return SheetEnd::aborted;
        // No PDF file chosen for the sheets: the whole run stops, as a declined printer does.
        if (map::printer_declined || platform::pdf_series_cancelled()) return SheetEnd::not_set_up;
        return SheetEnd::printed;
    };
    // On the PDF target the sheets become one series of files under one name asked once.
    platform::PdfSeries series;
    const RunEnd end = sheets_print_all(run, map::sheet_step_x, map::sheet_step_y);
    if (!map::zeich_st::loaded()) return;
    map::zeich_st& p = map::zeich_st::instance();
    if (end == RunEnd::refused) {
        map::panel.aktion.clear();
        p.aktion->clear();
    } else if (end == RunEnd::complete && p.OK_alle->isChecked()) {
        p.OK_alle->setChecked(false);
        p.OK_alle_Click();
    }
}

bool sheet_printer_setup(bool landscape, bool first_of_run)
{
    if (first_of_run) return printer_setup(landscape, true);
    platform::printer_set_landscape(landscape);
    return true;
}

}   // namespace print
