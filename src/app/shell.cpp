#include "app/shell.h"

#include "app/about.h"
#include "app/form1.h"
#include "app/vbcombo.h"
#include "core/lang.h"
#include "core/routes.h"
#include "link/hooks.h"
#include "platform/cp1252.h"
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
    hooks.bring_to_front = window_to_front;
    // After a route download the main list is sorted again when it is sorted by the route key,
    // or by the distance to routes: the lines of the new routes' points were made before their
    // routes existed. Routes added since the routes were chosen for that key count as chosen.
    rlink::hooks.route_sort = [] {
        if (!Form1::loaded()) return;
        const std::string key = platform::from_q(Form1::instance().sort->currentText());
        if (key == core::lang_text(1090)) {
            if (int(core::rou_sel.size()) < core::rou_anz + 1) core::rou_sel.resize(size_t(core::rou_anz + 1), '1');
            wayp_sort_do();
        } else if (key == core::lang_text(1450)) {
            wayp_sort_do();
        }
    };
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
