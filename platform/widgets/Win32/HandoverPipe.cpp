/*
 * Makes the named pipe through which one start passes its documents to another, tells which
 * process sits at either end, and moves bytes over the pipe within a time limit. The user's SID
 * and the session go into the pipe's name, and the SID also into its access rule, so both ends
 * work out the same name on their own. Identities are gathered from a process's token and image
 * path, then compared field by field. Failures come back as null, nullopt or false, with nothing
 * left open.
 */
#include "HandoverPipe.h"

#include "platform/text/WideText.h"

#include <memory>
// After windows.h, which declares what they use.
#include <sddl.h>

namespace platform::widgets {

namespace {

// unique_ptr skips the closer for null only, so this suits OpenProcess and CreateEventW, which
// fail with null, but not a handle that may be INVALID_HANDLE_VALUE.
struct HandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

struct LocalFreer {
    void operator()(void* memory) const { ::LocalFree(memory); }
};

// The token's information of one class, or nothing.
std::vector<unsigned char> tokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
    // The first call is expected to fail and only reports the size needed; a size still 0 means
    // there is nothing to fetch.
    DWORD size = 0;
    ::GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<unsigned char> information(size);
    if (size == 0 || !::GetTokenInformation(token, kind, information.data(), size, &size))
        return {};
    return information;
}

std::optional<ProcessIdentity> identityOf(HANDLE process, DWORD processId) {
    HANDLE openedToken = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &openedToken))
        return std::nullopt;
    const OwnedHandle token(openedToken);
    ProcessIdentity identity;
    const std::vector<unsigned char> user = tokenInformation(openedToken, TokenUser);
    const std::vector<unsigned char> label = tokenInformation(openedToken, TokenIntegrityLevel);
    if (user.empty() || label.empty())
        return std::nullopt;
    // The SID lies inside the buffer of user, so its bytes are copied out; a kept pointer would
    // dangle after the return.
    PSID sid = reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
    const auto* sidBytes = static_cast<const unsigned char*>(sid);
    identity.user.assign(sidBytes, sidBytes + ::GetLengthSid(sid));
    PSID level = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(label.data())->Label.Sid;
    // The integrity level is the SID's last part: for S-1-16-8192 the count is 1, so index 0 gives
    // 8192.
    identity.integrity = *::GetSidSubAuthority(level, *::GetSidSubAuthorityCount(level) - 1);
    if (!::ProcessIdToSessionId(processId, &identity.session))
        return std::nullopt;
    // Room for 32767 characters and the NUL; length goes in as the capacity and comes back without
    // the NUL.
    std::wstring image(32768, L'\0');
    DWORD length = static_cast<DWORD>(image.size());
    if (!::QueryFullProcessImageNameW(process, 0, image.data(), &length))
        return std::nullopt;
    image.resize(length);
    identity.image = std::move(image);
    return identity;
}

// The user running this process, as a SID string (S-1-5-21-...).
std::wstring currentUserSid() {
    const std::optional<ProcessIdentity> self =
        identityOf(::GetCurrentProcess(), ::GetCurrentProcessId());
    wchar_t* text = nullptr;
    // The fallback is no valid SID string, so CreateDocumentPipe fails to convert its descriptor
    // and makes no pipe.
    if (!self || !::ConvertSidToStringSidW(const_cast<unsigned char*>(self->user.data()), &text))
        return L"unknown";
    const std::unique_ptr<void, LocalFreer> owned(text);
    return text;
}

