#pragma once

// The Open dialog's filter as the common dialog takes it.

#include <string>
#include <string_view>

namespace platform::widgets {

// "description|pattern|…" as a list of NUL-terminated strings ended by an empty one: every '|'
// becomes a NUL and two more end the list ("a|b" gives "a\0b\0\0").
std::wstring DialogFilterList(std::wstring_view filter);

} // namespace platform::widgets
