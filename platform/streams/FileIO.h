#pragma once

// Thin POSIX file layer: every call that can be interrupted is retried, and errno becomes a
// std::error_code the moment a call fails, so nothing later can clobber it.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

namespace platform::io {

// Conditions that have no errno of their own, or whose errno text would tell a user nothing.
enum class FileError {
    InUse = 1,         // another open of the file holds its lock
    NotRegularFile,    // a pipe, socket or device where a file was wanted
    SymbolicLink,      // a symbolic link where a file is to be written
    ReplacedMeanwhile, // the name was given to another file while the output was being written
};
const std::error_category& fileErrorCategory() noexcept;
std::error_code make_error_code(FileError e) noexcept;

std::error_code lastError();

// Runs call until it fails with something other than EINTR.
template <typename Call>
auto retryAfterSignal(Call call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

// How much a transfer moved, and why it stopped short when it did. A read that stops at the end
// of the file has no error.
struct Transfer {
    std::int64_t moved = 0;
    std::error_code error;
};

// Reads up to count bytes, looping over short reads; stops early only at end of file or on an
// error.
Transfer readFull(int fd, void* buffer, std::int64_t count);

// Writes count bytes, looping over short writes; stops early only on an error (no space, file
// too large, I/O error).
Transfer writeFull(int fd, const void* buffer, std::int64_t count);

// What tells whether an open file was changed: its size and its change time.
struct FileVersion {
    std::int64_t size = 0;
    std::int64_t changeTimeNs = 0;
    bool operator==(const FileVersion&) const = default;
};
std::error_code readFileVersion(int fd, FileVersion& version);

// What opening a file for reading learns of it anyway.
struct OpenedFileStatus {
    FileVersion version;
    unsigned permissions = 0;
};

// Opens an existing regular file read-only and locks it, exclusively where the file system
// allows it. Pipes, sockets, devices and folders are refused before they are opened.
std::error_code openFileForRead(const std::string& path, int& fd, OpenedFileStatus& opened);

// The system's description of an error, trimmed for use inside a sentence: no trailing spaces,
// control characters or full stops.
std::string describeError(std::error_code error);

// Closes fd and reports what the close reported: on network file systems a write that failed
// in the background is only known here.
std::error_code closeFileChecked(int fd);
void closeFile(int fd) noexcept;

// A write beyond the file-size limit then fails with EFBIG, which the program reports, instead
// of the whole process being killed part way.
void ignoreFileSizeLimitSignal();

} // namespace platform::io

template <>
struct std::is_error_code_enum<platform::io::FileError> : std::true_type {};
