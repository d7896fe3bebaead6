// The mouse on the map window: press, move and release of every gesture (zoom rectangle and pan
// line with the right button, rubber line from a waypoint or a track point, selection
// rectangles, the diagram line, hand drawing), the cursor position label and the waypoint
// tooltip, the picking of track points and ranges, the waypoint actions (marking, moving with a
// question, the waypoint popup) and the double click that opens a waypoint.
//
// Coordinates are drawing units (millimetres of paper); the window turns its pixel positions
// into them before calling these handlers. Buttons: 1 left, 2 right, 4 middle; the key state is
// the sum of 1 Shift, 2 Ctrl, 4 Alt.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class QMouseEvent;
class QWidget;

namespace map {

// What the mouse handlers need of the map panel, filled in by the panel. Empty hooks: hand
// drawing off, nothing shown.
struct MouseHooks {
    // The hand drawing box `handz`: 0 off, 1 the next point starts a section, 2 continues it.
    std::function<int()> handz;
    std::function<void(int value)> handz_set;
    // The maximum of the point scroll bar `punkt_index`.
    std::function<void(int max)> point_max_set;
    // The Edit Track frame `zeich_pu` with the follow box `auto_pan` shown (true) or hidden; on
    // hiding also the playback speed list.
    std::function<void(bool shown)> edit_frame;
    // The calibration popup of a left press while calibrating (prepared and shown by the
    // calibration page at the press position maus_x, maus_y).
    std::function<void()> cal_popup;
};
inline MouseHooks mouse_hooks;

// State of the window's own handlers (kept by the window instance in the original).
struct MouseLocal {
    float last_move_x = 0, last_move_y = 0;   // last handled movement
    float tip_x = 0, tip_y = 0;               // where the cursor rests for the tooltip
    bool hover = false;                       // a rest is being timed
    bool dbl_pending = false;                 // a double click opened the dialog: its release ends nothing
};
inline MouseLocal mouse_local;

void Form_MouseDown(int button, int shift, float x, float y);
// The calibration popup of a left press at (x, y): at once in the active map window, else once
// the window has become active (the window's activation calls cal_popup_pending).
void cal_popup_at(float x, float y);
void cal_popup_pending();
void Form_MouseMove(int button, int shift, float x, float y);
// x and y belong to the event and may be changed (the tooltip passes maus_x, maus_y).
void Form_MouseUp(int button, int shift, float& x, float& y);
// Opens the waypoint under the last press in the waypoint dialog.
void Form_DblClick();

// The map picture over the window hands its mouse events on unchanged.
void karte_b_MouseDown(int button, int shift, float x, float y);
void karte_b_MouseMove(int button, int shift, float x, float y);
void karte_b_MouseUp(int button, int shift, float x, float y);
// The waypoint tooltip: a release counts as a release where the last press was.
void wp_popup_MouseUp(int button, int shift);
void wp_popup_DblClick();

// The index of the track point under a drawing position, -1 when none.
int16_t track_pt_hit(float x, float y);

// Marks (or unmarks) line `line` of the main list and paints the waypoint's dot at (x, y) on the
// window: red when marked, black when not.
void wp_mark_step(int line, bool mark, float x, float y);
// A circle of radius r drawing units around (x, y) on the window's drawing, in the window's
// foreground colour, filled with `fill` (BGR) when given; a line from (x0, y0) to (x1, y1).
void window_circle(float x, float y, float r, std::optional<int> fill);
void window_line(float x0, float y0, float x1, float y1, int colour, int width_px = 1);

// The waypoint tooltip after the cursor has rested (normally run by the rest timer).
void tooltip_show();
void tooltip_hide();

// The window repaints what its overlays covered before and cover now (nothing else).
void overlay_changed();

// Sets up the window's mouse and tooltip widgets on `w` (the map window).
void mouse_attach(QWidget* w);

// A Qt mouse event of the map window, in pixels, to the handlers above.
void mouse_event(QMouseEvent* e);
// After a drawing: the cursor position label shows the position under the mouse in the new
// view, or nothing when the mouse is not over the sheet (its old text belonged to the old view).
void cursor_label_renew();

// Fills in the hooks the map panel serves today (the Edit Track frame).
void mouse_install();
// Back to the start (tests).
void mouse_reset();

}   // namespace map
