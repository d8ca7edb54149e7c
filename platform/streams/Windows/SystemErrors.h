#pragma once

// Windows' error codes as std::error_code, described in the system's own words
// (FormatMessageW).

#include <system_error>

namespace platform::io::native {

const std::error_category& windowsCategory() noexcept;
std::error_code windowsError(unsigned long code);
// GetLastError() as an error, taken at once.
std::error_code lastError();

} // namespace platform::io::native
