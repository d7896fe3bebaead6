// The map panel's commands on the track and around it: the current point and the marked range
// (scroll bar, pause box, range and removal menus, hand drawing), playback, the track file and
// receiver menus with the title field, the live position's frame, the new waypoint and route
// menu, closing the map and the Edit Track frame, the route list, and the calibration page's
// scan resolution and waypoint picks.
//
// The controls live on the panel `zeich_st`: the Edit Track frame's are its members, the others
// are made by panel_cmds_build and kept in `panel_ctl`.
#pragma once

#include <array>
#include <functional>
#include <string>

class QAction;
class QFrame;
class QLabel;
class QPushButton;

namespace map {

class zeich_st;

// The controls the frame does not make itself (the Edit Track frame's are members of zeich_st).
struct PanelControls {
    // live position frame
    QLabel* pos_pos = nullptr;
    QFrame* balken = nullptr;
    QPushButton* pos_ok = nullptr;
    // the file and receiver menus
    QAction* Track_datei_lesen = nullptr;
    std::array<QAction*, 2> Track_Datei_speich{};
    QAction* m_hand = nullptr;
    QAction *Track_Garmin_lesen = nullptr, *Track_Garmin_Speichern = nullptr;
    QAction *akt_pos = nullptr, *gar_off = nullptr;
};
inline PanelControls panel_ctl;

// Creates the live frame's controls and the file and receiver menu items, and connects them and
// the Edit Track frame's controls to their commands (the panel's constructor runs it once).
void panel_cmds_build(zeich_st& p);
// Fills the hooks through which the track tools, the track jobs, the track-to-route commands and
// the live position reach the panel and the map window.
void panel_cmds_install();
void panel_cmds_reset();   // controls forgotten (the panel is being unloaded), state back to start

// ---- current point and range ----------------------------------------------------------------
zeich_st* panel_loaded();   // the panel when it is loaded, else nullptr
int punkt_value();          // value of the point scroll bar
void marker_off();          // the current-point marker hidden
// The status label's text `text` of the last drawing taken away once it no longer holds ("no
// track" once there is one, the calibration hint once the calibration has ended).
void aktion_drop(int text);
void mark_Click(int index);
void Pause_Click();
void punkt_index_Change();
void punkt_index_Scroll();
void m_hand_Click();
void loesch_Click(int index);
// Track edit on (the frame's Edit Track button).
void track_edit_enter();
// The Edit Track popup menus shown or hidden (through the drawing's hook when it is set).
void menus_show(bool show);
void neu_WP_Click(int index);

// ---- playback ---------------------------------------------------------------------------------
// Seconds per point (> 0), minus the multiple of real time (< 0) or as fast as possible (0).
inline float play_rate = 0;
float play_rate_of(const std::string& item_text);
void play_speed_Click();
void play_Click();

// ---- track file and receiver ------------------------------------------------------------------
void Track_datei_lesen_Click();
void Track_Datei_speich_Click(int index);
void Track_Garmin_lesen_Click();
void Track_Garmin_Speichern_Click();
void track_titel_GotFocus();
void track_titel_KeyPress();
void filnam_show(const std::string& text);   // the panel's file label, when the panel is loaded
// After a track was read: the altitude options follow whether the track has altitudes.
bool track_has_alt();
void alt_options_set();

// ---- closing and route list ---------------------------------------------------------------------
void panel_close();   // the panel's close button
void schliess_pu_Click();
void Routen_m_DblClick(int row);

}   // namespace map
