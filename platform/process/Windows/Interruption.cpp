#include "Interruption.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <windows.h>

namespace platform {
namespace {

std::atomic<int> received{0};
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
        received.store(SIGINT, std::memory_order_relaxed);
        return TRUE;
    case CTRL_BREAK_EVENT:
        received.store(SIGBREAK, std::memory_order_relaxed);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The process ends as soon as this returns, so it waits for the conversion under way to
        // go down its failure path first; Windows allows about five seconds.
        received.store(SIGTERM, std::memory_order_relaxed);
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

int interruption() {
    return received.load(std::memory_order_relaxed);
}

void stopIfInterrupted() {
    if (interruption() != 0)
        throw Interrupted();
}

} // namespace platform
