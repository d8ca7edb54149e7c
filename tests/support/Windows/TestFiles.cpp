#include "SystemTestFiles.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <winioctl.h>

namespace testing_support {
namespace {

struct Handle {
    HANDLE value;
    explicit Handle(HANDLE handle) : value(handle) {}
    ~Handle() {
        if (value != INVALID_HANDLE_VALUE)
            ::CloseHandle(value);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

void removeTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring child = folder + L"\\" + name;
            ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                removeTree(child);
            else if (!::DeleteFileW(child.c_str()))
                ::RemoveDirectoryW(child.c_str());
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder.c_str());
}

std::string readHandle(HANDLE file) {
    std::string bytes;
    char buffer[65536];
    DWORD moved = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &moved, nullptr) && moved > 0)
        bytes.append(buffer, moved);
    return bytes;
}

} // namespace

std::wstring wide(const std::string& text) {
    std::wstring result(text.size(), L'\0');
    result.resize(::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                        result.data(), static_cast<int>(result.size())));
    return result;
}

std::string utf8(const std::wstring& text) {
    std::string result(text.size() * 3, '\0');
    result.resize(::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                        result.data(), static_cast<int>(result.size()), nullptr,
                                        nullptr));
    return result;
}

std::wstring longPath(const std::string& path) {
    return L"\\\\?\\" + wide(fullPath(path));
}

std::string TempDirTest::parentFolder() const {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    return utf8({temp, length > 0 ? length - 1 : 0}); // without its final separator
}

