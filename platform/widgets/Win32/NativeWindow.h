#pragma once

// What a window is to Win32 (an HWND), for the declarations every back end shares (BackEnd.h),
// without bringing windows.h into the shared code.

struct HWND__;

namespace platform {

using NativeWindow = HWND__*;

} // namespace platform
