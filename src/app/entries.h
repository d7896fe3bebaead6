// The windows and procedures of the editing dialogs, the route editor, the map panel, the map
// table, printing and the receiver clock as the main window's commands reach them. The subsystem
// that owns each one fills its entry in when it exists; until then a command does what it can
// without it (each entry says what that is).
#pragma once

#include "app/hooks.h"
#include "edit/wp_fields.h"
#include "link/clock.h"

#include <functional>
#include <string>

class QWidget;

namespace app {

// The fields the main window fills before it shows the waypoint dialog (edit/wp_fields.h).
using edit::WpDialogFields;

// The entries themselves are members of app::hooks (app/hooks.h).

// True once the computer's clock was found right or set in this run (kept by the receiver link).
using rlink::clock_checked;

// After a receive job: with the option to set the computer's clock on and the clocks not yet
// compared in this run, compares them and reports the result in the progress window.
void clock_message();

// The main window's wiring of the commands (default button, list keys, list timer); run once by
// the window when it is built.
class Form1;
void cmds_wire(Form1& f);

// Fills the entries of app::hooks that the editing dialogs serve (waypoint dialog, search, send chooser,
// route chooser, route editor) and the editing dialogs' hooks into the main window (start-up,
// after edit::edit_install).
void edit_wire();

// Back to the state at program start: every hook and entry empty, the commands' kept answers
// (group size, route question, list timer) forgotten.
void cmds_reset();

}   // namespace app
