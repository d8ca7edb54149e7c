#pragma once

// Windows marks a file that came from the internet or another untrusted place with a stream of
// its own, Zone.Identifier, and the programs that open the file heed it (protected views,
// warnings before running it). A file made from a marked file is marked too.

#include <string>
#include <system_error>

namespace platform::windows {

// Copies the Zone.Identifier stream of the file from to the file to. A file without one is no
// failure, nor is a file system without streams (FAT, or Wine, which keeps none) on either side.
std::error_code copyMarkOfTheWeb(const std::string& from, const std::string& to);

} // namespace platform::windows
