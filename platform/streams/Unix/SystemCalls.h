#pragma once

#include <cerrno>
#include <system_error>

namespace platform::io {

inline std::error_code lastError() {
    return {errno, std::generic_category()};
}

// Runs call until it fails with something other than EINTR.
template <typename Call>
auto retryAfterSignal(Call call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

// The descriptor inside a FileHandle.
inline int descriptor(std::intptr_t file) {
    return static_cast<int>(file);
}

} // namespace platform::io
