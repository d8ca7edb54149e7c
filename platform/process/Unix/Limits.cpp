#include "platform/process/Limits.h"

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace platform::process {

void ignoreFileSizeLimitSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

// The soft limit is often kept low (1024) for programs that still use select(), with a far
// higher hard limit for those that need more and say so.
std::size_t allowOpenFiles(std::size_t wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::min<std::size_t>(wanted, 1024);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = std::min<rlim_t>(wanted, limit.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? wanted : std::min<std::size_t>(wanted, limit.rlim_cur);
}

} // namespace platform::process
