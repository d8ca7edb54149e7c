#pragma once

// Paths split where only '/' separates their parts (Unix, and the browser's names), for the back
// ends of those systems; the name after the last '/' is fileNameOf (Files.h).

#include <string>

namespace platform::io {

// The folder path names its last part in: "." for a bare name, "/" for a name in the root.
std::string folderOf(const std::string& path);

} // namespace platform::io
