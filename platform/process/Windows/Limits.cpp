/*
 * Meets the shared interface without a system call: any count wanted is granted.
 */
#include "platform/process/Limits.h"

namespace platform::process {

void ignoreFileSizeLimitSignal() {}

std::size_t allowOpenFiles(std::size_t wanted) {
    return wanted;
}

} // namespace platform::process
