#include "FileIO.h"

#include "SystemErrors.h"
#include "SystemFiles.h"
#include "platform/text/WideText.h"

#include <algorithm>
#include <windows.h>

namespace platform::io {

using native::handleOf;
using native::lastError;
using native::win32Path;

namespace {

// ReadFile and WriteFile take a 32-bit count; a gigabyte at a time keeps well inside it.
constexpr std::int64_t maxTransfer = 1 << 30;

template <typename Move>
Transfer transferFull(std::int64_t count, Move move) {
    Transfer transfer;
    while (transfer.moved < count) {
        const auto chunk = static_cast<DWORD>(std::min(count - transfer.moved, maxTransfer));
        DWORD moved = 0;
        if (!move(transfer.moved, chunk, moved)) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_HANDLE_EOF && error != ERROR_BROKEN_PIPE)
                transfer.error = native::windowsError(error);
            break;
        }
        if (moved == 0)
            break;
        transfer.moved += moved;
    }
    return transfer;
}

// path with its last part given way to name, unless the two are one name.
std::string withLastPart(const std::string& path, const std::wstring& name) {
    const std::string given = fileNameOf(path);
    if (name.empty() || native::sameName(text::toWide(given), name))
        return path;
    return path.substr(0, path.size() - given.size()) + text::toUtf8(name);
}

std::int64_t fromFileTime(const LARGE_INTEGER& time) {
    return time.QuadPart * 100; // 100-ns ticks
}

} // namespace

std::error_code openFileForRead(const std::string& path, FileHandle& file,
                                OpenedFileStatus& opened) {
    file = noFile;
    // Look before opening: opening a device can have effects of its own.
    const std::wstring win32 = win32Path(path);
    if (auto error = native::checkPath(win32))
        return error;
    // No sharing at all: while it is held, no program, this one included, can open the file
    // again, by this name or another (a hard link), for reading or writing, or delete it.
    HANDLE handle = native::openFile(win32, GENERIC_READ, 0, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
    if (handle == INVALID_HANDLE_VALUE)
        return lastError();
    file = reinterpret_cast<FileHandle>(handle);
    std::error_code error;
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        error = FileError::NotRegularFile;
    else
        error = readFileVersion(file, opened.version);
    if (error) {
        closeFile(file);
        file = noFile;
        return error;
    }
    opened.permissions = 0666;
    return {};
}

Transfer readFull(FileHandle file, void* buffer, std::int64_t count) {
    auto* bytes = static_cast<char*>(buffer);
    return transferFull(count, [&](std::int64_t done, DWORD chunk, DWORD& moved) {
        return ::ReadFile(handleOf(file), bytes + done, chunk, &moved, nullptr);
    });
}

Transfer writeFull(FileHandle file, const void* buffer, std::int64_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    Transfer transfer = transferFull(count, [&](std::int64_t done, DWORD chunk, DWORD& moved) {
        return ::WriteFile(handleOf(file), bytes + done, chunk, &moved, nullptr);
    });
    if (transfer.moved < count && !transfer.error)
        transfer.error = native::windowsError(ERROR_DISK_FULL);
    return transfer;
}

std::int64_t seekFile(FileHandle file, std::int64_t offset, TSeekOrigin from) {
    const DWORD method = from == TSeekOrigin::soBeginning ? FILE_BEGIN
                         : from == TSeekOrigin::soCurrent ? FILE_CURRENT
                                                          : FILE_END;
    LARGE_INTEGER distance{}, position{};
    distance.QuadPart = offset;
    if (!::SetFilePointerEx(handleOf(file), distance, &position, method))
        return -1;
    return position.QuadPart;
}

std::optional<std::int64_t> regularFileSize(FileHandle file) {
    LARGE_INTEGER size{};
    if (::GetFileType(handleOf(file)) != FILE_TYPE_DISK || !::GetFileSizeEx(handleOf(file), &size))
        return std::nullopt;
    return size.QuadPart;
}

std::error_code readFileVersion(FileHandle file, TFileVersion& version) {
    FILE_BASIC_INFO basic{};
    LARGE_INTEGER size{};
    if (!::GetFileInformationByHandleEx(handleOf(file), FileBasicInfo, &basic, sizeof basic) ||
        !::GetFileSizeEx(handleOf(file), &size))
        return lastError();
    // The last write, not the change time: the hold keeps every other writer of the data out,
    // but another program may still set the file's times or attributes, or link it elsewhere,
    // which moves the change time and changes nothing that is converted.
    version = {size.QuadPart, fromFileTime(basic.LastWriteTime)};
    return {};
}

std::optional<FileIdentity> identifyFile(const std::string& path) {
    const std::wstring win32 = win32Path(path);
    if (native::checkPath(win32))
        return std::nullopt;
    // No access asked for, and every kind of sharing offered: this looks at a file that another
    // open holds without disturbing it. Links are looked at themselves, not followed.
    HANDLE handle =
        native::openFile(win32, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const auto identity = native::identityOf(handle);
    ::CloseHandle(handle);
    return identity;
}

OutputFolder::~OutputFolder() {
    closeFile(handle_);
}

std::error_code OutputFolder::hold(const std::string& path) {
    const std::wstring win32 = win32Path(path);
    if (auto error = native::checkPath(win32))
        return error;
    const DWORD attributes = ::GetFileAttributesW(win32.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return lastError();
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return native::windowsError(ERROR_DIRECTORY);
    // Opened for listing, so that its sharing counts, and shared for anything but deletion: a
    // rename or a removal of the folder needs that. Files in it are made and renamed as ever.
    HANDLE folder = native::openFile(win32, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    if (folder == INVALID_HANDLE_VALUE)
        return lastError();
    // The name may have been given to something else since the look.
    std::error_code error = native::refuseLink(folder);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!error && !::GetFileInformationByHandle(folder, &information))
        error = lastError();
    else if (!error && !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        error = native::windowsError(ERROR_DIRECTORY);
    if (error) {
        ::CloseHandle(folder);
        return error;
    }
    closeFile(handle_);
    handle_ = reinterpret_cast<FileHandle>(folder);
    return {};
}

std::string fullPathName(const std::string& path) {
    const std::wstring wide = text::toWide(path);
    if (wide.starts_with(L"\\\\?\\"))
        return path;
    return text::toUtf8(native::fullPath(wide));
}

// A search for the name alone finds the file by its long name or its short one, and gives the
// long one; a name with wildcards would find another file, and names none.
std::string longFileName(const std::string& path) {
    const std::wstring win32 = win32Path(path);
    if (native::checkPath(win32) || fileNameOf(path).find_first_of("*?<>\"") != std::string::npos)
        return path;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(win32.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return path;
    ::FindClose(search);
    return withLastPart(path, found.cFileName);
}

std::string fileNameOf(const std::string& path) {
    const auto separator = path.find_last_of("/\\:");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string pathInFolder(const std::string& folder, const std::string& name) {
    const bool ends = folder.ends_with('/') || folder.ends_with('\\') || folder.ends_with(':');
    return folder + (ends ? "" : "\\") + name;
}

void closeFile(FileHandle file) noexcept {
    if (file != noFile)
        ::CloseHandle(handleOf(file));
}

} // namespace platform::io
