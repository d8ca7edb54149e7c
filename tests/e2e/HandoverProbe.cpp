// handover_probe: another program at the pipe by which a start of Quillmark hands its documents
// to the window of an earlier one, for the tests of who may serve or use it.
//   handover_probe squat PROGRAM-ID READY LOG   makes the pipe before Quillmark can, says so in
//       READY, and takes every connection: LOG gets "connected" for each and every byte sent
//   handover_probe send PROGRAM-ID FILE...      sends the files as a start of Quillmark would, and
//       prints the window's answer: "taken", "refused" or "closed"
//   handover_probe hold-mutex NAME READY        holds a mutex of that name until it is ended

#include "Controls.h"
#include "HandoverPipe.h"

#include <cstdio>
#include <string>
#include <windows.h>

using namespace platform::widgets;

namespace {

std::string utf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size - 1 : 0, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

void touch(const wchar_t* path) {
    ::CloseHandle(::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
}

int squat(const std::wstring& pipeName, const wchar_t* ready, const wchar_t* log) {
    HANDLE pipe =
        ::CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                           PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE)
        return 1;
    touch(ready);
    HANDLE out =
        ::CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    for (;;) {
        if (!::ConnectNamedPipe(pipe, nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED)
            continue;
        DWORD written = 0;
        ::WriteFile(out, "connected\n", 10, &written, nullptr);
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
            ::WriteFile(out, buffer, got, &written, nullptr);
        ::DisconnectNamedPipe(pipe);
    }
}

int send(const std::wstring& pipeName, const std::vector<std::string>& files) {
    HANDLE pipe = ::CreateFileW(pipeName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        std::printf("no pipe\n");
        return 1;
    }
    const std::string list = EncodeFileList(files);
    char answer = 0;
    const bool answered = WriteAll(pipe, list.data(), static_cast<DWORD>(list.size()), 5000) &&
                          ReadAll(pipe, &answer, 1, 40000);
    std::printf("%s\n", !answered ? "closed" : answer == 1 ? "taken" : "refused");
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"squat" && argc == 5)
        return squat(DocumentPipeName(utf8(argv[2])), argv[3], argv[4]);
    if (mode == L"send" && argc >= 3) {
        std::vector<std::string> files;
        for (int i = 3; i < argc; ++i)
            files.push_back(utf8(argv[i]));
        return send(DocumentPipeName(utf8(argv[2])), files);
    }
    if (mode == L"hold-mutex" && argc == 4) {
        HANDLE mutex = ::CreateMutexW(nullptr, TRUE, argv[2]);
        if (!mutex)
            return 1;
        touch(argv[3]);
        ::Sleep(INFINITE);
    }
    return 2;
}
