/*
 * Registers the link's jobs by name with core::job_register. "W_S" sends waypoints and then routes
 * within one job, and track_xfer_install is called last.
 */
#include "core/progress.h"
#include "link/link.h"
#include "link/port.h"
#include "link/track_xfer.h"
#include "link/transfers.h"

namespace rlink {

void link_install()
{
    core::job_register("COM", [](const std::string&) { gar_port_suchen(); });
    core::job_register("W_L", [](const std::string&) { G_W_lesen(); });
    core::job_register("R_L", [](const std::string&) { G_R_Lesen(); });
    core::job_register("W_S", [](const std::string&) {
        G_W_schreiben();
        G_R_Schreiben();
    });
    track_xfer_install();
}

}   // namespace rlink
