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
    send_chosen = [] {
        const rlink::SendChoice c = rlink::send_choice();
        return c.ausw_w || c.ausw_r;
    };
    serial_close = rlink::gar_port_close;
}

void shell_reset()
{
    progress_w = progress_h = 0;
    mouse_win = 0;
    op2_height = 0;
    diag_once = false;
    serial_close = nullptr;
    map_panel = nullptr;
    map_window = nullptr;
    map_button_held = nullptr;
    send_chosen = nullptr;
    zeich_state = 0;
    cal_mode = false;
    hook_cal_end = nullptr;
    bring_to_front = nullptr;
    jobs_clear();
    zorder_reset();
    About::unload();
    Op::unload();
    Op2::unload();
}

}   // namespace app
