#pragma once

// One run of the common Open dialog, apart from the system calls that show it and tell why it
// failed, so that tests can stand in for them.

#include "platform/widgets/OpenDialog.h"

#include <cstddef>
#include <functional>
#include <string>
#include <windows.h>
// After windows.h, which declares what it uses.
#include <cderr.h>
#include <commdlg.h>

namespace platform::widgets {

// GetOpenFileNameW and CommDlgExtendedError, or what a test puts in their place.
struct OpenDialogCalls {
    std::function<BOOL(OPENFILENAMEW&)> show;
    std::function<DWORD()> extendedError;
};

OpenDialogCalls SystemOpenDialogCalls();

// The name buffer, in UTF-16 units with its terminating NUL: room for the longest path Windows
// has, so that the dialog hands back any name the file layer can open.
constexpr std::size_t OpenDialogNameCapacity = 32768;

// Shows the dialog as `dialog` describes it, owned by `owner`, its kept name offered. True when a
// name was confirmed: it is then in FileName, with the entry chosen in FilterIndex. False, both
// unchanged, when the user cancelled. Any other failure raises platform::Exception with the text
// of OpenDialogFailureText: it is never taken for a cancel, which would leave the file held
// before in place of the one the user chose.
bool RunOpenDialog(TOpenDialog& dialog, HWND owner, const OpenDialogCalls& calls);

// What the error box says for a failure that CommDlgExtendedError reports.
std::string OpenDialogFailureText(DWORD error);

} // namespace platform::widgets
