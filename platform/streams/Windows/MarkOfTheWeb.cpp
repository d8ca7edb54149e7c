#include "MarkOfTheWeb.h"

#include "SystemErrors.h"
#include "SystemFiles.h"

#include <utility>
#include <vector>
#include <windows.h>

namespace platform::io::native {
namespace {

const std::wstring markStream = L":Zone.Identifier";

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

io::FileHandle opened(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? io::noFile : reinterpret_cast<io::FileHandle>(handle);
}

// Lets go of a handle that no longer has anything to do.
void release(io::FileHandle& file) {
    io::closeFile(std::exchange(file, io::noFile));
}

} // namespace

MarkOfTheWebCopy::~MarkOfTheWebCopy() {
    release(source_);
    release(target_);
}

// Most files have no mark, and then one failed open is all it costs.
std::error_code MarkOfTheWebCopy::openSource(const std::string& from) {
    // The stream is apart from the file's data, which may be held with no sharing.
    source_ = opened(openFile(win32Path(from) + markStream, GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN));
    if (source_ == io::noFile) {
        const DWORD error = ::GetLastError();
        return noSuchStream(error) ? std::error_code{} : windowsError(error);
    }
    if (!keepsStreams(handleOf(source_)))
        release(source_);
    return {};
}

// Streams have a sharing of their own: the new file's data stays held with no sharing.
std::error_code MarkOfTheWebCopy::openTarget(void* file, const std::wstring& path) {
    if (source_ == io::noFile)
        return {};
    if (!keepsStreams(file)) {
        release(source_);
        return {};
    }
    target_ =
        opened(openFile(path + markStream, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    return target_ == io::noFile ? lastError() : std::error_code{};
}

std::error_code MarkOfTheWebCopy::copy() {
    if (target_ == io::noFile)
        return {};
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const io::Transfer read = io::readFull(source_, buffer.data(), buffer.size());
        if (read.error)
            return read.error;
        if (const io::Transfer written = io::writeFull(target_, buffer.data(), read.moved);
            written.error)
            return written.error;
        if (read.moved < static_cast<std::int64_t>(buffer.size()))
            break;
    }
    // On the disk with the output's data, before the output has its name.
    if (!::FlushFileBuffers(handleOf(target_)) && ::GetLastError() != ERROR_INVALID_FUNCTION)
        return lastError();
    release(source_);
    release(target_);
    return {};
}

MarkCopyStandIn& markCopyStandIn() {
    static MarkCopyStandIn standIn;
    return standIn;
}

} // namespace platform::io::native
