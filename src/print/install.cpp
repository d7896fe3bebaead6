#include "print/install.h"

#include "app/op.h"
#include "map/window/zeich_st.h"
#include "platform/printer.h"
#include "print/listprint.h"
#include "print/selfont.h"
#include "print/selprinter.h"

namespace print {

void print_install()
{
    map::panel_command_hooks.font_dialog = [] { font_s_Click(); };
    app::job_register("DRU", [](const std::string& o) { op_Druck(o); });
}

void print_reset()
{
    Selprinter::unload();
    selfont::unload();
    platform::printer_reset();
}

}   // namespace print
