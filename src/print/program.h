// The program's start-up installation: every subsystem's install step, in the order the program
// needs them (each one may rely on the hooks of those before it). main() runs it before the main
// window loads; the wiring tests run the very same function.
#pragma once

namespace print {

void program_install();

}   // namespace print