// Moves exactly the bytes asked for or fails, possibly after moving some. The deadline covers all
// rounds together: with 5000 ms, a first part that took 3000 leaves 2000 for the rest. The pipe
// must have been opened for overlapped use.
bool transferAll(HANDLE pipe, bool write, char* data, DWORD bytes, DWORD timeout) {
    const OwnedHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event)
        return false;
    const ULONGLONG deadline = ::GetTickCount64() + timeout;
    while (bytes > 0) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = event.get();
        const BOOL started = write ? ::WriteFile(pipe, data, bytes, nullptr, &overlapped)
                                   : ::ReadFile(pipe, data, bytes, nullptr, &overlapped);
        if (!started && ::GetLastError() != ERROR_IO_PENDING)
            return false;
        const ULONGLONG now = ::GetTickCount64();
        // The subtraction is unsigned and would wrap to a huge wait once the deadline has passed;
        // 0 still accepts a transfer already finished.
        const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        DWORD done = 0;
        // Cancelling only asks: the system may use overlapped and data until the transfer has
        // ended, so it is waited for before this frame goes.
        if (::WaitForSingleObject(event.get(), left) != WAIT_OBJECT_0) {
            ::CancelIoEx(pipe, &overlapped);
            ::GetOverlappedResult(pipe, &overlapped, &done, TRUE);
            return false;
        }
        // A round that moved nothing counts as failure, or the loop could spin without progress.
        if (!::GetOverlappedResult(pipe, &overlapped, &done, FALSE) || done == 0)
            return false;
        data += done;
        bytes -= done;
    }
    return true;
}

} // namespace

std::wstring DocumentPipeName(const std::string& applicationId) {
    DWORD session = 0;
    ::ProcessIdToSessionId(::GetCurrentProcessId(), &session);
    return L"\\\\.\\pipe\\" + text::toWide(applicationId) + L".Documents." + currentUserSid() +
           L"." + std::to_wstring(session);
}

HANDLE CreateDocumentPipe(const std::wstring& name) {
    // Full access for the user alone (not the administrators, not SYSTEM), nothing inherited.
    const std::wstring descriptor = L"D:P(A;;GA;;;" + currentUserSid() + L")";
    PSECURITY_DESCRIPTOR security = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1,
                                                                &security, nullptr))
        return nullptr;
    // Must outlive the CreateNamedPipeW call, as attributes only points to the descriptor.
    const std::unique_ptr<void, LocalFreer> owned(security);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security, FALSE};
    // The first instance or none: a pipe of that name made before, by anyone, is never joined.
    HANDLE pipe = ::CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 4096, 4096,
        0, &attributes);
    if (pipe == INVALID_HANDLE_VALUE)
        return nullptr;
    // Wine makes another instance all the same where the first allows more: the count tells.
    DWORD instances = 0;
    if (!::GetNamedPipeHandleStateW(pipe, nullptr, &instances, nullptr, nullptr, nullptr, 0) ||
        instances != 1) {
        ::CloseHandle(pipe);
        return nullptr;
    }
    return pipe;
}

std::optional<ProcessIdentity> IdentityOfProcess(DWORD processId) {
    // The open handle keeps the process id from being reused while identityOf asks for the session
    // by id.
    const OwnedHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process)
        return std::nullopt;
    return identityOf(process.get(), processId);
}

// An elevated and an ordinary start of one user differ in integrity and so do not match. Paths are
// compared without regard to case.
bool SameProgramAndUser(const ProcessIdentity& a, const ProcessIdentity& b) {
    return a.user == b.user && a.integrity == b.integrity && a.session == b.session &&
           ::CompareStringOrdinal(a.image.data(), static_cast<int>(a.image.size()), b.image.data(),
                                  static_cast<int>(b.image.size()), TRUE) == CSTR_EQUAL;
}

bool ReadAll(HANDLE pipe, void* data, DWORD bytes, DWORD timeout) {
    return transferAll(pipe, false, static_cast<char*>(data), bytes, timeout);
}

// The cast only fits the shared signature; the write branch never changes the data.
bool WriteAll(HANDLE pipe, const void* data, DWORD bytes, DWORD timeout) {
    return transferAll(pipe, true, static_cast<char*>(const_cast<void*>(data)), bytes, timeout);
}

} // namespace platform::widgets
