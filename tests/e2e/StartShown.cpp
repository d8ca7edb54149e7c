// start_shown SHOW PROGRAM: starts PROGRAM with the show request SHOW (a ShowWindow number) in its
// start-up information, as a shortcut set to run maximised or minimised does, and ends with
// PROGRAM's exit code.

#include <cwchar>
#include <string>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 2;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(std::wcstol(argv[1], nullptr, 10));
    std::wstring commandLine = L"\"" + std::wstring(argv[2]) + L"\"";
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(argv[2], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return 3;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 3;
    ::GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
