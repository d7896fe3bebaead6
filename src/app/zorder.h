// Delayed bring-to-front: a window comes to the front after the mouse has rested on it for a
// moment. One request is pending at a time; a newer request replaces it, a cancel drops it.
#pragma once

class QWidget;

namespace app {

// Brings `window` to the front after `seconds`, while events keep running. Only the outermost
// call waits; a call made during that wait only replaces the pending window and its deadline.
// A repeated request for the window already pending neither restarts nor extends the wait.
void zorder_wait(QWidget* window, double seconds);
// The number 1 requests the map window and, 1.5 s after it, the map panel (not while a mouse
// button is held on the map window); any other number cancels the pending request.
void zorder_wait(int number, double seconds);

// Brings a window to the front now: shown again when minimised, raised and activated. The
// program's filling of hooks.bring_to_front.
void window_to_front(QWidget* window);

// Forgets the pending request (program start).
void zorder_reset();

}   // namespace app
