#include "Controls.h"
#include "HandoverPipe.h"
#include "platform/text/WideText.h"

#include <cstdint>
#include <cstring>

namespace platform::widgets {

namespace {

// Marks a message as a list of files to drop ("QMDF"), so that nothing else is taken for one.
constexpr std::uint32_t fileListMark = 0x514D4446;
// A list as large as the longest command line can carry, each of its names made absolute, fits
// many times over; anything larger is not one.
constexpr std::uint32_t largestList = 4 << 20;
// The longest name Windows opens, in UTF-16 units.
constexpr std::uint32_t longestName = 32767;

// The window may be taking another start's files: that one is waited for, briefly.
constexpr DWORD connectTimeout = 2000;
// A start writes its list at once; one that does not is not waited for.
constexpr DWORD listTimeout = 5000;
// Longer than a conversion normally takes: the window takes the files between two events, also
// under a box or dialog. One that does not answer meanwhile is given up on, and the start that
// sent them opens its own.
constexpr DWORD windowTimeout = 30000;
// The answer: taken (1) or refused (0).
constexpr DWORD answerTimeout = windowTimeout + listTimeout;

// Sent by the thread that serves the pipe to the window that takes the files, on the window's
// thread, for the files waiting.
constexpr UINT takeFilesMessage = WM_USER + 1;

void putNumber(std::string& bytes, std::uint32_t number) {
    bytes.append(reinterpret_cast<const char*>(&number), sizeof number);
}

std::uint32_t numberAt(const char* data) {
    std::uint32_t number;
    std::memcpy(&number, data, sizeof number);
    return number;
}

} // namespace

std::string AbsoluteFileName(const std::string& name) {
    const std::wstring wide = text::toWide(name);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return {};
        if (length < full.size()) {
            full.resize(length);
            return text::toUtf8(full);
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

std::string EncodeFileList(const std::vector<std::string>& files) {
    std::string body;
    for (const std::string& file : files) {
        const std::wstring name = text::toWide(file);
        putNumber(body, static_cast<std::uint32_t>(name.size()));
        body.append(reinterpret_cast<const char*>(name.data()), name.size() * sizeof(wchar_t));
    }
    std::string list;
    putNumber(list, fileListMark);
    putNumber(list, static_cast<std::uint32_t>(body.size()));
    return list + body;
}

std::optional<std::size_t> FileListSize(const void* header) {
    const auto* bytes = static_cast<const char*>(header);
    const std::uint32_t size = numberAt(bytes + 4);
    if (numberAt(bytes) != fileListMark || size == 0 || size > largestList)
        return std::nullopt;
    return fileListHeader + size;
}

std::vector<std::string> DecodeFileList(const void* data, std::size_t bytes) {
    if (!data || bytes < fileListHeader || FileListSize(data) != bytes)
        return {};
    const char* at = static_cast<const char*>(data) + fileListHeader;
    const char* const end = static_cast<const char*>(data) + bytes;
    std::vector<std::string> files;
    while (at != end) {
        if (end - at < 4)
            return {};
        const std::uint32_t units = numberAt(at);
        at += 4;
        if (units == 0 || units > longestName ||
            static_cast<std::size_t>(end - at) < units * sizeof(wchar_t))
            return {};
        std::wstring name(units, L'\0');
        std::memcpy(name.data(), at, units * sizeof(wchar_t));
        at += units * sizeof(wchar_t);
        // A NUL would end the name early for the system; a relative name means something only
        // against a current folder, which this process's is not the sender's.
        if (name.find(L'\0') != std::wstring::npos || !IsFullyQualifiedName(name))
            return {};
        files.push_back(text::toUtf8(name));
    }
    return files;
}

// The pipe's one instance is this start's when no other start of the same program, user and
// session holds it: this start is then the one that takes the files of the next.
DocumentHandover::DocumentHandover(const std::string& applicationId)
    : pipeName_(DocumentPipeName(applicationId)), pipe_(CreateDocumentPipe(pipeName_)) {}

DocumentHandover::~DocumentHandover() {
    if (thread_) {
        ::SetEvent(stop_);
        // Until the thread ends, the files it is handing to the window are refused, not waited
        // for: the window is going.
        while (::MsgWaitForMultipleObjects(1, &thread_, FALSE, INFINITE, QS_SENDMESSAGE) ==
               WAIT_OBJECT_0 + 1) {
            MSG message;
            ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        ::CloseHandle(thread_);
    }
    if (receiver_)
        ::DestroyWindow(receiver_);
    if (stop_)
        ::CloseHandle(stop_);
    if (pipe_)
        ::CloseHandle(pipe_);
}

bool DocumentHandover::handOver(const std::vector<std::string>& files) {
    if (pipe_) // the first start: no window takes files yet
        return false;
    // The names as this start means them, against its own current folder.
    std::vector<std::string> absolute;
    for (const std::string& file : files) {
        absolute.push_back(AbsoluteFileName(file));
        if (absolute.back().empty())
            return false;
    }
    const std::string list = EncodeFileList(absolute);
    // The pipe's server learns who this user is, but can never act as them.
    HANDLE pipe = INVALID_HANDLE_VALUE;
    const ULONGLONG deadline = ::GetTickCount64() + connectTimeout;
    for (;;) {
        pipe = ::CreateFileW(
            pipeName_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        const ULONGLONG now = ::GetTickCount64();
        if (pipe != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_PIPE_BUSY ||
            now >= deadline ||
            !::WaitNamedPipeW(pipeName_.c_str(), static_cast<DWORD>(deadline - now)))
            break;
    }
    if (pipe == INVALID_HANDLE_VALUE)
        return false;
    // Whoever made the pipe first holds its name: the list goes only to this very program, run
    // by this user in this session; else the documents stay with this start.
    ULONG server = 0;
    const std::optional<ProcessIdentity> self = IdentityOfProcess(::GetCurrentProcessId());
    const std::optional<ProcessIdentity> other =
        ::GetNamedPipeServerProcessId(pipe, &server) ? IdentityOfProcess(server) : std::nullopt;
    if (!self || !other || !SameProgramAndUser(*self, *other)) {
        ::CloseHandle(pipe);
        return false;
    }
    ::AllowSetForegroundWindow(server);
    char answer = 0;
    const bool taken = WriteAll(pipe, list.data(), static_cast<DWORD>(list.size()), listTimeout) &&
                       ReadAll(pipe, &answer, 1, answerTimeout) && answer == 1;
    ::CloseHandle(pipe);
    return taken;
}

void DocumentHandover::receiveFor(TForm::Window& window) {
    if (!pipe_ || thread_)
        return;
    window_ = &window;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW receiverClass{};
    receiverClass.cbSize = sizeof receiverClass;
    receiverClass.lpfnWndProc = receiverProcedure;
    receiverClass.hInstance = instance;
    receiverClass.lpszClassName = L"Quillmark.DocumentReceiver";
    ::RegisterClassExW(&receiverClass);
    receiver_ = ::CreateWindowExW(0, receiverClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, instance, nullptr);
    stop_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (receiver_ && stop_) {
        ::SetWindowLongPtrW(receiver_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        thread_ = ::CreateThread(
            nullptr, 0,
            [](void* handover) -> DWORD {
                static_cast<DocumentHandover*>(handover)->serve();
                return 0;
            },
            this, 0, nullptr);
    }
    // Nothing serves the name: it is let go, so that the next starts open their own windows at
    // once instead of waiting for an answer.
    if (!thread_) {
        ::CloseHandle(pipe_);
        pipe_ = nullptr;
    }
}

// On the window's thread: the files the pipe's thread has taken go to the window as a drop.
// Anything else sending this message finds nothing waiting, or files of a start already checked.
LRESULT CALLBACK DocumentHandover::receiverProcedure(HWND receiver, UINT message, WPARAM wParam,
                                                     LPARAM lParam) {
    if (message != takeFilesMessage)
        return ::DefWindowProcW(receiver, message, wParam, lParam);
    auto* handover =
        reinterpret_cast<DocumentHandover*>(::GetWindowLongPtrW(receiver, GWLP_USERDATA));
    if (!handover || ::WaitForSingleObject(handover->stop_, 0) == WAIT_OBJECT_0)
        return FALSE;
    std::vector<std::string> files;
    {
        const std::lock_guard<std::mutex> lock(handover->mutex_);
        files.swap(handover->waiting_);
    }
    if (files.empty())
        return FALSE;
    TForm::Window& window = *handover->window_;
    window.dropLater(files);
    // The start that sent them let this process come to the front: the window, or the box it
    // shows.
    if (::IsIconic(window.handle()))
        ::ShowWindow(window.handle(), SW_RESTORE);
    ::SetForegroundWindow(::GetLastActivePopup(window.handle()));
    return TRUE;
}

// The pipe's thread: one start at a time, until the window goes. The name stays this process's
// all along, as its one instance is never closed in between.
void DocumentHandover::serve() {
    const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE waits[] = {event, stop_};
    const std::optional<ProcessIdentity> self = IdentityOfProcess(::GetCurrentProcessId());
    while (event && self) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = event;
        ::ResetEvent(event);
        bool connected = ::ConnectNamedPipe(pipe_, &overlapped);
        if (!connected && ::GetLastError() == ERROR_PIPE_CONNECTED)
            connected = true;
        else if (!connected && ::GetLastError() == ERROR_IO_PENDING) {
            if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                ::CancelIoEx(pipe_, &overlapped);
                DWORD ignored = 0;
                ::GetOverlappedResult(pipe_, &overlapped, &ignored, TRUE);
                break;
            }
            DWORD ignored = 0;
            connected = ::GetOverlappedResult(pipe_, &overlapped, &ignored, FALSE);
        }
        if (connected)
            serveStart(*self);
        ::DisconnectNamedPipe(pipe_);
        if (::WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0)
            break;
    }
    if (event)
        ::CloseHandle(event);
}

// One start at the other end: nothing is read from any process but this program run by this
// user in this session; a malformed list is refused as a whole.
void DocumentHandover::serveStart(const ProcessIdentity& self) {
    ULONG client = 0;
    const std::optional<ProcessIdentity> other =
        ::GetNamedPipeClientProcessId(pipe_, &client) ? IdentityOfProcess(client) : std::nullopt;
    if (!other || !SameProgramAndUser(self, *other))
        return;
    std::string list(fileListHeader, '\0');
    if (!ReadAll(pipe_, list.data(), fileListHeader, listTimeout))
        return;
    const std::optional<std::size_t> size = FileListSize(list.data());
    std::vector<std::string> files;
    if (size) {
        list.resize(*size);
        if (!ReadAll(pipe_, list.data() + fileListHeader,
                     static_cast<DWORD>(*size - fileListHeader), listTimeout))
            return;
        files = DecodeFileList(list.data(), list.size());
    }
    char answer = 0;
    if (!files.empty()) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            waiting_ = std::move(files);
        }
        DWORD_PTR taken = FALSE;
        ::SendMessageTimeoutW(receiver_, takeFilesMessage, 0, 0, SMTO_NORMAL, windowTimeout,
                              &taken);
        // Files the window did not take in time stay with the start that sent them.
        const std::lock_guard<std::mutex> lock(mutex_);
        answer = taken == TRUE && waiting_.empty() ? 1 : 0;
        waiting_.clear();
    }
    WriteAll(pipe_, &answer, 1, listTimeout);
    // Until the start has read the answer and let go: the pipe's data goes when it is disconnected.
    char ignored;
    ReadAll(pipe_, &ignored, 1, listTimeout);
}

} // namespace platform::widgets
