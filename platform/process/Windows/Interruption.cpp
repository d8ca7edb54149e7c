#include "Interruption.h"

#include <atomic>
#include <csignal>
#include <windows.h>

namespace platform {
namespace {

std::atomic<int> received{0};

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
    default:
        return FALSE;
    }
}

} // namespace

void catchInterruptions() {
    ::SetConsoleCtrlHandler(remember, TRUE);
}

int interruption() {
    return received.load(std::memory_order_relaxed);
}

void stopIfInterrupted() {
    if (interruption() != 0)
        throw Interrupted();
}

} // namespace platform
