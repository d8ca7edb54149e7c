#pragma once

// The program's resources, by name: the form definitions and the icons built into it.

#include <optional>
#include <string>

namespace platform {

// The bytes of a data resource ("TFORM1"); nothing when there is none of that name.
std::optional<std::string> ReadDataResource(const std::string& name);

bool IconResourceExists(const std::string& name);

} // namespace platform
