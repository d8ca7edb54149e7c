#pragma once

// The paths that every Windows call is given, and what an open handle tells of its file.

#include "FileIO.h"

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace platform::io::native {

// GetFullPathNameW of a name, whatever its length; the name itself when it has none.
std::wstring fullPath(const std::wstring& path);

// The full path of a UTF-8 name as Windows calls take it: made absolute by GetFullPathNameW,
// then in the \\?\ form that lifts the 260-character limit and takes the name as it is. A name
// given in that form already is kept as it is.
std::wstring win32Path(const std::string& path);

// Why a path from win32Path must not be opened at all, said before anything is: it leads to a
// device (CON, NUL, COM1, \\.\...) or a named pipe (\\?\pipe\..., \\server\pipe\...), whose
// opening has effects of its own (a pipe's server is connected to); or it names a stream of a
// file (a ':' after the drive: memo.pwd:evil is a hidden part of memo.pwd, not a file of its
// own). None when it may be opened.
std::error_code checkPath(const std::wstring& win32);

// CreateFileW, for every file this program opens: should a name ever lead to a named pipe all
// the same, its server can learn who the user is but never act as them (without the quality of
// service asked for here, it could impersonate the user fully). INVALID_HANDLE_VALUE on failure.
void* openFile(const std::wstring& path, unsigned long access, unsigned long sharing,
               unsigned long disposition, unsigned long flags);

// A symbolic link, junction or mount point: a reparse point that makes the name lead elsewhere
// (a name surrogate). Files whose reparse point only says how the file system keeps their data
// (deduplicated, tiered, compressed) are files like any other. FileError::SymbolicLink for a link
// open at handle, the error when it cannot be told; none for anything else.
std::error_code refuseLink(void* handle);
// The same of a name that is not opened, for one whose attributes show a reparse point: whether
// it is a link, or cannot be told to be none.
bool mayBeLink(const std::wstring& win32);

// The name of an open file in its folder, as the file system keeps it: its long name, whatever
// name it was opened by. Empty when it cannot be told.
std::wstring nameOf(void* handle);

// Whether two names are one name in a folder, as Windows compares them: regardless of case.
bool sameName(const std::wstring& a, const std::wstring& b);

// Which file an open handle is.
std::optional<io::FileIdentity> identityOf(void* handle);

inline void* handleOf(std::intptr_t file) {
    return reinterpret_cast<void*>(file);
}

} // namespace platform::io::native
