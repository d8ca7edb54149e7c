#pragma once

// An interruption ends a batch the careful way: the conversion under way stops at its next pass
// and goes down its failure path (its output is never published, an old output stays as it
// was), no further file is begun, and the program exits with 128 + the signal's number. On Unix
// that is SIGINT, SIGTERM or SIGHUP; on Windows Ctrl+C (as SIGINT), Ctrl+Break (as SIGBREAK), or
// the console closing, the user logging off or the system shutting down (as SIGTERM).

#include <exception>

namespace platform {

class EInterrupted : public std::exception {
public:
    const char* what() const noexcept override { return "Interrupted"; }
};

void catchInterruptions();
// What stops the program, for its help: "signal N (SIGINT, ...)".
const char* interruptionsHelp();
// The number of the signal received, or 0.
int interruption();
// Raises EInterrupted once a signal has arrived.
void stopIfInterrupted();

} // namespace platform
