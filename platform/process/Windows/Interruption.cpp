#include "platform/process/Interruption.h"

#include "RecordInterruption.h"

#include <csignal>
#include <cstdlib>
#include <windows.h>

namespace platform {
namespace {

// Set once the program is on its way out, its failure path run.
HANDLE finished = nullptr;

void markFinished() {
    ::SetEvent(finished);
}

// Runs on a thread of its own that the system starts; returning TRUE keeps the process alive,
// so that the conversion under way can go down its failure path.
BOOL WINAPI remember(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        recordInterruption(SIGINT);
        return TRUE;
    case CTRL_BREAK_EVENT:
        recordInterruption(SIGBREAK);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The process ends as soon as this returns, so it waits for the conversion under way to
        // go down its failure path first; Windows allows about five seconds.
        recordInterruption(SIGTERM);
        ::WaitForSingleObject(finished, 4000);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void catchInterruptions() {
    finished = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atexit(markFinished);
    ::SetConsoleCtrlHandler(remember, TRUE);
}

const char* interruptionsHelp() {
    return "signal N: Ctrl+C as SIGINT (2),\n"
           "Ctrl+Break as SIGBREAK (21), and a closed console, log-off or shutdown\n"
           "as SIGTERM (15)";
}

} // namespace platform
