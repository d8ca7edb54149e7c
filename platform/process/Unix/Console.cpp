/*
 * Sends program text through the C library's streams, and redraws a status line on standard error
 * with terminal control codes.
 */
#include "platform/process/Console.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace platform::console {
namespace {

std::FILE* streamOf(Channel channel) {
    return channel == Channel::Output ? stdout : stderr;
}

} // namespace

void write(Channel channel, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), streamOf(channel));
}

bool isTerminal(Channel channel) {
    return ::isatty(channel == Channel::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

void showStatusLine(std::string_view text) {
    std::fputc('\r', stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    // The text has no newline to push it out, so it is flushed at once.
    std::fflush(stderr);
}

void clearStatusLine() {
    // The carriage return comes first, because ESC [K erases only from the cursor to the line's
    // end.
    std::fputs("\r\033[K", stderr);
}

} // namespace platform::console
