#pragma once

// UTF-8 inside the program, UTF-16 at every Windows call.

#include <string>
#include <string_view>

namespace platform::text {

std::wstring toWide(std::string_view text);
std::string toUtf8(std::wstring_view text);

} // namespace platform::text
