/*
 * Turns a UTF-8 name into the form Windows calls take, judges from its text whether it may be
 * opened, opens it, and asks an open handle what it leads to. A name passes through win32Path
 * first, because checkPath looks for the prefixes put or left there. openFile makes no such check
 * itself, so checkPath has to come before it. Links don't show in the text and are found from the
 * handle or the directory entry. Handles passed in stay open and remain the caller's.
 */
#include "SystemFiles.h"

#include "SystemErrors.h"
#include "platform/text/WideText.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <string_view>
#include <vector>
#include <windows.h>

namespace platform::io::native {
namespace {

const std::wstring verbatimPrefix = L"\\\\?\\";
const std::wstring devicePrefix = L"\\\\.\\";

std::wstring upperCase(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), ::towupper);
    return text;
}

// The names Windows keeps for devices in every folder, with or without an extension.
bool isReservedName(std::wstring name) {
    // Cut at the first dot, not the last, so "nul.tar.gz" is tested as "NUL"; the loop below then
    // makes "con .txt" match "CON".
    name = upperCase(name.substr(0, name.find(L'.')));
    while (!name.empty() && (name.back() == L' '))
        name.pop_back();
    static const std::array<std::wstring, 6> fixed = {L"CON", L"PRN",    L"AUX",
                                                      L"NUL", L"CONIN$", L"CONOUT$"};
    if (std::find(fixed.begin(), fixed.end(), name) != fixed.end())
        return true;
    return name.size() == 4 && (name.starts_with(L"COM") || name.starts_with(L"LPT")) &&
           name[3] >= L'0' && name[3] <= L'9';
}

// The names under which a \\?\ path reaches the named pipes: this machine's own (the \??\PIPE
// link and the device itself) and any server's pipe share (\\server\pipe\...).
bool isPipePath(const std::wstring& win32) {
    if (!win32.starts_with(verbatimPrefix))
        return false;
    // The added backslash lets a path that ends at the pipe name match as a whole part, while
    // "PIPELINE" still doesn't.
    const std::wstring rest = upperCase(win32.substr(verbatimPrefix.size())) + L"\\";
    if (rest.starts_with(L"PIPE\\") || rest.starts_with(L"GLOBALROOT\\DEVICE\\NAMEDPIPE\\"))
        return true;
    if (!rest.starts_with(L"UNC\\"))
        return false;
    // Index 4 is where the server's name starts: in "UNC\SRV\PIPE\" the search finds 7, and the
    // six characters from there are compared.
    const auto share = rest.find(L'\\', 4);
    return share != std::wstring::npos && rest.compare(share, 6, L"\\PIPE\\") == 0;
}

bool isDevicePath(const std::wstring& win32) {
    if (win32.starts_with(devicePrefix) || isPipePath(win32))
        return true;
    const auto separator = win32.find_last_of(L"\\/");
    return isReservedName(separator == std::wstring::npos ? win32 : win32.substr(separator + 1));
}

// A ':' anywhere but right after a drive letter (\\?\C:) separates a file's name from the name
// of one of its streams.
bool hasStreamPart(const std::wstring& win32) {
    std::wstring_view rest(win32);
    if (rest.starts_with(verbatimPrefix))
        rest.remove_prefix(verbatimPrefix.size());
    // Skips the drive's own colon, so "C:\memo.pwd" has none left but "C:\memo.pwd:evil" does.
    if (rest.size() >= 2 && rest[1] == L':')
        rest.remove_prefix(2);
    return rest.find(L':') != std::wstring_view::npos;
}

} // namespace

std::wstring fullPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return path;
        // On success the length leaves out the terminating null and is below the buffer's size;
        // otherwise it is the size needed, null included, and the loop tries again with that.
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

std::wstring win32Path(const std::string& path) {
    const std::wstring wide = text::toWide(path);
    if (wide.starts_with(verbatimPrefix))
        return wide;
    const std::wstring full = fullPath(wide);
    // Left without the verbatim prefix, so that checkPath still recognises it as a device.
    if (full.starts_with(devicePrefix))
        return full;
    // Dropping one of the two leading backslashes turns \\server\share into \\?\UNC\server\share.
    if (full.starts_with(L"\\\\"))
        return verbatimPrefix + L"UNC" + full.substr(1);
    return verbatimPrefix + full;
}

std::error_code checkPath(const std::wstring& win32) {
    if (isDevicePath(win32))
        return io::FileError::NotRegularFile;
    if (hasStreamPart(win32))
        return windowsError(ERROR_INVALID_NAME);
    return {};
}

void* openFile(const std::wstring& path, unsigned long access, unsigned long sharing,
               unsigned long disposition, unsigned long flags) {
    // Windows heeds the identification level only when SECURITY_SQOS_PRESENT is set with it.
    return ::CreateFileW(path.c_str(), access, sharing, nullptr, disposition,
                         flags | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
}

std::error_code refuseLink(void* handle) {
    FILE_ATTRIBUTE_TAG_INFO information{};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &information,
                                        sizeof information))
        return lastError();
    const bool reparsePoint = (information.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // The tag has meaning only when the attribute is set, hence the order of the tests.
    if (reparsePoint && IsReparseTagNameSurrogate(information.ReparseTag))
        return io::FileError::SymbolicLink;
    return {};
}

bool mayBeLink(const std::wstring& win32) {
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(win32.c_str(), &found);
    // A failed lookup counts as a possible link, so doubt never passes for a plain file.
    if (search == INVALID_HANDLE_VALUE)
        return true;
    ::FindClose(search);
    // For a reparse point, the find data's first reserved field holds its tag.
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           IsReparseTagNameSurrogate(found.dwReserved0);
}

std::wstring nameOf(void* handle) {
    std::vector<char> buffer(sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t));
    auto* information = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
    if (!::GetFileInformationByHandleEx(handle, FileNameInfo, information,
                                        static_cast<DWORD>(buffer.size())))
        return {};
    // The path from the volume's root: its last part is the name.
    const std::wstring_view path(information->FileName,
                                 information->FileNameLength / sizeof(wchar_t));
    // Without a backslash, npos + 1 wraps to 0 and the whole text is kept.
    return std::wstring(path.substr(path.find_last_of(L'\\') + 1));
}

bool sameName(const std::wstring& a, const std::wstring& b) {
    // A failed comparison returns 0, which reads as different names.
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::optional<io::FileIdentity> identityOf(void* handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle, &information))
        return std::nullopt;
    // The high half is widened before the shift, which would overflow 32 bits: high 1 and low 5
    // give 4294967301.
    return io::FileIdentity{information.dwVolumeSerialNumber,
                            std::uint64_t{information.nFileIndexHigh} << 32 |
                                information.nFileIndexLow};
}

} // namespace platform::io::native
