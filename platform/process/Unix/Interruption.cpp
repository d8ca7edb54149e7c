#include "Interruption.h"

#include <atomic>
#include <csignal>

namespace platform {
namespace {

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void remember(int signal) {
    received.store(signal, std::memory_order_relaxed);
}

} // namespace

void catchInterruptions() {
    struct sigaction action {};
    action.sa_handler = remember;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

const char* interruptionsHelp() {
    return "signal N (SIGINT, SIGTERM, SIGHUP)";
}

int interruption() {
    return received.load(std::memory_order_relaxed);
}

void stopIfInterrupted() {
    if (interruption() != 0)
        throw Interrupted();
}

} // namespace platform
