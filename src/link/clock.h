// The receiver's clock (compared with and setting the computer's clock, and read as a receiver
// time for the live position) and the power-off commands.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace rlink {

// True once the computer's clock was found right or was set in this run.
inline bool clock_checked = false;

// Compares the receiver's clock with the computer's and sets the computer's clock: returns the
// text to show, or "" (no answer, the last two seconds of the day, or a difference of 5 minutes
// or more, which it has asked about itself). Closes the port.
std::string gar_time_sync();
// The receiver's date and time in receiver seconds (UTC), 0 when no answer came. Leaves the port open.
int32_t gar_time();

// The menu command of the option "set the PC clock".
void pc_Click();
// Power-off: from the main window (then offers to end the program) and from the map panel.
void gar_off_Click();
void gar_off_panel_Click();

// Identifies the receiver, as every job does before its first command: true when it answered
// with protocols the program speaks (gar_prot_usable), so that the commands go out with that
// receiver's packet ids and command numbers. Otherwise nothing more may go to it; `tell_silence`
// shows the text of a receiver that did not answer or did not finish (the identification itself
// has shown text 1550 for a receiver without usable protocols).
bool gar_identify(bool tell_silence);

void clock_reset();

}   // namespace rlink
