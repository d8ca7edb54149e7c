#pragma once

// Unix signals, for the parts of the platform that turn them into something of their own (the
// batch's interruptions, the window's end of session). Windows has none.

#ifndef _WIN32
#include <initializer_list>

namespace platform::process {

// Runs handler for each of the signals; a system call one of them interrupts is restarted.
// SIG_DFL puts the default back.
void handleSignals(std::initializer_list<int> signals, void (*handler)(int));

} // namespace platform::process
#endif
