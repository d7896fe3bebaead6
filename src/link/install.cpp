#include "app/op.h"
#include "app/shell.h"
#include "link/link.h"
#include "link/port.h"

namespace rlink {

void link_install()
{
    app::job_register("COM", [](const std::string&) { gar_port_suchen(); });
    app::serial_close = gar_port_close;
}

}  // namespace rlink
