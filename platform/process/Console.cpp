#include "platform/process/Console.h"

#include <cerrno>
#include <cstdio>

namespace platform::console {

// The C library's buffer is the same on every system: what it could not write shows at the flush
// or the close.
std::error_code closeOutput() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || std::fclose(stdout) != 0)
        return {errno, std::generic_category()};
    return {};
}

} // namespace platform::console
