#include "app/shell.h"

#include "app/about.h"
#include "app/op.h"
#include "app/op2.h"
#include "app/zorder.h"
#include "link/link.h"
#include "link/transfers.h"

namespace app {

void link_wire()
{
    hooks.send_chosen = [] {
        const rlink::SendChoice c = rlink::send_choice();
        return c.ausw_w || c.ausw_r;
    };
    hooks.serial_close = rlink::gar_port_close;
}

void shell_reset()
{
    progress_w = progress_h = 0;
    mouse_win = 0;
    op2_height = 0;
    diag_once = false;
    hooks_reset();
    zeich_state = 0;
    cal_mode = false;
    jobs_clear();
    zorder_reset();
    About::unload();
    Op::unload();
    Op2::unload();
}

}   // namespace app
