// run_command_line COMMAND-LINE: runs a whole command line as Windows takes one from the registry
// (an uninstall entry's quiet command, say), unsplit and unquoted again, and ends with the
// program's exit code; 255 when it cannot be started.

#include <string>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2)
        return 255;
    std::wstring commandLine = argv[1];
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return 255;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 255;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
