#include "Controls.h"
#include "platform/text/WideText.h"

#include <cwchar>

namespace platform {

namespace windows {

HFONT CreateFontOf(const TFont& font) {
    LOGFONTW logFont{};
    logFont.lfHeight = font.Height;
    logFont.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
    logFont.lfItalic = font.Italic;
    logFont.lfUnderline = font.Underline;
    logFont.lfStrikeOut = font.StrikeOut;
    logFont.lfCharSet = DEFAULT_CHARSET;
    const std::wstring face = toWide(font.Name);
    std::wcsncpy(logFont.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return ::CreateFontIndirectW(&logFont);
}

int TextHeightOf(const TFont& font) {
    HDC dc = ::GetDC(nullptr);
    HFONT handle = CreateFontOf(font);
    HGDIOBJ previous = ::SelectObject(dc, handle);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, previous);
    ::DeleteObject(handle);
    ::ReleaseDC(nullptr, dc);
    // tmHeight is the full line height, ascent plus descent.
    return static_cast<int>(metrics.tmHeight);
}

} // namespace windows

// The process is aware of each monitor's density (its manifest says so), so the screen reports
// a real one rather than 96 scaled up by the system afterwards; but it is the density the system
// had when the user signed in. The form's window, once made, is laid out again for the monitor
// it is on when that differs (Form.cpp).
FormMetrics FormMetrics::OfScreen() {
    HDC screen = ::GetDC(nullptr);
    const int pixelsPerInch = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return {pixelsPerInch > 0 ? pixelsPerInch : 96, windows::TextHeightOf};
}

} // namespace platform
