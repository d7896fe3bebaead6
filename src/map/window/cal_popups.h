// The map window's calibration popup: calibration point 1 or 2 put at the pressed place of the
// picture, the map's four edges set or cleared there; and the view centred on a calibration point
// (the two calibration entries of the window's general popup).
#pragma once

#include <array>

class QAction;
class QMenu;

namespace map {

// The popup `m_calp` with its entries `calp`(0..2) and `bord`(0..12); made on first use as a child
// of the map window.
struct CalPopup {
    QMenu* m_calp = nullptr;
    std::array<QAction*, 3> calp{};
    std::array<QAction*, 13> bord{};
};
CalPopup& cal_popup();

// Prepares the popup for a left press at drawing position (x, y) while calibrating: which edge
// entries fit the place, point 2 only while it is not fixed to point 1. False when the picture's
// corners give no size on the screen (nothing to offer).
bool cal_popup_prepare(float x, float y);
// Prepares the popup and shows it at the cursor; the press is remembered in maus_x / maus_y for
// the entries' handlers. The mouse press handler calls it (then clears maus_x itself).
void cal_popup_show(float x, float y);

// Calibration point index + 1 at the press (maus_x, maus_y).
void calp_Click(int index);
// Edges at the press: 0..3 right, bottom, left, top; 4..7 two edges at a corner; 8..11 one edge
// cleared; 12 all cleared.
void bord_Click(int index);
// The view centred on calibration point index + 1, its extent kept.
void cal_pan_Click(int index);

}   // namespace map
