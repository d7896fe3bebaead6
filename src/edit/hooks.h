// What the editing dialogs need of the main window, which lies above them: the main window fills
// these in when it wires the dialogs (app::edit_wire). Unset, each one does nothing (or answers
// "no main window").
#pragma once

#include <functional>

class QWidget;

namespace edit {

struct Hooks {
    // The main window when it is loaded, else nullptr (the search dialog opens at its top right
    // corner).
    std::function<QWidget*()> main_window;
    // Brings the main window to the front (Ctrl+F6 in the route editor).
    std::function<void()> main_to_front;
    // The mouse moved over an editing window: the main window no longer counts as last entered.
    std::function<void()> mouse_entered;
    // Brings `window` to the front after `seconds` (the main window's delayed bring-to-front);
    // nullptr drops the pending request.
    std::function<void(QWidget* window, double seconds)> raise_later;
    // Shows or hides the main window's button that adds waypoints to the route being edited.
    std::function<void(bool shown)> route_add_show;
    // True when the main list is sorted by route.
    std::function<bool()> sorted_by_route;
};
inline Hooks hooks;

// Empties every hook (tests).
inline void hooks_reset() { hooks = Hooks{}; }

}   // namespace edit
