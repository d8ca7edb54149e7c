#pragma once

// Which names the browser back end holds open as documents: the browser has no locks, so the
// back end itself refuses a second open of a held document and an output over it.

#include <string>

namespace platform::io::browser {

bool isHeld(const std::string& name);

} // namespace platform::io::browser
