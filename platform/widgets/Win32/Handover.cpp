#include "Controls.h"
#include "platform/text/WideText.h"

namespace platform::windows {

namespace {

// Marks a WM_COPYDATA message as a list of files to drop ("QMDF"), so that nothing else sent to
// the window is taken for one.
constexpr ULONG_PTR fileListMessage = 0x514D4446;

// Longer than a conversion normally takes: the window handles the message between two events.
// A window that does not answer meanwhile, or hangs, is given up on, and the start opens its own.
constexpr UINT handoverTimeout = 30000;

LRESULT CALLBACK receiverProcedure(HWND receiver, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        auto* window =
            reinterpret_cast<TForm::Window*>(::GetWindowLongPtrW(receiver, GWLP_USERDATA));
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!window || data->dwData != fileListMessage)
            return FALSE;
        const std::vector<std::string> files = DecodeFileList(data->lpData, data->cbData);
        if (files.empty())
            return FALSE;
        window->dropLater(files);
        // The start that sent them let this process come to the front: the window, or the box
        // it shows.
        if (::IsIconic(window->handle()))
            ::ShowWindow(window->handle(), SW_RESTORE);
        ::SetForegroundWindow(::GetLastActivePopup(window->handle()));
        return TRUE;
    }
    return ::DefWindowProcW(receiver, message, wParam, lParam);
}

} // namespace

std::string AbsoluteFileName(const std::string& name) {
    const std::wstring wide = toWide(name);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return {};
        if (length < full.size()) {
            full.resize(length);
            return toUtf8(full);
        }
        full.resize(length); // the size needed, its ending NUL included
    }
}

bool IsFullyQualifiedName(std::wstring_view name) {
    const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (name.size() >= 2 && separator(name[0]) && separator(name[1]))
        return name.size() > 2; // \\server\share\..., \\?\C:\...
    return name.size() >= 3 &&
           ((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'a' && name[0] <= L'z')) &&
           name[1] == L':' && separator(name[2]);
}

std::wstring EncodeFileList(const std::vector<std::string>& files) {
    std::wstring list;
    for (const std::string& file : files) {
        list += toWide(file);
        list += L'\0';
    }
    return list;
}

std::vector<std::string> DecodeFileList(const void* data, std::size_t bytes) {
    if (!data || bytes == 0 || bytes % sizeof(wchar_t) != 0)
        return {};
    const std::wstring_view list(static_cast<const wchar_t*>(data), bytes / sizeof(wchar_t));
    if (list.back() != L'\0')
        return {};
    std::vector<std::string> files;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = list.find(L'\0', start);
        // An empty name, or one that only means something against a current folder, which
        // this process's is not the sender's: not a list of files to open.
        if (end == start || !IsFullyQualifiedName(list.substr(start, end - start)))
            return {};
        files.push_back(toUtf8(list.substr(start, end - start)));
        start = end + 1;
    }
    return files;
}

// The lock and the window are the session's own (Local\, and a message-only window of this
// desktop): documents go to a window of the same user's session only.
DocumentHandover::DocumentHandover(const std::string& programName)
    : className_(toWide(programName + ".Documents")) {
    lock_ = ::CreateMutexW(nullptr, FALSE, toWide("Local\\" + programName + ".Starting").c_str());
    // Another start may be handing its files over; one that takes too long is not waited for.
    if (lock_ && ::WaitForSingleObject(lock_, handoverTimeout + 5000) == WAIT_TIMEOUT) {
        ::CloseHandle(lock_);
        lock_ = nullptr;
    }
}

DocumentHandover::~DocumentHandover() {
    if (lock_) {
        ::ReleaseMutex(lock_);
        ::CloseHandle(lock_);
    }
}

bool DocumentHandover::handOver(const std::vector<std::string>& files) {
    // The names as this start means them, against its own current folder.
    std::vector<std::string> absolute;
    for (const std::string& file : files) {
        absolute.push_back(AbsoluteFileName(file));
        if (absolute.back().empty())
            return false;
    }
    HWND receiver = ::FindWindowExW(HWND_MESSAGE, nullptr, className_.c_str(), nullptr);
    if (!receiver)
        return false;
    DWORD receiverProcess = 0;
    ::GetWindowThreadProcessId(receiver, &receiverProcess);
    ::AllowSetForegroundWindow(receiverProcess);
    const std::wstring list = EncodeFileList(absolute);
    COPYDATASTRUCT data{fileListMessage, static_cast<DWORD>(list.size() * sizeof(wchar_t)),
                        const_cast<wchar_t*>(list.data())};
    DWORD_PTR taken = FALSE;
    return ::SendMessageTimeoutW(receiver, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                 SMTO_ABORTIFHUNG, handoverTimeout, &taken) &&
           taken == TRUE;
}

HWND DocumentHandover::receiveFor(TForm::Window& window) {
    if (!lock_ || ::FindWindowExW(HWND_MESSAGE, nullptr, className_.c_str(), nullptr))
        return nullptr;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW receiverClass{};
    receiverClass.cbSize = sizeof receiverClass;
    receiverClass.lpfnWndProc = receiverProcedure;
    receiverClass.hInstance = instance;
    receiverClass.lpszClassName = className_.c_str();
    ::RegisterClassExW(&receiverClass);
    HWND receiver = ::CreateWindowExW(0, className_.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                      nullptr, instance, nullptr);
    if (receiver)
        ::SetWindowLongPtrW(receiver, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&window));
    return receiver;
}

} // namespace platform::windows
