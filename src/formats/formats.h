// The file formats subsystem as a whole: its jobs registered with the job runner, and its
// state back to the start of the program.
#pragma once

namespace formats {

// Registers the file jobs ("W_O", "W_C") with the job runner.
void formats_register();
// Back to the state at program start: the file dialog unloaded, the run-wide values of the
// jobs cleared, the built-in list window in place.
void formats_reset();

}  // namespace formats
