#include "platform/process/Interruption.h"

#include "RecordInterruption.h"

#include <csignal>
#include <initializer_list>

namespace platform {

void catchInterruptions() {
    struct sigaction action {};
    action.sa_handler = recordInterruption;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

const char* interruptionsHelp() {
    return "signal N (SIGINT, SIGTERM, SIGHUP)";
}

} // namespace platform
