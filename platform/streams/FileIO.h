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
    InUse = 1,     // another open of the file holds its lock
    NotRegularFile // a pipe, socket or device where a file was wanted
};
const std::error_category& fileErrorCategory() noexcept;
std::error_code make_error_code(FileError e) noexcept;

// Runs call until it fails with something other than EINTR.
template <typename Call>
auto retryAfterSignal(Call call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

// Opens an existing regular file read-only and locks it exclusively. Pipes, sockets, devices
// and folders are refused at once; a pipe is opened non-blocking so that it cannot hang.
std::error_code openFileForRead(const std::string& path, int& fd);

// Opens path read/write, creating it (mode 0666 less the umask) if missing, locks it
// exclusively, and only then empties it, so a file that is held elsewhere is never touched.
std::error_code openFileForReadWrite(const std::string& path, int& fd);

// Reads up to count bytes, looping over short reads; stops early only at end of file or on an
// error. Returns the number of bytes read.
std::int64_t readFull(int fd, void* buffer, std::int64_t count);

// Writes count bytes, looping over short writes; stops early only on an error (no space, file
// too large, I/O error, a pipe that would block). Returns the number of bytes written.
std::int64_t writeFull(int fd, const void* buffer, std::int64_t count);

// Removes what a failed write left in the file open as fd under path: the content goes in every
// case, the name only while it still leads to this file itself (not through a symlink, and not
// to a file that replaced it). Devices and pipes are left alone. Best effort: errors are ignored.
void discardPartialFile(int fd, const std::string& path) noexcept;

// The system's description of an error, trimmed for use inside a sentence: no trailing spaces,
// control characters or full stops.
std::string describeError(std::error_code error);

void closeFile(int fd) noexcept;

} // namespace platform::io

template <>
struct std::is_error_code_enum<platform::io::FileError> : std::true_type {};
