#include "Controls.h"
#include "platform/text/WideText.h"

#include <cwchar>

namespace platform {

namespace widgets {

HFONT CreateFontOf(const TFont& font) {
    LOGFONTW logFont{};
    logFont.lfHeight = font.Height;
    logFont.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
    logFont.lfItalic = font.Italic;
    logFont.lfUnderline = font.Underline;
    logFont.lfStrikeOut = font.StrikeOut;
    logFont.lfCharSet = DEFAULT_CHARSET;
    const std::wstring face = text::toWide(font.Name);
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

} // namespace widgets

} // namespace platform
