// What the receiver link needs of the settings and the main window, gathered in one place. Where
// the owning module exists, its global is taken in by a using-declaration (so the names stay in
// `rlink`); the others live here with their default values until the settings module and the
// main window's receiver menus provide them, and are then replaced the same way. The hooks are
// set by their owners at start-up.
#pragma once

#include "core/routes.h"
#include "core/settings.h"
#include "link/hooks.h"

#include <filesystem>
#include <functional>
#include <string>

namespace rlink {

// ---- receiver settings of the active profile (core/settings.h) ------------------------------
using core::alt_zeig;   // show waypoint altitudes
using core::gar_alt;    // the receiver transfers altitudes
using core::gar_port;   // serial port number of the receiver, 0 = none
using core::gar_prox;   // proximity waypoints in use
using core::gar_symb;   // symbol set: 0 none, 1 sixteen symbols, 2 more
using core::max_prox;
using core::max_rou;
using core::max_track;
using core::max_wp;       // receiver memory sizes
using core::max_wp_rou;   // waypoints per route (the route table checks it too)

// ---- profiles ----------------------------------------------------------------------------------
using core::profil_akt;   // section of the active profile
using core::profil_max;   // highest profile index (0 = one profile)
void settings_write();
void sort_combo_fill();
// Re-sorts the main list (the main window's hook in core).
void wayp_sort();
// Shows a progress text in the job window's text field `anz`.
void op_anz_set(const std::string& text);

// Back to the start values (tests), the transfers' and the clock's state and every hook included.
void seams_reset();

}   // namespace rlink
