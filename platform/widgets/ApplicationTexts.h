#pragma once

// Texts the application object derives: its title and the text of its error box.

#include <string>
#include <string_view>

namespace platform {

// The title a program gets from its own file path: the name after the last of the separators,
// cut at its first '.', with every character after the first in lower case ("/opt/ABC.EXE" gives
// "Abc"). UTF-8 in and out.
std::string ApplicationTitleFromPath(std::string_view path, std::string_view separators);

// Text in lower case by the system's rules. UTF-8 in and out.
std::string LowerCaseText(std::string_view text);

// The error box text: the message with a full stop added when it is not empty and its last byte
// sorts after '.' (letters and digits do; ' ', '!', ')', '"', ',' and '.' do not).
std::string ErrorBoxText(const std::string& message);

} // namespace platform
