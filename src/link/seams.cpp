#include "link/seams.h"

#include "app/op.h"
#include "core/hooks.h"
#include "link/clock.h"
#include "link/live.h"
#include "link/transfers.h"
#include "platform/paths.h"

namespace rlink {

std::filesystem::path ini_file() { return core::ini_path(); }

void settings_write()
{
    if (settings_write_hook) settings_write_hook();
}

void sort_combo_fill()
{
    if (sort_combo_fill_hook) sort_combo_fill_hook();
}

void wayp_sort()
{
    if (core::hook_wayp_sort) core::hook_wayp_sort();
}

void op_anz_set(const std::string& text) { app::Op::instance().set_anz(text); }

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
    settings_write_hook = nullptr;
    sort_combo_fill_hook = nullptr;
    menu_com_check_hook = nullptr;
    transfers_reset();
    clock_reset();
    live_reset();
}

}  // namespace rlink
