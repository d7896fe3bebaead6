/*
 * print_install points the map panel's font dialog, the "DRU" job and two map printing hooks at
 * printing's functions; print_reset unloads the dialogs, resets the printer and clears those two
 * hooks, leaving the font dialog hook and job registration in place.
 */
#include "print/install.h"

#include "app/op.h"
#include "map/render/drawing.h"
#include "map/window/panel_print.h"
#include "map/window/zeich_st.h"
#include "platform/printer.h"
#include "print/listprint.h"
#include "print/selfont.h"
#include "print/selprinter.h"
#include "print/sheets.h"

namespace print {

void print_install()
{
    map::panel_command_hooks.font_dialog = [] { font_s_Click(); };
    app::job_register("DRU", [](const std::string& o) { op_Druck(o); });
    map::hook_printer_setup = sheet_printer_setup;
    map::hook_print_every_sheet = sheets_print_panel;
}

void print_reset()
{
    Selprinter::unload();
    selfont::unload();
    platform::printer_reset();
    map::hook_printer_setup = nullptr;
    map::hook_print_every_sheet = nullptr;
}

}   // namespace print
