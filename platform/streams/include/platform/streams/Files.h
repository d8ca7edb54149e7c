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

// A folder that outputs are written into for a whole run, such as the converter's -d. On
// Windows it is held open until this object goes, so that it can be neither renamed nor
// removed, nor so swapped for another folder or a link to one, while the run writes into it;
// one that is a link itself (a symbolic link or junction) is refused. Unix has no such hold:
// there it is only looked at.
class OutputFolder {
public:
    OutputFolder() = default;
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Why path cannot serve as a folder to write into (missing, not a folder, a link on
    // Windows); none when it can, and then it is held.
    std::error_code hold(const std::string& path);

private:
    std::intptr_t handle_ = -1;
};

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
