#include "link/port.h"

#include "core/progress.h"
#include "core/globals.h"
#include "core/lang.h"
#include "core/settings.h"
#include "link/garmin_prop.h"
#include "link/ident.h"
#include "link/link.h"
#include "platform/comm.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"

namespace rlink {

namespace {

void write_port(const std::string& section)
{
    if (section.empty()) return;
    core::ini_put(section, "Port", vb::str(gar_port));
}

}   // namespace

std::string port_menu_caption(int n)
{
    std::string cap = "COM&" + std::to_string(n);
    std::string dev = platform::Comm::device_for(n);
    if (!dev.empty()) cap += "  (" + platform::utf8_to_1252(dev) + ")";
    return cap;
}

void gar_port_suchen()
{
    auto& c = garmin();
    for (gar_port = 8; gar_port >= 1; --gar_port) {
        try {
            if (c.PortOpen()) c.PortOpen(false);
            op_anz_set(core::lang_text(2370, gar_port));
            if (core::op_abort) {
                gar_port = 0;
                return;
            }
            c.CommPort(gar_port);
            if (!c.PortOpen()) c.PortOpen(true);
            if (gar_product(true)) return;
        } catch (const std::exception&) {
            // a port that does not exist or is in use: on to the next one
        }
    }
    gar_port = 0;
    gar_port_close();
}

void menu_com_Click(int index)
{
    gar_port_close();
    if (index >= 1 && index <= 8) {
        garmin().CommPort(index);
        gar_port = index;
    } else if (index == 9) {
        if (platform::msgbox(core::lang_text(1180), platform::vbOKCancel | platform::vbExclamation) ==
            platform::vbCancel)
            return;
        core::job_run("COM", false);   // the job window runs gar_port_suchen and closes the port
    } else {
        return;
    }
    gar_ident_Click();
    if (hooks.menu_com_check)
        for (int i = 1; i <= 8; ++i) hooks.menu_com_check(i, i == gar_port);
    write_port(profil_akt);
    if (profil_max > 0) {
        if (platform::msgbox(core::lang_text(1181, gar_port), platform::vbYesNo | platform::vbQuestion) ==
            platform::vbYes) {
            // the profiles as the file lists them now (another running instance may have changed them)
            for (const std::string& name : core::profile_list()) write_port(name);
        }
    }
}

}   // namespace rlink
