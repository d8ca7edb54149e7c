#pragma once

// What the users of the streams need of files besides the streams themselves: names, folders,
// which file a name leads to, and the system's words for an error. Paths are UTF-8 everywhere.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace platform::io {

// Which file a name leads to, the name itself when it is a link; two names of one file (hard
// links) compare equal.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    auto operator<=>(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identifyFile(const std::string& path);

// Why path cannot serve as a folder to write into: missing, not a folder; none when it can.
std::error_code checkFolder(const std::string& path);

// The path made absolute against the current folder, with "." and ".." resolved by the text
// alone: links are left as the user named them.
std::string fullPathName(const std::string& path);

// path with its last part as the file it leads to is itself named in its folder: on Windows its
// long name where path gave its short (8.3) one. Kept as given when no file is there, when the
// two differ only in case, and always on Unix.
std::string longFileName(const std::string& path);

// The last part of path, after its last separator.
std::string fileNameOf(const std::string& path);
// name inside folder.
std::string pathInFolder(const std::string& folder, const std::string& name);

// The system's description of an error, trimmed for use inside a sentence: no trailing spaces,
// control characters or full stops.
std::string describeError(std::error_code error);

} // namespace platform::io
