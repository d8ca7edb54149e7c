#pragma once

namespace platform {

// Called by each system's handler: remembers what stopped the program. Safe in a signal handler.
void recordInterruption(int signal) noexcept;

} // namespace platform
