// Choice of the receiver's serial port (COM1 to COM8) and the search over them.
#pragma once

#include <string>

namespace rlink {

// The main window's port menu: 1 to 8 choose that port, 9 searches. Afterwards the receiver's
// properties are shown, the port items checked and the port stored in the profile (optionally in
// every profile).
void menu_com_Click(int index);

// The job "COM": tries ports 8 down to 1 and leaves the first that has a receiver in gar_port
// (0 when none answers or the job is cancelled).
void gar_port_suchen();

// Caption of port item n (1 to 8): "COM&n" and, when the port stands for a device, that device.
std::string port_menu_caption(int n);

}   // namespace rlink
