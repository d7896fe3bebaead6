#include "app/op.h"
#include "app/shell.h"
#include "link/link.h"
#include "link/port.h"
#include "link/track_xfer.h"

namespace rlink {

void link_install()
{
    app::job_register("COM", [](const std::string&) { gar_port_suchen(); });
    app::serial_close = gar_port_close;
    track_xfer_install();
}

}  // namespace rlink
