#pragma once

// The paths that every Windows call is given, and what an open handle tells of its file.

#include "FileIO.h"

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace platform::windows {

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

// Which file an open handle is, and optionally its attributes.
std::optional<io::FileIdentity> identityOf(void* handle, unsigned long* attributes = nullptr);

inline void* handleOf(std::intptr_t file) {
    return reinterpret_cast<void*>(file);
}

} // namespace platform::windows
