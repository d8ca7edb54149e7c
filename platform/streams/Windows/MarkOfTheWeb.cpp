#include "MarkOfTheWeb.h"

#include "FileIO.h"
#include "SystemErrors.h"
#include "SystemFiles.h"

#include <vector>
#include <windows.h>

namespace platform::windows {
namespace {

const std::wstring markStream = L":Zone.Identifier";

class Handle {
public:
    explicit Handle(void* handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    io::FileHandle file() const { return reinterpret_cast<io::FileHandle>(handle_); }

private:
    HANDLE handle_;
};

// Where a file system keeps no streams, "name:stream" names no stream: the open fails, or makes
// an ordinary file of that whole name (Wine).
bool keepsStreams(HANDLE file) {
    DWORD flags = 0;
    return ::GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr,
                                           0) &&
           (flags & FILE_NAMED_STREAMS);
}

// The errors by which opening a stream says that the file has none of that name, or that its
// file system has no streams.
bool noSuchStream(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_INVALID_NAME ||
           error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED;
}

} // namespace

// The source first: most files have no mark, and then one failed open is all it costs.
std::error_code copyMarkOfTheWeb(const std::string& from, const std::string& to) {
    // The stream is apart from the file's data, which may be held with no sharing.
    Handle mark(openFile(win32Path(from) + markStream, GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN));
    if (!mark.valid()) {
        const DWORD error = ::GetLastError();
        return noSuchStream(error) ? std::error_code{} : windowsError(error);
    }
    if (!keepsStreams(mark.get()))
        return {};
    const std::wstring target = win32Path(to);
    {
        // Attributes alone: allowed however the file is held.
        Handle output(openFile(target, FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               OPEN_EXISTING, 0));
        if (!output.valid())
            return lastError();
        if (!keepsStreams(output.get()))
            return {};
    }
    Handle copy(
        openFile(target + markStream, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    if (!copy.valid())
        return lastError();
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const io::Transfer read = io::readFull(mark.file(), buffer.data(), buffer.size());
        if (read.error)
            return read.error;
        if (const io::Transfer written = io::writeFull(copy.file(), buffer.data(), read.moved);
            written.error)
            return written.error;
        if (read.moved < static_cast<std::int64_t>(buffer.size()))
            break;
    }
    // On the disk with the output's data, before the output has its name.
    if (!::FlushFileBuffers(copy.get()) && ::GetLastError() != ERROR_INVALID_FUNCTION)
        return lastError();
    return {};
}

} // namespace platform::windows
