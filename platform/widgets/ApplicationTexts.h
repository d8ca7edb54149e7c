#pragma once

// Texts the application object derives: its title and the text of its error box.

#include <QString>
#include <string>

namespace platform {

// The title a program gets from its own file path: the name after the last '/', cut at its
// first '.', with every character after the first in lower case ("/opt/ABC.EXE" gives "Abc").
QString ApplicationTitleFromPath(const QString& path);

// The error box text: the message with a full stop added when it is not empty and its last byte
// sorts after '.' (letters and digits do; ' ', '!', ')', '"', ',' and '.' do not).
std::string ErrorBoxText(const std::string& message);

} // namespace platform
