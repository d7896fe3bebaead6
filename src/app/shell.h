// Globals and hooks of the main window shell: the job window's progress geometry, the window the
// mouse last entered, the progress window's base height, the one-shot diagnosis request, and the
// hooks through which the shell reaches windows and devices of other subsystems.
#pragma once

#include "app/hooks.h"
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

// The hooks through which the shell reaches other subsystems are app::hooks (app/hooks.h).
// The map window's state as the main window sees it: 0 closed, 1 shown, 2 calibrating or
// printing (set by the map window), and whether a map calibration is in progress (set by the
// map panel). A change of the position format ends a calibration through hooks.hook_cal_end (the map's
// calibration marks taken away, the panel's calibration frame hidden).
inline int zeich_state = 0;
inline bool cal_mode = false;

// The receiver link as the job runner uses it: `serial_close` closes its port, `send_chosen` reads
// the send chooser's choice; the link's re-sort of the list after a route download; the shell's
// bring-to-front (window_to_front). Run after rlink::link_install().
void link_wire();

// Runs the event loop until the program ends, with the last guard around it: an exception that
// escapes the loop all the same (the application object reports every run-time failure of a
// handler and goes on; what it cannot name ends the loop) is told (text 9440), the unsaved list
// and track are offered for saving (texts 1030 and 1060, Yes saves), and the loop's end code is 1.
// `loop` is the event loop (QApplication::exec when empty).
int event_loop_run(const std::function<int()>& loop = {});

// Back to the state at program start: globals, hooks, the job table, the pending bring-to-front;
// the job window, the progress window and the about box are unloaded.
void shell_reset();

}   // namespace app
