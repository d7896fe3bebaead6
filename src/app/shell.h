// Globals and hooks of the main window shell: the job window's progress geometry, the window the
// mouse last entered, the progress window's base height, the one-shot diagnosis request, and the
// hooks through which the shell reaches windows and devices of other subsystems.
#pragma once

#include "link/diag.h"

#include <functional>

class QWidget;

namespace app {

// Width and height of the job window's drawing area in pixels, set before each job; the jobs draw
// their progress bar from the top left corner, progress_w * done / total wide, progress_h high.
inline float progress_w = 0;
inline float progress_h = 0;
// The window that counts as last entered by the mouse: 0 none, 1 main window, 2 map window.
inline int mouse_win = 0;
// Base height of the progress window in pixels (taken when it is loaded); two lines of text need
// 1.7 times this height.
inline float op2_height = 0;
// One-shot request for a diagnosis file at the next receive transfer; armed by a click on the
// about box's picture, read and cleared by the receive jobs (the receiver link owns the flag).
using rlink::diag_once;

// ---- hooks: set by the subsystems that own these things ------------------------------------
// Closes the serial port when it is open (run after every receiver job).
inline std::function<void()> serial_close;
// The map panel and the map window, loaded on first use without being shown. The job window is
// placed at the map panel's top right corner for the track jobs; the delayed bring-to-front
// raises both.
inline std::function<QWidget*()> map_panel;
inline std::function<QWidget*()> map_window;
// True while a mouse button is held down on the map window.
inline std::function<bool()> map_button_held;
// True when the send dialog has waypoints or routes chosen (job "W_S"); unset means nothing was
// chosen.
inline std::function<bool()> send_chosen;
// The map window's state as the main window sees it: 0 closed, 1 shown, 2 calibrating or
// printing (set by the map window), and whether a map calibration is in progress (set by the
// map panel). A change of the position format ends a calibration through hook_cal_end (the map's
// calibration marks taken away, the panel's calibration frame hidden).
inline int zeich_state = 0;
inline bool cal_mode = false;
inline std::function<void()> hook_cal_end;
// Brings a window to the front (default: raise it); tests watch it here.
inline std::function<void(QWidget*)> bring_to_front;

// The receiver link as the job runner uses it: `serial_close` closes its port, `send_chosen` reads
// the send chooser's choice. Run after rlink::link_install().
void link_wire();

// Back to the state at program start: globals, hooks, the job table, the pending bring-to-front;
// the job window, the progress window and the about box are unloaded.
void shell_reset();

}   // namespace app
