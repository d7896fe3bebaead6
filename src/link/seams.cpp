/*
 * Passes the link's settings-save, sort-combo and list-sort requests to hooks their owners set,
 * doing nothing while a hook is unset, sends progress text to the job window, and resets every
 * receiver setting, hook and transfer, clock and live state to its start value.
 */
#include "link/seams.h"

#include "core/progress.h"
#include "core/hooks.h"
#include "link/clock.h"
#include "link/live.h"
#include "link/transfers.h"
#include "platform/comm.h"
#include "platform/paths.h"

namespace rlink {

void settings_write()
{
    if (hooks.settings_write) hooks.settings_write();
}

void sort_combo_fill()
{
    if (hooks.sort_combo_fill) hooks.sort_combo_fill();
}

void wayp_sort()
{
    if (core::hooks.wayp_sort) core::hooks.wayp_sort();
}

// The text goes to the job window's status field.
void op_anz_set(const std::string& text) { core::job_window().status(text); }

void hooks_reset() { hooks = Hooks{}; }

void seams_reset()
{
    gar_port = 0;
    gar_prox = gar_alt = alt_zeig = false;
    gar_symb = 0;
    max_wp = 512;
    max_prox = 9;
    max_rou = 20;
    max_wp_rou = 30;
    max_track = 1024;
    profil_akt = "Standard";
    profil_max = 0;
    hooks_reset();
    transfers_reset();
    clock_reset();
    live_reset();
    // A null source drops any substitute list.
    platform::Comm::set_system_ports_source(nullptr);   // the port list comes from the system again
}

}   // namespace rlink
