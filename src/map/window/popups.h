// The popup menus of the map window and what their entries do: the view menu `m_mitte` (zoom,
// centring, drag kind, cursor position, help) with its one-step view memory behind "back", the
// margin menu `mm_rand` (moving by a part of the picture), and the waypoint menu `mm_wayp`
// (waypoint actions, marking, a new waypoint at the cursor, entering and leaving track edit).
#pragma once

#include "core/pos.h"

#include <array>
#include <cstdint>
#include <functional>

class QAction;
class QMenu;

namespace map {

// The menus with their entries; each entry's caption is the text number in its Tag.
struct MapMenus {
    QMenu* mm_wayp = nullptr;
    std::array<QAction*, 9> m_wayp{};   // 5 and 8 are separators
    QAction* m_nwp = nullptr;
    QAction* abbr_0 = nullptr;          // separator
    std::array<QAction*, 3> m_edit{};   // 2 is a separator
    QAction* abbr_1 = nullptr;

    QMenu* m_mitte = nullptr;
    std::array<QAction*, 6> m_zoom{};
    std::array<QAction*, 2> m_maus{};
    std::array<QAction*, 4> m_pan{};
    std::array<QAction*, 2> cal_pan{};
    QAction* pos_zeig = nullptr;
    QAction* m_help = nullptr;
    QAction* abbr_3 = nullptr;

    QMenu* mm_rand = nullptr;
    std::array<QAction*, 3> m_rand{};
    QAction* abbr_5 = nullptr;
};
// The menus, made on first use.
MapMenus& map_menus();
// An entry of a popup menu with its name, captioned by text number `text` (kept in its Tag).
QAction* menu_entry(QMenu* m, const char* name, int text);
// Shows a popup menu at the cursor; its entry's handler has run when this returns.
void popup_show(QMenu* m);

// The view as "back" restores it.
struct ViewBack {
    core::pos_rec corner0, corner1;
    float step_x = 0, step_y = 0;
    int16_t scale_mode = 0;
    int16_t landscape = 0;
};
inline ViewBack view_back;
void view_remember();

void m_zoom_Click(int index);
void m_pan_Click(int index);
void m_rand_Click(int index);
void m_maus_Click(int index);
void pos_zeig_Click();
void m_help_Click();
void m_wayp_Click(int index);
void m_nwp_Click();
void m_edit_Click(int index);

// Selects the scale mode k of the panel's options "Übersicht", "Zoom Maßstab", "Zoom/Pan (Maus)"
// as the user's choice would (landscape greyed for the overview when it follows the sheet).
void scale_mode_select(int k);

// The calibration entries of the view menu, built by the calibration page.
inline std::function<void(int index)> hook_cal_pan_click;

// Back to the start: menus removed, nothing remembered (tests).
void popups_reset();

}   // namespace map
