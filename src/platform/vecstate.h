// Qt's filling and drawing routines (and its start-up) use 256-bit vector instructions and leave
// the upper halves of the vector registers marked as in use. Until they are cleared, every scalar
// floating-point instruction of this program, which is built for the plain x86-64 instruction
// set, waits on them: the geodesy ran five to seven times slower after the first painting.
// Clearing them costs about a cycle; it is done after Qt has painted or handled events, before
// the program's own arithmetic goes on.
#pragma once

namespace platform {

void vector_state_clear();

}   // namespace platform
