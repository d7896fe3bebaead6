// The file formats subsystem as a whole: its jobs registered with the job runner and its file
// dialog with the save commands, and its state back to the start of the program.
#pragma once

#include "core/save.h"

#include <string>

namespace formats {

// Registers the file jobs ("W_O", "W_C") with the job runner and the file dialog with the save
// commands (core::hooks.selfil_show).
void formats_register();
// Shows the file dialog for a job code ("W_O", "W_C", "T_O", "T_C", "K_O") with its caption
// (text number); the proposal is core::selfil_name, the choice is left there ("" after Cancel).
// Gives the chosen format entry and what the dialog left in its label (the option letters of a
// writing job).
core::SelfilChoice selfil_show(int caption, const std::string& job);
// Back to the state at program start: the file dialog unloaded, the run-wide values of the
// jobs cleared, the built-in list window in place.
void formats_reset();

}   // namespace formats
