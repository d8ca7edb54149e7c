/*
 * Installs one handler for the signals that end a batch; it only records the number, and the
 * program stops when it next polls.
 */
#include "platform/process/Interruption.h"

#include "RecordInterruption.h"
#include "platform/process/Signals.h"

#include <csignal>
#include <initializer_list>

namespace platform {

namespace process {

void handleSignals(std::initializer_list<int> signals, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART a read or write under way resumes instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : signals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace process

void catchInterruptions() {
    process::handleSignals({SIGINT, SIGTERM, SIGHUP}, recordInterruption);
}

const char* interruptionsHelp() {
    return "signal N (SIGINT, SIGTERM, SIGHUP)";
}

} // namespace platform
