#pragma once

// The file layer under the streams, private to them, one implementation per system (Unix/,
// Windows/, Browser/) behind this one interface. Paths are UTF-8 everywhere; an error becomes a
// std::error_code the moment a call fails, so nothing later can clobber it.

#include "platform/streams/Files.h"
#include "platform/streams/StreamTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace platform::io {

// An open file: a descriptor on Unix, a HANDLE on Windows, the table of files' id in the browser;
// all fit, and all use -1 for none.
using FileHandle = std::intptr_t;
inline constexpr FileHandle noFile = -1;

// Conditions that have no system error of their own, or whose system text would tell a user
// nothing.
enum class FileError {
    InUse = 1,              // another open of the file holds its lock
    NotRegularFile,         // a pipe, socket or device where a file was wanted
    SymbolicLink,           // a symbolic link where a file is to be written
    ReplacedMeanwhile,      // the name was given to another file while the output was being written
    ShortNameOfAnotherFile, // the output's name is the short (8.3) name of a file named otherwise
};
const std::error_category& fileErrorCategory() noexcept;
std::error_code make_error_code(FileError e) noexcept;

// How much a transfer moved, and why it stopped short when it did. A read that stops at the end
// of the file has no error.
struct Transfer {
    std::int64_t moved = 0;
    std::error_code error;
};

// Reads up to count bytes, looping over short reads; stops early only at end of file or on an
// error.
Transfer readFull(FileHandle file, void* buffer, std::int64_t count);

// Writes count bytes, looping over short writes; stops early only on an error (no space, file
// too large, I/O error).
Transfer writeFull(FileHandle file, const void* buffer, std::int64_t count);

// Returns the new position, or -1 when the file cannot be positioned there.
std::int64_t seekFile(FileHandle file, std::int64_t offset, TSeekOrigin from);

// The size of a regular file; nothing for anything else.
std::optional<std::int64_t> regularFileSize(FileHandle file);

// What tells whether an open file was changed: its size and the time of its last change.
std::error_code readFileVersion(FileHandle file, TFileVersion& version);

// What opening a file for reading learns of it anyway.
struct OpenedFileStatus {
    TFileVersion version;
    unsigned permissions = 0;
};

// Opens an existing regular file read-only and holds it exclusively: on Windows with no
// sharing at all, on Unix with a lock that every other open of this program respects, where the
// file system allows it. Pipes, sockets, devices and folders are refused before they are
// opened.
std::error_code openFileForRead(const std::string& path, FileHandle& file,
                                OpenedFileStatus& opened);

void closeFile(FileHandle file) noexcept;

} // namespace platform::io

template <>
struct std::is_error_code_enum<platform::io::FileError> : std::true_type {};
