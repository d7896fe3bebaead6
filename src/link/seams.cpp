#include "link/seams.h"

#include "link/pie.h"
#include "platform/paths.h"

namespace rlink {

std::filesystem::path ini_file() { return platform::program_dir() / "roamkit.ini"; }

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
    if (wayp_sort_hook) wayp_sort_hook();
}

void op_anz_set(const std::string& text)
{
    if (op_anz_hook) op_anz_hook(text);
    else if (JobPie* p = JobPie::current()) p->anz_set(text);
}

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
    wayp_sort_hook = nullptr;
    job_run_hook = nullptr;
    op_anz_hook = nullptr;
    menu_com_check_hook = nullptr;
}

}  // namespace rlink