void TempDirTest::SetUp() {
    std::mt19937_64 random{std::random_device{}()};
    dir_ = parentFolder() + "\\quillmark-test-" + std::to_string(random() % 1'000'000'000);
    ASSERT_TRUE(::CreateDirectoryW(wide(dir_).c_str(), nullptr)) << dir_;
}

std::string TempDirTest::path(const std::string& name) const {
    return dir_ + "\\" + nativeName(name);
}

std::string nativeName(std::string name) {
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

void TempDirTest::TearDown() {
    removeTree(longPath(dir_));
}

namespace {

void writeFileAs(const std::string& path, const std::string& bytes, DWORD access,
                 DWORD disposition) {
    Handle file(::CreateFileW(longPath(path).c_str(), access, 0, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(file.value, INVALID_HANDLE_VALUE) << path << ": " << systemText(::GetLastError());
    DWORD written = 0;
    ASSERT_TRUE(
        ::WriteFile(file.value, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ASSERT_EQ(written, bytes.size());
}

} // namespace

void writeFile(const std::string& path, const std::string& bytes) {
    writeFileAs(path, bytes, GENERIC_WRITE, CREATE_ALWAYS);
}

void writeSparseFile(const std::string& path, std::int64_t size,
                     const std::vector<FilePiece>& pieces) {
    Handle file(::CreateFileW(longPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(file.value, INVALID_HANDLE_VALUE) << path << ": " << systemText(::GetLastError());
    DWORD returned = 0;
    ::DeviceIoControl(file.value, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER at{};
    at.QuadPart = size;
    ASSERT_TRUE(::SetFilePointerEx(file.value, at, nullptr, FILE_BEGIN));
    ASSERT_TRUE(::SetEndOfFile(file.value));
    for (const auto& piece : pieces) {
        at.QuadPart = piece.offset;
        ASSERT_TRUE(::SetFilePointerEx(file.value, at, nullptr, FILE_BEGIN));
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(file.value, piece.bytes.data(), DWORD(piece.bytes.size()), &written,
                                nullptr));
        ASSERT_EQ(written, piece.bytes.size());
    }
}

void appendFile(const std::string& path, const std::string& bytes) {
    writeFileAs(path, bytes, FILE_APPEND_DATA, OPEN_ALWAYS);
}

void makeFolder(const std::string& path) {
    ASSERT_TRUE(::CreateDirectoryW(longPath(path).c_str(), nullptr))
        << path << ": " << systemText(::GetLastError());
}

void removeFile(const std::string& path) {
    ::DeleteFileW(longPath(path).c_str());
}

std::string readFile(const std::string& path) {
    Handle file(::CreateFileW(longPath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
    if (file.value == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot read " << path << ": " << systemText(::GetLastError());
        return {};
    }
    return readHandle(file.value);
}

bool exists(const std::string& path) {
    return ::GetFileAttributesW(longPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> listFolder(const std::string& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((longPath(dir) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(utf8(name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

DWORD tryOpen(const std::string& path, DWORD access, DWORD sharing) {
    Handle file(
        ::CreateFileW(longPath(path).c_str(), access, sharing, nullptr, OPEN_EXISTING, 0, nullptr));
    return file.value == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
}

// The program holds a document open to no one else; handles of this process count too.
bool openableByAnotherProgram(const std::string& path) {
    return tryOpen(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) == 0;
}

std::string failureText(Failure failure) {
    switch (failure) {
    case Failure::FileNotFound:
        return systemText(ERROR_FILE_NOT_FOUND);
    case Failure::FolderNotFound:
        return systemText(ERROR_PATH_NOT_FOUND);
    }
    return {};
}

std::string systemText(DWORD code) {
    wchar_t text[1024] = L"";
    ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                     text, 1024, nullptr);
    std::string result = utf8(text);
    while (!result.empty() && (result.back() == '.' || result.back() == ' ' ||
                               static_cast<unsigned char>(result.back()) < 0x20))
        result.pop_back();
    return result;
}

std::string fullPath(const std::string& path) {
    wchar_t full[32768];
    const DWORD length = ::GetFullPathNameW(wide(path).c_str(), 32768, full, nullptr);
    return utf8({full, length});
}

std::string shortPath(const std::string& path) {
    wchar_t shortened[32768];
    const DWORD length = ::GetShortPathNameW(wide(path).c_str(), shortened, 32768);
    EXPECT_NE(length, 0u) << path << ": " << systemText(::GetLastError());
    return length == 0 ? path : utf8({shortened, length});
}

std::wstring besideThisProgram(const std::wstring& name) {
    wchar_t self[32768];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, 32768);
    std::wstring folder(self, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}

ProgramRun runProgram(const std::wstring& commandLine, const std::string& folder) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    wchar_t temp[MAX_PATH + 1], outName[MAX_PATH + 1], errName[MAX_PATH + 1];
    ::GetTempPathW(MAX_PATH + 1, temp);
    ::GetTempFileNameW(temp, L"out", 0, outName);
    ::GetTempFileNameW(temp, L"err", 0, errName);
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    Handle out(::CreateFileW(outName, GENERIC_WRITE, sharing, &inherit, CREATE_ALWAYS,
                             FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    Handle err(::CreateFileW(errName, GENERIC_WRITE, sharing, &inherit, CREATE_ALWAYS,
                             FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    Handle none(::CreateFileW(L"NUL", GENERIC_READ, sharing, &inherit, OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = none.value;
    startup.hStdOutput = out.value;
    startup.hStdError = err.value;
    PROCESS_INFORMATION process{};
    std::wstring line = commandLine;
    ProgramRun run;
    const std::wstring startIn = wide(folder);
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          folder.empty() ? nullptr : startIn.c_str(), &startup, &process)) {
        ADD_FAILURE() << "cannot start " << utf8(commandLine) << ": "
                      << systemText(::GetLastError());
        return run;
    }
    if (::WaitForSingleObject(process.hProcess, 60'000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, 255);
        ADD_FAILURE() << "still running after a minute: " << utf8(commandLine);
    }
    ::GetExitCodeProcess(process.hProcess, &run.exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    auto readBack = [&](const wchar_t* name) {
        Handle file(::CreateFileW(name, GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr));
        return readHandle(file.value);
    };
    run.out = readBack(outName);
    run.err = readBack(errName);
    return run;
}

HeldByAnotherProgram::HeldByAnotherProgram(const std::string& path) {
    const std::string ready = path + ".held";
    std::wstring line = L"\"" + besideThisProgram(L"hold_file.exe") + L"\" \"" + wide(path) +
                        L"\" \"" + wide(ready) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process_)) {
        ADD_FAILURE() << "cannot start hold_file.exe: " << systemText(::GetLastError());
        return;
    }
    // It says that it holds the file by making a second one.
    waitUntil([&] {
        return exists(ready) || ::WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
    });
    EXPECT_TRUE(exists(ready)) << "hold_file.exe did not take " << path;
    ::DeleteFileW(wide(ready).c_str());
}

HeldByAnotherProgram::~HeldByAnotherProgram() {
    if (!process_.hProcess)
        return;
    ::TerminateProcess(process_.hProcess, 0);
    ::WaitForSingleObject(process_.hProcess, 10'000);
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
}

// As the C runtime splits a command line: quoted, with the backslashes before a quote doubled.
std::wstring quotedArgument(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

std::wstring converterCommandLine(const std::vector<std::string>& arguments) {
    std::wstring line = quotedArgument(besideThisProgram(L"quillmark-convert.exe"));
    for (const std::string& argument : arguments)
        line += L" " + quotedArgument(wide(argument));
    return line;
}

ConverterRun runConverter(const std::string& folder, const std::vector<std::string>& arguments) {
    const ProgramRun run = runProgram(converterCommandLine(arguments), folder);
    return {static_cast<int>(run.exitCode), run.out, run.err};
}

} // namespace testing_support
