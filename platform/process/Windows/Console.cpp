#include "platform/process/Console.h"

#include "platform/text/WideText.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <windows.h>

namespace platform::console {
namespace {

HANDLE handleOf(Channel channel) {
    return ::GetStdHandle(channel == Channel::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

std::FILE* streamOf(Channel channel) {
    return channel == Channel::Output ? stdout : stderr;
}

// The width of the status line last shown, so that the next one covers all of it.
std::mutex statusMutex;
size_t statusWidth = 0;

void writeWide(HANDLE console, const std::wstring& text) {
    DWORD written = 0;
    ::WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

} // namespace

bool isTerminal(Channel channel) {
    DWORD mode = 0;
    return ::GetConsoleMode(handleOf(channel), &mode) != 0;
}

// A console shows wide characters, whatever its code page; anywhere else the text goes as UTF-8
// bytes, through the C library's buffer and its CR LF line ends, like any other Windows program.
void write(Channel channel, std::string_view text) {
    if (isTerminal(channel)) {
        std::fflush(streamOf(channel));
        writeWide(handleOf(channel), text::toWide(text));
        return;
    }
    std::fwrite(text.data(), 1, text.size(), streamOf(channel));
}

// The console has no "clear to the end of the line" without its VT mode, so the line is
// overwritten with spaces instead.
void showStatusLine(std::string_view text) {
    std::lock_guard lock(statusMutex);
    std::wstring line = L"\r" + text::toWide(text);
    const size_t width = line.size() - 1;
    if (width < statusWidth)
        line.append(statusWidth - width, L' ');
    statusWidth = width;
    if (isTerminal(Channel::Error))
        writeWide(handleOf(Channel::Error), line);
}

void clearStatusLine() {
    std::lock_guard lock(statusMutex);
    if (isTerminal(Channel::Error))
        writeWide(handleOf(Channel::Error), L"\r" + std::wstring(statusWidth, L' ') + L"\r");
    statusWidth = 0;
}

} // namespace platform::console
