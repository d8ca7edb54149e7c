// designed_client_size: prints the client size, "WIDTHxHEIGHT", that the main window's design
// (195x136 for Tahoma at -11, a 13-pixel line at 96 pixels per inch) takes on this system: the
// font scaled by the screen's density, the layout by the font's measured line height. Measured
// here with the system's own calls, apart from the program, so that the window test compares the
// window with the system's fonts rather than with one kind of Wine or Windows.

#include <cstdio>
#include <windows.h>

int main() {
    HDC screen = ::GetDC(nullptr);
    if (!screen)
        return 1;
    const int pixelsPerInch = ::GetDeviceCaps(screen, LOGPIXELSY);
    LOGFONTW font{};
    font.lfHeight = pixelsPerInch == 96 ? -11 : ::MulDiv(-11, pixelsPerInch, 96);
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpyW(font.lfFaceName, L"Tahoma");
    HFONT handle = ::CreateFontIndirectW(&font);
    HGDIOBJ previous = ::SelectObject(screen, handle);
    TEXTMETRICW metrics{};
    const BOOL measured = ::GetTextMetricsW(screen, &metrics);
    ::SelectObject(screen, previous);
    ::DeleteObject(handle);
    ::ReleaseDC(nullptr, screen);
    if (!measured)
        return 1;
    const int line = metrics.tmHeight;
    const int width = line == 13 ? 195 : ::MulDiv(195, line, 13);
    const int height = line == 13 ? 136 : ::MulDiv(136, line, 13);
    std::printf("%dx%d\n", width, height);
    return 0;
}
