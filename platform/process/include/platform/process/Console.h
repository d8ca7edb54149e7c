#pragma once

// Text for the person at the console. Text inside the program is UTF-8; on a Windows console it
// is written in the console's own wide characters, and as UTF-8 bytes wherever it is redirected.

#include <string>
#include <string_view>
#include <system_error>

namespace platform::console {

enum class Channel { Output, Error };

void write(Channel channel, std::string_view text);
bool isTerminal(Channel channel);

// A one-line status on standard error, redrawn in place; cleared before anything else is
// written there.
void showStatusLine(std::string_view text);
void clearStatusLine();

// Flushes and closes standard output: an error when text written there was lost (a full disk,
// a closed pipe).
std::error_code closeOutput();

} // namespace platform::console
