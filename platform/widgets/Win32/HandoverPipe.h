#pragma once

// What the hand-over of documents between starts of the program is made of on Windows: the pipe's
// name, who may be at its other end, and its reads and writes, each bounded in time.

#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace platform::widgets {

// The pipe of the program's window that takes documents: one for each user (by SID) and each
// session, so that another user's copy or another session's is never the one found.
std::wstring DocumentPipeName(const std::string& applicationId);

// A pipe that only the user running this process may open, and never from another computer,
// of which this process holds the one instance; nullptr when the name is taken.
HANDLE CreateDocumentPipe(const std::wstring& name);

// Who runs a process, as far as the hand-over trusts it: the same program file, run by the same
// user in the same session at the same integrity level as this one. A sandboxed (lower-integrity)
// process and an elevated one are each another program's for it.
struct ProcessIdentity {
    std::vector<unsigned char> user; // the token's user SID
    DWORD integrity = 0;             // the token's integrity level
    DWORD session = 0;
    std::wstring image; // the program file's full name
};
std::optional<ProcessIdentity> IdentityOfProcess(DWORD processId);
bool SameProgramAndUser(const ProcessIdentity& a, const ProcessIdentity& b);

// Reads or writes all the bytes on an overlapped pipe, within timeout milliseconds; false when
// the other end went, or failed, or took longer.
bool ReadAll(HANDLE pipe, void* data, DWORD bytes, DWORD timeout);
bool WriteAll(HANDLE pipe, const void* data, DWORD bytes, DWORD timeout);

} // namespace platform::widgets
