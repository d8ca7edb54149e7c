/*
 * Works out a form window's density, outer size and place. LayOutWindow lays the design out first,
 * then hands the client size to a frame function, such as SystemFrame's, for the size with its
 * frame. PlaceAfterDensityChange keeps such a size and takes only the corner from the suggested
 * rectangle.
 */
#include "WindowDensity.h"

namespace platform::widgets {

namespace {

// Looked up once: Windows 10 before 1607 has neither call, and the program must still start there.
template <class Function>
Function userFunction(const char* name) {
    HMODULE user = ::GetModuleHandleW(L"user32.dll");
    return user ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user, name)))
                : nullptr;
}

using AdjustForDensity = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using DensityForWindow = UINT(WINAPI*)(HWND);

} // namespace

UINT SystemDensity() {
    HDC screen = ::GetDC(nullptr);
    const int pixelsPerInch = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return pixelsPerInch > 0 ? static_cast<UINT>(pixelsPerInch) : 96;
}

FrameAround SystemFrame() {
    static const auto adjustForDensity = userFunction<AdjustForDensity>("AdjustWindowRectExForDpi");
    return [](const RECT& client, DWORD style, UINT pixelsPerInch) {
        // Grown in place by either call; should the call fail, the client rectangle comes back
        // without a frame. FALSE means the window has no menu bar.
        RECT bounds = client;
        if (adjustForDensity)
            adjustForDensity(&bounds, style, FALSE, 0, pixelsPerInch);
        else
            ::AdjustWindowRectEx(&bounds, style, FALSE, 0);
        return bounds;
    };
}

UINT DensityOfWindow(HWND window) {
    static const auto densityForWindow = userFunction<DensityForWindow>("GetDpiForWindow");
    // Zero covers both a system without the call and a window handle it rejects; either way the
    // system's density is used.
    const UINT pixelsPerInch = densityForWindow ? densityForWindow(window) : 0;
    return pixelsPerInch ? pixelsPerInch : SystemDensity();
}

WindowLayout LayOutWindow(const FormDesign& design, UINT pixelsPerInch,
                          const std::function<int(const TFont&)>& textHeight, DWORD style,
                          const FrameAround& frame) {
    WindowLayout layout;
    layout.form = LayOutForm(design, {static_cast<int>(pixelsPerInch), textHeight});
    const RECT bounds =
        frame({0, 0, layout.form.clientWidth, layout.form.clientHeight}, style, pixelsPerInch);
    // The client area starts at 0,0, so the frame's left and top are usually negative: -8 to 808
    // gives a width of 816.
    layout.window = {bounds.right - bounds.left, bounds.bottom - bounds.top};
    return layout;
}

RECT PlaceAfterDensityChange(const RECT& suggested, SIZE window) {
    return {suggested.left, suggested.top, suggested.left + window.cx, suggested.top + window.cy};
}

} // namespace platform::widgets
